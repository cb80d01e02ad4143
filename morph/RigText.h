// The rig text: the lines of the "morph-rig" section of rig files and of rig texts on the
// clipboard. Points 0 to the last point given with their positions, flags and values by parameter
// key, the field width, the look and the morph position; optionally the point scale, the contrasts
// and the field model. Pure functions; any thread but the audio thread.
#pragma once

#include "files/Preferences.h"
#include "morph/MorphState.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace yarvo::morph
{

/// What the writer puts in besides the always-written lines.
struct RigTextOptions
{
  bool livePointScale = false; ///< the state's point scale instead of 1
  bool liveShapeContrast = false; ///< the rig's shape contrast instead of 0
  bool liveCutoffContrast = false; ///< the rig's cutoff contrast instead of 0
  bool withModel = false; ///< the field model's lines
};

/// The look of the field view as the rig text carries it.
struct RigLook
{
  float lineBrightness = MorphViewPrefs{}.lineBrightness;
  int isoLevels = MorphViewPrefs{}.isoLevels;
  float gridStep = MorphViewPrefs{}.gridStep;
};

/// A rig text as read: each group of values with the flag that tells whether any line of it was
/// there. Values of a group without their line keep these start values.
struct ParsedRig
{
  bool fieldsPresent = false;
  double sigma = 1.0;
  double pointScale = 1.0;
  double shapeContrast = 0.0;
  double cutoffContrast = 0.0;

  bool userPresent = false;
  double userX = 0.5;
  double userY = 0.5;

  std::array<MorphPoint, kNumPoints> points{};
  std::array<bool, kNumPoints> pointPresent{};

  bool lookPresent = false;
  float lineBrightness = MorphViewPrefs{}.lineBrightness;
  int isoLevels = MorphViewPrefs{}.isoLevels;
  float gridStep = MorphViewPrefs{}.gridStep;

  bool modelPresent = false;
  int model = 1;
  double kernelTail = 0.5;
  double tailPower = 5.0;
  double neighborIndex = 2.0; ///< the entry of the current model
  std::array<double, kNumFieldModels> neighborIndices{2.0, 2.0, 2.0, 1.0, 2.0};
  bool neighborIndicesPresent = false;
  std::array<double, kNumPoints> variation{}; ///< normalised "pt variation" per point
  std::array<bool, kNumPoints> depthPresent{};
  int nnSamples = 11;
  double nnRadius = 2.0;
};

/// The rig text of the state's rig and point scale at position (x, y) with the given look: points 0
/// to lastPoint (at most 16).
std::vector<std::string> writeRigText(const MorphState& state, double x, double y, const RigLook& look,
                                      const RigTextOptions& options, int lastPoint);

/// Reads rig text lines; bad lines are skipped one by one. No value when no line was recognised.
/// Numbers are read the same under every locale, and every number taken is finite: a line whose
/// number is not is skipped like one that does not read. Integers are range-checked as doubles
/// before they are converted.
std::optional<ParsedRig> parseRigText(const std::vector<std::string>& lines);

} // namespace yarvo::morph
