// The definition of each parameter (name, kind, default, range, step, shape, flags and
// display text), as data. Korvel::initializeParams turns it into the framework's parameters.
// Constant data, read on the UI thread.
#pragma once

#include "vocab/Params.h"

#include <span>
#include <string>

namespace yarvo
{

enum class ParamKind
{
  Double,
  Int, ///< whole numbers, step 1, stepped
  Enum, ///< 0 to n-1 with one display text each, stepped
  Bool ///< an enum with the texts "off" and "on"
};

/// The display text of a parameter; Default is the framework's own text for the kind.
enum class ParamDisplay
{
  Default,
  Frequency,
  Gain,
  Percent,
  Hold,
  Release,
  Threshold,
  Saturation,
  Glide
};

struct ParamDef
{
  int index; ///< EParams; in a note-tracking group row, the position within the group
  const char* name; ///< in a note-tracking group row, a pattern with "%s" for the group's prefix
  ParamKind kind;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;
  double powExponent; ///< the power-curve shape's exponent; 0 for the linear shape
  int flags; ///< IParam::kFlagCannotAutomate, kFlagStepped, kFlagMeta
  ParamDisplay display;
  std::span<const char* const> texts; ///< enum and bool display texts in value order
};

/// A parameter's definition with its display name made (the group pattern filled in).
struct ResolvedParamDef
{
  ParamDef def;
  std::string name;
};

/// The definition of parameter index (0 to kNumParams - 1).
ResolvedParamDef paramDefinition(int index);

} // namespace yarvo
