// The input level follower of the damping: one-pole attack and release on |x|. Audio thread.
#pragma once

#include <cmath>

namespace lanes
{
class FollowerLanes;
}

class DampingFollower
{
public:
  DampingFollower() noexcept { updateCoefficients(); }

  /// Sample rate in Hz (> 0); recomputes both coefficients from the stored times.
  void setSampleRate(double rate) noexcept
  {
    mRate = rate;
    updateCoefficients();
  }
  /// Attack and release times in ms (0 gives an immediate response).
  void setTimes(double attackMs, double releaseMs) noexcept
  {
    mAttackMs = attackMs;
    mReleaseMs = releaseMs;
    updateCoefficients();
  }

  /// Follows one sample; returns the level. Levels below 1e-15 become 0.
  double processSample(double x) noexcept
  {
    const double diff = std::abs(x) - mLevel;
    mLevel = mLevel + diff * (diff > 0.0 ? mAttackCoeff : mReleaseCoeff);
    if (mLevel < 1e-15)
      mLevel = 0.0;
    return mLevel;
  }

  void reset() noexcept { mLevel = 0.0; }
  double level() const noexcept { return mLevel; }
  double attackCoeff() const noexcept { return mAttackCoeff; }
  double releaseCoeff() const noexcept { return mReleaseCoeff; }

private:
  friend class lanes::FollowerLanes;
  static double coefficient(double rate, double ms) noexcept { return 1.0 - std::exp(-1.0 / (rate * ms / 1000.0)); }
  void updateCoefficients() noexcept
  {
    mAttackCoeff = coefficient(mRate, mAttackMs);
    mReleaseCoeff = coefficient(mRate, mReleaseMs);
  }

  double mRate = 48000.0;
  double mAttackMs = 0.001;
  double mReleaseMs = 2.0;
  double mAttackCoeff = 0.0;
  double mReleaseCoeff = 0.0;
  double mLevel = 0.0;
};
