// Strict reading of the numbers korvel-host takes on its command line and in its event files: the
// whole text is the number, with no space, sign word or trailing character around it.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

/// True when all of text is one number of type T (written to out).
template <class T>
bool parseWholeNumber(std::string_view text, T& out)
{
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, out);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

/// True when all of text is a number of type T within lo .. hi.
template <class T>
bool parseNumberIn(std::string_view text, T lo, T hi, T& out)
{
  return parseWholeNumber(text, out) && out >= lo && out <= hi;
}
