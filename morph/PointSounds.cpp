// See PointSounds.h.
#include "morph/PointSounds.h"

#include "morph/IMorphHost.h"
#include "framework/graphics/EditorGraphics.h"
#include "morph/MorphPersistence.h"
#include "framework/plugin/WDL_String.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace yarvo::morph
{
namespace
{

constexpr double kShapeTolerance = 0.001;

void markControlsDirty(const IMorphHost& plugin)
{
  // Without an open editor there is nothing to redraw, so this does nothing.
  if (IGraphics* editor = editorGraphics(plugin.editorView()))
    editor->SetAllControlsDirty();
}

/// Reads a point's current sound: its own rows, the plug-in's live values for everything else.
ParamGetter pointCurrent(const IMorphHost& plugin, const MorphPoint& point)
{
  // The lambda holds plugin and point by reference, so the getter is valid only while both outlive
  // it.
  return [&plugin, &point](int param) {
    const IParam* p = plugin.param(param);
    const int row = morphRowOf(param);
    // Point rows are normalised, so they are mapped to plain values and constrained. Parameters
    // without a morph row give the plug-in's live value instead.
    return row >= 0 ? p->Constrain(p->FromNormalized(point.values[static_cast<size_t>(row)])) : p->Value();
  };
}

/// A patch (plain values by parameter) into a point: its rows and the anchor bits of the switches
/// it names; everything else in the point stays.
template <class Patch>
void applyPatchToPoint(const IMorphHost& plugin, MorphPoint& point, const Patch& patch)
{
  // Each morph row the patch names is normalised and clamped to 0..1. Rows the patch lacks keep
  // the point's earlier value.
  for (const MorphParam& row : kMorphParams)
    if (const auto found = patch.find(row.param); found != patch.end())
      point.values[static_cast<size_t>(morphRowOf(row.param))] =
          std::clamp(plugin.param(row.param)->ToNormalized(found->second), 0.0, 1.0);
  for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
    if (const auto found = patch.find(pair.anchorSwitch); found != patch.end())
    {
      // A switch value above 0.5 counts as on: 1.0 sets the cutoff's anchor bit and 0.0 clears it.
      if (found->second > 0.5)
        point.anchorMask |= anchorBit(pair.cutoff);
      else
        point.anchorMask &= ~anchorBit(pair.cutoff);
    }
}

MorphPoint& pointAt(MorphState& state, int i) { return state.rig.points[static_cast<size_t>(i)]; }

/// The active points among 0 to 5 that the selection names (all active ones when none is selected).
std::vector<int> eligiblePoints(const MorphController& controller)
{
  const MorphState& state = controller.state();
  std::vector<int> points;
  // Only indices below kNumEditablePoints are considered. With selection 0b101 and points 0 and 2
  // active, the result is {0, 2}. With selection 0, every active point in range is taken.
  for (int i = 0; i < kNumEditablePoints; ++i)
    if (state.rig.points[static_cast<size_t>(i)].active && (state.selection == 0 || (state.selection >> i) & 1u))
      points.push_back(i);
  return points;
}

bool soundsLocked(const MorphController& controller) { return !controller.state().soundsEditable(); }

/// The first point the mask lets take a sound, or -1.
int firstWritablePoint(unsigned mask)
{
  const unsigned writable = mask & kEditablePointMask;
  // Bits outside kEditablePointMask are dropped first. A mask of 0b110 gives 1, and a mask with no
  // editable bit gives -1.
  return writable == 0 ? -1 : std::countr_zero(writable);
}

/// Reads a preset into the first writable point's sound and hands it to the sink.
template <class Read>
bool writePresetSound(IMorphPointSink& sink, unsigned mask, const PatchIdentity& identity, Read read)
{
  const int first = firstWritablePoint(mask);
  if (first < 0)
    return false;
  // The preset is read over a copy of the first writable point's values and anchors, so rows and
  // switches the preset lacks keep that point's settings.
  const MorphPoint& base = sink.state().rig.points[static_cast<size_t>(first)];
  PointValues values = base.values;
  uint32_t anchorMask = base.anchorMask;
  // If the read fails, no point receives anything.
  if (!read(values, anchorMask))
    return false;
  // Every editable point in the mask receives the same values, anchors and identity.
  sink.receivePoints(mask & kEditablePointMask, values, anchorMask, identity);
  return true;
}

/// Leaves the parameters a CC binding owns at their live values.
void keepCcOwned(const IMorphHost& plugin, PresetOverrides& overrides)
{
  // Every parameter is checked, not just the morph rows. A reset entry means no override, so the
  // writer takes the live value.
  for (int param = 0; param < kNumParams; ++param)
    if (plugin.ccOwnsParam(param))
      overrides[static_cast<size_t>(param)].reset();
}

void promptForPreset(IMorphHost& plugin, EFileAction action, std::function<void(const std::string&)> done)
{
  IGraphics* editor = editorGraphics(plugin.editorView());
  // Without an editor no dialog opens and done is never called.
  if (!editor)
    return;
  WDL_String fileName("");
  WDL_String folder(dialogFolder(plugin.presets()).c_str());
  editor->PromptForFile(fileName, folder, action, "fxp",
                        [done = std::move(done)](const WDL_String& path, const WDL_String&) {
                          // An empty path ends the prompt without calling done.
                          if (path.GetLength() > 0)
                            done(path.Get());
                        });
}

} // namespace

void MorphController::resetPointHistory(int i)
{
  // The history restarts from the point's current sound, so later mutations build on it.
  resetMutationHistory(pointHistories[static_cast<size_t>(i)], pointCurrent(*plugin, pointAt(mState, i)));
}

void MorphController::randomizePoint(int i)
{
  // The identity is cleared first: a random sound matches no preset. The history is then reset
  // from the new sound.
  pointIdentities[static_cast<size_t>(i)] = {};
  applyPatchToPoint(*plugin, pointAt(mState, i), plugin->patchRandomizer().randomPatch());
  resetPointHistory(i);
}

void MorphController::mutatePoint(int i)
{
  // Unlike randomizing, the identity is kept and only marked as modified.
  pointIdentities[static_cast<size_t>(i)].modified = true;
  MutationHistory& history = pointHistories[static_cast<size_t>(i)];
  MorphPoint& point = pointAt(mState, i);
  // The mutation draws on the history and the current sound. The result is then appended as the
  // next step.
  applyPatchToPoint(*plugin, point, plugin->patchRandomizer().mutatePatch(history, pointCurrent(*plugin, point)));
  history.steps.push_back(capturePatch(pointCurrent(*plugin, point)));
}

void MorphController::loadSeedSoundIntoPoint(int i, size_t seed)
{
  applyPatchToPoint(*plugin, pointAt(mState, i), plugin->seedSounds()[seed]);
  resetPointHistory(i);
  PatchIdentity identity;
  // The identity stays empty when there is no preset manager, the seed has no slot, or the slot is
  // not in the list.
  if (const PresetManager* manager = plugin->presets(); manager && seed < plugin->seedSoundSlots().size())
    if (const int index = manager->listIndexOfFactorySlot(plugin->seedSoundSlots()[seed]); index >= 0)
      identity = manager->identityAt(index);
  pointIdentities[static_cast<size_t>(i)] = identity;
}

void MorphController::seedInitialPoints()
{
  enum Kind
  {
    Factory,
    Random
  };
  // Points 1 to 5 get three factory seeds and two random sounds, in shuffled order. Point 0 is
  // left as it is.
  std::array<Kind, 5> kinds = {Factory, Factory, Factory, Random, Random};
  std::shuffle(kinds.begin(), kinds.end(), rng);
  const size_t seeds = plugin->seedSounds().size();
  std::vector<size_t> order(seeds);
  for (size_t k = 0; k < seeds; ++k)
    order[k] = k;
  std::shuffle(order.begin(), order.end(), rng);
  size_t next = 0;
  for (int i = 1; i <= 5; ++i)
  {
    // The modulo reuses seeds when there are fewer than three: with 2 seeds, the order is
    // order[0], order[1], order[0]. With no seeds, every point is randomized.
    if (kinds[static_cast<size_t>(i - 1)] == Factory && seeds > 0)
      loadSeedSoundIntoPoint(i, order[next++ % seeds]);
    else
      randomizePoint(i);
  }
  for (int i = 6; i < kNumPoints; ++i)
    randomizePoint(i);
  // The rig is published once, after all points are filled.
  publish();
}

bool MorphController::handledByEditPoint(void (MorphController::*change)(int))
{
  // Locked sounds count as handled, so callers do nothing at all.
  if (soundsLocked(*this))
    return true;
  const int edit = mState.rig.editPoint;
  if (edit < 0)
    return false;
  // The single edit point is changed as one undo step and then passed to selectPoint. A false
  // result leaves the caller to act on the eligible points.
  runUndoableEdit([&] { (this->*change)(edit); });
  selectPoint(edit);
  return true;
}

void MorphController::randomizePoints()
{
  if (handledByEditPoint(&MorphController::randomizePoint))
    return;
  const std::vector<int> points = eligiblePoints(*this);
  // All eligible points change within one undoable edit.
  runUndoableEdit([&] {
    for (int i : points)
      randomizePoint(i);
  });
  markControlsDirty(*plugin);
}

void MorphController::mutatePoints()
{
  if (handledByEditPoint(&MorphController::mutatePoint))
    return;
  std::vector<int> points = eligiblePoints(*this);
  if (points.empty())
    return;
  runUndoableEdit([&] {
    const size_t total = points.size();
    // The count is drawn between min(total, 2) and total. A total of 1 gives 1, and a total of 4
    // gives 2 to 4. The shuffle then decides which points mutate.
    std::uniform_int_distribution<size_t> draw(std::min<size_t>(total, 2), total);
    const size_t count = draw(rng);
    std::shuffle(points.begin(), points.end(), rng);
    for (size_t k = 0; k < count; ++k)
      mutatePoint(points[k]);
  });
  markControlsDirty(*plugin);
}

bool MorphFileRouter::routePresetToPoints(const PresetManager::PresetSource& source)
{
  PresetManager* manager = plugin->presets();
  if (!sink->acceptsPoints() || !manager)
    return false;
  // The selection is the target mask. If it has no editable bit, writePresetSound writes nothing
  // and returns false.
  const unsigned mask = sink->state().selection;
  bool written = false;
  if (source.kind == 0)
  {
    const int index = source.index;
    // List indices below factoryCount are factory slots and those above are user presets. With 10
    // factory presets, index 12 is user preset 2.
    const int user = index - manager->factoryCount();
    const PatchIdentity identity = manager->identityAt(index);
    if (user >= 0 && user < manager->userCount())
    {
      const std::string path = manager->userPreset(user).path;
      written = writePresetSound(*sink, mask, identity, [&](PointValues& values, uint32_t& anchors) {
        return readPresetFile(*plugin, path, values, anchors);
      });
    }
    else if (index >= 0 && index < manager->factoryCount())
    {
      const IPreset* slot = plugin->presetSlot(manager->factorySlot(index));
      // A missing slot writes nothing.
      written = slot && writePresetSound(*sink, mask, identity, [&](PointValues& values, uint32_t& anchors) {
                  return readPresetChunk(*plugin, slot->mChunk, 0, values, anchors);
                });
    }
  }
  else if (source.kind == 1)
  {
    // Kind 1 is a file path. Any other kind writes nothing and returns false.
    written = writePresetSound(
        *sink, mask, PresetManager::identityForFile(source.path),
        [&](PointValues& values, uint32_t& anchors) { return readPresetFile(*plugin, source.path, values, anchors); });
  }
  if (written)
    markControlsDirty(*plugin);
  return written;
}

bool MorphFileRouter::loadPointsFromFile(unsigned mask, const std::string& path)
{
  // Only editable bits of the mask are written. Controls are redrawn only after a write.
  const bool written =
      writePresetSound(*sink, mask, PresetManager::identityForFile(path), [&](PointValues& values, uint32_t& anchors) {
        return readPresetFile(*plugin, path, values, anchors);
      });
  if (written)
    markControlsDirty(*plugin);
  return written;
}

bool MorphFileRouter::savePointSoundToFile(const MorphPoint& point, const std::string& path)
{
  // The point's own values are overridden by the live values of CC-owned parameters before
  // writing.
  PresetOverrides overrides = pointSoundOverrides(*plugin, point.values, point.anchorMask);
  keepCcOwned(*plugin, overrides);
  return writePresetWith(*plugin, overrides, path);
}

namespace
{
/// What the user hears now, as plain values by parameter: while a point is edited that point,
/// which the parameters hold already (no overrides); else the blend at the morph position with
/// the blended filter shapes and anchor switches.
PresetOverrides heardSoundOverrides(const IMorphHost& plugin, const MorphController& controller)
{
  PresetOverrides overrides;
  // While a point is edited the user hears that point, which the parameters hold already.
  if (controller.state().rig.editPoint < 0)
  {
    Values blend{};
    controller.state().rig.blendAt(controller.positionX(), controller.positionY(), blend);
    // Anchor bits are passed as 0 here because the anchor switches are set explicitly from the
    // blend below.
    overrides = pointSoundOverrides(plugin, blend, 0);
    // The blended main filter shape overwrites the entries it names, after the plain row blend.
    writeMainFilterShape(controller.blendMainFilterShape(kShapeTolerance),
                         [&overrides](int param, double plain) { overrides[static_cast<size_t>(param)] = plain; });
    for (const PreFilterGroup& group : kPreFilterGroups)
    {
      const PreFilterParamShape pre = controller.blendPreFilterShape(group, kShapeTolerance);
      // The lp, hp and bp entries keep the row blend unless the blend uses the pre-filter.
      overrides[static_cast<size_t>(group.on)] = pre.userBlend ? 1.0 : 0.0;
      if (pre.userBlend)
      {
        overrides[static_cast<size_t>(group.lp)] = pre.lp;
        overrides[static_cast<size_t>(group.hp)] = pre.hp;
        overrides[static_cast<size_t>(group.bp)] = pre.bp;
      }
    }
    for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
      overrides[static_cast<size_t>(pair.anchorSwitch)] = controller.isAnchoredInBlend(pair.cutoff) ? 1.0 : 0.0;
  }
  return overrides;
}
} // namespace

bool MorphFileRouter::saveBlendToFile(const std::string& path)
{
  PresetOverrides overrides = heardSoundOverrides(*plugin, plugin->morphController());
  keepCcOwned(*plugin, overrides);
  return writePresetWith(*plugin, overrides, path);
}

void MorphFileRouter::bakeHeardSound(unsigned mask)
{
  MorphController& controller = plugin->morphController();
  const PresetOverrides overrides = heardSoundOverrides(*plugin, controller);
  // Parameters without an override give their live value. While a point is edited, every value is
  // live, so that point's sound is copied.
  const auto plainOf = [&](int param) {
    const std::optional<double>& given = overrides[static_cast<size_t>(param)];
    return given ? *given : plugin->param(param)->Value();
  };
  Values values{};
  for (int r = 0; r < kNumValues; ++r)
  {
    const IParam* p = plugin->param(kMorphParams[static_cast<size_t>(r)].param);
    // Each plain value is constrained before it is normalised, so an out-of-range override stores
    // as the nearest edge.
    values[static_cast<size_t>(r)] = p->ToNormalized(p->Constrain(plainOf(kMorphParams[static_cast<size_t>(r)].param)));
  }
  uint32_t anchors = 0;
  for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
    if (plainOf(pair.anchorSwitch) > 0.5)
      anchors |= anchorBit(pair.cutoff);
  // A baked sound matches no preset, so the points get an empty identity.
  controller.writePoints(mask, values, anchors, PatchIdentity{});
}

void MorphFileRouter::promptSaveBlendToFile()
{
  // The router is copied into the callback, which may run after this call returns.
  MorphFileRouter router = *this;
  promptForPreset(*plugin, EFileAction::Save,
                  [router](const std::string& path) mutable { router.saveBlendToFile(path); });
}

void MorphFileRouter::promptLoadPointsFromFile(unsigned mask)
{
  // An empty mask opens no dialog.
  if (mask == 0)
    return;
  MorphFileRouter router = *this;
  promptForPreset(*plugin, EFileAction::Open,
                  [router, mask](const std::string& path) mutable { router.loadPointsFromFile(mask, path); });
}

void MorphFileRouter::promptSavePointToFile(int point)
{
  // An index outside the rig opens no dialog.
  if (point < 0 || point >= kNumPoints)
    return;
  // The sound as it is now: later edits do not reach a dialog that is still open.
  const MorphPoint sound = sink->state().rig.points[static_cast<size_t>(point)];
  MorphFileRouter router = *this;
  promptForPreset(*plugin, EFileAction::Save,
                  [router, sound](const std::string& path) mutable { router.savePointSoundToFile(sound, path); });
}

} // namespace yarvo::morph
