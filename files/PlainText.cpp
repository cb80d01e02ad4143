// Plain-text helpers. Numbers go through std::from_chars and {fmt}, neither of which reads the C or
// C++ locale. Pure functions, safe on any thread.
#include "files/PlainText.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace yarvo
{

// The result views into `text`, so it is only valid while the caller's text lives; text made
// entirely of `set` characters gives an empty view.
std::string_view trimmed(std::string_view text, std::string_view set)
{
  const auto first = text.find_first_not_of(set);
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(set);
  // last is at least first whenever first exists, so the length is at least 1.
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> splitWords(std::string_view text)
{
  // Runs of white space collapse, and leading or trailing white space produces no empty words.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size())
  {
    while (i < text.size() && isTextSpace(text[i]))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && !isTextSpace(text[i]))
      ++i;
    if (i > start)
      words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<int> parseIntPrefix(std::string_view text)
{
  int value = 0;
  // from_chars takes a leading "-" but no "+" or blank, and stops at the first non-digit: "42px"
  // gives 42. An out-of-range value sets ec, which gives no value.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{})
    return std::nullopt;
  return value;
}

std::optional<int> parseWholeInt(std::string_view word)
{
  int value = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Also requires every character to be consumed, so "42px" is rejected here.
  if (ec != std::errc{} || ptr != word.data() + word.size())
    return std::nullopt;
  return value;
}

std::optional<double> parseDoublePrefix(std::string_view text)
{
  std::size_t i = 0;
  while (i < text.size() && isTextSpace(text[i]))
    ++i;
  text.remove_prefix(i);
  // One optional sign, read here: from_chars takes no "+" and would take a second sign.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-'))
  {
    negative = text.front() == '-';
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
      return std::nullopt;
  }
  const char* const first = text.data();
  const char* const last = first + text.size();
  double value = 0.0;
  std::from_chars_result result{};
  // The hex format of from_chars expects no "0x", so parsing starts past it: "0x1.8p1" gives 3.0.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
  {
    result = std::from_chars(first + 2, last, value, std::chars_format::hex);
    if (result.ec == std::errc::invalid_argument) // "0x" without hex digits reads as the "0"
      result = std::from_chars(first, first + 1, value);
  }
  else
  {
    result = std::from_chars(first, last, value);
  }
  // Out-of-range results and "nan" give no value, while "inf" passes through.
  if (result.ec != std::errc{} || std::isnan(value))
    return std::nullopt;
  // The sign is applied after parsing, so "-inf" gives negative infinity and "-0" gives -0.0.
  return negative ? -value : value;
}

// Rounds to six places, so 1.5 gives "1.500000" and 0.0000004 gives "0.000000".
std::string formatFixed6(double value) { return fmt::format("{:.6f}", value); }

} // namespace yarvo
