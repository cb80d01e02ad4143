// Temporary bodies of the controller's shape blends on the UI rig until they are built.
#include "morph/MorphController.h"

namespace yarvo::morph
{

MainFilterShape MorphController::blendMainFilterShape(double) const { return {}; }
PreFilterShape MorphController::blendPreFilterShape(const PreFilterGroup&, double, std::array<double, kNumPrePassTypes>*) const
{
  return {};
}
bool MorphController::isAnchoredInBlend(int) const { return false; }

} // namespace yarvo::morph
