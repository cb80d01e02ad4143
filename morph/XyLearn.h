// The morph pad's X/Y learn: which of the pad's two axes waits for a CC binding. The morph
// controller keeps it; the pad shows it. UI thread.
#pragma once

#include <cstdint>

namespace yarvo::morph
{

enum class XyLearn : int32_t
{
  off = 0,
  x = 1, ///< the morph's X position (par_morph_x) waits for a binding
  y = 2 ///< the morph's Y position (par_morph_y)
};

} // namespace yarvo::morph
