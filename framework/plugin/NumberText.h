// Locale-independent number texts shared by the parameter display and parsing code. Pure functions;
// any thread except the audio thread (they allocate).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// value with a fixed number of decimals ("%.*f"), never a negative zero ("-0.0" becomes "0.0").
std::string formatFixed(double value, int decimals);

/// Decimals that show a value on a grid of this step: 1 -> 0, 0.1 -> 1, 0.25 -> 2, 0.0001 -> 4.
int decimalsForStep(double step);

/// A number as a person types it, found in a text: where it starts and ends, and its value.
struct TypedNumber
{
  size_t from, to;
  double value;
};

/// Reads the number that starts at text[from]: an optional sign, digits with at most one decimal
/// point ('.' or ',', with digits on at least one side of it) and an optional exponent ("1e3").
/// A comma followed by exactly three digits might be a thousands separator ("1,500") and is
/// refused, as is a number too large for a double. Never reads a locale.
std::optional<TypedNumber> readTypedNumber(std::string_view text, size_t from = 0);

/// The first number in text that readTypedNumber reads from a place with no digit before it.
std::optional<TypedNumber> findTypedNumber(std::string_view text);

/// A unit a typed value may carry and the factor it applies to the number. Names are lower case
/// without spaces; the empty name stands for a bare number.
struct TextUnit
{
  std::string_view name;
  double scale;
};

/// Reads a text that is one number and, after it, one of units (matched without regard to case or
/// spaces: "1,5 kHz", "-6dB", "50 %", "1k"); spaces around both are allowed. False for anything
/// else in the text: a number is never taken from the front of a word.
bool readNumberWithUnit(std::string_view text, std::span<const TextUnit> units, double& value);

/// The MIDI note of a note name ("A4", "c#3", "Eb2", "C-1"; spaces around it allowed): C4 is note
/// 60, A4 note 69. Nothing else in the text; the number may lie outside 0..127 ("G#9").
std::optional<int> readNoteName(std::string_view text);

/// text without the spaces and tabs at either end.
std::string_view trimSpaces(std::string_view text);

/// True when a and b are the same text without regard to ASCII case or spaces ("os 2X" = "OS2x").
bool sameWords(std::string_view a, std::string_view b);
