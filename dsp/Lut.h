// Lookup tables with a range, read with quadratic interpolation. Filled once on the loading
// thread; reading (lookup, lookupPeriodic, lookupHalfWave) is lock-free and safe on any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>

namespace yarvo
{

/// A table of doubles that covers an interval or one period of a wave.
class ILUT
{
public:
  /// Writer handed to fill: receives the point count and the first point.
  using Filler = std::function<void(std::size_t, double*)>;

  virtual ~ILUT() = default;
  /// Calls filler once with the point count and the data, which it writes.
  virtual void fill(Filler filler) = 0;
  /// Number of points.
  virtual std::size_t size() const = 0;
  /// Reads one period: x in [0, 1) spans the whole table, linear between points, wrapping.
  virtual double lookupPeriodic(double x) const = 0;
  /// Reads a table holding half a period of an antisymmetric wave; x in [0, 1) is a full period.
  virtual double lookupHalfWave(double x) const = 0;
  /// Pointer to point i (i < size()).
  virtual double* at(std::size_t i) = 0;
  virtual const double* at(std::size_t i) const = 0;
  /// Copies the points of other (as many as other holds, at most size()).
  virtual void copyFrom(const ILUT& other) = 0;
  virtual double* data() = 0;
  virtual double* begin() = 0;
  virtual double* end() = 0;
  virtual const double* data() const = 0;
  virtual const double* begin() const = 0;
  virtual const double* end() const = 0;
};

/// N points; point j holds the curve at x = (j - N/2) / scale, so the table covers
/// [-range, range - 1/scale] with scale = N / (2 range).
template <std::size_t N>
class LUT final : public ILUT
{
  static_assert(N >= 4, "a table needs a few points to interpolate");

public:
  void fill(Filler filler) override { filler(N, mData.data()); }
  std::size_t size() const override { return N; }

  double lookupPeriodic(double x) const override
  {
    const double p = x * static_cast<double>(N);
    if (!std::isfinite(p))
      return mData[0];
    const double fl = std::floor(p);
    const double wrapped = fl - std::floor(fl / static_cast<double>(N)) * static_cast<double>(N);
    const auto i0 = static_cast<std::size_t>(wrapped) % N;
    const std::size_t i1 = (i0 + 1) % N;
    const double f = p - fl;
    return mData[i0] + (mData[i1] - mData[i0]) * f;
  }

  double lookupHalfWave(double x) const override
  {
    if (x >= 0.5)
      return -lookupPeriodic((x - 0.5) * 2.0);
    return lookupPeriodic(x * 2.0);
  }

  double* at(std::size_t i) override { return mData.data() + i; }
  const double* at(std::size_t i) const override { return mData.data() + i; }

  void copyFrom(const ILUT& other) override
  {
    const std::size_t n = std::min(other.size(), N);
    std::copy(other.data(), other.data() + n, mData.begin());
  }

  double* data() override { return mData.data(); }
  double* begin() override { return mData.data(); }
  double* end() override { return mData.data() + N; }
  const double* data() const override { return mData.data(); }
  const double* begin() const override { return mData.data(); }
  const double* end() const override { return mData.data() + N; }

  /// Sets the half-width of the covered interval (points per unit follow from it).
  void setRange(double range)
  {
    mRange = range;
    mScale = static_cast<double>(N) / (2.0 * range);
  }
  double range() const noexcept { return mRange; }
  double scale() const noexcept { return mScale; }

  /// Reads the curve at x with quadratic interpolation through three neighbouring points.
  /// Outside the covered interval the end points hold; +inf gives the last point, -inf the
  /// first and NaN the centre point (the curve at 0), so no input reads outside the table.
  double lookup(double x) const noexcept
  {
    constexpr double kCentre = static_cast<double>(N / 2);
    constexpr double kLast = static_cast<double>(N - 1);
    const double p = x * mScale + kCentre;
    if (p <= 0.0)
      return mData[0];
    if (!(p < kLast))
      return std::isnan(p) ? mData[N / 2] : mData[N - 1];
    const auto i = static_cast<std::size_t>(p);
    const double f = p - static_cast<double>(i);
    if (i == 0)
      return mData[0] + (mData[1] - mData[0]) * f;
    const double a = mData[i - 1];
    const double b = mData[i];
    const double c = mData[i + 1];
    return ((c - 2.0 * b + a) * 0.5 * f + (c - a) * 0.5) * f + b;
  }

private:
  std::array<double, N> mData{};
  double mRange = static_cast<double>(N) / 32.0;
  double mScale = 16.0;
};

} // namespace yarvo
