// The user tab's built-in default layout. Pure data, UI thread.
#include "ui/DefaultUserTabSlots.h"

#include "ui/EAltControls.h"

namespace korvel::ui
{

std::vector<yarvo::ui::UserTabSlot> defaultUserTabSlots()
{
  // Parameter indices: 0 pre A hz, 2 pre A res, 4 pre B hz, 6 pre B res, 9 band mode,
  // 11 main hz, 13 main res, 14 drive, 20 break, 21 break char, 25 damping release,
  // 26 damping thresh, 29 mix. Negative ids are spacers (-1 a 1/8 gap, -8 and -9 width 1/4, 1/8).
  return {
      {0, 2},
      {4, 6},
      {9, -1, yarvo::kAlt_LabelDamping, 26, 25},
      {-8},
      {11},
      {-9},
      {13, 14},
      {20, 21},
      {-9},
      {29},
      {-9},
  };
}

} // namespace korvel::ui
