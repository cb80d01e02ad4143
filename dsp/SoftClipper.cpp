// Audio thread.
#include "dsp/SoftClipper.h"

#include <cmath>

void SoftClipper::setCeilingDb(double db) noexcept
{
  mCeiling = std::pow(10.0, db / 20.0);
  updateCurve();
}

void SoftClipper::setKneeDb(double db) noexcept
{
  mKnee = 1.0 - std::pow(10.0, -db / 20.0);
  updateCurve();
}

void SoftClipper::updateCurve() noexcept
{
  mKneeStart = (1.0 - mKnee) * mCeiling;
  if (mKnee != 0.0)
  {
    // The parabola leaves the straight line at the knee start with slope 1 and flattens onto the
    // ceiling at (1 + knee) times the ceiling. Example: ceiling 1 and knee 0.5 give curve -0.5,
    // start 0.5 and top 1.5.
    mCurve = -0.25 / (mCeiling * mKnee);
    mKneeTop = mKneeStart - 0.5 / mCurve;
  }
  else
  {
    // With no knee the start equals the ceiling, so every sample above it is held at the ceiling.
    mCurve = 0.0;
    mKneeTop = 0.0;
  }
}

void SoftClipper::process(double* io, std::size_t n) const noexcept
{
  for (std::size_t i = 0; i < n; ++i)
    io[i] = processSample(io[i]);
}
