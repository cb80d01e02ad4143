// One factor-of-two step of the oversampler: a polyphase IIR half-band filter made of two chains
// of first-order all-pass sections (even coefficient indices in one chain, odd in the other).
// Audio thread.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace lanes
{
template <std::size_t N>
class HalfBandLanes;
template <std::size_t N, bool ShortInputPath>
class HalfBandWide;
} // namespace lanes

template <std::size_t N>
class HalfBandStage
{
public:
  /// All-zero coefficients until a set is assigned.
  constexpr HalfBandStage() noexcept = default;
  explicit constexpr HalfBandStage(const std::array<double, N>& coeffs) noexcept
    : mCoeff(coeffs)
  {}

  /// One input sample to two output samples at twice the rate.
  void upsample(double s, double& first, double& second) noexcept
  {
    first = s;
    second = s;
    runChains(first, second);
  }

  /// Two input samples (even, odd position) to one output sample at half the rate.
  double downsample(double even, double odd) noexcept
  {
    double a = odd;
    double b = even;
    runChains(a, b);
    return (a + b) * 0.5;
  }

  /// Zeroes every section's memory; the coefficients stay.
  void reset() noexcept
  {
    mX.fill(0.0);
    mY.fill(0.0);
  }

  /// True when every memory is a finite number.
  bool stateIsFinite() const noexcept
  {
    double probe = 0.0;
    for (std::size_t i = 0; i < N; ++i)
      probe += (mX[i] + mY[i]) * 0.0;
    return probe == 0.0;
  }

  /// The largest magnitude of the memories.
  double largestState() const noexcept
  {
    double v = 0.0;
    for (std::size_t i = 0; i < N; ++i)
      v = std::max({v, std::abs(mX[i]), std::abs(mY[i])});
    return v;
  }

  /// Sets memories below 1e-15 to 0 so decaying silence never turns subnormal.
  void flushTinyStates() noexcept
  {
    for (std::size_t i = 0; i < N; ++i)
    {
      if (std::abs(mX[i]) < 1e-15)
        mX[i] = 0.0;
      if (std::abs(mY[i]) < 1e-15)
        mY[i] = 0.0;
    }
  }

private:
  friend class lanes::HalfBandLanes<N>;
  template <std::size_t, bool>
  friend class lanes::HalfBandWide;

  // Runs a through the even sections and b through the odd ones, interleaved in coefficient order
  // (the two chains are independent, so the order between them does not matter).
  void runChains(double& a, double& b) noexcept
  {
    for (std::size_t i = 0; i < N; i += 2)
    {
      a = section(i, a);
      if (i + 1 < N)
        b = section(i + 1, b);
    }
  }

  // First-order all-pass section: r = (v - y) a + x; x = v; y = r.
  double section(std::size_t i, double v) noexcept
  {
    const double r = (v - mY[i]) * mCoeff[i] + mX[i];
    mX[i] = v;
    mY[i] = r;
    return r;
  }

  std::array<double, N> mCoeff{};
  std::array<double, N> mX{};
  std::array<double, N> mY{};
};
