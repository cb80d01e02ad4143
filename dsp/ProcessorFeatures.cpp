#include "dsp/ProcessorFeatures.h"

namespace
{

// Read at load, before any audio runs, so that the audio thread only reads a constant.
const bool kHasAvxFma = [] {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0 && __builtin_cpu_supports("fma") != 0;
#else
  return false;
#endif
}();

const bool kHasAvx512Vl = [] {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  return kHasAvxFma && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
#else
  return false;
#endif
}();

} // namespace

bool processorHasAvxFma() noexcept { return kHasAvxFma; }

bool processorHasAvx512Vl() noexcept { return kHasAvx512Vl; }
