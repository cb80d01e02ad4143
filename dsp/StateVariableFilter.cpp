// Audio thread.
#include "dsp/StateVariableFilter.h"

#include "dsp/EngineLanes.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

// Weights are ordered lp, hp, bp: case 3 adds the high-pass output to the low-pass, case 4
// subtracts it, and 0 or any other value gives pure low-pass.
PreFilterShape preFilterShapeForPassType(int passType) noexcept
{
  switch (passType)
  {
    case 1: return {0.0, 1.0, 0.0};
    case 2: return {0.0, 0.0, 1.0};
    case 3: return {1.0, 1.0, 0.0};
    case 4: return {1.0, -1.0, 0.0};
    default: return {1.0, 0.0, 0.0};
  }
}

void StateVariableFilter::setSampleRate(double rate) noexcept
{
  // The comparison is false for NaN, so non-positive, NaN and infinite rates all leave the rate
  // and coefficients untouched.
  if (!(rate > 0.0) || !std::isfinite(rate))
    return;
  mSampleRate = rate;
  updateCoefficients();
}

void StateVariableFilter::setCutoff(double hz) noexcept
{
  // Negative and NaN cutoffs become 0, which gives g = tan(0) = 0.
  mCutoff = hz > 0.0 ? hz : 0.0;
  updateCoefficients();
}

void StateVariableFilter::setCutoffLike(const StateVariableFilter& twin, double hz) noexcept
{
  // Copying g and h is only valid when the twin's stored cutoff equals this call's clamped value
  // and the rate and damping also match; otherwise the coefficients are recomputed.
  if (!(twin.mCutoff == (hz > 0.0 ? hz : 0.0) && twin.mSampleRate == mSampleRate && twin.mK == mK))
  {
    setCutoff(hz);
    return;
  }
  mCutoff = twin.mCutoff;
  mG = twin.mG;
  mH = twin.mH;
}

void StateVariableFilter::setResonance(double r) noexcept
{
  // Resonance is not clamped: r = 0.5 gives k = 2, r = 1 gives k = 0, and r above 1 makes k
  // negative.
  mResonance = std::isfinite(r) ? r : 0.5;
  mK = 4.0 * (1.0 - mResonance);
  updateCoefficients();
}

void StateVariableFilter::updateCoefficients() noexcept
{
  // Capping at 0.9999 of half the rate keeps the tan argument below pi/2 (23997.6 Hz at 48000).
  // 12000 Hz at 48000 gives g = tan(pi/4) = 1.
  mG = std::tan(std::numbers::pi * std::min(0.9999 * mSampleRate * 0.5, mCutoff) / mSampleRate);
  // h is the factor that solves processCore's implicit high-pass equation in one step: hp = (x -
  // ic2 - (g + k) ic1) h.
  mH = 1.0 / (mG * mK + 1.0 + mG * mG);
}

double StateVariableFilter::poleRadius() const noexcept
{
  // Roots of s^2 + k s + 1 are -k/2 plus or minus sqrt(k^2/4 - 1); the complex square root gives a
  // conjugate pair when k < 2, and k = 2 gives a double root at -1.
  const std::complex<double> root = std::sqrt(std::complex<double>(mK * mK / 4.0 - 1.0, 0.0));
  double radius = 0.0;
  for (const std::complex<double> p : {-mK / 2.0 + root, -mK / 2.0 - root})
    radius = std::max(radius, std::abs((1.0 + mG * p) / (1.0 - mG * p)));
  return radius;
}

void StateVariableFilter::process(double* io, std::size_t n, const double* decay) noexcept
{
  if (decay)
  {
    for (std::size_t i = 0; i < n; ++i)
      io[i] = processDecayed(io[i], decay[i]);
  }
  else
  {
    for (std::size_t i = 0; i < n; ++i)
      io[i] = processCore(io[i]);
  }
}

void StateVariableFilter::flushTinyStates() noexcept
{
  if (std::abs(mIc1) < 1e-15)
    mIc1 = 0.0;
  if (std::abs(mIc2) < 1e-15)
    mIc2 = 0.0;
}

void StateVariableFilter::processStereo(StateVariableFilter& a, StateVariableFilter& b, double* ioA, double* ioB,
                                        std::size_t n, const double* decayA, const double* decayB) noexcept
{
#if defined(KORVEL_HAS_LANES)
  // The paired path is taken only when both channels have decay or neither does; a mixed pair
  // falls through to the scalar branches.
  if ((decayA == nullptr) == (decayB == nullptr))
  {
    lanes::PreFilterLanes both(a, b);
    for (std::size_t i = 0; i < n; ++i)
    {
      const lanes::V x = lanes::pair(ioA[i], ioB[i]);
      lanes::store(decayA ? both.processDecayed(x, lanes::pair(decayA[i], decayB[i])) : both.process(x), ioA[i],
                   ioB[i]);
    }
    both.store();
    return;
  }
#endif
  if (decayA && decayB)
  {
    for (std::size_t i = 0; i < n; ++i)
    {
      ioA[i] = a.processDecayed(ioA[i], decayA[i]);
      ioB[i] = b.processDecayed(ioB[i], decayB[i]);
    }
  }
  else if (!decayA && !decayB)
  {
    for (std::size_t i = 0; i < n; ++i)
    {
      ioA[i] = a.processCore(ioA[i]);
      ioB[i] = b.processCore(ioB[i]);
    }
  }
  else
  {
    // One channel has decay and the other has none, so each runs its own loop.
    a.process(ioA, n, decayA);
    b.process(ioB, n, decayB);
  }
}
