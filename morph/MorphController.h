// The morph's owner object, one per plug-in instance: the UI thread's rig, the audio thread's copy
// and the snapshot between them, the morph switch and position mirrored from the three morph
// parameters, the selection and the edit point, per-point sound identities, the bookkeeping of one
// morph period against the preset manager's undo history, the filter-shape blends and the look of
// the field view.
//
// Threads: everything is UI-thread work except processAudioBlock (audio thread) and
// onMorphParamChange, which runs on the thread of the parameter change. The morph switch and
// position are atomics; the rig reaches the audio thread only through the snapshot, which only the
// UI thread writes. Its records are read as const references: the UI thread's MorphState
// (state()) and the audio thread's MorphAudioState (audioState()); the UI record changes only
// through the operations below (those the pad uses are IMorphPadModel's).
#pragma once

#include "dsp/PatchRandomizer.h"
#include "files/Preferences.h"
#include "morph/IMorphHost.h"
#include "morph/IMorphPadModel.h"
#include "morph/XyLearn.h"
#include "presets/StatePieces.h"
#include "framework/plugin/IByteChunk.h"
#include "morph/MorphShapes.h"
#include "morph/MorphState.h"
#include "presets/PatchIdentity.h"
#include "presets/PresetManager.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

namespace yarvo::morph
{

class MorphController;

/// Where a preset's sound is written into points.
class IMorphPointSink
{
public:
  virtual ~IMorphPointSink() = default;
  virtual const MorphState& state() const = 0;
  /// True while the morph is on, at least one point is selected and sounds may be edited.
  virtual bool acceptsPoints() const = 0;
  /// Writes the values into the selected points of mask (see MorphController::writePoints).
  virtual void receivePoints(unsigned mask, const Values& values, unsigned anchorMask, PatchIdentity identity) = 0;
};

/// What the audio thread plays in a block while the morph is on.
struct MorphAudioBlend
{
  std::array<double, 5> mainStage{}; ///< u, y1, y2, y3, y4
  double mainFb = 0.0;
  std::array<PreWeights, 2> pre{}; ///< pre-filter A and B (lp, hp, bp)
};

class alignas(64) MorphController : public IMorphPointSink, public IMorphPadModel
{
public:
  explicit MorphController(IMorphHost& plugin);
  ~MorphController() override;
  MorphController(const MorphController&) = delete;
  MorphController& operator=(const MorphController&) = delete;

  // ---- IMorphPointSink and IMorphPadModel ----
  const MorphState& state() const override { return mState; }
  bool acceptsPoints() const override;
  /// What unlocks the knobs and the preset strip while the morph keeps them from editing the
  /// sound: the locked sounds, or no point chosen. Empty while nothing is locked.
  std::string_view lockedHint() const;
  void receivePoints(unsigned mask, const Values& values, unsigned anchorMask, PatchIdentity identity) override;

  // ---- start layout ----
  /// Every point holds the current sound and sits at its start position; the morph parameters are
  /// mirrored and the rig is published (the plug-in constructor).
  void placeStartPoints();

  // ---- hand-off (UI thread) ----
  /// Hands the UI rig to the audio thread. Only the UI thread calls it.
  void publish();
  /// The audio copy takes the UI rig; only while no audio runs (activation).
  void prepareAudioCopy();

  // ---- the UI record (UI thread) ----
  /// The audio thread's record (read it on the audio thread, or while no audio runs).
  const MorphAudioState& audioState() const { return mAudio; }
  /// The snapshot the UI thread publishes the rig through.
  const MorphSnapshot& snapshot() const { return mPublished; }
  /// The selection becomes mask (points 0 to 16); a selection of points is refused (false) while
  /// both locks are on. The edit point follows; nothing is published or pushed.
  bool setSelection(uint32_t mask) override;
  /// No point selected; the edit point follows.
  void clearSelection() { setSelection(0); }
  /// The UI rig becomes rig, as a restored or loaded one does; its edit point stays the one the
  /// selection gives. Nothing is published (publish does that).
  void takeRig(const MorphRig& rig);
  /// The pad's locks and settings row; each applies the lock rule (MorphState::applyLockRule).
  void setLockPosition(bool on) override;
  void setLockSound(bool on) override;
  void setSettingsMode(bool on) override;
  /// The rig the pad edits in place (IMorphPadModel).
  MorphRig& padRig() override { return mState.rig; }
  /// The drawn points' size factor, 1 to 2, with the snap radii it gives (setPointScale).
  void setPointScale(double scale);

  // ---- selection and point edits (UI thread) ----
  /// Selects point i alone (0..16; other values do nothing): the plug-in's parameters take its
  /// sound, without gestures opened or undo steps recorded for the pushes.
  void selectPoint(int i);
  /// Writes values (and the anchor mask when given) into the points of mask among 0 to 5 as one
  /// undo step; a single written point becomes the selection.
  void writePoints(unsigned mask, const Values& values, std::optional<uint32_t> anchorMask, PatchIdentity identity);
  /// Runs edit as one undo step of the preset manager (or plainly without one).
  void runUndoableEdit(const std::function<void()>& edit);
  /// Sets the anchor bits of the point from the three note-anchor switches.
  void captureAnchorMask(MorphPoint& point) const;

  // ---- hooks of the plug-in ----
  /// The morph parameters (par_morph_active, par_morph_x, par_morph_y) after they took value; the
  /// thread of the change. True when handled.
  bool onMorphParamChange(int param, double value, int source);
  /// Every other parameter change: an editor edit of a morphable parameter or an anchor switch goes
  /// into the selected points.
  void onParamEdited(int param, int source);
  /// The idle routine's tick: publishes a changed rig and runs the morph period's start and end
  /// (after a switch of "morph active" that came from the audio thread too).
  void onIdle();
  /// Stores the three morph parameters without notification and publishes.
  void setMorphParams(double active, double x, double y);
  /// After a state restore (not by the preset manager): the morph parameters mirrored again, the
  /// selection cleared unless the settings row is open, the rig published.
  void onStateRestored();
  /// The plug-in's gesture hooks on a parameter; begin answers whether this gesture edits points.
  bool beginParamGesture(int param);
  void endParamGesture(int param);
  /// True while the controller pushes values into the parameters itself: such pushes write no
  /// point, open no gesture capture and record no undo step.
  bool applyingParams() const { return suppressEdits; }
  /// True when the morph blend drives a morphable parameter, so edits of it are not points' edits.
  bool drivesParam(int param) const;
  /// True while the morph is on and has a point to play (an active point or the edit point).
  bool playsRig() const;

  // ---- the field view's look (UI thread) ----
  /// Told of every look a rig brings (the pad follows it).
  void setLookListener(std::function<void(float, int, float)> listener) { lookListener = std::move(listener); }
  /// The field view's look (line brightness, iso levels, grid step), within its ranges.
  const MorphViewPrefs& look() const { return mLook; }
  /// Takes a look already within its ranges (the preferences, a state, the pad's sliders).
  void setLook(const MorphViewPrefs& look) { mLook = look; }
  /// Takes a look within its ranges that a rig brought, and tells the look listener.
  void showLook(const MorphViewPrefs& look);
  /// The field display's contrast, 0 to 1, kept with the session.
  float fieldContrast() const { return mFieldContrast; }
  void setFieldContrast(float contrast) { mFieldContrast = contrast; }

  // ---- audio thread ----
  /// One block while the morph is on: the latest rig, the weights at the morph position, the blend
  /// of the morphed values into audioState().blend and the filter shapes into out. False when the
  /// rig has no active point: then nothing is played from the morph and the parameters keep
  /// sounding.
  bool processAudioBlock(MorphAudioBlend& out);

  // ---- filter shapes ----
  bool pointFilterShape(const MorphPoint& point, std::array<double, 5>& stage, double& fb, int& passType, double& depth,
                        double& tilt) const;
  bool pointPreFilterShape(const MorphPoint& point, const PreFilterGroup& group, PreWeights& weights,
                           int& passType) const;
  /// The blended main shape of weights on the audio rig (audio thread).
  MainFilterShape blendMainFilterShapeAudio(const Weights& weights, double tolerance) const;
  /// The blended pre-filter weights of group on the audio rig (audio thread).
  PreWeights blendPreFilterShapeAudio(const PreFilterGroup& group, const Weights& weights) const;
  /// The blends on the UI rig at the current morph position (UI thread).
  MainFilterShape blendMainFilterShape(double tolerance) const;
  MainFilterShape mainFilterShapeMix(std::array<ClassMix, kNumMainClasses>& mix, double tolerance) const;
  MainFilterShape mainFilterShape(double tolerance) const;
  PreFilterParamShape blendPreFilterShape(const PreFilterGroup& group, double tolerance,
                                          std::array<double, kNumPrePassTypes>* passTypeWeights = nullptr) const;
  PreFilterParamShape preFilterShape(const PreFilterGroup& group, double tolerance) const;
  bool isAnchoredInBlend(int cutoffParam) const;
  /// The editor's controls of morphed parameters follow the blend while the morph plays; their
  /// enabled state: disabled while the blend drives them, a cutoff's knobs also while its note
  /// tracker is on (its CC displays stay enabled). Each idle tick and once after every layout.
  void syncUI();
  /// Bakes the blend into the parameters (switching the morph off from the editor).
  void commitBlendToParams();
  /// While the morph plays its blend: the parameters of the set take the values they are heard
  /// at, so they sound the same once the morph leaves them (an absolute CC binding about to own
  /// them). Nothing while a point is edited, no point is active or the morph is off.
  void keepHeardSound(const std::bitset<kNumParams>& params);
  /// The identity of the point that dominates the position, or the empty identity.
  PatchIdentity nearestPointIdentity() const;
  /// A number that moves whenever the UI rig differs from what it was when last asked (UI
  /// thread): the one comparison of the rig that the idle fingerprint, the publish and the
  /// dominant point share, instead of comparing or hashing its bytes each.
  uint64_t rigGeneration() const;
  /// The idle sync's bake of an editor switch-off; true when one was pending.
  bool finishPendingExit();

  // ---- point sounds (start sounds, randomize, mutate, presets into points; PointSounds.cpp) ----
  /// The start sounds of the points (the plug-in constructor, once).
  void seedInitialPoints();
  /// Randomize and mutate of the plug-in's buttons while the morph is on: the edit point alone,
  /// else the active points among 0 to 5 that are selected (all of them when none is), as one undo
  /// step. Nothing happens while the sounds are locked outside the settings mode.
  void randomizePoints();
  void mutatePoints();
  /// Seeds the shuffles of the start sounds and of mutate (a fixed seed repeats them).
  void seedShuffles(uint32_t seed) { rng.seed(seed); }
  /// Where point i's sound came from (a preset or file; empty for a random or baked sound).
  const PatchIdentity& pointIdentity(int i) const { return pointIdentities[static_cast<size_t>(i)]; }
  void setPointIdentity(int i, const PatchIdentity& identity) { pointIdentities[static_cast<size_t>(i)] = identity; }
  /// The identity of the sound the morph plays: the edit point's, else the dominant point's
  /// (nearestPointIdentity).
  PatchIdentity soundingIdentity() const;
  /// The pad's copy of a point's sound keeps the point's identity for the paste that follows.
  void copyPointIdentity(int point);
  const PatchIdentity& copiedPointIdentity() const { return copiedIdentity; }

  // ---- the pad's edit gesture (a point or morph drag; UI thread) ----
  /// Begins one undo step of the whole state (nothing without a preset manager or while one runs).
  void beginEditGesture();
  /// Records the state at the gesture's start as one undo step over whatever steps were pushed
  /// meanwhile, and publishes the rig.
  void endEditGesture();
  bool inEditGesture() const { return editGestureActive; }

  // ---- persistence (morph block of the state chunk, morph-only chunk) ----
  bool serializeMorph(IByteChunk& chunk) const;
  int unserializeMorph(const IByteChunk& chunk, int startPos);
  /// What unserializeMorph would answer, without changing anything; with Ending::allPieces a
  /// block or point identities missing at the end of the chunk are refused too (-1), and so, with
  /// either ending, is a block cut inside its version word.
  int checkMorph(const IByteChunk& chunk, int startPos, yarvo::state::Ending ending) const;

  // ---- shared values (any thread) ----
  bool isActive() const { return morphActive.load(std::memory_order_acquire); }
  /// The morph position the parameters give (the UI's view; not the audio thread's last block).
  double positionX() const;
  double positionY() const;
  /// The position as the controller mirrors it for the audio thread.
  double mirroredX() const { return morphX.load(std::memory_order_relaxed); }
  double mirroredY() const { return morphY.load(std::memory_order_relaxed); }
  /// Mirrors a position the morph parameters already hold (a rig, a benchmark's path).
  void mirrorPosition(double x, double y)
  {
    morphX.store(x, std::memory_order_relaxed);
    morphY.store(y, std::memory_order_relaxed);
  }

  /// The plug-in the morph belongs to.
  IMorphHost& host() const { return *plugin; }

  // ---- the morph period and gestures, as the idle tick, the preset manager and the editor see them ----
  /// A switch-off from the editor waits for the idle sync to bake the blend.
  bool exitIsPending() const { return exitPending.load(); }
  /// The position was moved during this period (or came from a restore or a non-editor switch-on).
  bool positionWasMoved() const { return positionMoved.load(); }
  /// A morph period runs (from a switch-on to its end at the idle tick).
  bool inPeriod() const { return periodActive; }
  /// The period began with an editor switch-on that captured the sound into point 0.
  bool entryWasCaptured() const { return entryCaptured; }
  /// A knob gesture on a morphed parameter edits points.
  bool inParamGesture() const { return gestureActive; }

  /// Tolerance of the shape blends when they decide whether one pass type describes a blend.
  static constexpr double kShapeTolerance = 0.001;

  // ---- the pad's X/Y learn ----
  XyLearn xyLearn() const { return mXyLearn; }
  /// The pad's learn of axis: a second learn of the same axis ends it; true when it now waits.
  bool toggleXyLearn(XyLearn axis)
  {
    mXyLearn = mXyLearn == axis ? XyLearn::off : axis;
    return mXyLearn != XyLearn::off;
  }
  /// No axis waits any more (a binding came, or the bindings were cleared).
  void endXyLearn() { mXyLearn = XyLearn::off; }
  /// The idle tick's end of the learn once the waiting axis has a binding; true when it ended.
  bool endXyLearnOnceBound();
  /// The parameter the learn waits for a binding of: par_morph_x, par_morph_y, or -1.
  int xyLearnParam() const { return mXyLearn == XyLearn::x ? par_morph_x : mXyLearn == XyLearn::y ? par_morph_y : -1; }

private:
  // The bare member names (plugin, morphActive, suppressEdits, gestureChunk ...) are fixed names that
  // other documents use (docs/architecture.md, "Names"); the class's own additions are mName.
  XyLearn mXyLearn = XyLearn::off;

  std::atomic<double> morphX{0.5};
  std::atomic<double> morphY{0.5};

  std::array<MutationHistory, kNumPoints> pointHistories{};
  std::array<PatchIdentity, kNumPoints> pointIdentities{};
  PatchIdentity copiedIdentity;
  std::mt19937 rng{std::random_device{}()};

  /// The pad's edit gesture: the state at its start and the history mark it is recorded against.
  bool editGestureActive = false;
  IByteChunk editChunk;
  PresetManager::HistoryMark editMark;

  MorphViewPrefs mLook;
  float mFieldContrast = 0.0f;
  std::function<void(float, int, float)> lookListener;

  // Point sounds (PointSounds.cpp).
  void randomizePoint(int i);
  void mutatePoint(int i);
  /// Seed sound seed into point i, with the identity of its preset.
  void loadSeedSoundIntoPoint(int i, size_t seed);
  void resetPointHistory(int i);
  /// The common start of randomize and mutate: true when they are done, because the sounds are
  /// locked or the edited point took the new sound (one undo step, then its sound is played).
  bool handledByEditPoint(void (MorphController::*change)(int));

  bool onUiThread() const;
  void mirrorMorphParams();
  /// The current normalised values of the morphed parameters and the anchor switches into point.
  void captureCurrentSound(MorphPoint& point) const;
  /// A value into a parameter as an editor edit (inside a gesture when asked).
  void pushNormalized(int param, double normalized, bool gesture);
  void pushPlain(int param, double plain);
  /// Pushes the blend heard now (values and filter shapes) into the parameters `takes` accepts;
  /// false, with nothing pushed, while a point is edited or no point is active.
  bool pushHeardSound(const std::function<bool(int)>& takes);
  /// The switch path of "morph active": UI thread, or any thread for a source other than the
  /// editor (then it only sets the atomic flags).
  void switchMorph(bool on, int source);
  /// An editor switch-on: the period begins and the current sound becomes point 0.
  void beginCapturedPeriod();
  void startUndoPeriod();
  void endPeriod();
  /// True when a blended filter shape at the position needs user-blend weights.
  bool blendNeedsUserBlend() const;
  /// The shape blends over a rig with the given weights; false when no weight is positive.
  bool blendMainShape(const MorphRig& rig, const Weights& weights, double tolerance, MainFilterShape& shape,
                      std::array<ClassMix, kNumMainClasses>* mix) const;
  bool blendPreShape(const MorphRig& rig, const PreFilterGroup& group, const Weights& weights, double tolerance,
                     PreFilterParamShape& shape, std::array<double, kNumPrePassTypes>* passTypeWeights) const;
  /// The weighted sum of the points' pre-filter shapes (the weight per pass type when asked).
  PreWeights sumPreShapes(const MorphRig& rig, const PreFilterGroup& group, const Weights& weights,
                          std::array<double, kNumPrePassTypes>* passTypeWeights) const;
  /// The UI rig's shape weights at the current position.
  void uiShapeWeights(Weights& weights) const;
  MainFilterShape liveMainShape() const;
  PreFilterParamShape livePreShape(const PreFilterGroup& group) const;
  double plainValue(const MorphPoint& point, int param) const;

  IMorphHost* plugin;

  /// Mirror of "morph active": the audio thread blends only while it is true.
  std::atomic<bool> morphActive{false};
  std::atomic<bool> exitPending{false};
  std::atomic<bool> positionMoved{false};

  bool periodActive = false;
  bool entryCaptured = false;
  bool pointSoundPushed = false;
  PresetManager::HistoryMark undoMark;
  IByteChunk entryChunk;
  PatchIdentity entryIdentity;
  bool suppressEdits = false;
  bool gestureActive = false;
  bool gestureSinglePoint = false;
  IByteChunk gestureChunk;
  MorphState mState;
  MorphAudioState mAudio;
  MorphSnapshot mPublished;
  std::thread::id mUiThread = std::this_thread::get_id();
  /// The editor's controls show blended values.
  bool mControlsShowBlend = false;
  /// The dominant point at a position on a rig, kept for the preset strip that asks on every
  /// frame: asked again with the same rig (by its generation) and position, it is not worked out
  /// again.
  struct DominantPoint
  {
    bool known = false;
    double x = 0.0, y = 0.0;
    uint64_t rigGeneration = 0;
    int point = 0;
    double weight = 0.0;
  };
  mutable DominantPoint mDominant;
  mutable MorphRig mGenerationRig; ///< the rig when rigGeneration was last asked
  mutable uint64_t mRigGeneration = 0;
  /// The rig generation last published; empty before the first publish.
  std::optional<uint64_t> mPublishedGeneration;
};

/// The main filter's shape as it sounds (UI thread): the morph's blend while the morph is on
/// without an edit point (mix: its per-class mix), else the live parameters (mix: the morph's mix
/// when the live user blend is that mix, within kMixMatchTolerance per weight; else all zero).
/// Without a morph (while the plug-in is built) a shape of liveUserBlend alone.
MainFilterShape soundingMainShape(const MorphController* morph, bool liveUserBlend, MainClassMix& mix);

} // namespace yarvo::morph
