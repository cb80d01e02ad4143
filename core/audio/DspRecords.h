// The processing settings of one instance and the three records the audio thread derives from them.
// DspSettings is written by the parameter-change handler on its caller's thread (UI or audio) and
// copied by the audio thread at the start of every block; a block may see a mix of fields from
// before and after a change, which the next block corrects. DspTargets, DspSteps and DspCurrent
// belong to the audio thread alone.
#pragma once

#include "framework/realtime/RelaxedValue.h"

#include <array>
#include <cstdint>
#include <limits>

/// Plain settings as the parameters left them. Each field is a relaxed atomic (see RelaxedValue).
struct DspSettings
{
  RelaxedValue<double> dryWet = 1.0;
  RelaxedValue<double> outputGainDb = 0.0;
  RelaxedValue<double> gainOnDry = 0.0;
  RelaxedValue<double> mainCutoff = 20000.0;
  RelaxedValue<double> mainResonance = 0.5;
  RelaxedValue<double> drive = 0.0;
  RelaxedValue<double> saturationType = 0.0;
  RelaxedValue<int32_t> mainPassType = 0;
  RelaxedValue<double> ptDepth = 1.0;
  RelaxedValue<double> ptTilt = 0.0;
  RelaxedValue<double> breakIntensity = 0.0;
  RelaxedValue<double> breakCharacter = 0.0; ///< parameter value minus 1 (0..10)
  RelaxedValue<double> breakVariation = 0.5;
  RelaxedValue<double> breakDouble = 0.0;
  RelaxedValue<bool> breakInvertFeedback = false;
  RelaxedValue<int32_t> filterModel = 0;
  RelaxedValue<int32_t> appliedFilterModel = -1; ///< last model handed to the ladders (audio thread)
  RelaxedValue<int32_t> resonanceCompensation = 0;
  RelaxedValue<int32_t> appliedResonanceCompensation = -1; ///< last mode handed to the ladders (audio thread)
  RelaxedValue<double> dampingRelease = 2000.0;
  RelaxedValue<double> dampingThreshold = -80.0;
  RelaxedValue<double> dampingHold = 2.0;
  RelaxedValue<double> preACutoff = 20000.0;
  RelaxedValue<double> preAResonance = 0.5;
  RelaxedValue<int32_t> preAPassType = 0;
  RelaxedValue<double> preBCutoff = 1.0;
  RelaxedValue<double> preBResonance = 0.5;
  RelaxedValue<int32_t> preBPassType = 1;
  RelaxedValue<double> bandMode = 0.0;
  RelaxedValue<double> processingOrder = 1.0;
  RelaxedValue<double> negBandMix = 0.0;
  RelaxedValue<double> mainDetune = 0.0;
  RelaxedValue<double> preADetune = 0.0;
  RelaxedValue<double> preBDetune = 0.0;
  std::array<RelaxedValue<double>, 5> mainUb{0.0, 0.0, 0.0, 0.0, 1.0}; ///< u, y1, y2, y3, y4
  RelaxedValue<double> mainUbFeedback = 1.0;
  RelaxedValue<bool> mainUbOn = false;
  std::array<RelaxedValue<double>, 3> preAUb{1.0, 0.0, 0.0}; ///< lp, hp, bp
  RelaxedValue<bool> preAUbOn = false;
  std::array<RelaxedValue<double>, 3> preBUb{0.0, 1.0, 0.0};
  RelaxedValue<bool> preBUbOn = false;
};

/// What the smoothing moves towards during the current block.
struct DspTargets
{
  double mainCutoff = 0.0;
  double mainResonance = 0.0;
  double drive = 0.0;
  double saturationType = 0.0;
  int32_t mainPassType = 0;
  double ptDepth = 1.0;
  double ptTilt = 0.0;
  double breakIntensity = 0.0;
  double breakCharacter = 0.0;
  double breakVariation = 0.0;
  double breakDouble = 0.0;
  int32_t breakInvertFeedback = 0;
  double dampingRelease = 2000.0;
  double dampingThreshold = -80.0;
  double dampingHold = 2.0;
  double preACutoff = 0.0;
  double preAResonance = 0.0;
  int32_t preAPassType = 0;
  double preBCutoff = 0.0;
  double preBResonance = 0.0;
  int32_t preBPassType = 0;
  double bandMode = 0.0;
  double processingOrder = 0.0;
  double negBandMix = 0.0;
  double mainDetune = 0.0;
  double preADetune = 0.0;
  double preBDetune = 0.0;
  std::array<double, 5> stageWeights{0.0, 0.0, 0.0, 0.0, 1.0}; ///< u, y1, y2, y3, y4
  double feedbackWeight = 1.0;
  std::array<double, 3> preAShape{1.0, 0.0, 0.0}; ///< lp, hp, bp
  std::array<double, 3> preBShape{0.0, 1.0, 0.0};
};

/// Increment per 16-sample span of every smoothed value.
struct DspSteps
{
  double mainCutoff = 0.0;
  double mainDetune = 0.0;
  double mainResonance = 0.0;
  double drive = 0.0;
  double saturationType = 0.0;
  std::array<double, 5> stageWeights{};
  double feedbackWeight = 0.0;
  std::array<double, 3> preAShape{};
  std::array<double, 3> preBShape{};
  double breakIntensity = 0.0;
  double breakCharacter = 0.0;
  double breakVariation = 0.0;
  double breakDouble = 0.0;
  double preACutoff = 0.0;
  double preADetune = 0.0;
  double preAResonance = 0.0;
  double preBCutoff = 0.0;
  double preBDetune = 0.0;
  double preBResonance = 0.0;
  double bandMode = 0.0;
  double processingOrder = 0.0;
  double negBandMix = 0.0;
};

/// The values last applied by the audio thread. NaN (or -1) marks a field as invalid; a NaN
/// mainCutoff at the start of a block makes the driver hand everything over at once.
struct DspCurrent
{
  static constexpr double kInvalid = std::numeric_limits<double>::quiet_NaN();

  double mainCutoff = kInvalid;
  double mainResonance = kInvalid;
  double drive = kInvalid;
  double saturationType = kInvalid;
  std::array<double, 5> stageWeights{kInvalid, kInvalid, kInvalid, kInvalid, kInvalid};
  double feedbackWeight = kInvalid;
  std::array<double, 3> preAShape{kInvalid, kInvalid, kInvalid};
  std::array<double, 3> preBShape{kInvalid, kInvalid, kInvalid};
  double breakIntensity = kInvalid;
  double breakCharacter = kInvalid;
  double breakVariation = kInvalid;
  double breakDouble = kInvalid;
  int32_t appliedInvertFeedback = -1;
  double dampingRelease = kInvalid;
  double dampingThreshold = kInvalid;
  double dampingHold = kInvalid;
  double preACutoff = kInvalid;
  double preAResonance = kInvalid;
  double preBCutoff = kInvalid;
  double preBResonance = kInvalid;
  double bandMode = kInvalid;
  double processingOrder = kInvalid;
  double negBandMix = kInvalid;
  double mainDetune = kInvalid;
  double preADetune = kInvalid;
  double preBDetune = kInvalid;

  /// Every field invalid.
  void invalidate() noexcept { *this = DspCurrent{}; }
};
