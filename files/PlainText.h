// Plain-text helpers of the data-file readers and writers: trimming, words and numbers. Numbers are
// locale-independent: what is written under one host locale reads back the same under any other.
// Pure functions, safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yarvo
{

/// True for the C locale's white space: blank, tab, line feed, vertical tab, form feed, CR.
constexpr bool isTextSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/// `text` without leading and trailing characters from `set`.
std::string_view trimmed(std::string_view text, std::string_view set);

/// The white-space separated words of `text`, in order.
std::vector<std::string_view> splitWords(std::string_view text);

/// Reads an optional "-" followed by decimal digits from the front of `text`, stopping at the
/// first other character. No digits, a leading "+" or blank, or a value outside the 32-bit
/// signed range give no value.
std::optional<int> parseIntPrefix(std::string_view text);

/// The whole of `word` as a decimal integer (optional "-", then digits, within 32 bits);
/// any other character, a leading "+" included, gives no value.
std::optional<int> parseWholeInt(std::string_view word);

/// Reads the longest floating-point prefix of `text` after leading white space, as strtod does in
/// the C locale (an optional sign, then decimal digits with an optional point and exponent, a
/// "0x" hexadecimal number, or "inf"/"infinity"/"nan"), always with "." as the decimal point.
/// No valid prefix, an out-of-range result or not-a-number give no value.
std::optional<double> parseDoublePrefix(std::string_view text);

/// `value` with six digits after the point ("1.500000"), always with "." as the point.
std::string formatFixed6(double value);

} // namespace yarvo
