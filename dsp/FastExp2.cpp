// Builds the exp2 table on the loading thread (through initDspTables).
#include "dsp/DspTables.h"
#include "dsp/FastExp2.h"

#include <algorithm>
#include <cmath>

constinit std::array<std::int32_t, 1 << exp2Bits> exp2Table{};

void initExp2Table()
{
  constexpr int kSize = 1 << exp2Bits;
  for (int i = 0; i < kSize; ++i)
  {
    const float e = std::exp2((static_cast<float>(i) + 0.5f) / static_cast<float>(kSize));
    const float mantissa = (e - 1.0f) * 8388608.0f;
    exp2Table[static_cast<std::size_t>(i)] = std::min(static_cast<std::int32_t>(mantissa), 8388607);
  }
}

namespace
{

// Builds the tables when the library is loaded: this file is linked in whenever anything reads
// them, so the load never depends on an engine being constructed first.
const bool kBuiltAtLoad = [] {
  initDspTables();
  return true;
}();

} // namespace
