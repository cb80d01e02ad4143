// The product's name and version as its data files carry them.
#pragma once

#include <string_view>

namespace yarvo
{

inline constexpr std::string_view kProductName = "Korvel";
inline constexpr std::string_view kProductVersion = "1.3.0";

} // namespace yarvo
