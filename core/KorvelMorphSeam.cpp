// Korvel's hooks into the morph and the preset manager until they are built: the morph is off and
// there is no preset manager. The main shape is then a user blend exactly when main UB on is set.
#include "core/Korvel.h"

bool Korvel::morphActive() const { return false; }
bool Korvel::morphApplyingParams() const { return false; }
void Korvel::morphParamChange(int, double, EParamSource) {}
void Korvel::morphParamEdited(int, EParamSource) {}

bool Korvel::mainShapeIsUserBlend(std::array<PassTypeMixEntry, 6>& entries) const
{
  entries = {};
  return GetParam(yarvo::par_main_ub_on)->Value() > 0.5;
}

bool Korvel::presetManagerExists() const { return false; }
void Korvel::markPresetManagerEditPending() {}

void Korvel::applyMorphToBlock() {}
