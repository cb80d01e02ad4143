// See ParamDisplay.h.
#include "core/ParamDisplay.h"

#include "framework/plugin/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
  if (t < 0.005)
    return kSaturationNames[saturationCurve(a)];
  return fmt::format("{}>{} {}%", kSaturationNames[saturationCurve(a)], kSaturationNames[saturationCurve(a + 1)],
                     formatFixed(t * 100.0, 0));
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

/// The number in text and the word after it ("2.50 kHz" -> 2.5, "kHz").
bool numberAndUnit(const char* text, double& value, std::string_view& unit)
{
  const char* end = nullptr;
  if (!parseLeadingNumber(text, value, &end))
    return false;
  while (*end == ' ')
    ++end;
  unit = std::string_view(end, std::strcspn(end, " "));
  return true;
}

bool parseScaled(const char* text, double& value, std::string_view scaledUnit, double scale)
{
  std::string_view unit;
  if (!numberAndUnit(text, value, unit))
    return false;
  if (unit == scaledUnit)
    value *= scale;
  return true;
}

bool parseFrequency(const char* text, double& value)
{
  std::string_view unit;
  if (!numberAndUnit(text, value, unit))
    return false;
  for (const DisplaySegment& segment : frequencySegments())
  {
    if (unit == segment.unit)
    {
      value *= segment.divisor;
      break;
    }
  }
  return true;
}

bool parsePercent(const char* text, double& value)
{
  if (!parseLeadingNumber(text, value))
    return false;
  value /= 100.0;
  return true;
}

bool parseRelease(const char* text, double& value)
{
  if (std::strstr(text, "inf"))
  {
    value = kReleaseInfinite;
    return true;
  }
  return parseScaled(text, value, "s", 1000.0);
}

bool parseSaturation(const char* text, double& value)
{
  // "TASSYM" or "TASSYM>TANH 50%": the first curve's number plus the share of the way to the next.
  for (int curve = 0; curve < 3; ++curve)
  {
    const size_t length = std::strlen(kSaturationNames[curve]);
    if (std::strncmp(text, kSaturationNames[curve], length) != 0 || (text[length] != 0 && text[length] != '>'))
      continue;
    double percent = 0.0;
    const char* share = std::strchr(text + length, ' ');
    if (text[length] == '>' && !(share && parseLeadingNumber(share, percent)))
      return false;
    value = curve + percent / 100.0;
    return true;
  }
  return parseLeadingNumber(text, value);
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
    case ParamDisplay::Percent: return parsePercent;
    case ParamDisplay::Release: return parseRelease;
    case ParamDisplay::Glide: return [](const char* text, double& v) { return parseScaled(text, v, "s", 1000.0); };
    case ParamDisplay::Saturation: return parseSaturation;
    case ParamDisplay::Gain:
    case ParamDisplay::Hold:
    case ParamDisplay::Threshold:
    case ParamDisplay::Default: break;
  }
  return {};
}

} // namespace yarvo::params
