// Magnitude-response models of the filter mixes and the choice of the pass type whose response
// lies closest to a user blend. The models are normalised to a cutoff of 1000 Hz and compared in
// dB over 240 logarithmic frequencies from 20 Hz to 20 kHz. Pure functions; any thread.
#pragma once

#include <array>
#include <complex>
#include <span>

#include "vocab/EditorNamespaces.h"

namespace korvel::ui
{

/// z = z / w by Smith's scaled division (the larger of w's parts divides first). Both parts of z
/// become not-a-number when w has a part that is infinite or not a number, or w is 0.
void complexDivide(std::complex<double>& z, const std::complex<double>& w);

/// The ladder's output mix (u, y1, y2, y3, y4) with feedback k at hz, in dB; at least -60 (also for
/// a magnitude that is 0 or not a number).
double ladderMixMagnitudeDb(const std::array<double, 5>& shape, double k, double hz);

/// The state-variable mix (lp, hp, bp) with quality q at hz, in dB; at least -60.
double svfMixMagnitudeDb(const std::array<double, 3>& shape, double q, double hz);

} // namespace korvel::ui

namespace yarvo::ui
{

/// One pass type the main snap may choose, with the depth and tilt its shape is built with.
struct MainSnapCandidate
{
  int passType = 0;
  double depth = 1.0;
  double tilt = 0.0;
};

/// The root-mean-square dB distance of two ladder mixes over the grid, for k = 0 and k = 3.
double ladderMixDistance(const std::array<double, 5>& a, const std::array<double, 5>& b);
/// The same for two state-variable mixes, for q = 0.7071 and q = 4.
double svfMixDistance(const std::array<double, 3>& a, const std::array<double, 3>& b);

/// The candidate whose shape (computeStageCoeffs) sounds closest to `shape`; the first of equals.
/// -1 when there is no candidate, the shape has a part that is not a finite number, or no
/// distance is finite.
int nearestMainPassType(const std::array<double, 5>& shape, std::span<const MainSnapCandidate> candidates);

/// The pre-filter pass type (0 LP, 1 HP, 2 BP, 3 BR, 4 P) among `candidates` that sounds closest to
/// `shape`; the first of equals. -1 as for the main snap.
int nearestPrePassType(const std::array<double, 3>& shape, std::span<const int> candidates);

/// The (lp, hp, bp) weights of a pre-filter pass type; zeros for an index outside 0..4.
std::array<double, 3> prePassTypeShape(int passType);

} // namespace yarvo::ui
