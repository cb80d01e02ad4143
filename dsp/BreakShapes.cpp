// Pure functions; safe on any thread.
#include "dsp/BreakShapes.h"

#include <array>

namespace
{

using namespace breakshape;

constexpr std::array<BreakShapeFn, kNumBreakShapes> kShapes{&signedRoot, &quantise,       &square,   &quintic,
                                                            &cubic,      &negativeRipple, &sineCube, &sineFold,
                                                            &harmonics,  &sineSum,        &glitch};

} // namespace

BreakShapeFn breakShapeFunction(int index) noexcept
{
  if (index < 0)
    index = 0;
  if (index >= kNumBreakShapes)
    index = kNumBreakShapes - 1;
  return kShapes[static_cast<std::size_t>(index)];
}
