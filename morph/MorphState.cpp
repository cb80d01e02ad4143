// See MorphState.h.
#include "morph/MorphState.h"

#include <bit>

namespace yarvo::morph
{

MorphState::MorphState()
{
  published.write(rig);
  audioRig = rig;
}

void MorphState::updateEditPoint()
{
  const uint32_t selected = selection & kAllPointsMask;
  rig.editPoint = std::popcount(selected) == 1 && soundsEditable() ? std::countr_zero(selected) : -1;
}

void MorphState::shapeWeights(Weights& out) const
{
  out = weights;
  sharpenWeights(out, contrastExponent(audioRig.shapeContrast, audioRig.model));
}

} // namespace yarvo::morph
