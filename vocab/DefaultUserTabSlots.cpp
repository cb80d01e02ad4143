// The user tab's built-in default layout. Pure data, UI thread.
#include "vocab/DefaultUserTabSlots.h"

#include "vocab/Params.h"
#include "vocab/EAltControls.h"

namespace korvel::ui
{

std::vector<yarvo::ui::UserTabSlot> defaultUserTabSlots()
{
  using namespace yarvo;
  // Negative ids are spacers: -1 a 1/8 gap, -8 and -9 columns of width 1/4 and 1/8.
  return {
      {par_preFlt_A_hz, par_preFlt_A_res},
      {par_preFlt_B_hz, par_preFlt_B_res},
      {par_preFlt_band_mode, -1, kAlt_LabelDamping, par_damping_thresh, par_damping_release},
      {-8},
      {par_main_cutoff_hz},
      {-9},
      {par_main_resonance, par_main_drive},
      {par_break_intensity, par_break_character},
      {-9},
      {par_dry_wet},
      {-9},
  };
}

} // namespace korvel::ui
