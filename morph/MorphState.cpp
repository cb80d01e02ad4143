// See MorphState.h.
#include "morph/MorphState.h"

#include <bit>

namespace yarvo::morph
{

void MorphState::updateEditPoint()
{
  const uint32_t selected = selection & kAllPointsMask;
  // Exactly one selected bit gives its index: selection 0b100 yields editPoint 2. No bit, two
  // bits, or locked sounds yield -1.
  rig.editPoint = std::popcount(selected) == 1 && soundsEditable() ? std::countr_zero(selected) : -1;
}

void MorphState::applyLockRule()
{
  if (bothLocksOn())
    selection = 0;
  // Runs even when nothing was cleared, because the locks and the settings mode alone change
  // soundsEditable.
  updateEditPoint();
}

void MorphAudioState::shapeWeights(Weights& out) const
{
  out = weights;
  sharpenWeights(out, contrastExponent(rig.shapeContrast, rig.model));
}

} // namespace yarvo::morph
