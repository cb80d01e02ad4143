// The processing settings of one instance and the three records the audio thread derives from them.
// DspSettings is written by the parameter-change handler on its caller's thread (UI or audio) and
// copied by the audio thread at the start of every block; a block may see a mix of fields from
// before and after a change, which the next block corrects. DspTargets, DspSteps and DspCurrent
// belong to the audio thread alone. Each record holds one value per row of the field table
// (DspFields.h) in `plain`, read by the row's parameter (`plain[par_main_resonance]`), and beside
// it the values no row describes.
#pragma once

#include "core/audio/DspFields.h"
#include "framework/realtime/RelaxedValue.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

/// One value per row of kDspFields.
template <class T>
struct DspPlainFields
{
  std::array<T, yarvo::audio::kNumDspFields> byRow;

  T& operator[](yarvo::audio::DspFieldRow f) noexcept { return byRow[f.row]; }
  const T& operator[](yarvo::audio::DspFieldRow f) const noexcept { return byRow[f.row]; }

  /// Every row's value made by make(row).
  template <class Make>
  static constexpr DspPlainFields made(Make make)
  {
    return [&]<size_t... I>(std::index_sequence<I...>) { return DspPlainFields{{T(make(I))...}}; }
    (std::make_index_sequence<yarvo::audio::kNumDspFields>{});
  }
};

namespace yarvo::audio
{
/// Each row's start value.
constexpr double initialOfRow(size_t row) { return kDspFields[row].initial; }
} // namespace yarvo::audio

/// Plain settings as the parameters left them. Each field is a relaxed atomic (see RelaxedValue).
struct DspSettings
{
  DspPlainFields<RelaxedValue<double>> plain = DspPlainFields<RelaxedValue<double>>::made(yarvo::audio::initialOfRow);
  RelaxedValue<double> dryWet = 1.0;
  RelaxedValue<double> outputGainDb = 0.0;
  RelaxedValue<double> gainOnDry = 0.0;
  RelaxedValue<int32_t> mainPassType = 0;
  RelaxedValue<bool> breakInvertFeedback = false;
  RelaxedValue<int32_t> filterModel = 0;
  RelaxedValue<int32_t> appliedFilterModel = -1; ///< last model handed to the ladders (audio thread)
  RelaxedValue<int32_t> resonanceCompensation = 0;
  RelaxedValue<int32_t> appliedResonanceCompensation = -1; ///< last mode handed to the ladders (audio thread)
  RelaxedValue<int32_t> preAPassType = 0;
  RelaxedValue<int32_t> preBPassType = 1;
  std::array<RelaxedValue<double>, 5> mainUb{0.0, 0.0, 0.0, 0.0, 1.0}; ///< u, y1, y2, y3, y4
  RelaxedValue<double> mainUbFeedback = 1.0;
  RelaxedValue<bool> mainUbOn = false;
  std::array<RelaxedValue<double>, 3> preAUb{1.0, 0.0, 0.0}; ///< lp, hp, bp
  RelaxedValue<bool> preAUbOn = false;
  std::array<RelaxedValue<double>, 3> preBUb{0.0, 1.0, 0.0};
  RelaxedValue<bool> preBUbOn = false;
  RelaxedValue<double> oversamplingFactor = 1.0; ///< 2 raised to the oversampling parameter
};

/// What the smoothing moves towards during the current block.
struct DspTargets
{
  DspPlainFields<double> plain = DspPlainFields<double>::made(yarvo::audio::initialOfRow);
  int32_t mainPassType = 0;
  int32_t breakInvertFeedback = 0;
  int32_t preAPassType = 0;
  int32_t preBPassType = 0;
  std::array<double, 5> stageWeights{0.0, 0.0, 0.0, 0.0, 1.0}; ///< u, y1, y2, y3, y4
  double feedbackWeight = 1.0;
  std::array<double, 3> preAShape{1.0, 0.0, 0.0}; ///< lp, hp, bp
  std::array<double, 3> preBShape{0.0, 1.0, 0.0};
};

/// Increment per 16-sample span of every smoothed value (0 for the rows that are not stepped).
struct DspSteps
{
  DspPlainFields<double> plain{};
  std::array<double, 5> stageWeights{};
  double feedbackWeight = 0.0;
  std::array<double, 3> preAShape{};
  std::array<double, 3> preBShape{};
};

/// The values last applied by the audio thread. NaN (or -1) marks a field as invalid; a NaN
/// main cutoff at the start of a block makes the driver hand everything over at once.
struct DspCurrent
{
  static constexpr double kInvalid = std::numeric_limits<double>::quiet_NaN();

  DspPlainFields<double> plain = DspPlainFields<double>::made([](size_t) { return kInvalid; });
  std::array<double, 5> stageWeights{kInvalid, kInvalid, kInvalid, kInvalid, kInvalid};
  double feedbackWeight = kInvalid;
  std::array<double, 3> preAShape{kInvalid, kInvalid, kInvalid};
  std::array<double, 3> preBShape{kInvalid, kInvalid, kInvalid};
  int32_t appliedInvertFeedback = -1;

  /// Every field invalid.
  void invalidate() noexcept { *this = DspCurrent{}; }
};
