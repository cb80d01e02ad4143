// The output soft clipper: unchanged below the knee, a parabolic bend through the knee, held at
// the ceiling above. Audio thread.
#pragma once

#include <cstddef>

class SoftClipper
{
public:
  /// Ceiling in dB (linear 10^(dB/20)); the knee keeps its share of the ceiling.
  void setCeilingDb(double db) noexcept;
  /// Knee in dB: the bend runs from (1 - knee) to (1 + knee) times the ceiling, with
  /// knee = 1 - 10^(-dB/20).
  void setKneeDb(double db) noexcept;

  /// Clips one sample.
  double processSample(double x) const noexcept
  {
    const double s = x < 0.0 ? -1.0 : 1.0;
    const double a = s * x;
    if (mKneeStart >= a)
      return x;
    if (a > mKneeTop)
      return s * mCeiling;
    const double d = a - mKneeTop;
    return s * (mCeiling + mCurve * (d * d));
  }

  /// Clips n samples in place.
  void process(double* io, std::size_t n) const noexcept;

  double ceiling() const noexcept { return mCeiling; }
  double kneeStart() const noexcept { return mKneeStart; }
  double kneeTop() const noexcept { return mKneeTop; }
  double curve() const noexcept { return mCurve; }

private:
  void updateCurve() noexcept;

  double mCeiling = 1.0;
  double mKnee = 0.0;
  double mCurve = 0.0;
  double mKneeTop = 0.0;
  double mKneeStart = 1.0;
};
