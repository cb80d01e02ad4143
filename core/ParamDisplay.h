// The display texts of the parameters that do not use the framework's default text, and the
// readers that turn such a text back into a value (for hosts that let the user type a value).
// Pure functions; UI thread (they allocate).
#pragma once

#include "core/ParamDefinitions.h"
#include "framework/plugin/IParam.h"

#include <functional>
#include <string>
#include <vector>

namespace yarvo::params
{

/// One range of a segmented display: used for values below limit; shows value / divisor with the
/// given decimals and unit.
struct DisplaySegment
{
  double limit;
  double divisor;
  const char* unit;
  int decimals;
};

/// Turns a formatter (plain value -> text) into the framework's display function.
IParam::DisplayFunc makeDisplayFunc(std::function<std::string(double)> formatter);
/// A display function over segments: the first whose limit is above the value is used, else the last.
IParam::DisplayFunc makeSegmentedDisplay(std::vector<DisplaySegment> segments);

/// The frequency display's segments (Hz below 1000, kHz above).
const std::vector<DisplaySegment>& frequencySegments();

/// The text of a value under a display kind (Default gives an empty text: the framework's own).
std::string formatParamValue(ParamDisplay display, double value);

/// The display function of a kind (empty for Default).
IParam::DisplayFunc displayFuncFor(ParamDisplay display);
/// The reader of a kind's texts (empty for Default: the framework reads plain numbers).
IParam::ParseFunc parseFuncFor(ParamDisplay display);

} // namespace yarvo::params
