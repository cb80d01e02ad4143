// See Params.h.
#include "vocab/Params.h"

namespace yarvo
{

int paramIndexFromKey(std::string_view key)
{
  // Linear scan with exact, case-sensitive comparison; an unknown key returns -1.
  for (int i = 0; i < kNumParams; ++i)
    if (kParamKeys[static_cast<size_t>(i)] == key)
      return i;
  return -1;
}

} // namespace yarvo
