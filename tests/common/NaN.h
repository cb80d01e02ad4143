// The quiet NaN that tests feed to readers and checks as a damaged value.
#pragma once

#include <limits>

namespace yarvo::test
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace yarvo::test
