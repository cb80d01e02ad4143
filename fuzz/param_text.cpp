// Fuzzes the readers of typed parameter values (a host's text entry, korvel-host's --set and the
// editor's value entry all use them): every parameter reads the input; what it accepts is a value
// in its range whose display text reads back to a value with the same text.
#include "FuzzSupport.h"

#include "vocab/Params.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace yarvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Korvel& plugin = *SharedPlugin::get().plugin;
  for (int i = 0; i < yarvo::kNumParams; ++i)
  {
    const IParam& param = *plugin.GetParam(i);
    double value = 0.0;
    if (!param.StringToValue(text.c_str(), value))
      continue;
    require(std::isfinite(value) && value >= param.GetMin() && value <= param.GetMax());
    WDL_String shown;
    param.GetDisplay(value, false, shown);
    double back = 0.0;
    require(param.StringToValue(shown.Get(), back));
    WDL_String again;
    param.GetDisplay(back, false, again);
    require(std::string(again.Get()) == shown.Get());
  }
  return 0;
}
