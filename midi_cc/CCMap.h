// The CC bindings of one plug-in instance and the learn state.
//
// Threads: the UI thread owns the bindings. Every edit happens there and ends by publishing an
// immutable lookup table (CCMapSnapshot) through an atomic pointer; the audio thread reads the
// newest table without locking, announcing the table it holds in a hazard slot (HazardPointer) so
// that the UI thread never frees a table in use. Old tables are freed on the UI thread only. A binding learned
// on the audio thread goes through a bounded queue and is merged on the UI thread (takeChanged);
// until the merged table is published, the audio thread applies the learned binding itself so
// that the controller acts from its first message on, and the stored forms hold it. Likewise a
// note tracker's CC channel, set on any thread, is the channel of its cutoff's first binding from
// then on, whatever binding that is or becomes (a file's, a learned one, the next after a
// removal): the lookup answers it from the next message on, and the UI thread writes it into the
// bindings before its next edit, at the idle tick and in the stored forms.
#pragma once

#include "framework/realtime/HazardPointer.h"
#include "framework/realtime/SpscQueue.h"
#include "midi_cc/CCBinding.h"
#include "midi_cc/CCMapSnapshot.h"
#include "midi_cc/CcModState.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class IByteChunk;

namespace yarvo::midi_cc
{

/// The state version from which the CC map piece stores a channel per binding.
inline constexpr int32_t kFirstVersionWithChannels = 768;
/// Bounds of the bindings a map holds, far above any real use; they keep the audio thread's work
/// per controller message and the UI thread's work per edit small whatever a file or a state holds.
inline constexpr size_t kMaxBindingsPerParam = 32;
inline constexpr size_t kMaxBindingsPerController = 64;
inline constexpr size_t kMaxBindings = 1024;

/// Folds exact duplicates within a controller's list (the first stays) and leaves out, controllers
/// ascending and in list order, each binding that would take its parameter, its controller or the
/// whole map past the bounds above; a controller left without bindings by that disappears.
/// Returns how many bindings over the bounds were left out (folded duplicates do not count).
size_t boundBindings(CCBindings& bindings);

/// How far (in controller value / 127) a controller must move from its first value before a
/// learn in mode 1 binds it: 16 steps of 127 do, 15 do not.
inline constexpr double kLearnMoveThreshold = 0.12;

class CCMap
{
public:
  CCMap();
  /// The audio thread must no longer call onControlChange.
  ~CCMap();
  CCMap(const CCMap&) = delete;
  CCMap& operator=(const CCMap&) = delete;

  // ---- UI thread: reading ----
  const CCBindings& bindings() const { return mBindings; }
  /// The first binding of param (controllers ascending, list order), or null. Every reader and
  /// every range edit uses this one binding.
  const CCBinding* findEntry(int32_t param) const;
  /// The controller number the first binding of param is filed under, or -1.
  int32_t ccForParam(int32_t param) const;
  /// The parameter the current or latest learn binds; -1 before any learn and after clearAll.
  int32_t learnParam() const { return mLearnParam.load(std::memory_order_relaxed); }
  uint8_t learnMode() const { return mLearnMode.load(std::memory_order_relaxed); }
  bool isLearnArmed() const { return mLearnArmed.load(std::memory_order_acquire); }
  /// The parameter whose binding the range messages edit (set by the controls' target message).
  int32_t editParam() const { return mEditParam; }

  // ---- UI thread: editing (each publishes a new table) ----
  /// Arms a learn for param: a learn still armed is abandoned first (its removed bindings come
  /// back), then every binding of param is removed (kept aside until the learn ends) and the
  /// learn is armed. Mode 0 binds the first controller message; any other mode binds the first
  /// controller that has moved at least kLearnMoveThreshold from the first value this learn saw
  /// from it.
  void startLearn(int32_t param, uint8_t mode);
  /// Disarms a learn that has not bound yet and puts back the bindings its arming removed.
  /// False when no learn was armed.
  bool cancelLearn();
  /// Names the parameter whose binding the range edits change. Does not touch an armed learn.
  void setEditParam(int32_t param) { mEditParam = param; }
  /// Removes every binding of param; a controller left without bindings disappears.
  void removeParam(int32_t param);
  /// Sets min and max of the first binding of param; false when it has none.
  bool setEntryRange(int32_t param, double min, double max);
  /// Sets the channel of the first binding of param; false when it has none or the channel is
  /// not 0 to 16.
  bool setEntryChannel(int32_t param, int32_t channel);
  /// Any thread: the first binding of the tracked cutoff kTrackedCutoffs[tracker], now and
  /// whenever another becomes its first (a file, a learn, a removal), answers only channel (0 =
  /// any) from the next message on. Nothing for a tracker or channel out of range.
  void setCutoffChannel(int tracker, int32_t channel);
  /// Writes the channels setCutoffChannel was given into the bindings (every edit does so first).
  /// Call from the idle timer.
  void applyCutoffChannels();
  /// Swaps parameters a and b in every binding and marks the map changed.
  void swapParams(int32_t a, int32_t b);
  /// Takes over other's bindings (other is left empty), bounded by boundBindings; returns how many
  /// were left out over the bounds. The learn state stays.
  size_t replace(CCBindings&& other);
  /// Empties the map, disarms any learn (nothing is put back) and clears the learn target.
  void clearAll();

  /// Merges the bindings learned on the audio thread and takes the changed flag; true when the
  /// map changed since the last call through a learn or swapParams (the controls must be
  /// refreshed). Also frees tables the audio thread has let go. Call from the idle timer.
  bool takeChanged();

  // ---- UI thread: stored forms ----
  /// The bindings as they act: the channels set for the cutoffs are on their bindings, and a
  /// binding learned on the audio thread but not merged yet is in.
  CCBindings actingBindings() const;
  /// Appends the CC map piece of the state chunk: the acting bindings.
  void serialize(IByteChunk& chunk) const;
  /// Reads the piece at pos and, when all of it is there and sound, replaces the bindings with
  /// it (bounded: what is over the bounds is left out); returns the position after it. Returns -1 and leaves the map as it was when a field is
  /// missing, a count exceeds what the remaining bytes can hold, or a binding's range or channel
  /// is unusable. Channels are stored from version kFirstVersionWithChannels on.
  int unserialize(const IByteChunk& chunk, int pos, int32_t version);
  /// What unserialize reads, without applying it: the piece's bindings into read (unbounded) and
  /// the position after it, or -1.
  static int readPiece(const IByteChunk& chunk, int pos, int32_t version, CCBindings& read);

  // ---- audio thread ----
  /// True while a learn is armed (the driver picks applyMidiCCWhileLearning then).
  bool learnArmedForAudio() const { return mLearnArmed.load(std::memory_order_acquire); }
  /// One controller message: the learn capture, then emit(CCTarget) for every binding of cc
  /// that answers channel (1 to 16; 0 matches all), in list order. value is 0 to 1. No lock, no
  /// allocation.
  template <class Emit>
  void onControlChange(int32_t cc, double value, int32_t channel, Emit&& emit);
  /// What onControlChange would emit now without a learn capture (a learn armed may add to it).
  template <class Emit>
  void lookUp(int32_t cc, double value, int32_t channel, Emit&& emit);

private:
  struct LearnedBinding
  {
    int32_t param = -1;
    int32_t cc = -1;
    uint32_t generation = 0;
  };
  struct RemovedBinding
  {
    int32_t cc;
    size_t position;
    CCBinding binding;
  };

  /// Adds a learned binding to bindings unless it is there or a bound is reached.
  static void addLearned(CCBindings& bindings, const LearnedBinding& learned);
  /// A channel set for a cutoff: (serial of the publish it found << 8) | channel; kNoChannel for none.
  static constexpr uint64_t kNoChannel = UINT64_MAX;
  /// The channels set for the cutoffs (kNoChannel for a tracker never set).
  std::array<uint64_t, kNumNoteTrackerGroups> cutoffChannels() const;
  /// Writes channels into the first binding of each cutoff in bindings.
  static void writeCutoffChannels(CCBindings& bindings, const std::array<uint64_t, kNumNoteTrackerGroups>& channels);
  /// Emits the targets of cc in snapshot for a message on channel (see onControlChange); set holds
  /// the channels set for the cutoffs, read before the snapshot was acquired: a channel taken back
  /// since is in that snapshot.
  template <class Emit>
  void emitTargets(const CCMapSnapshot& snapshot, const std::array<uint64_t, kNumNoteTrackerGroups>& set, int32_t cc,
                   double value, int32_t channel, Emit&& emit) const;

  /// findEntry for editing (the caller publishes afterwards).
  CCBinding* entryOf(int32_t param);
  void publish();
  void restoreRemoved();
  /// Ends every learn that is in flight: arming, capture or merge of an older learn are void.
  void voidLearnsInFlight();
  void mergeLearned(const LearnedBinding& learned);
  /// Merges what the audio thread learned; true when anything came.
  bool drainLearned();

  /// Audio thread. True when the learn binds with this message (the flag is then taken).
  bool captureLearn(const CCMapSnapshot& snapshot, int32_t cc, double value);

  // UI thread only
  CCBindings mBindings;
  int32_t mEditParam = -1;
  std::vector<RemovedBinding> mLearnRemoved;
  uint32_t mResolvedGeneration = 0;

  // shared
  std::atomic<int32_t> mLearnParam{-1};
  std::atomic<uint8_t> mLearnMode{0};
  std::atomic<uint32_t> mLearnGeneration{0};
  std::atomic<bool> mLearnArmed{false};
  std::atomic<bool> mChanged{false};
  HazardPointer<CCMapSnapshot> mSnapshot;
  SpscQueue<LearnedBinding> mLearned{16};
  std::array<std::atomic<uint64_t>, kNumNoteTrackerGroups> mCutoffChannels{kNoChannel, kNoChannel, kNoChannel};
  /// The serial of the latest publish (written before the table is published).
  std::atomic<uint64_t> mPublishSerial{0};

  // audio thread only
  std::array<double, kNumControllers> mFirstValue{};
  std::array<bool, kNumControllers> mSeen{};
  uint32_t mSeenGeneration = 0;
  LearnedBinding mPending;
  bool mHasPending = false;
};

template <class Emit>
void CCMap::emitTargets(const CCMapSnapshot& snapshot, const std::array<uint64_t, kNumNoteTrackerGroups>& set,
                        int32_t cc, double value, int32_t channel, Emit&& emit) const
{
  // A channel set since the table was published is the channel of the cutoff's first binding in it.
  const auto channelOf = [&](int mark, int32_t own) {
    const uint64_t c = mark >= 0 ? set[static_cast<size_t>(mark)] : kNoChannel;
    return c != kNoChannel && (c >> 8) >= snapshot.serial() ? static_cast<int32_t>(c & 0xFF) : own;
  };
  snapshot.forEachBinding(cc, [&](const CCBinding& binding, int mark) {
    if (channelMatches(channelOf(mark, binding.channel), channel))
      emit(CCTarget{binding.param, binding.min + (binding.max - binding.min) * value});
  });
  // A learned binding answers every channel with the range 0 to 1, after the older bindings; the
  // arming removed its parameter's bindings, so on a tracked cutoff it is the first and answers
  // the tracker's channel.
  if (mHasPending && mPending.cc == cc && !snapshot.holds(cc, mPending.param))
  {
    const auto tracked = std::find(kTrackedCutoffs.begin(), kTrackedCutoffs.end(), mPending.param);
    const uint64_t c =
        tracked != kTrackedCutoffs.end() ? set[static_cast<size_t>(tracked - kTrackedCutoffs.begin())] : kNoChannel;
    if (channelMatches(c != kNoChannel ? static_cast<int32_t>(c & 0xFF) : 0, channel))
      emit(CCTarget{mPending.param, value});
  }
}

template <class Emit>
void CCMap::onControlChange(int32_t cc, double value, int32_t channel, Emit&& emit)
{
  // The armed flag and the channels are read before the table: a learn's arming publishes its
  // table first, and a channel is taken back only after a table holding it was published.
  const bool armed = mLearnArmed.load(std::memory_order_acquire);
  const std::array<uint64_t, kNumNoteTrackerGroups> set = cutoffChannels();
  const CCMapSnapshot* snapshot = mSnapshot.acquire();
  if (mHasPending && snapshot->hasResolved(mPending.generation))
    mHasPending = false;
  if (armed)
    captureLearn(*snapshot, cc, value);
  emitTargets(*snapshot, set, cc, value, channel, emit);
  mSnapshot.release();
}

template <class Emit>
void CCMap::lookUp(int32_t cc, double value, int32_t channel, Emit&& emit)
{
  const std::array<uint64_t, kNumNoteTrackerGroups> set = cutoffChannels();
  const CCMapSnapshot* snapshot = mSnapshot.acquire();
  if (mHasPending && snapshot->hasResolved(mPending.generation))
    mHasPending = false;
  emitTargets(*snapshot, set, cc, value, channel, emit);
  mSnapshot.release();
}

} // namespace yarvo::midi_cc
