// See MorphPadWiring.h.
#include "morph/pad/MorphPadWiring.h"

#include "midi_cc/CCMap.h"
#include "morph/IMorphHost.h"
#include "framework/graphics/EditorGraphics.h"
#include "morph/MorphController.h"
#include "morph/pad/MorphPadControl.h"
#include "morph/MorphPersistence.h"
#include "morph/PointSounds.h"
#include "presets/PresetManager.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLook.h"

#include <algorithm>
#include <memory>

namespace yarvo::morph
{

namespace
{

using yarvo::ui::iconGlyph;

void redrawEditor(IMorphHost& plugin)
{
  // Nothing is done when the editor view has no graphics.
  if (IGraphics* g = editorGraphics(plugin.editorView()))
    g->SetAllControlsDirty();
}

void wireSelection(MorphPadControl::Callbacks& callbacks, IMorphHost& plugin)
{
  callbacks.onSelectionChanged = [&plugin](unsigned mask) {
    MorphController& c = plugin.morphController();
    if (!c.setSelection(mask))
      return; // a performance surface: the selection stays
    // Without an edit point the controller's state is only published and the editor redrawn.
    const int e = c.state().rig.editPoint;
    if (e < 0)
    {
      c.publish();
      redrawEditor(plugin);
      return;
    }
    // With an edit point it is selected, and the preset's modified baseline is reset afterwards.
    c.selectPoint(e);
    if (PresetManager* manager = plugin.presets())
      manager->resetBaselineModified();
  };
}

void wireGestures(MorphPadControl::Callbacks& callbacks, IMorphHost& plugin)
{
  callbacks.onDragGesture = [&plugin](bool begin) {
    // X and Y are always begun or ended together, as one host gesture.
    for (int param : {par_morph_x, par_morph_y})
    {
      if (begin)
        plugin.beginHostGesture(param);
      else
        plugin.endHostGesture(param);
    }
  };
  // One pad gesture is one undo step of the whole state: the state at its start is recorded at its
  // end, over whatever steps were pushed in between.
  callbacks.onEditGesture = [&plugin](bool begin) {
    // The pad opens and closes these once per gesture (openEditGesture and its closers).
    MorphController& c = plugin.morphController();
    if (begin)
      c.beginEditGesture();
    else
      c.endEditGesture();
  };
}

void wireToolbar(MorphPadControl::Callbacks& callbacks, IMorphHost& plugin)
{
  // The controller is captured by pointer and the plugin by reference, so both must outlive the
  // pad's callbacks.
  MorphController* c = &plugin.morphController();
  // Each call builds a fresh MorphFileRouter for that one action.
  callbacks.onSaveBlendToFile = [&plugin, c] { MorphFileRouter(plugin, *c).promptSaveBlendToFile(); };
  callbacks.onBake = [&plugin, c](unsigned mask) { MorphFileRouter(plugin, *c).bakeHeardSound(mask); };
  callbacks.onLoadPointsFromFile = [&plugin, c](unsigned mask) {
    MorphFileRouter(plugin, *c).promptLoadPointsFromFile(mask);
  };
  callbacks.onSavePointToFile = [&plugin, c](int point) { MorphFileRouter(plugin, *c).promptSavePointToFile(point); };
  // Undo and redo redraw the editor even without a preset manager; canUndo and canRedo report
  // false then.
  callbacks.onUndo = [&plugin] {
    if (PresetManager* manager = plugin.presets())
      manager->undo();
    redrawEditor(plugin);
  };
  callbacks.onRedo = [&plugin] {
    if (PresetManager* manager = plugin.presets())
      manager->redo();
    redrawEditor(plugin);
  };
  callbacks.canUndo = [&plugin] {
    const PresetManager* m = plugin.presets();
    return m && m->canUndo();
  };
  callbacks.canRedo = [&plugin] {
    const PresetManager* m = plugin.presets();
    return m && m->canRedo();
  };
  callbacks.onPointSound = [c](unsigned mask, const Values& values, MorphPadControl::PointSoundSource source) {
    // Only a clipboard sound carries the copied point's identity; every other source writes a
    // default-constructed PatchIdentity.
    c->writePoints(mask, values, std::nullopt,
                   source == MorphPadControl::Clipboard ? c->copiedPointIdentity() : PatchIdentity{});
  };
  callbacks.onCopyPointSound = [c](int point) { c->copyPointIdentity(point); };
  callbacks.onCopyRigToClipboard = [c] { copyRigToClipboard(*c); };
  callbacks.onPasteRigFromClipboard = [c] { pasteRigFromClipboard(*c); };
  callbacks.onImportRig = [c] { promptImportRig(*c); };
  callbacks.onExportRig = [c] { promptExportRig(*c); };
  callbacks.canPasteRig = [c] { return clipboardHasRig(*c); };
}

void wireLook(MorphPadControl& pad, MorphPadControl::Callbacks& callbacks, IMorphHost& plugin)
{
  MorphController* c = &plugin.morphController();
  // The pad starts from the controller's look before any callback is set.
  pad.setLineBrightness(c->look().lineBrightness);
  pad.setIsoLevels(c->look().isoLevels);
  pad.setGridStep(c->look().gridStep);
  // The look is saved with the session as well as in the preferences (by the idle tick, once the
  // slider is let go: a drag changes the look on every event).
  callbacks.onLookChanged = [c, &plugin](float brightness, int iso, float grid) {
    c->setLook({brightness, iso, grid});
    plugin.requestLookSave();
    plugin.markStateChanged();
  };
  // The other direction: a look set on the controller goes to the pad found by its tag; nothing
  // happens while the editor or that pad is missing.
  c->setLookListener([&plugin](float brightness, int iso, float grid) {
    IGraphics* g = editorGraphics(plugin.editorView());
    auto* found = g ? dynamic_cast<MorphPadControl*>(g->GetControlWithTag(korvel::ui::kTagMorphPad)) : nullptr;
    if (!found)
      return;
    found->setLineBrightness(brightness);
    found->setIsoLevels(iso);
    found->setGridStep(grid);
    found->SetDirty(false);
  });
}

void wireLearn(MorphPadControl::Callbacks& callbacks, IMorphHost& plugin)
{
  // Learning an axis that is already learning cancels it; any other learn first records a mapping
  // step for undo, then starts. The controller's learn state is toggled either way.
  const auto learn = [&plugin](XyLearn axis) {
    MorphController& c = plugin.morphController();
    midi_cc::CCMap& map = plugin.ccMap();
    if (c.xyLearn() == axis)
      map.cancelLearn();
    else
    {
      if (PresetManager* manager = plugin.presets())
        manager->recordMappingStep();
      map.startLearn(axis == XyLearn::x ? par_morph_x : par_morph_y, 1);
    }
    c.toggleXyLearn(axis);
    redrawEditor(plugin);
  };
  callbacks.onLearnX = [learn] { learn(XyLearn::x); };
  callbacks.onLearnY = [learn] { learn(XyLearn::y); };
  callbacks.onSwapXY = [&plugin] {
    // The mapping step is recorded before the swap so undo returns to the old bindings.
    if (PresetManager* manager = plugin.presets())
      manager->recordMappingStep();
    plugin.ccMap().swapParams(par_morph_x, par_morph_y);
    plugin.refreshCcDisplays();
    redrawEditor(plugin);
  };
  callbacks.onClearXY = [&plugin] {
    // Every binding of X and Y goes, so the pad is left with no CC at all.
    midi_cc::CCMap& map = plugin.ccMap();
    // The step is recorded first; then learning stops, both parameters lose their bindings and CC
    // state, and the controller leaves learn mode before the displays refresh.
    if (PresetManager* manager = plugin.presets())
      manager->recordMappingStep();
    map.cancelLearn();
    map.removeParam(par_morph_x);
    map.removeParam(par_morph_y);
    plugin.clearCcState(par_morph_x);
    plugin.clearCcState(par_morph_y);
    plugin.morphController().endXyLearn();
    plugin.refreshCcDisplays();
    redrawEditor(plugin);
  };
  // Reports the axis being learned and each axis's CC.
  callbacks.xyLearnInfo = [&plugin] {
    const midi_cc::CCMap& map = plugin.ccMap();
    return MorphPadControl::XYLearnInfo{plugin.morphController().xyLearn(), map.ccForParam(par_morph_x),
                                        map.ccForParam(par_morph_y)};
  };
}

/// The editor's colours and the icon font's glyphs.
MorphPadStyle editorStyle()
{
  using yarvo::ui::kIconFontId;
  MorphPadStyle style;
  style.accentColor = korvel::ui::kAccentColor;
  style.frameColor = korvel::ui::kMidGreyColor;
  style.markerColor = korvel::ui::kLightTextColor;
  style.barColor = korvel::ui::kPanelColor;
  style.barFillColor = korvel::ui::kMidGreyColor;
  style.iconGap = 2.f;
  style.teleportGlyph = "\U000F0795";
  style.teleportGlyphFont = kIconFontId;
  style.lockedGlyph = "\U000F033E";
  style.unlockedGlyph = "\U000F0FC6";
  style.positionMark = "\U000F0E33";
  style.soundMark = "\U000F0D38";
  style.lockGlyphFont = kIconFontId;
  style.editIcon = iconGlyph("\U000F035C");
  style.lockIcon = iconGlyph("\U000F0BAB");
  style.copyIcon = korvel::ui::kCopyGlyph;
  style.clipIcon = korvel::ui::kPasteGlyph;
  style.morphIcon = iconGlyph("\U000F0A01");
  style.saveIcon = korvel::ui::kSaveGlyph;
  style.fileIcon = korvel::ui::kLoadGlyph;
  style.contrastIcon = iconGlyph("\U000F0197");
  style.linesIcon = iconGlyph("\U000F05A8");
  style.xyIcon = iconGlyph("\U000F0352");
  style.nextIcon = iconGlyph("\U000F0054");
  style.undoIcon = iconGlyph("\U000F054C");
  style.redoIcon = iconGlyph("\U000F044E");
  return style;
}

} // namespace

MorphPadControl* makeMorphPad(IMorphHost& plugin, const IRECT& bounds)
{
  MorphController& controller = plugin.morphController();
  // The style given to the constructor is replaced at once by the editor's own style.
  auto* pad = new MorphPadControl(bounds, {par_morph_x, par_morph_y}, controller, yarvo::ui::makeMorphPadStyle());
  pad->setStyle(editorStyle());
  // All callbacks are gathered in one local set and handed to the pad together; wireLook also
  // seeds the pad, so it needs the pad itself.
  MorphPadControl::Callbacks callbacks;
  wireSelection(callbacks, plugin);
  wireGestures(callbacks, plugin);
  wireToolbar(callbacks, plugin);
  wireLook(*pad, callbacks, plugin);
  wireLearn(callbacks, plugin);
  pad->setCallbacks(std::move(callbacks));
  return pad;
}

} // namespace yarvo::morph
