// The plug-in's per-parameter CC state: CC mode and absolute flags per parameter, and the
// modulation settings and amounts per kCcModParams row; plus the modulation itself.
//
// Threads: modes, flags, depths, scales and bipolar flags are written on the UI thread and read on
// the audio thread; amounts are written on the audio thread and read on both. Every element is a
// relaxed atomic: no ordering between elements is relied on. mCcModNormalized is set once while
// the parameters are defined and never changes afterwards.
#pragma once

#include "vocab/ParamGroups.h"
#include "vocab/Params.h"

#include <array>
#include <atomic>
#include <cstdint>

class IParam;

namespace yarvo::midi_cc
{

/// The kCcModParams row of every parameter index, -1 for none.
inline constexpr std::array<int8_t, kNumParams> kCcModRowByParam = [] {
  std::array<int8_t, kNumParams> rows{};
  for (int p = 0; p < kNumParams; ++p)
    rows[static_cast<size_t>(p)] = static_cast<int8_t>(ccModRowOf(p));
  return rows;
}();

/// The kCcModParams row of param, -1 for none or for an index that names no parameter.
constexpr int ccModRow(int param)
{
  return param >= 0 && param < kNumParams ? kCcModRowByParam[static_cast<size_t>(param)] : -1;
}

/// The cutoff a note tracker drives, by tracker: main, pre A, pre B.
inline constexpr std::array<int, kNumNoteTrackerGroups> kTrackedCutoffs = {par_main_cutoff_hz, par_preFlt_A_hz,
                                                                           par_preFlt_B_hz};

/// Largest depth magnitude a row takes: octaves for the frequency rows (the whole cutoff range
/// is about 14.3 octaves), a fraction for the others.
inline constexpr double kMaxFrequencyDepth = 16.0;
inline constexpr double kMaxDepth = 1.0;
/// True when depth is finite and within the row's range.
bool isSoundDepth(int row, double depth);

class CcModState
{
public:
  using Mode = std::atomic<int32_t>;

  /// The mode in effect: the parameter's own mode, or 1 while its note tracker holds it there.
  int32_t ccMode(int param) const { return mCcMode[static_cast<size_t>(param)].load(std::memory_order_relaxed); }
  /// The mode the parameter was given (by a message, a learn or a stored piece); it is what is
  /// saved, and what comes back when a note tracker that forced modulation is switched off.
  int32_t ccOwnMode(int param) const { return mCcOwnMode[static_cast<size_t>(param)].load(std::memory_order_relaxed); }
  /// Gives the parameter its own mode, which takes effect at once.
  void setCcMode(int param, int32_t mode)
  {
    store(mCcOwnMode[static_cast<size_t>(param)], mode);
    store(mCcMode[static_cast<size_t>(param)], mode);
  }
  /// The own mode only; the mode in effect follows at the next lock refresh.
  void setCcOwnMode(int param, int32_t mode) { store(mCcOwnMode[static_cast<size_t>(param)], mode); }
  /// The mode in effect only (a note tracker forcing modulation); the own mode stays.
  void setCcModeInEffect(int param, int32_t mode) { store(mCcMode[static_cast<size_t>(param)], mode); }
  bool ccAbsolute(int param) const { return mCcAbsolute[static_cast<size_t>(param)].load(std::memory_order_relaxed); }
  void setCcAbsolute(int param, bool on) { store(mCcAbsolute[static_cast<size_t>(param)], on); }

  int32_t modScale(int row) const { return mCcModScale[static_cast<size_t>(row)].load(std::memory_order_relaxed); }
  double modDepth(int row) const { return mCcModDepth[static_cast<size_t>(row)].load(std::memory_order_relaxed); }
  bool modBipolar(int row) const { return mCcModBipolar[static_cast<size_t>(row)].load(std::memory_order_relaxed); }
  double modAmount(int row) const { return mCcModAmount[static_cast<size_t>(row)].load(std::memory_order_relaxed); }
  void setModScale(int row, int32_t v) { store(mCcModScale[static_cast<size_t>(row)], v); }
  void setModDepth(int row, double v) { store(mCcModDepth[static_cast<size_t>(row)], v); }
  void setModBipolar(int row, bool v) { store(mCcModBipolar[static_cast<size_t>(row)], v); }
  void setModAmount(int row, double v) { store(mCcModAmount[static_cast<size_t>(row)], v); }
  /// Moves on every change of a mode, flag, setting or amount above, from any thread (relaxed):
  /// while it stands still, none of them changed.
  uint64_t ccStateGeneration() const { return mGeneration.load(std::memory_order_relaxed); }

  /// The value the processing uses for param's plain value x: x itself unless param has a
  /// kCcModParams row in CC mode 1; then x moved by depth x amount (amount as 2c - 1 when bipolar):
  /// frequency rows by that many octaves, other rows additively or multiplicatively on the plain
  /// value, or on the normalised value for shaped parameters; always within the parameter's
  /// range. Any thread; no allocation.
  double modulatedValue(int param, double x, const IParam& definition) const;

  /// For a cutoff (a frequency row) whose CC modulates: the modulation in octaves, depth x amount
  /// (amount as 2c - 1 when bipolar); else not-a-number. The note trackers ramp tracked cutoffs
  /// by this. Any thread.
  double modulationOctaves(int param) const;

  /// Every parameter's CC mode to 0 and every row's scale, depth and bipolar flag to 0; amounts
  /// and absolute flags stay.
  void resetModTable();

  /// depth x amount of a row, the amount as 2c - 1 when bipolar.
  double modulationOf(int row) const;

  /// Whether a row's modulation works on normalised values (its parameter's shape is not
  /// linear). Set while the parameters are defined, before any other thread reads it.
  bool modulatesNormalized(int row) const { return mCcModNormalized[static_cast<size_t>(row)]; }
  void setModulatesNormalized(int row, bool on) { mCcModNormalized[static_cast<size_t>(row)] = on; }

private:
  std::array<Mode, kNumParams> mCcMode{};
  std::array<std::atomic<bool>, kNumParams> mCcAbsolute{};
  std::array<std::atomic<int32_t>, kNumCcModParams> mCcModScale{};
  std::array<std::atomic<double>, kNumCcModParams> mCcModDepth{};
  std::array<std::atomic<bool>, kNumCcModParams> mCcModBipolar{};
  std::array<std::atomic<double>, kNumCcModParams> mCcModAmount{};
  /// Per row: the parameter's shape is not linear, so modulation works on normalised values.
  std::array<bool, kNumCcModParams> mCcModNormalized{};
  /// Per parameter: the mode it was given (ccOwnMode).
  std::array<Mode, kNumParams> mCcOwnMode{};
  /// Stores a value; one that differs from the one before moves the generation.
  template <class T>
  void store(std::atomic<T>& element, T value)
  {
    if (element.exchange(value, std::memory_order_relaxed) != value)
      mGeneration.fetch_add(1, std::memory_order_relaxed);
  }

  std::atomic<uint64_t> mGeneration{0};
};

} // namespace yarvo::midi_cc
