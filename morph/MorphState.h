// The morph's state as the pad and the controller see it, and the hand-off of the rig from the UI
// thread to the audio thread.
//
// MorphSnapshot is a single-writer sequence lock: the UI thread makes the counter odd, copies the
// rig in, and makes it even again (a rig equal to the one it wrote last is left in place); the
// audio thread accepts a copy only between two equal even readings and gives up after 8 tries
// without waiting. The rig is kept as words that are copied
// with relaxed atomic operations, so a copy racing a write is never undefined behaviour, only
// refused.
#pragma once

#include "morph/MorphRig.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace yarvo::morph
{

class alignas(64) MorphSnapshot
{
public:
  static constexpr int kMaxReadTries = 8;

  /// Writes the rig (UI thread only: exactly one writer).
  void write(const MorphRig& rig);
  /// Reads a rig that was never half-written into out; false (out unchanged) when every one of
  /// kMaxReadTries tries met a write. Never waits; allocates nothing.
  bool tryRead(MorphRig& out) const;
  /// The counter: even while stable, odd while written.
  uint32_t sequence() const { return mSequence.load(std::memory_order_acquire); }

private:
  static_assert(std::is_trivially_copyable_v<MorphRig>);
  static constexpr size_t kWords = (sizeof(MorphRig) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
  using WordBuffer = uint64_t[kWords];

  std::atomic<uint32_t> mSequence{0};
  std::atomic<uint64_t> mWords[kWords] = {};
  // The writer's own copy of what it wrote last (the writer alone reads it).
  WordBuffer mWritten = {};
  bool mWrittenOnce = false;

  friend struct MorphSnapshotTestAccess;
};

/// Everything the pad reads and writes of the morph.
struct MorphState
{
  MorphState();

  MorphRig rig;      ///< the UI thread's rig: the only one that is edited
  MorphRig audioRig; ///< the audio thread's private copy, refreshed from the snapshot each block
  MorphSnapshot published;
  double x = 0.5;    ///< where the audio thread blended in its last block (audio thread only)
  double y = 0.5;
  double pointScale = 1.0; ///< size factor of the drawn points, 1 to 2
  bool settingsMode = false; ///< the pad's settings row is open: points stay editable
  bool lockPosition = false;
  bool lockSound = false;
  uint32_t selection = 0; ///< bit i: point i is selected (low 17 bits)
  Weights weights{}; ///< audio scratch: the weights of the last block
  Values blend{};    ///< audio scratch: the blended values of the last block

  /// The rig's editPoint: the one selected point while exactly one is selected and sounds may be
  /// edited (settings mode, or sounds not locked); else -1.
  void updateEditPoint();
  /// True when sounds may be written into points (settings mode or sounds not locked).
  bool soundsEditable() const { return settingsMode || !lockSound; }
  /// The audio thread's weights sharpened by the audio rig's shape contrast.
  void shapeWeights(Weights& out) const;
};

} // namespace yarvo::morph
