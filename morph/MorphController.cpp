// See MorphController.h: start layout, hand-off, selection, point edits with undo, the morph switch
// and position, the morph period at idle and the audio side of a block.
#include "morph/MorphController.h"
#include "morph/MorphPersistence.h"

#include "midi_cc/CCMap.h"
#include "morph/IMorphHost.h"
#include "framework/plugin/ScopedFlag.h"
#include "presets/PresetManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace yarvo::morph
{
namespace
{

struct StartPosition
{
  double x, y;
  bool active;
};

constexpr std::array<StartPosition, kNumPoints> kStartPositions = {{
    {0.5, 0.5, false},
    {0.5, 0.85, true},
    {0.648, 0.608, true},
    {0.591, 0.217, true},
    {0.409, 0.217, true},
    {0.353, 0.608, true},
    {0.82, 0.74, false},
    {0.82, 0.6, false},
    {0.82, 0.46, false},
    {0.82, 0.32, false},
    {0.882, 0.74, false},
    {0.882, 0.6, false},
    {0.882, 0.46, false},
    {0.882, 0.32, false},
    {0.944, 0.74, false},
    {0.944, 0.6, false},
    {0.944, 0.46, false},
}};
/// Point 0 and the active start points sit this much lower than the table says.
constexpr double kStartDrop = 4.5 / 101.0;

/// A normalised value taken into a point: within 0..1, and 0 for a value that is not a number.
double clampNormalized(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

} // namespace

MorphController::MorphController(IMorphHost& owner)
  : plugin(&owner)
{
  mPublished.write(mState.rig);
  mAudio.rig = mState.rig;
}

MorphController::~MorphController() = default;

// ---- IMorphPointSink ----

bool MorphController::acceptsPoints() const
{
  // Only points 0 to 5 take sounds: a selection of other points accepts nothing.
  return isActive() && (mState.selection & kEditablePointMask) != 0 && mState.soundsEditable();
}

std::string_view MorphController::lockedHint() const
{
  if (!isActive())
    return {};
  if (!mState.soundsEditable())
    return "unlock sounds or turn morph off";
  if ((mState.selection & kEditablePointMask) == 0)
    return "pick a point or turn morph off";
  return {};
}

void MorphController::receivePoints(unsigned mask, const Values& values, unsigned anchorMask, PatchIdentity identity)
{
  writePoints(mask, values, anchorMask, std::move(identity));
}

// ---- start layout and hand-off ----

void MorphController::placeStartPoints()
{
  MorphRig& rig = mState.rig;
  for (int i = 0; i < kNumPoints; ++i)
  {
    MorphPoint& point = rig.points[at(i)];
    const StartPosition& start = kStartPositions[at(i)];
    captureCurrentSound(point);
    point.x = start.x;
    point.y = i == kTeleportPoint || start.active ? start.y - kStartDrop : start.y;
    point.active = start.active;
  }
  mirrorMorphParams();
  publish();
  // Audio has not started: the audio copy holds a real rig from its very first block on.
  mAudio.rig = rig;
}

void MorphController::prepareAudioCopy()
{
  if (onUiThread())
    mAudio.rig = mState.rig;
}

void MorphController::publish()
{
  // The snapshot has exactly one writer. A rig whose generation did not move since it was last
  // published is the one published.
  if (!onUiThread())
    return;
  if (const uint64_t generation = rigGeneration(); generation != mPublishedGeneration)
  {
    mPublished.write(mState.rig);
    mPublishedGeneration = generation;
  }
}

bool MorphController::onUiThread() const { return std::this_thread::get_id() == mUiThread; }

void MorphController::mirrorMorphParams()
{
  morphX.store(plugin->param(par_morph_x)->Value(), std::memory_order_relaxed);
  morphY.store(plugin->param(par_morph_y)->Value(), std::memory_order_relaxed);
  morphActive.store(plugin->param(par_morph_active)->Value() > 0.5, std::memory_order_release);
}

double MorphController::positionX() const { return plugin->param(par_morph_x)->Value(); }
double MorphController::positionY() const { return plugin->param(par_morph_y)->Value(); }

void MorphController::captureCurrentSound(MorphPoint& point) const
{
  for (int r = 0; r < kNumValues; ++r)
    point.values[at(r)] = clampNormalized(plugin->param(kMorphParams[at(r)].param)->GetNormalized());
  captureAnchorMask(point);
}

void MorphController::captureAnchorMask(MorphPoint& point) const
{
  point.anchorMask = 0;
  for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
    if (plugin->param(pair.anchorSwitch)->Value() > 0.5)
      point.anchorMask |= anchorBit(pair.cutoff);
}

// ---- the UI record ----

bool MorphController::setSelection(uint32_t mask)
{
  if (mask != 0 && mState.bothLocksOn())
    return false;
  mState.selection = mask & kAllPointsMask;
  mState.updateEditPoint();
  return true;
}

void MorphController::takeRig(const MorphRig& rig)
{
  mState.rig = rig;
  mState.updateEditPoint();
}

void MorphController::setLockPosition(bool on)
{
  mState.lockPosition = on;
  mState.applyLockRule();
}

void MorphController::setLockSound(bool on)
{
  mState.lockSound = on;
  mState.applyLockRule();
}

void MorphController::setSettingsMode(bool on)
{
  mState.settingsMode = on;
  mState.applyLockRule();
}

void MorphController::setPointScale(double scale) { morph::setPointScale(mState, scale); }

// ---- selection and point edits ----

void MorphController::pushNormalized(int param, double normalized, bool gesture)
{
  if (gesture)
    plugin->beginEditorGesture(param);
  plugin->sendEditorValue(param, clampNormalized(normalized));
  if (gesture)
    plugin->endEditorGesture(param);
}

void MorphController::pushPlain(int param, double plain)
{
  const IParam* p = plugin->param(param);
  pushNormalized(param, p->ToNormalized(p->Constrain(plain)), true);
}

void MorphController::selectPoint(int i)
{
  if (i < 0 || i >= kNumPoints)
    return;
  pointSoundPushed = true;
  mState.selection = 1u << i;
  mState.updateEditPoint();
  const MorphPoint& point = mState.rig.points[at(i)];
  {
    const ScopedFlag suppress(suppressEdits);
    for (int r = 0; r < kNumValues; ++r)
    {
      const int param = kMorphParams[at(r)].param;
      if (!plugin->ccOwnsParam(param)) // a parameter an absolute CC binding owns keeps its value
        pushNormalized(param, point.values[at(r)], true);
    }
    for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
      pushNormalized(pair.anchorSwitch, (point.anchorMask & anchorBit(pair.cutoff)) ? 1.0 : 0.0, false);
  }
  plugin->sendValuesToEditor();
  // The pushes are no edit of the user's: the next undo step starts from the selected sound.
  if (PresetManager* manager = plugin->presets(); manager && !manager->busy())
    manager->resetBaseline();
}

void MorphController::writePoints(unsigned mask, const Values& values, std::optional<uint32_t> anchorMask,
                                  PatchIdentity identity)
{
  const uint32_t kept = mask & kEditablePointMask;
  if (kept == 0)
    return;
  runUndoableEdit([&] {
    for (int i = 0; i < kNumEditablePoints; ++i)
    {
      if (!(kept & (1u << i)))
        continue;
      MorphPoint& point = mState.rig.points[at(i)];
      for (int r = 0; r < kNumValues; ++r)
        point.values[at(r)] = clampNormalized(values[at(r)]);
      if (anchorMask)
        point.anchorMask = *anchorMask;
      pointIdentities[at(i)] = identity;
    }
    if (std::popcount(kept) == 1)
      selectPoint(std::countr_zero(kept));
  });
  publish();
  if (IEditorView* view = plugin->editorView())
    view->SetAllControlsDirty();
}

void MorphController::runUndoableEdit(const std::function<void()>& edit)
{
  PresetManager* manager = plugin->presets();
  if (!manager)
  {
    edit();
    return;
  }
  manager->recordSoundChange(edit, PresetManager::AfterChange::NoPreset);
}

void MorphController::onParamEdited(int param, int source)
{
  if (source != kUI || !isActive() || !mState.soundsEditable() || suppressEdits || mState.selection == 0)
    return;
  const uint32_t targets = mState.selection & kEditablePointMask;
  const auto forTargets = [&](auto&& change) {
    for (int i = 0; i < kNumEditablePoints; ++i)
      if (targets & (1u << i))
      {
        change(mState.rig.points[at(i)]);
        pointIdentities[at(i)].modified = true;
      }
  };
  for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
    if (param == pair.anchorSwitch)
    {
      const bool on = plugin->param(param)->Value() > 0.5;
      const uint32_t bit = anchorBit(pair.cutoff);
      forTargets(
          [&](MorphPoint& point) { point.anchorMask = on ? (point.anchorMask | bit) : (point.anchorMask & ~bit); });
      return;
    }
  const int row = morphRowOf(param);
  if (row < 0)
    return;
  const double value = clampNormalized(plugin->param(param)->GetNormalized());
  forTargets([&](MorphPoint& point) { point.values[at(row)] = value; });
}

bool MorphController::beginParamGesture(int param)
{
  if (gestureActive || !isActive() || morphRowOf(param) < 0 || !mState.soundsEditable() || mState.selection == 0)
    return false;
  gestureSinglePoint = std::popcount(mState.selection) == 1;
  if (!gestureSinglePoint)
  {
    gestureChunk.Clear();
    plugin->saveState(gestureChunk);
  }
  gestureActive = true;
  return true;
}

void MorphController::endParamGesture(int)
{
  if (!gestureActive)
    return;
  gestureActive = false;
  PresetManager* manager = plugin->presets();
  if (!manager)
    return;
  if (!gestureSinglePoint)
    manager->recordEditSince(gestureChunk, manager->historyMark());
  else
    manager->commitPendingEdit();
}

bool MorphController::playsRig() const { return isActive() && (mState.rig.editPoint >= 0 || mState.rig.anyActive()); }

bool MorphController::drivesParam(int param) const
{
  // With no point to play, the parameters sound and stay editable.
  if (!playsRig() || morphRowOf(param) < 0)
    return false;
  return !mState.soundsEditable() || mState.selection == 0;
}

// ---- the morph switch and position ----

bool MorphController::onMorphParamChange(int param, double value, int source)
{
  switch (param)
  {
    case par_morph_x:
    case par_morph_y:
      (param == par_morph_x ? morphX : morphY).store(value, std::memory_order_relaxed);
      if (source == kUI && isActive())
        positionMoved.store(true, std::memory_order_relaxed);
      return true;
    case par_morph_active:
      // The switch takes effect at once on any thread, so that what is heard follows the block
      // that carries it. Off the UI thread (host automation or a controller inside the process
      // call) it is a host switch: it only sets the flags and plays the rig published last; the
      // idle tick starts or ends the morph period after it.
      switchMorph(value != 0.0, onUiThread() ? source : kHost);
      return true;
    default: return false;
  }
}

void MorphController::switchMorph(bool on, int source)
{
  if (on)
  {
    exitPending.store(false);
    positionMoved.store(source != kUI, std::memory_order_relaxed);
    if (source == kUI && !periodActive)
      beginCapturedPeriod();
    publish(); // before the flag: the first morph block reads this rig
    morphActive.store(true, std::memory_order_release);
  }
  else
  {
    if (source == kUI && isActive() &&
        (mState.rig.editPoint >= 0 || positionMoved.load(std::memory_order_relaxed) || blendNeedsUserBlend()))
      exitPending.store(true); // the idle sync bakes the blend, then switches off
    else
      morphActive.store(false, std::memory_order_release);
    publish();
  }
  plugin->requestEditorSync();
}

void MorphController::beginCapturedPeriod()
{
  clearSelection();
  periodActive = true;

  // The state from before the period, as it would be with the morph off.
  IParam* active = plugin->param(par_morph_active);
  const double was = active->Value();
  active->Set(0.0);
  entryChunk.Clear();
  plugin->saveState(entryChunk);
  active->Set(was);
  entryCaptured = true;

  PresetManager* manager = plugin->presets();
  entryIdentity = manager ? manager->currentIdentity() : PatchIdentity{};
  pointSoundPushed = false;
  if (manager)
    pointIdentities[kTeleportPoint] = entryIdentity;

  MorphPoint& teleport = mState.rig.points[kTeleportPoint];
  captureCurrentSound(teleport);
  teleport.x = positionX();
  teleport.y = positionY();
  teleport.active = true;

  startUndoPeriod();
  if (manager)
    manager->resetBaseline();
}

void MorphController::startUndoPeriod()
{
  PresetManager* manager = plugin->presets();
  undoMark = manager ? manager->historyMark() : PresetManager::HistoryMark{};
  // The history from before the period cannot be undone while morphing.
  if (manager)
    manager->holdHistoryFloor();
}

void MorphController::setMorphParams(double active, double x, double y)
{
  const std::array<std::pair<int, double>, 3> values = {
      {{par_morph_active, active}, {par_morph_x, x}, {par_morph_y, y}}};
  for (const auto& [param, value] : values)
  {
    IParam* p = plugin->param(param);
    p->Set(value);
    plugin->noteParamSeen(param, p->Value());
  }
  mirrorMorphParams();
  publish();
  plugin->requestEditorSync();
  if (plugin->editorView())
    plugin->sendValuesToEditor();
}

void MorphController::onStateRestored()
{
  if (!mState.settingsMode)
    clearSelection();
  if (plugin->param(par_morph_active)->Value() > 0.5)
    positionMoved.store(true, std::memory_order_relaxed);
  publish();
  mirrorMorphParams();
}

// ---- the morph period at idle ----

void MorphController::onIdle()
{
  // Also while the morph is off: a switch-on from the audio thread plays the rig published last.
  publish();
  if (isActive())
  {
    if (!periodActive)
    {
      // Switched on by the host, a preset or a state: a period without an entry capture.
      periodActive = true;
      entryCaptured = false;
      pointSoundPushed = false;
      startUndoPeriod();
    }
  }
  else if (periodActive && !exitPending.load())
    endPeriod();
}

void MorphController::endPeriod()
{
  PresetManager* manager = plugin->presets();
  if (pointSoundPushed && entryCaptured)
  {
    // A selected point's sound overwrote the parameters: the sound from before the period comes
    // back, while the points keep every edit made during it.
    IByteChunk morphPiece, extras;
    serializeMorph(morphPiece);
    plugin->writeStateExtras(extras);
    plugin->restoreState(entryChunk);
    unserializeMorph(morphPiece, 0);
    plugin->readStateExtras(extras, 0);
    plugin->markValuesReloaded(); // the host's controls take the restored values
    publish();
    if (plugin->editorView())
      plugin->sendValuesToEditor();
    if (manager)
    {
      manager->recordEditSince(IByteChunk{}, undoMark);
      manager->followIdentity(entryIdentity);
    }
  }
  else if (manager)
  {
    manager->dropStepsSince(undoMark);
    manager->resetBaseline();
  }
  clearSelection();
  if (manager)
    manager->releaseHistoryFloor();
  periodActive = entryCaptured = pointSoundPushed = false;
}

bool MorphController::finishPendingExit()
{
  if (!exitPending.exchange(false))
    return false;
  const PatchIdentity nearest = nearestPointIdentity();
  commitBlendToParams();
  morphActive.store(false, std::memory_order_release);
  clearSelection();
  PresetManager* manager = plugin->presets();
  if (manager && periodActive)
  {
    // One undo step leads back to the sound from before the period.
    manager->recordEditSince(entryCaptured ? entryChunk : IByteChunk{}, undoMark);
    manager->followIdentity(nearest);
    manager->releaseHistoryFloor();
    periodActive = entryCaptured = pointSoundPushed = false;
  }
  publish();
  return true;
}

bool MorphController::endXyLearnOnceBound()
{
  const int learnParam = xyLearnParam();
  if (learnParam < 0 || plugin->ccMap().ccForParam(learnParam) == -1)
    return false;
  endXyLearn();
  return true;
}

void MorphController::showLook(const MorphViewPrefs& look)
{
  mLook = look;
  if (lookListener)
    lookListener(look.lineBrightness, look.isoLevels, look.gridStep);
}

PatchIdentity MorphController::soundingIdentity() const
{
  const int editPoint = mState.rig.editPoint;
  return editPoint >= 0 && editPoint < kNumPoints ? pointIdentities[static_cast<size_t>(editPoint)]
                                                  : nearestPointIdentity();
}

void MorphController::copyPointIdentity(int point)
{
  if (point >= 0 && point < kNumPoints)
    copiedIdentity = pointIdentities[static_cast<size_t>(point)];
}

void MorphController::beginEditGesture()
{
  PresetManager* manager = plugin->presets();
  if (editGestureActive || !manager)
    return;
  editChunk.Clear();
  plugin->saveState(editChunk);
  editMark = manager->historyMark();
  editGestureActive = true;
}

void MorphController::endEditGesture()
{
  if (!editGestureActive)
    return;
  editGestureActive = false;
  if (PresetManager* manager = plugin->presets())
    manager->recordEditSince(editChunk, editMark);
  publish();
}

// ---- audio thread ----

bool MorphController::processAudioBlock(MorphAudioBlend& out)
{
  MorphAudioState& s = mAudio;
  mPublished.tryRead(s.rig); // on failure the previous rig plays on
  s.x = morphX.load(std::memory_order_relaxed);
  s.y = morphY.load(std::memory_order_relaxed);
  Weights widths{};
  s.rig.pointWidths(widths);
  s.rig.computeWeights(s.x, s.y, s.weights, widths, true, 1.0);
  double sum = 0.0;
  for (double w : s.weights)
    sum += w;
  // No point sounds (no active point, no edit point): the parameters keep playing.
  if (!(sum > 0.0) || !std::isfinite(sum))
    return false;
  s.rig.blend(s.weights, s.blend);
  Weights shape{};
  s.shapeWeights(shape);
  const MainFilterShape main = blendMainFilterShapeAudio(shape, kShapeTolerance);
  out.mainStage = main.stage;
  out.mainFb = main.fb;
  for (size_t g = 0; g < kPreFilterGroups.size(); ++g)
    out.pre[g] = blendPreFilterShapeAudio(kPreFilterGroups[g], shape);
  return true;
}

} // namespace yarvo::morph
