// See NumberText.h.
#include "framework/plugin/NumberText.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstring>

std::string formatFixed(double value, int decimals)
{
  std::string text = fmt::format("{:.{}f}", value, decimals);
  if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
    text.erase(0, 1);
  return text;
}

int decimalsForStep(double step)
{
  if (!(step > 0.0) || step >= 1.0)
    return 0;
  for (int decimals = 1; decimals < 8; ++decimals)
  {
    const double scaled = step * std::pow(10.0, decimals);
    if (std::abs(scaled - std::round(scaled)) < 1e-9 * scaled)
      return decimals;
  }
  return 8;
}

bool parseLeadingNumber(const char* text, double& value, const char** end)
{
  if (!text)
    return false;
  const char* last = text + std::strlen(text);
  for (const char* p = text; p < last; ++p)
  {
    const bool digitNext = (p + 1 < last) && ((p[1] >= '0' && p[1] <= '9') || p[1] == '.');
    const bool starts = (*p >= '0' && *p <= '9') || ((*p == '-' || *p == '.') && digitNext) || (*p == '+' && digitNext);
    if (!starts)
      continue;
    const char* from = (*p == '+') ? p + 1 : p;
    double parsed = 0.0;
    const auto result = std::from_chars(from, last, parsed);
    if (result.ec != std::errc{} || !std::isfinite(parsed))
      return false;
    value = parsed;
    if (end)
      *end = result.ptr;
    return true;
  }
  return false;
}
