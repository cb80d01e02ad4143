// Korvel's hooks into the morph controller: the switch and position, edits of morphed parameters,
// the main filter's shape as the parameter handler sees it, and the blend of a block.
#include "core/Korvel.h"

using yarvo::morph::MorphController;

bool Korvel::morphActive() const { return mMorphController && mMorphController->isActive(); }

bool Korvel::morphApplyingParams() const { return mMorphController && mMorphController->applyingParams(); }

void Korvel::morphParamChange(int paramIdx, double value, EParamSource source)
{
  if (mMorphController)
    mMorphController->onMorphParamChange(paramIdx, value, source);
}

void Korvel::morphParamEdited(int paramIdx, EParamSource source)
{
  if (mMorphController)
    mMorphController->onParamEdited(paramIdx, source);
}

void Korvel::applyMorphToBlock()
{
  using namespace yarvo;
  if (!mMorphController->processAudioBlock(mMorphAudio))
    return; // nothing to play from the morph: the parameters go on sounding
  const morph::Values& blend = mMorphController->state().blend;
  for (int r = 0; r < kNumMorphParams; ++r)
  {
    const int param = kMorphParams[static_cast<size_t>(r)].param;
    if (!ccAbsolute(param)) // an absolute CC binding owns its parameter
      applyMorphedParam(param, blend[static_cast<size_t>(r)]);
  }
  // The blended filter shapes, unless a CC binding owns a parameter of that shape.
  const auto anyOwned = [this](std::initializer_list<int> params) {
    for (int p : params)
      if (ccAbsolute(p))
        return true;
    return false;
  };
  if (!anyOwned({par_main_pass_type, par_main_pt_depth, par_main_pt_tilt, par_main_ub_u, par_main_ub_y1, par_main_ub_y2,
                 par_main_ub_y3, par_main_ub_y4, par_main_ub_fb, par_main_ub_on}))
  {
    mDspTargets.stageWeights = mMorphAudio.mainStage;
    mDspTargets.feedbackWeight = mMorphAudio.mainFb;
  }
  std::array<double, 3>* preTargets[2] = {&mDspTargets.preAShape, &mDspTargets.preBShape};
  for (size_t g = 0; g < morph::kPreFilterGroups.size(); ++g)
  {
    const morph::PreFilterGroup& group = morph::kPreFilterGroups[g];
    if (!anyOwned({group.lp, group.hp, group.bp, group.on, group.passType}))
      *preTargets[g] = {mMorphAudio.pre[g].lp, mMorphAudio.pre[g].hp, mMorphAudio.pre[g].bp};
  }
}
