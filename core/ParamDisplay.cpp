// See ParamDisplay.h.
#include "core/ParamDisplay.h"

#include "dsp/NoteTracker.h"
#include "framework/plugin/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace yarvo::params
{
namespace
{
constexpr const char* kSaturationNames[] = {"TANH", "ASINH", "TASSYM"};
constexpr double kReleaseInfinite = 2000.0;

/// A whole number of v, rounded half away from zero.
std::string wholeText(double v) { return fmt::format("{}", std::llround(v)); }

std::string gainText(double v)
{
  // Never a negative zero: a value that would show as "-0.0" shows "0.0".
  return formatFixed(std::abs(v) < 0.001 ? 0.0 : v, 1) + " dB";
}

std::string holdText(double v) { return "H " + (v >= 10.0 ? wholeText(v) : formatFixed(v, 1)) + " ms"; }

std::string releaseText(double v)
{
  if (v >= kReleaseInfinite)
    return "R inf";
  if (v >= 1000.0)
    return "R " + formatFixed(v / 1000.0, 2) + " s";
  if (v > 10.0)
    return "R " + wholeText(v) + " ms";
  return "R " + formatFixed(v, 1) + " ms";
}

std::string glideText(double v) { return v < 1000.0 ? wholeText(v) + " ms" : formatFixed(v / 1000.0, 2) + " s"; }

int saturationCurve(long long a) { return static_cast<int>(((a % 3) + 3) % 3); }

std::string saturationText(double v)
{
  if (!std::isfinite(v))
    v = 0.0;
  v = std::clamp(v, -1e9, 1e9); // keeps the conversion to a whole number defined
  const double whole = std::trunc(v);
  const long long a = static_cast<long long>(whole);
  const double t = v - whole;
  const std::string percent = formatFixed(t * 100.0, 0);
  if (t < 0.005 || percent == "0") // a share that rounds to none (0.005 exactly) shows the curve alone
    return kSaturationNames[saturationCurve(a)];
  return fmt::format("{}>{} {}%", kSaturationNames[saturationCurve(a)], kSaturationNames[saturationCurve(a + 1)],
                     percent);
}

std::string segmentedText(const std::vector<DisplaySegment>& segments, double v)
{
  const DisplaySegment* segment = &segments.back();
  for (const DisplaySegment& s : segments)
  {
    if (s.limit > v)
    {
      segment = &s;
      break;
    }
  }
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f %s", segment->decimals, v / segment->divisor, segment->unit);
  return text;
}

// ---- readers ----
// Each reads a whole text as a person types it, units in any case and with or without a space, a
// comma or a point as the decimal point; anything else in the text refuses it.

constexpr TextUnit kPlainUnits[] = {{"", 1.0}};
constexpr TextUnit kFrequencyUnits[] = {{"", 1.0}, {"hz", 1.0}, {"k", 1000.0}, {"khz", 1000.0}};
constexpr TextUnit kTimeUnits[] = {{"", 1.0}, {"ms", 1.0}, {"s", 1000.0}};
constexpr TextUnit kDecibelUnits[] = {{"", 1.0}, {"db", 1.0}};
constexpr TextUnit kPercentUnits[] = {{"", 0.01}, {"%", 0.01}};
constexpr TextUnit kPercentNumberUnits[] = {{"", 1.0}, {"%", 1.0}};

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// A note name ("A4", "c#3", "Eb2", "C-1") as its frequency (A4 440 Hz).
bool readNoteFrequency(std::string_view text, double& hz)
{
  const auto note = readNoteName(text);
  if (note)
    hz = NoteTracker::pitchToHz(*note);
  return note.has_value();
}

bool parseFrequency(const char* text, double& value)
{
  return readNoteFrequency(text, value) || readNumberWithUnit(text, kFrequencyUnits, value);
}

/// text without the letter a display text puts before the value ("H 2.0 ms", "R 1.50 s").
std::string_view withoutMark(std::string_view text, char mark)
{
  text = trimSpaces(text);
  if (!text.empty() && lowerCase(text[0]) == mark)
    text.remove_prefix(1);
  return text;
}

bool parseHold(const char* text, double& value)
{
  return readNumberWithUnit(withoutMark(text, 'h'), kTimeUnits, value);
}

bool parseRelease(const char* text, double& value)
{
  const std::string_view rest = withoutMark(text, 'r');
  if (sameWords(rest, "inf") || sameWords(rest, "infinite"))
  {
    value = kReleaseInfinite;
    return true;
  }
  return readNumberWithUnit(rest, kTimeUnits, value);
}

/// The curve of a saturation name in any case, or -1.
int saturationNamed(std::string_view word)
{
  for (int curve = 0; curve < 3; ++curve)
    if (sameWords(word, kSaturationNames[curve]))
      return curve;
  return -1;
}

bool parseSaturation(const char* text, double& value)
{
  // "TASSYM", or "TASSYM>TANH 50%": the first curve's number plus the share of the way to the next.
  const std::string_view whole = trimSpaces(text);
  const size_t arrow = whole.find('>');
  const int curve = saturationNamed(whole.substr(0, arrow));
  if (curve < 0)
    return readNumberWithUnit(whole, kPlainUnits, value);
  if (arrow == std::string_view::npos)
  {
    value = curve;
    return true;
  }
  const std::string_view rest = trimSpaces(whole.substr(arrow + 1));
  const size_t nameEnd = std::min(rest.find_first_of(" \t0123456789.,"), rest.size());
  double percent = 0.0;
  if (saturationNamed(rest.substr(0, nameEnd)) != saturationCurve(curve + 1) ||
      !readNumberWithUnit(rest.substr(nameEnd), kPercentNumberUnits, percent) || percent < 0.0 || percent > 100.0)
    return false;
  value = curve + percent / 100.0;
  return true;
}

/// A reader of a number with one of units.
template <const auto& units>
bool parseWithUnits(const char* text, double& value)
{
  return readNumberWithUnit(text, units, value);
}
} // namespace

IParam::DisplayFunc makeDisplayFunc(std::function<std::string(double)> formatter)
{
  return
      [formatter = std::move(formatter)](double value, WDL_String& display) { display.Set(formatter(value).c_str()); };
}

IParam::DisplayFunc makeSegmentedDisplay(std::vector<DisplaySegment> segments)
{
  return makeDisplayFunc([segments = std::move(segments)](double v) { return segmentedText(segments, v); });
}

const std::vector<DisplaySegment>& frequencySegments()
{
  static const std::vector<DisplaySegment> segments = {
      {100, 1, "Hz", 1}, {1000, 1, "Hz", 1}, {10000, 1000, "kHz", 2}, {1e9, 1000, "kHz", 1}};
  return segments;
}

std::string formatParamValue(ParamDisplay display, double v)
{
  switch (display)
  {
    case ParamDisplay::Frequency: return segmentedText(frequencySegments(), v);
    case ParamDisplay::Gain: return gainText(v);
    case ParamDisplay::Percent: return formatFixed(v * 100.0, 0) + "%";
    case ParamDisplay::Hold: return holdText(v);
    case ParamDisplay::Release: return releaseText(v);
    case ParamDisplay::Threshold: return formatFixed(v, 1) + " dB";
    case ParamDisplay::Saturation: return saturationText(v);
    case ParamDisplay::Glide: return glideText(v);
    case ParamDisplay::Default: break;
  }
  return {};
}

IParam::DisplayFunc displayFuncFor(ParamDisplay display)
{
  if (display == ParamDisplay::Default)
    return {};
  if (display == ParamDisplay::Frequency)
    return makeSegmentedDisplay(frequencySegments());
  return makeDisplayFunc([display](double v) { return formatParamValue(display, v); });
}

IParam::ParseFunc parseFuncFor(ParamDisplay display)
{
  switch (display)
  {
    case ParamDisplay::Frequency: return parseFrequency;
    case ParamDisplay::Gain:
    case ParamDisplay::Threshold: return parseWithUnits<kDecibelUnits>;
    case ParamDisplay::Percent: return parseWithUnits<kPercentUnits>;
    case ParamDisplay::Hold: return parseHold;
    case ParamDisplay::Release: return parseRelease;
    case ParamDisplay::Glide: return parseWithUnits<kTimeUnits>;
    case ParamDisplay::Saturation: return parseSaturation;
    case ParamDisplay::Default: break;
  }
  return {};
}

} // namespace yarvo::params
