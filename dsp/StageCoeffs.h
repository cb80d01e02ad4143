// The ladder's output mix: five weights for the stage input and the four stage outputs, derived
// from a main pass type with depth and tilt. Pure functions over constant tables; safe on any
// thread (the audio thread, the editor readouts and the morph all call them).
#pragma once

#include <array>
#include <cstddef>

/// Weights with which the ladder mixes its stage input (u) and its four stage outputs (y1..y4).
struct StageCoeffs
{
  double u = 0.0;
  double y1 = 0.0;
  double y2 = 0.0;
  double y3 = 0.0;
  double y4 = 0.0;

  friend bool operator==(const StageCoeffs&, const StageCoeffs&) = default;
};

/// Main pass types of the ladder.
enum MainPassType : int
{
  kPassLP = 0,
  kPassHP = 1,
  kPassAP = 2,
  kPassBP = 3,
  kPassBR = 4,
  kPassP = 5,
  kNumMainPassTypes = 6
};

/// The rows a pass type's depth walks through (at most five per type).
struct StageRows
{
  std::size_t count = 0;
  std::array<StageCoeffs, 5> rows{};
};

/// The four tilt rows T0..T3 of a pass type; count is 0 for the types without tilt.
struct StageTilts
{
  std::size_t count = 0;
  std::array<StageCoeffs, 4> rows{};
};

/// Depth rows per main pass type (index = MainPassType).
extern const std::array<StageRows, kNumMainPassTypes> stageRowTables;
/// Tilt rows per main pass type; only band-pass and band-reject have them.
extern const std::array<StageTilts, kNumMainPassTypes> stageTiltTables;

/// The five ladder weights for passType (0..5; other values give the low-pass) at depth (0..1)
/// and tilt (-1..1). Depth above 1 gives the last row, tilt beyond +-1 the outer candidate,
/// non-finite depth or tilt counts as 0.
StageCoeffs computeStageCoeffs(int passType, double depth, double tilt) noexcept;

/// Converts the old pass-type variation (0..1) of stored sounds into depth and tilt.
void ptVariationToDepthTilt(int passType, double variation, double& depth, double& tilt) noexcept;

/// The ladder's feedback high-pass weight when the main user blend is off: 1 for LP, BR and P,
/// 0 for HP, AP and BP.
double mainFeedbackHighpass(int passType) noexcept;
