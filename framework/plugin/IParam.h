// One plug-in parameter: its definition (kind, range, step, shape, flags, display texts) and its
// current plain value. The value is an atomic double: the audio thread, the UI thread and the host's
// threads read and write it without locks. Definitions (Init*, display functions) are made once on
// the UI thread before processing starts and never change afterwards.
#pragma once

#include "framework/plugin/WDL_String.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1, ///< the host must not automate it
    kFlagStepped = 2, ///< values snap to multiples of the step
    kFlagMeta = 16 ///< changing it changes other parameters
  };

  /// How a normalised value (0 to 1) maps onto the plain range.
  enum class EShapeKind
  {
    Linear, ///< plain = min + (max - min) * n
    PowCurve ///< plain = min + (max - min) * n^exponent
  };

  struct Shape
  {
    EShapeKind kind = EShapeKind::Linear;
    double exponent = 1.0;
  };
  static constexpr Shape ShapeLinear() { return {}; }
  static constexpr Shape ShapePowCurve(double exponent) { return {EShapeKind::PowCurve, exponent}; }

  /// Fills a text for a plain value.
  using DisplayFunc = std::function<void(double value, WDL_String& display)>;
  /// Reads a plain value back from a text; false when the text is not understood.
  using ParseFunc = std::function<bool(const char* text, double& value)>;

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // ---- definition ----
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "", Shape shape = ShapeLinear());
  /// A whole-number parameter: step 1 and stepped.
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "", int flags = 0,
               const char* group = "");
  /// Values 0 to texts.size() - 1, one display text each; stepped.
  void InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> texts, const char* label = "",
                int flags = 0, const char* group = "");
  void InitEnum(const char* name, int defaultVal, const std::vector<std::string>& texts, const char* label = "",
                int flags = 0, const char* group = "");
  /// An enum of two values with the texts offText and onText.
  void InitBool(const char* name, bool defaultVal, const char* label = "", int flags = 0, const char* group = "",
                const char* offText = "off", const char* onText = "on");

  void SetDisplayFunc(DisplayFunc func) { mDisplayFunc = std::move(func); }
  void SetParseFunc(ParseFunc func) { mParseFunc = std::move(func); }

  // ---- value (any thread) ----
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const { return Value() >= 0.5; }
  int Int() const { return static_cast<int>(Value()); }
  /// Stores Constrain(value); a stored value that differs from the one before (to the bit) counts
  /// one on the change counter, when one is given.
  void Set(double value)
  {
    const double constrained = Constrain(value);
    const double before = mValue.exchange(constrained, std::memory_order_relaxed);
    if (mChangeCounter && std::bit_cast<uint64_t>(before) != std::bit_cast<uint64_t>(constrained))
      mChangeCounter->fetch_add(1, std::memory_order_relaxed);
  }
  /// The counter Set counts value changes on (shared by the parameters of one plug-in), or null.
  /// Set once, before any thread but the one that builds the parameters uses them.
  void SetChangeCounter(std::atomic<uint64_t>* counter) { mChangeCounter = counter; }
  double GetNormalized() const { return ToNormalized(Value()); }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }

  /// Stepped parameters are rounded to a multiple of the step (half away from zero); then every value
  /// is clamped to the range. Not-a-number gives the default.
  double Constrain(double value) const;
  /// Plain to normalised through the shape; the value is clamped to the range first.
  double ToNormalized(double plain) const;
  /// Normalised to plain through the shape; the value is clamped to [0, 1] first. Not constrained.
  double FromNormalized(double normalized) const;
  /// FromNormalized, except that a normalised value within a rounding error of the stored value's,
  /// or equal to it rounded to a 32-bit float, gives the stored value itself: a host that
  /// re-applies values through the normalised form (kept as doubles or as floats) leaves them as
  /// they were, to the last bit.
  double FromNormalizedKeepingValue(double normalized) const;

  // ---- definition queries ----
  EParamType Type() const { return mType; }
  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return !(mFlags & kFlagCannotAutomate); }
  bool GetStepped() const { return mFlags & kFlagStepped; }
  Shape GetShape() const { return mShape; }
  EShapeKind GetShapeKind() const { return mShape.kind; }

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  /// The display text of an enum or bool value, or null when it has none.
  const char* GetDisplayText(int value) const;
  /// Finds an enum or bool value by its display text (the exact text, else without regard to case or
  /// spaces).
  bool MapDisplayText(const char* text, double& value) const;

  // ---- text ----
  /// The text of the current value.
  void GetDisplay(WDL_String& display) const { GetDisplay(Value(), false, display); }
  /// The text of a value: the display function when one is set, else the default text of the kind
  /// (enum and bool: the display text; int: the whole number; double: decimals from the step).
  void GetDisplay(double value, bool normalized, WDL_String& display) const;
  /// Reads a plain, constrained value from a text as a person types it: a display text (an enum's
  /// in any case), else what the parse function reads when one is set, else a plain number (a whole
  /// one for int; 0 or 1 for bool; for a double of a range within -1..1 also a percentage, "50%"),
  /// or for an enum the number one of its texts holds ("2x" or "2" for "os 2x"). False for any other
  /// text; nothing is read from the front of a text whose rest names nothing.
  bool StringToValue(const char* text, double& value) const;

private:
  void InitCommon(EParamType type, const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label, int flags, const char* group, Shape shape);
  void DefaultDisplay(double value, WDL_String& display) const;
  /// The reader of a parameter without a parse function (see StringToValue).
  bool DefaultParse(const char* text, double& value) const;
  /// An enum's value named by the number in one of its display texts ("2x" or "2" for "os 2x").
  bool ReadNameNumber(const char* text, double& value) const;

  EParamType mType = kTypeNone;
  std::string mName, mLabel, mGroup;
  double mDefault = 0.0, mMin = 0.0, mMax = 1.0, mStep = 0.001;
  int mFlags = 0;
  Shape mShape;
  std::vector<std::string> mDisplayTexts;
  DisplayFunc mDisplayFunc;
  ParseFunc mParseFunc;
  std::atomic<double> mValue{0.0};
  std::atomic<uint64_t>* mChangeCounter = nullptr;
};
