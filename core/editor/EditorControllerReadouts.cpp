// The editor controller's readouts: the filter shapes on the stage readouts with the enable states
// and selections that follow from them, the cutoff knobs' note texts, the CC modulation depths, and
// the pass-type snaps behind a click on a user-blend readout. UI thread; what the audio thread
// publishes for them (tracked frequencies, CC amounts) is read from relaxed atomics.
#include "core/editor/EditorController.h"

#include "dsp/StageCoeffs.h"
#include "framework/graphics/EditorGraphics.h"
#include "dsp/NoteModeController.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CcModState.h"
#include "morph/MorphController.h"
#include "morph/pad/PadPulse.h"
#include "ui/ControlState.h"
#include "vocab/ControlTags.h"
#include "ui/KnobControls.h"
#include "ui/ParamControls.h"
#include "ui/PassTypeSnap.h"
#include "ui/Readouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using yarvo::editor::EditorController;

using namespace yarvo;
using korvel::ui::StageCoeffsReadout;
using yarvo::ui::setDisabledIfChanged;

namespace
{

// Every shape query in this file passes this one tolerance, taken from the morph controller. That
// keeps the readouts and the pass-type snaps judging the same shape alike.
constexpr double kShapeTolerance = morph::MorphController::kShapeTolerance;

// Finds a pre-filter group by a linear search on its pass-type parameter. It returns null for any
// parameter that is not a pre-filter pass type, and callers then stop early.
const morph::PreFilterGroup* preGroupOf(int passTypeParam)
{
  for (const morph::PreFilterGroup& group : morph::kPreFilterGroups)
    if (group.passType == passTypeParam)
      return &group;
  return nullptr;
}

/// A readout of the first tab is shown exactly while its filter plays a user blend.
void showUserBlendReadout(IGraphics& g, int tag, bool userBlend)
{
  // A tag with no control behind it is passed over without effect.
  if (IControl* readout = g.GetControlWithTag(tag))
    readout->Hide(!userBlend);
}

/// A pass-type selector shows no selection while its filter plays a user blend.
void showPassTypeSelection(IGraphics& g, int passTypeParam, bool userBlend)
{
  // ForControlWithParam can reach controls of other kinds bound to the same parameter, so only
  // SelectControls are touched.
  g.ForControlWithParam(passTypeParam, [userBlend](IControl* control) {
    if (auto* select = dynamic_cast<yarvo::ui::SelectControl*>(control))
      select->setSelectionShown(!userBlend);
  });
}

// Rewrites the five main-filter rows with fixed labels and marks the readout dirty only when
// something it shows differs. A second call with the same five weights therefore asks for no
// redraw.
void setMainRows(StageCoeffsReadout& readout, const std::array<double, 5>& weights)
{
  static constexpr const char* kLabels[5] = {"u", "y1", "y2", "y3", "y4"};
  // A readout that held another row count, such as the three rows of a pre-filter, counts as
  // changed even when its first five rows already match.
  bool changed = readout.rowCount != 5;
  for (size_t i = 0; i < 5; ++i)
  {
    StageCoeffsReadout::Row& row = readout.rows[i];
    // A value that is not a number never equals anything, so it always counts as a change.
    if (std::strcmp(row.label ? row.label : "", kLabels[i]) != 0 || !(row.value == weights[i]))
      changed = true;
    // The rows are written on every call; the labels point at static strings, so the readout keeps
    // no owned text.
    row = {kLabels[i], weights[i]};
  }
  if (changed)
  {
    readout.rowCount = 5;
    readout.SetDirty(false);
  }
}

} // namespace

// This is false when there is no morph or it does not play the rig. Otherwise the morph drives the
// sound when its sounds cannot be edited or when selection 0 is chosen.
bool EditorController::morphDrivesSound() const
{
  if (!mHost.morph() || !mHost.morph()->playsRig())
    return false;
  const morph::MorphState& state = mHost.morph()->state();
  return !state.soundsEditable() || state.selection == 0;
}

EditorController::MainShapeInfo EditorController::blendedMainStageCoeffs(PassTypeMix& entries) const
{
  // The user-blend switch parameter counts as on above 0.5. The entries are filled by
  // soundingMainShape as it works out the shape.
  return morph::soundingMainShape(mHost.morph(), mHost.param(par_main_ub_on)->Value() > 0.5, entries);
}

EditorController::PreShapeInfo EditorController::blendedPreFilterShape(int passTypeParam) const
{
  PreShapeInfo info;
  const morph::PreFilterGroup* group = preGroupOf(passTypeParam);
  // An unknown parameter or a missing morph yields a default-constructed info.
  if (!group || !mHost.morph())
    return info;
  const morph::MorphController& m = *mHost.morph();
  // With the morph active and no edit point (editPoint < 0), the readout shows the blend itself,
  // so its pass-type weights always apply.
  if (m.isActive() && m.state().rig.editPoint < 0)
  {
    info.shape = m.blendPreFilterShape(*group, kShapeTolerance, &info.passTypeWeights);
    return info;
  }
  info.shape = m.preFilterShape(*group, kShapeTolerance);
  if (info.shape.userBlend)
  {
    std::array<double, morph::kNumPrePassTypes> weights{};
    const morph::PreFilterParamShape blended = m.blendPreFilterShape(*group, kShapeTolerance, &weights);
    const std::array<double, 3> live = {info.shape.lp, info.shape.hp, info.shape.bp};
    // Otherwise, the blend's weights are kept only when its lp/hp/bp mix matches the live shape
    // within the mix tolerance. When it does not match, the weights stay as the default info holds
    // them.
    if (morph::withinMixTolerance(std::array<double, 3>{blended.lp, blended.hp, blended.bp}, live))
      info.passTypeWeights = weights;
  }
  return info;
}

// ---- readouts ----

void EditorController::syncMainStageReadouts()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  // With no open editor there are no controls to update.
  if (!g)
    return;
  const MainShapeInfo s = mHost.morph()->mainFilterShape(kShapeTolerance);
  g->ForMatchingControls<StageCoeffsReadout>([&](StageCoeffsReadout* readout) {
    if (readout->shapeKind == StageCoeffsReadout::kMain)
      setMainRows(*readout, s.stage);
  });

  const bool driven = morphDrivesSound();
  // Clamps the pass type into the tables' range before indexing. For example, -1 reads row 0 and
  // kNumMainPassTypes reads the last row.
  const size_t type = static_cast<size_t>(std::clamp(s.passType, 0, kNumMainPassTypes - 1));
  // The depth knob is enabled only for a plain pass type the user can edit whose row table has
  // more than one entry. The tilt knob is enabled only when its tilt table is non-empty.
  const bool depthMatters = !s.userBlend && !driven && stageRowTables[type].count > 1;
  const bool tiltMatters = !s.userBlend && !driven && stageTiltTables[type].count > 0;
  g->ForControlWithParam(par_main_pt_depth, [&](IControl* c) { setDisabledIfChanged(*c, !depthMatters); });
  g->ForControlWithParam(par_main_pt_tilt, [&](IControl* c) { setDisabledIfChanged(*c, !tiltMatters); });
  showPassTypeSelection(*g, par_main_pass_type, s.userBlend);
  if (mState.currentTab == 0)
    showUserBlendReadout(*g, korvel::ui::kTagMainStageReadout, s.userBlend);
}

void EditorController::syncPreFilterReadouts()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  if (!g)
    return;
  const morph::PreFilterParamShape a = mHost.morph()->preFilterShape(morph::kPreFilterGroups[0], kShapeTolerance);
  const morph::PreFilterParamShape b = mHost.morph()->preFilterShape(morph::kPreFilterGroups[1], kShapeTolerance);
  g->ForMatchingControls<StageCoeffsReadout>([&](StageCoeffsReadout* readout) {
    if (readout->shapeKind == StageCoeffsReadout::kPreA)
      readout->setCoefficients(a.lp, a.hp, a.bp);
    else if (readout->shapeKind == StageCoeffsReadout::kPreB)
      readout->setCoefficients(b.lp, b.hp, b.bp);
  });
  showPassTypeSelection(*g, par_preFlt_A_pt, a.userBlend);
  showPassTypeSelection(*g, par_preFlt_B_pt, b.userBlend);
  if (mState.currentTab == 0)
  {
    showUserBlendReadout(*g, korvel::ui::kTagPreAStageReadout, a.userBlend);
    showUserBlendReadout(*g, korvel::ui::kTagPreBStageReadout, b.userBlend);
  }
}

void EditorController::syncFrequencyReadouts()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  if (!g)
    return;
  // A blend is shown when the morph plays the rig with no edit point selected.
  const bool blendShown = mHost.morph()->playsRig() && mHost.morph()->state().rig.editPoint < 0;
  for (int i = 0; i < NoteModeController::kNumTrackers; ++i)
  {
    const NoteTracker& tracker = mHost.noteTrackers().tracker(i);
    const int cutoff = NoteModeController::cutoffParam(i);
    const bool noteMode = tracker.settings.noteModeOn;
    const double trackedHz = tracker.readoutHz;
    // A note name replaces the frequency only while note mode is on, a note sounds and the tracker
    // has published a positive frequency.
    const bool noteSounds = noteMode && tracker.sounding && trackedHz > 0.0;
    const bool anchoredInBlend = !noteMode && blendShown && mHost.morph()->isAnchoredInBlend(cutoff);
    g->ForControlWithParam(cutoff, [&](IControl* control) {
      auto* knob = dynamic_cast<korvel::ui::FreqKnobControl*>(control);
      // Skips controls bound to the cutoff that are not frequency knobs, and knobs whose own
      // parameter differs.
      if (!knob || knob->GetParamIdx() != cutoff)
        return;
      knob->setNoteTrackingMark(noteMode);
      if (noteSounds)
        knob->setDisplayMode(korvel::ui::FreqKnobControl::kCustomText,
                             korvel::ui::noteNameFromHz(trackedHz, 20.0).c_str());
      else if (anchoredInBlend)
      {
        // An anchored cutoff shows the knob's current value, converted from normalised to Hz
        // through the parameter, as a note name.
        const double hz = mHost.param(cutoff)->FromNormalized(knob->GetValue());
        knob->setDisplayMode(korvel::ui::FreqKnobControl::kCustomText, korvel::ui::noteNameFromHz(hz, 5.0).c_str());
      }
      else
        knob->setDisplayMode(!noteMode && blendShown ? korvel::ui::FreqKnobControl::kPlainDisplay
                                                     : korvel::ui::FreqKnobControl::kNormal);
    });
  }
}

void EditorController::syncFreqModDepthReadouts()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  if (!g)
    return;
  g->ForMatchingControls<yarvo::ui::FreqModDepthReadout>([this](yarvo::ui::FreqModDepthReadout* readout) {
    const int param = readout->modParam;
    const int row = midi_cc::ccModRow(param);
    // A readout shows depth only when the parameter has a modulation row, a bound CC and CC mode
    // 1. Otherwise it gets depth 0 and its flag lowered.
    const bool modulates = row >= 0 && mHost.ccMap().ccForParam(param) != -1 && mHost.ccState().ccMode(param) == 1;
    readout->setDepth(modulates ? mHost.ccState().modDepth(row) : 0.0, modulates);
  });
}

// ---- snapping ----

void EditorController::snapMainPassType()
{
  PassTypeMix entries{};
  const MainShapeInfo s = blendedMainStageCoeffs(entries);
  // A clicked readout whose filter plays a plain pass type has nothing to snap.
  if (!s.userBlend)
    return;
  if (morphDrivesSound())
  {
    // While the morph drives the sound, the click pulses the morph pad instead of changing the
    // pass type.
    pulseMorphPadForParam(par_main_pass_type);
    return;
  }
  std::vector<yarvo::ui::MainSnapCandidate> candidates;
  // The candidates are the pass types with positive weight in the blend, carrying their depth and
  // tilt. For example, weights 0.6 and 0.4 on types 0 and 2 give two candidates.
  for (size_t t = 0; t < entries.size(); ++t)
    if (entries[t].weight > 0.0)
      candidates.push_back({static_cast<int>(t), entries[t].depth, entries[t].tilt});
  if (candidates.empty())
    for (int t = 0; t < kNumMainPassTypes; ++t)
      candidates.push_back({t, 1.0, 0.0});
  // A negative winner sends nothing.
  if (const int winner = yarvo::ui::nearestMainPassType(s.stage, candidates); winner >= 0)
    sendParamValueFromUI(par_main_pass_type, winner);
}

void EditorController::snapPreFilterPassType(int passTypeParam)
{
  if (!preGroupOf(passTypeParam))
    return;
  const PreShapeInfo info = blendedPreFilterShape(passTypeParam);
  if (!info.shape.userBlend)
    return;
  if (morphDrivesSound())
  {
    pulseMorphPadForParam(passTypeParam);
    return;
  }
  std::vector<int> candidates;
  for (size_t t = 0; t < info.passTypeWeights.size(); ++t)
    if (info.passTypeWeights[t] > 0.0)
      candidates.push_back(static_cast<int>(t));
  // As for the main filter: with no weighted type, every pre-filter pass type competes.
  if (candidates.empty())
    for (int t = 0; t < morph::kNumPrePassTypes; ++t)
      candidates.push_back(t);
  const std::array<double, 3> shape = {info.shape.lp, info.shape.hp, info.shape.bp};
  if (const int winner = yarvo::ui::nearestPrePassType(shape, candidates); winner >= 0)
    sendParamValueFromUI(passTypeParam, winner);
}

void EditorController::pulseMorphPadForParam(int param)
{
  // Params with no morph row get neither a pulse nor a hint.
  if (!morphDrivesSound() || morphRowOf(param) < 0)
    return;
  IGraphics* g = editorGraphics(mHost.editorView());
  if (!g)
    return;
  if (auto* pad = dynamic_cast<morph::IPadPulse*>(g->GetControlWithTag(korvel::ui::kTagMorphPad)))
  {
    const bool locked = !mHost.morph()->state().soundsEditable();
    // The pulse says whether the sounds are locked or no point is selected.
    pad->startPulse(locked ? morph::kPulseSoundLocked : morph::kPulseNoSelection, morph::kPadPulseMs);
  }
  // The strip says in words what the pulse points at: why the control does not move, then (its
  // second line) the way out.
  if (const std::string hint = morphLockedHint(); !hint.empty())
  {
    bool knob = false;
    // Scans every control; the wording is for a knob if any control bound to the param is an
    // IVKnobControl.
    g->ForAllControls(
        [&](IControl& c) { knob = knob || (c.GetParamIdx() == param && dynamic_cast<IVKnobControl*>(&c)); });
    const bool passType = param == par_main_pass_type || param == par_preFlt_A_pt || param == par_preFlt_B_pt;
    const char* why = passType ? "the morph sets the pass type\n"
        : knob                 ? "the morph sets this knob\n"
                               : "the morph sets this control\n";
    // why ends in a newline, so the hint becomes the strip's second line.
    showStripNotice(why + hint);
  }
}

void EditorController::sendParamValueFromUI(int param, int plainValue)
{
  // Out-of-range parameters are ignored, so mHost.param is never asked for them.
  if (param < 0 || param >= kNumParams)
    return;
  const IParam* p = mHost.param(param);
  // The plain value is constrained to the parameter first. Its normalised form then goes to the
  // host side, and the plain form is echoed to the editor's controls.
  const double plain = p->Constrain(static_cast<double>(plainValue));
  mHost.sendEditorValue(param, std::clamp(p->ToNormalized(plain), 0.0, 1.0));
  mHost.sendValueToEditor(param, plain, false);
}
