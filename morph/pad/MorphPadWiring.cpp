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
  if (IGraphics* g = editorGraphics(plugin.editorView()))
    g->SetAllControlsDirty();
}

void wireSelection(MorphPadControl& pad, IMorphHost& plugin)
{
  pad.setOnSelectionChanged([&plugin](unsigned mask) {
    MorphController& c = plugin.morphController();
    MorphState& s = c.state();
    if (mask != 0 && !s.settingsMode && s.lockSound && s.lockPosition)
      return; // a performance surface: the selection stays
    s.selection = mask & kAllPointsMask;
    s.updateEditPoint();
    const int e = s.rig.editPoint;
    if (e < 0)
    {
      c.publish();
      redrawEditor(plugin);
      return;
    }
    c.selectPoint(e);
    if (PresetManager* manager = plugin.presets())
    {
      manager->resetBaseline();
      manager->modified = true;
    }
  });
}

void wireGestures(MorphPadControl& pad, IMorphHost& plugin)
{
  pad.setOnDragGesture([&plugin](bool begin) {
    for (int param : {par_morph_x, par_morph_y})
    {
      if (begin)
        plugin.beginHostGesture(param);
      else
        plugin.endHostGesture(param);
    }
  });
  // One pad gesture is one undo step of the whole state: the state at its start is recorded at its
  // end, over whatever steps were pushed in between.
  auto markAtStart = std::make_shared<PresetManager::HistoryMark>();
  pad.setOnEditGesture([&plugin, markAtStart](bool begin) {
    MorphController& c = plugin.morphController();
    PresetManager* manager = plugin.presets();
    if (begin)
    {
      if (c.editGestureActive || !manager)
        return;
      c.editChunk.Clear();
      plugin.saveState(c.editChunk);
      *markAtStart = manager->historyMark();
      c.editGestureActive = true;
      return;
    }
    if (!c.editGestureActive)
      return;
    c.editGestureActive = false;
    if (manager)
      manager->recordEditSince(c.editChunk, *markAtStart);
    c.publish();
  });
}

void wireToolbar(MorphPadControl& pad, IMorphHost& plugin)
{
  MorphController* c = &plugin.morphController();
  pad.setOnSaveBlendToFile([&plugin, c] { MorphFileRouter(plugin, *c).promptSaveBlendToFile(); });
  pad.setOnBake([&plugin, c](unsigned mask) { MorphFileRouter(plugin, *c).bakeHeardSound(mask); });
  pad.setOnLoadPointsFromFile(
      [&plugin, c](unsigned mask) { MorphFileRouter(plugin, *c).promptLoadPointsFromFile(mask); });
  pad.setOnSavePointToFile([&plugin, c](int point) { MorphFileRouter(plugin, *c).promptSavePointToFile(point); });
  pad.setOnUndo([&plugin] {
    if (PresetManager* manager = plugin.presets())
      manager->undo();
    redrawEditor(plugin);
  });
  pad.setOnRedo([&plugin] {
    if (PresetManager* manager = plugin.presets())
      manager->redo();
    redrawEditor(plugin);
  });
  pad.setCanUndo([&plugin] {
    const PresetManager* m = plugin.presets();
    return m && (m->pending || m->undoSteps.size() > m->undoFloor);
  });
  pad.setCanRedo([&plugin] {
    const PresetManager* m = plugin.presets();
    return m && !m->redoSteps.empty();
  });
  pad.setOnPointSound([c](unsigned mask, const Values& values, MorphPadControl::PointSoundSource source) {
    c->writePoints(mask, values, std::nullopt,
                   source == MorphPadControl::Clipboard ? c->copiedIdentity : PatchIdentity{});
  });
  pad.setOnCopyPointSound([c](int point) {
    if (point >= 0 && point < kNumPoints)
      c->copiedIdentity = c->pointIdentities[static_cast<size_t>(point)];
  });
  pad.setOnCopyRigToClipboard([c] { copyRigToClipboard(*c); });
  pad.setOnPasteRigFromClipboard([c] { pasteRigFromClipboard(*c); });
  pad.setOnImportRig([c] { promptImportRig(*c); });
  pad.setOnExportRig([c] { promptExportRig(*c); });
  pad.setCanPasteRig([c] { return clipboardHasRig(*c); });
}

void wireLook(MorphPadControl& pad, IMorphHost& plugin)
{
  MorphController* c = &plugin.morphController();
  pad.setLineBrightness(c->lineBrightness);
  pad.renderer.setIsoLevels(c->isoLevels);
  pad.setGridStep(c->gridStep);
  pad.setFieldContrast(c->fieldContrast);
  // The look is saved with the session as well as in the preferences (by the idle tick, once the
  // slider is let go: a drag changes the look on every event).
  pad.setOnLookChanged([c, &plugin](float brightness, int iso, float grid) {
    c->lineBrightness = brightness;
    c->isoLevels = iso;
    c->gridStep = grid;
    plugin.requestLookSave();
    plugin.markStateChanged();
  });
  pad.setOnFieldContrastChanged([c, &plugin](float contrast) {
    c->fieldContrast = contrast;
    plugin.markStateChanged();
  });
  c->setLookListener([&plugin](float brightness, int iso, float grid) {
    IGraphics* g = editorGraphics(plugin.editorView());
    auto* found = g ? dynamic_cast<MorphPadControl*>(g->GetControlWithTag(korvel::ui::kTagMorphPad)) : nullptr;
    if (!found)
      return;
    found->setLineBrightness(brightness);
    found->renderer.setIsoLevels(iso);
    found->setGridStep(grid);
    found->SetDirty(false);
  });
}

void wireLearn(MorphPadControl& pad, IMorphHost& plugin)
{
  const auto learn = [&plugin](int32_t axisState, int32_t param) {
    MorphController& c = plugin.morphController();
    midi_cc::CCMap& map = plugin.ccMap();
    if (c.xyLearnState == axisState)
    {
      map.cancelLearn();
      c.xyLearnState = 0;
    }
    else
    {
      if (PresetManager* manager = plugin.presets())
        manager->recordMappingStep();
      map.startLearn(param, 1);
      c.xyLearnState = axisState;
    }
    redrawEditor(plugin);
  };
  pad.setXYLearnCallbacks([learn] { learn(1, par_morph_x); }, [learn] { learn(2, par_morph_y); },
                          [&plugin] {
                            if (PresetManager* manager = plugin.presets())
                              manager->recordMappingStep();
                            plugin.ccMap().swapParams(par_morph_x, par_morph_y);
                            plugin.refreshCcDisplays();
                            redrawEditor(plugin);
                          },
                          [&plugin] {
                            // Every binding of X and Y goes, so the pad is left with no CC at all.
                            midi_cc::CCMap& map = plugin.ccMap();
                            if (PresetManager* manager = plugin.presets())
                              manager->recordMappingStep();
                            map.cancelLearn();
                            map.removeParam(par_morph_x);
                            map.removeParam(par_morph_y);
                            plugin.clearCcState(par_morph_x);
                            plugin.clearCcState(par_morph_y);
                            plugin.morphController().xyLearnState = 0;
                            plugin.refreshCcDisplays();
                            redrawEditor(plugin);
                          },
                          [&plugin] {
                            const midi_cc::CCMap& map = plugin.ccMap();
                            return MorphPadControl::XYLearnInfo{plugin.morphController().xyLearnState,
                                                                map.ccForParam(par_morph_x),
                                                                map.ccForParam(par_morph_y)};
                          });
}

void setIcons(MorphPadControl& pad)
{
  using yarvo::ui::kIconFontId;
  pad.setTeleportIcon("\U000F0795", kIconFontId);
  pad.setLockIcons("\U000F033E", "\U000F0FC6", "\U000F0E33", "\U000F0D38", kIconFontId);
  pad.setEditIcon(iconGlyph("\U000F035C"));
  pad.setLockIcon(iconGlyph("\U000F0BAB"));
  pad.setCopyIcon(korvel::ui::kCopyGlyph);
  pad.setClipIcon(korvel::ui::kPasteGlyph);
  pad.setMorphIcon(iconGlyph("\U000F0A01"));
  pad.setSaveIcon(korvel::ui::kSaveGlyph);
  pad.setFileIcon(korvel::ui::kLoadGlyph);
  pad.setDotIcon(iconGlyph("\U000F063B"));
  pad.setContrastIcon(iconGlyph("\U000F0197"));
  pad.setLinesIcon(iconGlyph("\U000F05A8"));
  pad.setXYIcon(iconGlyph("\U000F0352"));
  pad.setNextIcon(iconGlyph("\U000F0054"));
  pad.setUndoIcon(iconGlyph("\U000F054C"));
  pad.setRedoIcon(iconGlyph("\U000F044E"));
  const char* arrange[6] = {"\U000F15FD", "\U000F15FC", "\U000F1978", "\U000F0EC9", "\U000F01D8", "\U000F01D9"};
  for (int i = 0; i < 6; ++i)
    pad.setArrangeIcon(i, iconGlyph(arrange[i]));
  pad.setAreaIcon(iconGlyph("\U000F004C"));
}

} // namespace

MorphPadControl* makeMorphPad(IMorphHost& plugin, const IRECT& bounds)
{
  MorphController& controller = plugin.morphController();
  auto* pad =
      new MorphPadControl(bounds, {par_morph_x, par_morph_y}, &controller.state(), yarvo::ui::makeMorphPadStyle());
  pad->accentColor = korvel::ui::kAccentColor;
  pad->frameColor = korvel::ui::kMidGreyColor;
  pad->markerColor = korvel::ui::kLightTextColor;
  pad->barColor = korvel::ui::kPanelColor;
  pad->barFillColor = korvel::ui::kMidGreyColor;
  pad->hasAccentColor = pad->hasFrameColor = pad->hasMarkerColor = true;
  pad->hasBarColor = pad->hasBarFillColor = true;
  pad->iconGap = 2.f;
  setIcons(*pad);
  wireSelection(*pad, plugin);
  wireGestures(*pad, plugin);
  wireToolbar(*pad, plugin);
  wireLook(*pad, plugin);
  wireLearn(*pad, plugin);
  return pad;
}

} // namespace yarvo::morph
