// The morph's part of a chunk (audio thread): the blend the morph worked out from its published rig
// goes into the targets. An absolute CC binding owns its parameter, so the blend leaves it, and
// leaves a filter shape of which it owns one parameter. No lock, no allocation.
#include "core/audio/AudioDriver.h"

#include <array>

namespace yarvo::audio
{

void AudioDriver::applyMorphBlock()
{
  const morph::Values* blend = mHost.morphBlock(mMorphShapes);
  if (!blend)
    return; // nothing to play from the morph: the parameters go on sounding
  for (int r = 0; r < kNumMorphParams; ++r)
  {
    const int param = kMorphParams[static_cast<size_t>(r)].param;
    if (!mCc.ccAbsolute(param))
      applyMorphedParam(param, (*blend)[static_cast<size_t>(r)]);
  }
  const auto anyOwned = [this](const auto& params) {
    for (int p : params)
      if (mCc.ccAbsolute(p))
        return true;
    return false;
  };
  if (!anyOwned(morph::kMainFilterParams))
  {
    mDspTargets.stageWeights = mMorphShapes.mainStage;
    mDspTargets.feedbackWeight = mMorphShapes.mainFb;
  }
  std::array<double, 3>* preTargets[2] = {&mDspTargets.preAShape, &mDspTargets.preBShape};
  for (size_t g = 0; g < morph::kPreFilterGroups.size(); ++g)
  {
    const morph::PreFilterGroup& group = morph::kPreFilterGroups[g];
    const morph::PreWeights& shape = mMorphShapes.pre[g];
    if (!anyOwned(std::array{group.lp, group.hp, group.bp, group.on, group.passType}))
      *preTargets[g] = {shape.lp, shape.hp, shape.bp};
  }
}

} // namespace yarvo::audio
