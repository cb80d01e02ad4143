// Korvel's hooks into the morph until it is built: the morph is off. The main shape is then a user
// blend exactly when main UB on is set.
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

void Korvel::applyMorphToBlock() {}
