// See IParam.h.
#include "framework/plugin/IParam.h"

#include "framework/plugin/NumberText.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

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
  for (int i = 0; i < NDisplayTexts(); ++i)
  {
    if (mDisplayTexts[static_cast<size_t>(i)] == text)
    {
      value = i;
      return true;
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

bool IParam::StringToValue(const char* text, double& value) const
{
  if (!text)
    return false;
  double parsed = 0.0;
  if (MapDisplayText(text, parsed) || (mParseFunc && mParseFunc(text, parsed)) || parseLeadingNumber(text, parsed))
  {
    if (!std::isfinite(parsed)) // "nan" or an overflow names no value: not the default, not a bound
      return false;
    value = Constrain(parsed);
    return true;
  }
  return false;
}
