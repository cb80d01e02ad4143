// See NumberText.h.
#include "framework/plugin/NumberText.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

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

namespace
{
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

size_t digitsFrom(std::string_view text, size_t p)
{
  while (p < text.size() && isDigit(text[p]))
    ++p;
  return p;
}

/// text in lower case without spaces.
std::string folded(std::string_view text)
{
  std::string out;
  for (const char c : text)
    if (!isSpace(c))
      out += lower(c);
  return out;
}
} // namespace

std::optional<TypedNumber> readTypedNumber(std::string_view text, size_t from)
{
  // The number is copied in the form from_chars reads (no '+', '.' as the point).
  std::string number;
  size_t p = from;
  if (p < text.size() && (text[p] == '+' || text[p] == '-'))
  {
    if (text[p] == '-')
      number += '-';
    ++p;
  }
  const size_t whole = p;
  p = digitsFrom(text, p);
  number.append(text.substr(whole, p - whole));
  bool digits = p > whole;
  if (p < text.size() && (text[p] == '.' || text[p] == ','))
  {
    const size_t fraction = p + 1;
    const size_t end = digitsFrom(text, fraction);
    if (text[p] == ',' && end - fraction == 3)
      return std::nullopt; // "1,500": a thousand and a half, or one and a half
    if (end > fraction || digits)
    {
      number += '.';
      number.append(text.substr(fraction, end - fraction));
      digits = digits || end > fraction;
      p = end;
    }
  }
  if (!digits)
    return std::nullopt;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E'))
  {
    size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-'))
      ++q;
    const size_t end = digitsFrom(text, q);
    if (end > q)
    {
      number.append(text.substr(p, end - p));
      p = end;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc{} || result.ptr != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return TypedNumber{from, p, value};
}

std::optional<TypedNumber> findTypedNumber(std::string_view text)
{
  // A number starts where no digit stands before it: a run of digits that reads as no number
  // holds none from its middle either ("1,500" holds no "500"). Each run is read from at most a few
  // starts (its sign, its point, its first digit), so the search takes time in step with the text.
  for (size_t p = 0; p < text.size(); ++p)
  {
    if (p > 0 && isDigit(text[p - 1]))
      continue;
    if (const auto number = readTypedNumber(text, p))
      return number;
  }
  return std::nullopt;
}

bool readNumberWithUnit(std::string_view text, std::span<const TextUnit> units, double& value)
{
  text = trimSpaces(text);
  const auto number = readTypedNumber(text);
  if (!number)
    return false;
  const std::string unit = folded(text.substr(number->to));
  for (const TextUnit& u : units)
  {
    if (u.name == unit)
    {
      value = number->value * u.scale;
      return std::isfinite(value);
    }
  }
  return false;
}

std::optional<int> readNoteName(std::string_view text)
{
  static constexpr int kPitchClasses[] = {9, 11, 0, 2, 4, 5, 7}; // A to G
  text = trimSpaces(text);
  if (text.empty() || lower(text[0]) < 'a' || lower(text[0]) > 'g')
    return std::nullopt;
  int note = kPitchClasses[lower(text[0]) - 'a'];
  size_t p = 1;
  if (p < text.size() && (text[p] == '#' || lower(text[p]) == 'b'))
    note += text[p++] == '#' ? 1 : -1;
  const bool below = p < text.size() && text[p] == '-';
  p += below ? 1 : 0;
  // One or two digits and nothing after them ("A4+" shows a note's neighbourhood, not a value).
  const std::string_view digits = text.substr(p);
  if (digits.empty() || digits.size() > 2)
    return std::nullopt;
  int octave = 0;
  for (const char c : digits)
  {
    if (!isDigit(c))
      return std::nullopt;
    octave = octave * 10 + (c - '0');
  }
  octave = below ? -octave : octave;
  return 12 * (octave + 1) + note;
}

std::string_view trimSpaces(std::string_view text)
{
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

bool sameWords(std::string_view a, std::string_view b) { return folded(a) == folded(b); }
