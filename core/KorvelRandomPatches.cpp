// Korvel's randomize and mutate buttons: a new or mutated patch applied as one undoable edit.
// UI thread (editor button callbacks).
#include "core/Korvel.h"

#include "presets/PresetManager.h"

#include <algorithm>

yarvo::ParamGetter Korvel::paramGetter() const
{
  return [this](int paramIdx) { return GetParam(paramIdx)->Value(); };
}

void Korvel::randomize()
{
  if (morphSwitchedOn())
  {
    mMorphController->randomizePoints();
    return;
  }
  applyPatch(mPatchRandomizer.randomPatch(), true);
  yarvo::resetMutationHistory(mMutationHistory, paramGetter());
}

void Korvel::mutate()
{
  if (morphSwitchedOn())
  {
    mMorphController->mutatePoints();
    return;
  }
  applyPatch(mPatchRandomizer.mutatePatch(mMutationHistory, paramGetter()), false);
  mMutationHistory.steps.push_back(yarvo::capturePatch(paramGetter()));
}

void Korvel::applyPatch(const yarvo::ParamValueMap& patch, bool fromRandomize)
{
  commitWaitingEdit();
  const auto send = [&] {
    // In parameter order, so that a patch always reaches the host and the handler the same way.
    const std::map<int, double> ordered(patch.begin(), patch.end());
    for (const auto& [paramIdx, value] : ordered)
      sendPatchValue(paramIdx, value);
    SendCurrentParamValuesFromDelegate();
  };
  if (!mPresetManager)
  {
    send();
    return;
  }
  // A mutated sound stays attached to its preset, marked modified.
  mApplyingPatch = true;
  mPresetManager->recordSoundChange(send,
                                    fromRandomize ? yarvo::PresetManager::AfterChange::NoPreset
                                                  : yarvo::PresetManager::AfterChange::PresetModified);
  mApplyingPatch = false;
}

void Korvel::sendPatchValue(int paramIdx, double plainValue)
{
  const IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  BeginInformHostOfParamChangeFromUI(paramIdx);
  SendParameterValueFromUI(paramIdx, std::clamp(param->ToNormalized(param->Constrain(plainValue)), 0.0, 1.0));
  EndInformHostOfParamChangeFromUI(paramIdx);
}
