// See IParam.h.
#include "framework/plugin/IParam.h"

#include "framework/plugin/NumberText.h"

#include <algorithm>
#include <cassert>
#include <cmath>

void IParam::InitCommon(EParamType type, const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, Shape shape)
{
  assert(minVal <= maxVal && step > 0.0);
  assert(shape.kind == EShapeKind::Linear || shape.exponent > 0.0);
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = minVal;
  mMax = maxVal;
  mStep = step;
  mFlags = flags;
  mShape = shape;
  mDefault = minVal; // Constrain falls back to the default, so give it a sane one first
  mDefault = Constrain(defaultVal);
  SetToDefault();
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, Shape shape)
{
  mDisplayTexts.clear();
  InitCommon(kTypeDouble, name, defaultVal, minVal, maxVal, step, label, flags, group, shape);
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, int flags,
                     const char* group)
{
  mDisplayTexts.clear();
  InitCommon(kTypeInt, name, defaultVal, minVal, maxVal, 1.0, label, flags | kFlagStepped, group, ShapeLinear());
}

void IParam::InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> texts, const char* label,
                      int flags, const char* group)
{
  InitEnum(name, defaultVal, std::vector<std::string>(texts.begin(), texts.end()), label, flags, group);
}

void IParam::InitEnum(const char* name, int defaultVal, const std::vector<std::string>& texts, const char* label,
                      int flags, const char* group)
{
  assert(!texts.empty());
  mDisplayTexts = texts;
  InitCommon(kTypeEnum, name, defaultVal, 0.0, static_cast<double>(texts.size() - 1), 1.0, label, flags | kFlagStepped,
             group, ShapeLinear());
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  InitEnum(name, defaultVal ? 1 : 0, {offText, onText}, label, flags, group);
  mType = kTypeBool;
}

double IParam::Constrain(double value) const
{
  if (std::isnan(value))
    return mDefault;
  if (GetStepped())
    value = std::round(value / mStep) * mStep; // std::round: half away from zero
  return std::clamp(value, mMin, mMax);
}

double IParam::ToNormalized(double plain) const
{
  if (mMax <= mMin || std::isnan(plain))
    return 0.0;
  const double linear = (std::clamp(plain, mMin, mMax) - mMin) / (mMax - mMin);
  if (mShape.kind == EShapeKind::PowCurve)
    return std::pow(linear, 1.0 / mShape.exponent);
  return linear;
}

double IParam::FromNormalized(double normalized) const
{
  if (std::isnan(normalized))
    normalized = 0.0;
  normalized = std::clamp(normalized, 0.0, 1.0);
  if (mShape.kind == EShapeKind::PowCurve)
    normalized = std::pow(normalized, mShape.exponent);
  return mMin + (mMax - mMin) * normalized;
}

double IParam::FromNormalizedKeepingValue(double normalized) const
{
  // Far below any step a host can mean (a float has 24 bits), far above what a round trip through
  // the shape's pow and the range's scaling loses.
  constexpr double kRoundingError = 1e-12;
  const double stored = Value();
  const double storedNormalized = ToNormalized(stored);
  // A host that holds normalised values as 32-bit floats gives back the float nearest to ours.
  const bool same = std::abs(storedNormalized - normalized) <= kRoundingError ||
      normalized == static_cast<double>(static_cast<float>(storedNormalized));
  return same ? stored : FromNormalized(normalized);
}

const char* IParam::GetDisplayText(int value) const
{
  if (value < 0 || value >= NDisplayTexts())
    return nullptr;
  return mDisplayTexts[static_cast<size_t>(value)].c_str();
}

bool IParam::MapDisplayText(const char* text, double& value) const
{
  if (!text)
    return false;
  // The exact text first, so that a looser match can never take another value's text.
  for (const bool exact : {true, false})
  {
    for (int i = 0; i < NDisplayTexts(); ++i)
    {
      const std::string& shown = mDisplayTexts[static_cast<size_t>(i)];
      if (exact ? shown == text : sameWords(shown, text))
      {
        value = i;
        return true;
      }
    }
  }
  return false;
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display) const
{
  if (normalized)
    value = FromNormalized(value);
  if (mDisplayFunc)
    mDisplayFunc(value, display);
  else
    DefaultDisplay(value, display);
}

void IParam::DefaultDisplay(double value, WDL_String& display) const
{
  if (NDisplayTexts() > 0)
  {
    if (const char* text = GetDisplayText(static_cast<int>(std::lround(Constrain(value)))))
    {
      display.Set(text);
      return;
    }
  }
  if (mType == kTypeInt || mType == kTypeEnum || mType == kTypeBool)
  {
    display.Set(formatFixed(std::round(value), 0).c_str());
    return;
  }
  display.Set(formatFixed(value, decimalsForStep(mStep)).c_str());
}

bool IParam::DefaultParse(const char* text, double& value) const
{
  static constexpr TextUnit kPlain[] = {{"", 1.0}};
  static constexpr TextUnit kPlainOrPercent[] = {{"", 1.0}, {"%", 0.01}};
  switch (mType)
  {
    case kTypeEnum: return ReadNameNumber(text, value);
    case kTypeBool:
      // Off and on are 0 and 1: no other number names either.
      return readNumberWithUnit(text, kPlain, value) && (value == 0.0 || value == 1.0);
    case kTypeInt:
      // A whole number only: a fraction of a step is no value of it.
      return readNumberWithUnit(text, kPlain, value) && value == std::round(value);
    case kTypeDouble:
    case kTypeNone: break;
  }
  // A value of a fraction's range (0..1, -1..1) may be typed as a percentage.
  const bool fraction = mMin >= -1.0 && mMax <= 1.0;
  if (readNumberWithUnit(text, fraction ? std::span<const TextUnit>(kPlainOrPercent) : kPlain, value))
    return true;
  // A display function's text: a number with the words that function shows around it ("-6.5 dB").
  const std::string_view typed = trimSpaces(text);
  const auto number = findTypedNumber(typed);
  if (!mDisplayFunc || !number)
    return false;
  WDL_String shown;
  mDisplayFunc(number->value, shown);
  const std::string_view display = shown.Get();
  const auto shownNumber = findTypedNumber(display);
  if (!shownNumber || !sameWords(typed.substr(0, number->from), display.substr(0, shownNumber->from)) ||
      !sameWords(typed.substr(number->to), display.substr(shownNumber->to)))
    return false;
  value = number->value;
  return true;
}

bool IParam::ReadNameNumber(const char* text, double& value) const
{
  // "2x" or "2" for "os 2x": the number of one display text, with the words after it or none,
  // and the words before it or none. A number that several texts hold names none of them.
  const std::string_view typed = trimSpaces(text);
  const auto number = findTypedNumber(typed);
  if (!number)
    return false;
  const std::string_view before = typed.substr(0, number->from), after = typed.substr(number->to);
  int found = -1;
  for (int i = 0; i < NDisplayTexts(); ++i)
  {
    const std::string_view shown = mDisplayTexts[static_cast<size_t>(i)];
    const auto own = findTypedNumber(shown);
    if (!own || own->value != number->value ||
        !(sameWords(before, "") || sameWords(before, shown.substr(0, own->from))) ||
        !(sameWords(after, "") || sameWords(after, shown.substr(own->to))))
      continue;
    if (found >= 0)
      return false;
    found = i;
  }
  if (found < 0)
    return false;
  value = found;
  return true;
}

bool IParam::StringToValue(const char* text, double& value) const
{
  if (!text)
    return false;
  double parsed = 0.0;
  const bool read =
      MapDisplayText(text, parsed) || (mParseFunc ? mParseFunc(text, parsed) : DefaultParse(text, parsed));
  if (!read || !std::isfinite(parsed)) // "nan" or an overflow names no value: not the default, not a bound
    return false;
  value = Constrain(parsed);
  // A display text at the edge of a rounding ("1000 ms", shown just below the 1.00 s that 1000
  // shows) names the value next to the one it reads as: take that one, so that every display
  // text reads back to a value with the same text.
  WDL_String shown;
  GetDisplay(value, false, shown);
  if (!sameWords(shown.Get(), text))
  {
    for (const double toward : {-HUGE_VAL, HUGE_VAL})
    {
      const double next = Constrain(std::nextafter(value, toward));
      GetDisplay(next, false, shown);
      if (sameWords(shown.Get(), text))
      {
        value = next;
        break;
      }
    }
  }
  return true;
}
