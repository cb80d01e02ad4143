// Sets flush-to-zero and masks every floating-point exception of the SSE unit for one scope and
// restores the caller's control word on every way out. Used by the audio thread per block.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define KORVEL_HAS_MXCSR 1
#endif

class DenormalGuard
{
public:
  /// Flush-to-zero (0x8000) and the six exception masks (0x1F80); denormals-are-zero stays off.
  static constexpr uint32_t kWanted = 0x9F80;

  DenormalGuard() noexcept
  {
#ifdef KORVEL_HAS_MXCSR
    mSaved = _mm_getcsr();
    if ((mSaved & kWanted) != kWanted)
    {
      _mm_setcsr(mSaved | kWanted);
      mChanged = true;
    }
#endif
  }
  ~DenormalGuard()
  {
#ifdef KORVEL_HAS_MXCSR
    if (mChanged)
      _mm_setcsr(mSaved);
#endif
  }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
  uint32_t mSaved = 0;
  bool mChanged = false;
};
