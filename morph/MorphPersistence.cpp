// See MorphPersistence.h.
#include "morph/MorphPersistence.h"

#include "morph/IMorphHost.h"

#include "files/StateNumbers.h"
#include "files/Preferences.h"
#include "files/TextFileIo.h"
#include "framework/graphics/EditorGraphics.h"
#include "framework/plugin/WDL_String.h"
#include "presets/PresetManager.h"

#include <algorithm>
#include <cmath>

namespace yarvo::morph
{
namespace
{

// Moves the morph between the controller and its stored forms: a morph-only byte chunk, a
// sectioned rig file built from the controller's state, and rig text on the clipboard or in files
// chosen through the editor's dialogs. Each incoming rig is parsed, then applyRig clamps every
// field group that is present into its range and hands the whole rig to the controller at once.
// The file, text and clipboard entry points all end in applyRigFile, which wraps that step in one
// undoable edit, publishes it and refreshes an open editor. Without an editor the clipboard and
// dialog functions do nothing.
constexpr const char* kPluginName = "Korvel";
constexpr const char* kPluginVersion = "1.3.0";
// Passed to writeRigText as the last point index, so only the editable points are written to a rig
// file.
constexpr int kRigFileLastPoint = kNumEditablePoints - 1;

/// A morph position coordinate as the parameter keeps it.
double storePosition(IMorphHost& plugin, int param, double value)
{
  IParam* p = plugin.param(param);
  p->Set(value);
  // Reading the value back after Set means whatever limit the parameter applies is what the caller
  // mirrors elsewhere.
  return p->Value();
}

} // namespace

std::string dialogFolder(const PresetManager* manager)
{
  if (!manager)
    return {};
  // An empty current folder falls back to the manager's default folder.
  return manager->currentFolder().empty() ? manager->defaultFolder() : manager->currentFolder();
}

RigLook constrainedLook(const RigLook& look)
{
  const RigLook defaults;
  RigLook out;
  out.lineBrightness = static_cast<float>(yarvo::clampedOr(look.lineBrightness, 0.0, 1.0, defaults.lineBrightness));
  out.isoLevels = std::clamp(look.isoLevels, MorphViewPrefs::kMinIsoLevels, MorphViewPrefs::kMaxIsoLevels);
  out.gridStep = static_cast<float>(
      yarvo::clampedOr(look.gridStep, MorphViewPrefs::kMinGridStep, MorphViewPrefs::kMaxGridStep, defaults.gridStep));
  return out;
}

// For example, 1.3 gives 1.0, -0.2 gives 0.0, and NaN or infinity give the field's centre, 0.5.
double constrainedCoordinate(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.5; }

bool serializeMorphSnapshot(const MorphController& controller, IByteChunk& chunk)
{
  const IMorphHost& plugin = controller.host();
  yarvo::ChunkWriter out(chunk);
  // The order is fixed, with three f64 values (active, x, y) and then the two pieces, so a reader
  // has to consume them in the same order.
  out.f64(plugin.param(par_morph_active)->Value());
  out.f64(plugin.param(par_morph_x)->Value());
  out.f64(plugin.param(par_morph_y)->Value());
  out.piece(plugin.writeStateExtras(chunk));
  out.piece(controller.serializeMorph(chunk));
  return out.ok();
}

YarvoFile buildRigFile(const MorphController& controller)
{
  const IMorphHost& plugin = controller.host();
  const RigLook look{controller.look().lineBrightness, controller.look().isoLevels, controller.look().gridStep};
  YarvoFile file(kPluginName, kPluginVersion);
  file.setSection(kRigSection,
                  writeRigText(controller.state(), plugin.param(par_morph_x)->Value(),
                               plugin.param(par_morph_y)->Value(), look, RigTextOptions{}, kRigFileLastPoint));
  return file;
}

void applyRig(MorphController& controller, const ParsedRig& parsed)
{
  IMorphHost& plugin = controller.host();
  // Works on a copy, so the controller sees the new rig in one step at takeRig rather than field
  // by field.
  MorphRig rig = controller.state().rig;
  for (int i = 0; i < kNumPoints; ++i)
    controller.setPointIdentity(i, {});

  // Each group is applied only when the parse found it; a missing group keeps the current rig's
  // values.
  if (parsed.fieldsPresent)
  {
    rig.sigma = std::clamp(parsed.sigma, MorphRig::kMinSigma, MorphRig::kMaxSigma);
    rig.shapeContrast = std::clamp(parsed.shapeContrast, 0.0, 1.0);
    rig.cutoffContrast = std::clamp(parsed.cutoffContrast, 0.0, 1.0);
  }
  if (parsed.modelPresent)
  {
    rig.model = std::clamp(parsed.model, 0, kNumFieldModels - 1);
    rig.kernelTail = std::clamp(parsed.kernelTail, 0.0, 1.0);
    rig.tailPower = std::clamp(parsed.tailPower, 0.5, 6.0);
    // The single index goes to the current model's slot first; a full list, when present, then
    // overwrites every slot, including that one.
    rig.neighborIndex[static_cast<size_t>(rig.model)] = std::clamp(parsed.neighborIndex, 0.5, 17.0);
    if (parsed.neighborIndicesPresent)
      for (size_t entry = 0; entry < rig.neighborIndex.size(); ++entry)
        rig.neighborIndex[entry] = std::clamp(parsed.neighborIndices[entry], 0.5, 17.0);
    rig.nnSamples = std::clamp(parsed.nnSamples, MorphRig::kMinNnSamples, MorphRig::kMaxNnSamples);
    rig.nnRadius = std::clamp(parsed.nnRadius, 1.0, 4.0);
  }
  if (parsed.lookPresent)
  {
    const RigLook look = constrainedLook({parsed.lineBrightness, parsed.isoLevels, parsed.gridStep});
    controller.showLook({look.lineBrightness, look.isoLevels, look.gridStep});
  }
  // A point the rig does not name is switched off, except the teleport point, which keeps its
  // current state.
  for (int i = 0; i < kNumPoints; ++i)
  {
    MorphPoint& point = rig.points[static_cast<size_t>(i)];
    if (parsed.pointPresent[static_cast<size_t>(i)])
    {
      point = parsed.points[static_cast<size_t>(i)];
      point.x = constrainedCoordinate(point.x);
      point.y = constrainedCoordinate(point.y);
      // Drops any anchor bits outside the three anchorable parameters.
      point.anchorMask &= kAnchorMaskBits;
      // Without a stored depth, depth and tilt are derived from the point's parsed variation.
      if (!parsed.depthPresent[static_cast<size_t>(i)])
        fillLegacyDepthTilt(plugin, point, parsed.variation[static_cast<size_t>(i)]);
    }
    else if (i != kTeleportPoint)
      point.active = false;
  }
  controller.takeRig(rig);
  if (parsed.fieldsPresent)
    controller.setPointScale(parsed.pointScale); // with the snap radii it gives
  controller.clearSelection();
  if (parsed.userPresent)
  {
    // One position everywhere: the parameters keep it constrained, and the controller and the host
    // take the value the parameters kept.
    const double x = storePosition(plugin, par_morph_x, parsed.userX);
    const double y = storePosition(plugin, par_morph_y, parsed.userY);
    controller.mirrorPosition(x, y);
    // The host is told the normalised value the parameter now holds, not the raw parsed
    // coordinate.
    plugin.informHostOfValue(par_morph_x, plugin.param(par_morph_x)->GetNormalized());
    plugin.informHostOfValue(par_morph_y, plugin.param(par_morph_y)->GetNormalized());
  }
}

bool applyRigFile(MorphController& controller, const YarvoFile& file)
{
  if (!file.hasSection(kRigSection))
    return false;
  // Returning before runUndoableEdit leaves the controller unchanged and adds no undo step when
  // parsing fails.
  const std::optional<ParsedRig> parsed = parseRigText(file.section(kRigSection));
  if (!parsed)
    return false;
  // The lambda captures the parsed rig by reference, so it has to run inside this call.
  controller.runUndoableEdit([&] { applyRig(controller, *parsed); });
  // Publishing comes after the edit so that the audio thread picks up the finished rig.
  controller.publish();
  IMorphHost& plugin = controller.host();
  // With an open editor, values are resent and every control is redrawn to show the new rig.
  if (IGraphics* editor = editorGraphics(plugin.editorView()))
  {
    plugin.sendValuesToEditor();
    editor->SetAllControlsDirty();
  }
  return true;
}

bool applyRigText(MorphController& controller, const std::string& text)
{
  // The size check comes before parsing, so empty or oversized texts are never parsed.
  if (text.empty() || text.size() > kMaxDataFileBytes)
    return false;
  const std::optional<YarvoFile> file = YarvoFile::parse(text);
  return file && applyRigFile(controller, *file);
}

bool textHasRig(const std::string& text)
{
  if (text.empty() || text.size() > kMaxDataFileBytes)
    return false;
  const std::optional<YarvoFile> file = YarvoFile::parse(text);
  return file && file->hasSection(kRigSection);
}

bool copyRigToClipboard(MorphController& controller)
{
  IGraphics* editor = editorGraphics(controller.host().editorView());
  // The rig text is rebuilt from the current state on each copy.
  return editor && editor->SetTextInClipboard(buildRigFile(controller).toString().c_str());
}

bool pasteRigFromClipboard(MorphController& controller)
{
  IGraphics* editor = editorGraphics(controller.host().editorView());
  WDL_String text;
  if (!editor || !editor->GetTextFromClipboard(text))
    return false;
  return applyRigText(controller, text.Get());
}

bool clipboardHasRig(MorphController& controller)
{
  IGraphics* editor = editorGraphics(controller.host().editorView());
  WDL_String text;
  return editor && editor->GetTextFromClipboard(text) && textHasRig(text.Get());
}

void promptExportRig(MorphController& controller)
{
  IGraphics* editor = editorGraphics(controller.host().editorView());
  if (!editor)
    return;
  WDL_String fileName("morph.yarvo");
  WDL_String folder(dialogFolder(controller.host().presets()).c_str());
  // The dialog callback keeps only the controller's address, so the controller has to outlive the
  // dialog.
  MorphController* target = &controller;
  editor->PromptForFile(fileName, folder, EFileAction::Save, "yarvo",
                        [target](const WDL_String& path, const WDL_String&) {
                          // An empty path means no file was chosen, and nothing is saved.
                          if (path.GetLength() > 0)
                            buildRigFile(*target).saveToFile(path.Get());
                        });
}

void promptImportRig(MorphController& controller)
{
  IGraphics* editor = editorGraphics(controller.host().editorView());
  if (!editor)
    return;
  WDL_String fileName("");
  WDL_String folder(dialogFolder(controller.host().presets()).c_str());
  MorphController* target = &controller;
  editor->PromptForFile(fileName, folder, EFileAction::Open, "yarvo",
                        [target](const WDL_String& path, const WDL_String&) {
                          if (path.GetLength() == 0)
                            return;
                          // A file that fails to load, or has no usable rig, is ignored without
                          // any message.
                          if (const std::optional<YarvoFile> file = YarvoFile::loadFromFile(path.Get()))
                            applyRigFile(*target, *file);
                        });
}

} // namespace yarvo::morph
