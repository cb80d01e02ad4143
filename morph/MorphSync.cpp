// See MorphController.h: the editor's controls while the morph plays, and the blend baked into the
// parameters when the morph is switched off from the editor. UI thread.
#include "morph/MorphController.h"

#include "morph/IMorphHost.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/EditorGraphics.h"
#include "framework/plugin/ScopedFlag.h"
#include "midi_cc/CCDisplayControl.h"
#include "ui/ControlState.h"

namespace yarvo::morph
{
namespace
{

constexpr float kDrivenAlpha = 0.6f;

bool isCutoff(int param) { return param == par_main_cutoff_hz || param == par_preFlt_A_hz || param == par_preFlt_B_hz; }

} // namespace

void MorphController::syncUI()
{
  auto* graphics = editorGraphics(plugin->editorView());
  if (!graphics)
    return;
  const MorphRig& rig = mState.rig;
  const bool on = playsRig();
  const bool editing = on && mState.soundsEditable() && mState.selection != 0;
  const bool showBlend = on && rig.editPoint < 0 && !gestureActive;
  Values values{};
  if (showBlend)
  {
    const double x = positionX(), y = positionY();
    rig.blendAt(x, y, values);
    for (const int param : {par_main_pt_depth, par_main_pt_tilt})
    {
      const int row = morphRowOf(param);
      values[at(row)] = rig.blendedValueAt(row, x, y);
    }
  }

  graphics->ForAllControls([&](IControl& control) {
    if (dynamic_cast<const midi_cc::CCDisplayControl*>(&control))
      return; // it shows the cutoff's binding, which the morph does not drive
    int valIdx = -1, param = -1;
    for (int v = 0; v < control.NVals(); ++v)
      if (const int p = control.GetParamIdx(v); p >= 0 && morphRowOf(p) >= 0)
      {
        valIdx = v;
        param = p;
        break;
      }
    if (valIdx < 0)
      return;
    const bool ccOwned = plugin->ccOwnsParam(param);
    const bool noteTracked = isCutoff(param) && plugin->cutoffNoteTracked(param);
    const bool show = showBlend && !noteTracked && !ccOwned;
    const bool driven = on && !editing && !ccOwned;
    if (control.GetDisabledAlpha() != kDrivenAlpha)
    {
      control.SetDisabledAlpha(kDrivenAlpha);
      if (control.IsDisabled())
        control.SetDirty(false);
    }
    // The control shows the blend; the parameter (what the host sees) keeps its value.
    if (show)
      control.SetValueFromDelegate(values[at(morphRowOf(param))], valIdx);
    // The one rule for these controls' enabled state, the layout's first state included: off while
    // the blend drives the parameter, and a cutoff's knobs off while its note tracker drives it.
    // The stage readouts' sync owns the enable state of pt depth and tilt (they also go off where
    // the pass type ignores them).
    if (param != par_main_pt_depth && param != par_main_pt_tilt)
      yarvo::ui::setDisabledIfChanged(control, driven || noteTracked);
  });

  // Controls that showed the blend show their parameters again.
  if (mControlsShowBlend && !showBlend)
    plugin->sendValuesToEditor();
  mControlsShowBlend = showBlend;
}

void MorphController::commitBlendToParams()
{
  const ScopedFlag suppress(suppressEdits);
  // Parameters an absolute CC binding owns keep the value their controller gave them.
  if (pushHeardSound([this](int param) { return !plugin->ccOwnsParam(param); }))
    for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
      pushNormalized(pair.anchorSwitch, isAnchoredInBlend(pair.cutoff) ? 1.0 : 0.0, false);
  plugin->sendValuesToEditor();
}

void MorphController::keepHeardSound(const std::bitset<kNumParams>& params)
{
  if (!isActive())
    return;
  const ScopedFlag suppress(suppressEdits);
  if (pushHeardSound([&params](int param) { return params.test(at(param)); }))
    plugin->sendValuesToEditor();
}

bool MorphController::pushHeardSound(const std::function<bool(int)>& takes)
{
  const MorphRig& rig = mState.rig;
  // An edited point's sound is in the parameters already; with no point there is no blend.
  if (rig.editPoint >= 0 || !rig.anyActive())
    return false;
  const auto push = [&](int param, double plain) {
    if (takes(param))
      pushPlain(param, plain);
  };

  Values values{};
  rig.blendAt(positionX(), positionY(), values);
  for (int r = 0; r < kNumValues; ++r)
    if (const int param = kMorphParams[at(r)].param; takes(param))
      pushNormalized(param, values[at(r)], true);

  writeMainFilterShape(blendMainFilterShape(kShapeTolerance), push);

  for (const PreFilterGroup& group : kPreFilterGroups)
  {
    const PreFilterParamShape pre = blendPreFilterShape(group, kShapeTolerance);
    push(group.on, pre.userBlend ? 1.0 : 0.0);
    if (pre.userBlend)
    {
      push(group.lp, pre.lp);
      push(group.hp, pre.hp);
      push(group.bp, pre.bp);
    }
  }
  return true;
}

} // namespace yarvo::morph
