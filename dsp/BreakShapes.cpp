// Pure functions; safe on any thread.
#include "dsp/BreakShapes.h"

#include <algorithm>
#include <array>

namespace
{

using namespace breakshape;

// Entries must stay in the same order as the BreakShape values, since the enum value is the index:
// kCubic = 4 reads the fifth entry, &cubic.
constexpr std::array<BreakShapeFn, kNumBreakShapes> kShapes{&signedRoot, &quantise,       &square,   &quintic,
                                                            &cubic,      &negativeRipple, &sineCube, &sineFold,
                                                            &harmonics,  &sineSum,        &glitch};

} // namespace

BreakShapeFn breakShapeFunction(BreakShape shape) noexcept
{
  // Out-of-range values are held at the nearest end, so -3 gives signedRoot and 15 gives glitch.
  const int index = std::clamp(static_cast<int>(shape), 0, kNumBreakShapes - 1);
  return kShapes[static_cast<std::size_t>(index)];
}
