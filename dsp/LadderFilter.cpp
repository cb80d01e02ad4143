// Audio thread (the constructor on the UI thread).
#include "dsp/LadderFilter.h"

#include "dsp/DspTables.h"
#include "dsp/Saturation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;
// Smallest coupled-stage gain: topology 1 divides by it, so a cutoff of 0 must not make it 0.
// At this value the stages keep their state for every practical purpose, as at cutoff 0.
constexpr double kMinCoupledG = 1e-9;
constexpr double kTinyState = 1e-15;

double flushTiny(double v) noexcept { return std::abs(v) < kTinyState ? 0.0 : v; }

} // namespace

LadderFilter::LadderFilter() noexcept
{
  initDspTables();
  setSampleRate(44100.0);
  updateOutputNorm();
}

void LadderFilter::setSampleRate(double rate) noexcept
{
  if (!(rate > 0.0) || !std::isfinite(rate))
    return;
  mSampleRate = rate;
  const double w = kPi * mSmootherCutoff / mSampleRate;
  mSmootherCoeff = w / (1.0 + w);
  const double w2 = 30.0 * kPi / mSampleRate;
  mSmootherCoeff2 = w2 / (1.0 + w2);
  const double t = std::tan(kPi * mDcCutoff / mSampleRate);
  mDcCoeff = t / (1.0 + t);
  setCutoff(mCutoff);
}

void LadderFilter::setCutoff(double hz) noexcept
{
  mCutoff = hz > 0.0 ? hz : 0.0;
  mClampedCutoff = std::min(mSampleRate * kMaxCutoffRatio, mCutoff);
  updateCoefficients();
  updateGainCompensation();
}

void LadderFilter::setCutoffLike(const LadderFilter& twin, double hz) noexcept
{
  if (!(twin.mCutoff == (hz > 0.0 ? hz : 0.0) && twin.mSampleRate == mSampleRate && twin.mResonance == mResonance))
  {
    setCutoff(hz);
    return;
  }
  // Everything setCutoff derives from the cutoff, the rate and the resonance.
  mCutoff = twin.mCutoff;
  mClampedCutoff = twin.mClampedCutoff;
  mTanG = twin.mTanG;
  mG0 = twin.mG0, mG = twin.mG, mG2 = twin.mG2, mG3 = twin.mG3, mG4 = twin.mG4;
  mDenom0 = twin.mDenom0;
  mCoupledG = twin.mCoupledG;
  mC1 = twin.mC1, mC2 = twin.mC2, mC3 = twin.mC3, mC4 = twin.mC4, mC5 = twin.mC5;
  mQ = twin.mQ;
  mOnePlusG2 = twin.mOnePlusG2;
  mC354 = twin.mC354;
  mC54 = twin.mC54;
  mG16 = twin.mG16;
  mC1x16 = twin.mC1x16;
  mK1 = twin.mK1;
  mK1Comp = twin.mK1Comp;
  mDenom1 = twin.mDenom1;
  mK1Comp16 = twin.mK1Comp16;
}

void LadderFilter::updateCoefficients() noexcept
{
  const double g = std::tan(kPi * mClampedCutoff / mSampleRate);
  mTanG = g;
  mG0 = 1.0 / (1.0 + g);
  mG = g * mG0;
  mG2 = mG * mG;
  mG3 = mG2 * mG;
  mG4 = mG3 * mG;
  mDenom0 = 1.0 + mK * mG4;

  const double g2 = std::max(std::min(std::numbers::sqrt2 * g, 2.0 * kPi), kMinCoupledG);
  mCoupledG = g2;
  mC1 = g2 / (1.0 + g2);
  mC5 = mC1 / 2.0;
  mC4 = (g2 / 2.0) / ((1.0 + g2) - mC5 * g2 / 2.0);
  mC3 = (g2 / 2.0) / ((1.0 + g2) - mC4 * g2 / 2.0);
  mC2 = g2 / ((1.0 + g2) - g2 * mC3);
  mQ = 2.0 / g2;
  mOnePlusG2 = 1.0 + g2;
  mC354 = mC3 * mC5 * mC4;
  mC54 = mC5 * mC4;
  mG16 = mG * 16.0;
  mC1x16 = mC1 * 16.0;
}

void LadderFilter::updateGainCompensation() noexcept
{
  mK1 = 17.0 * mResonance;
  const double w = 2.0 * mClampedCutoff / mSampleRate;
  mK1Comp = (1.0 - 0.14 * (w * w)) * (1.4 - 0.6 * std::sqrt(w)) * mK1;
  mDenom1 = 1.0 + mK1Comp * mC2 * mC3 * mC5 * mC4;
  mK1Comp16 = mK1Comp * 16.0;
}

void LadderFilter::setResonance(double r) noexcept
{
  mResonance = std::isfinite(r) ? r : 0.0;
  mK = 4.0 * mResonance;
  mInputLinearBlend = mResonance > 0.75 ? 4.0 * (mResonance - 0.75) : 0.0;
  mDenom0 = 1.0 + mK * mG4;
  updateGainCompensation();
}

void LadderFilter::setDrive(double drive) noexcept
{
  mDrive = std::isfinite(drive) ? drive : 0.0;
  mDriveGain = 1.0 + 31.0 * mDrive;
  updateOutputNorm();
}

void LadderFilter::setDriveLike(const LadderFilter& twin, double drive) noexcept
{
  if (!(twin.mDrive == (std::isfinite(drive) ? drive : 0.0) && twin.mSaturationType == mSaturationType))
  {
    setDrive(drive);
    return;
  }
  mDrive = twin.mDrive;
  mDriveGain = twin.mDriveGain;
  mOutputNorm = twin.mOutputNorm;
}

void LadderFilter::setSaturationType(double type) noexcept
{
  mSaturationType = wrapSaturationType(type);
  mCurve = SaturationCurve(mSaturationType);
  updateOutputNorm();
}

void LadderFilter::updateOutputNorm() noexcept { mOutputNorm = 1.0 / saturate(mDriveGain / 2.0, mSaturationType); }

void LadderFilter::setResonanceCompensation(int mode) noexcept { mResCompMode = (mode == 1 || mode == 2) ? mode : 0; }

void LadderFilter::breakShapesOf(double c, breakshape::BreakShape& a, breakshape::BreakShape& b, double& blend) noexcept
{
  c = std::isfinite(c) ? std::clamp(c, 0.0, static_cast<double>(breakshape::kNumBreakShapes - 1)) : 0.0;
  const double r = std::round(c);
  double lo = r;
  double hi = r;
  blend = 0.0;
  if (std::abs(c - r) > 0.1)
  {
    lo = std::floor(c);
    hi = std::ceil(c);
    blend = (c - lo - 0.1) / 0.8;
  }
  a = static_cast<breakshape::BreakShape>(lo);
  b = static_cast<breakshape::BreakShape>(hi);
}

void LadderFilter::setBreakCharacter(double c) noexcept { breakShapesOf(c, mBreakShapeA, mBreakShapeB, mBreakBlend); }

void LadderFilter::reset() noexcept
{
  mS1 = mS2 = mS3 = mS4 = 0.0;
  mSmootherState = 0.0;
  mDcState = 0.0;
}

bool LadderFilter::stateIsFinite() const noexcept
{
  // x * 0 is 0 for every finite x and NaN otherwise, so one test covers all six states.
  const double probe = (mS1 + mS2 + mS3 + mS4 + mSmootherState + mDcState) * 0.0;
  return probe == 0.0;
}

void LadderFilter::flushTinyStates() noexcept
{
  mS1 = flushTiny(mS1);
  mS2 = flushTiny(mS2);
  mS3 = flushTiny(mS3);
  mS4 = flushTiny(mS4);
  mSmootherState = flushTiny(mSmootherState);
  mDcState = flushTiny(mDcState);
}

// The low-frequency part of the feedback estimate s, removed in proportion to fbHighpass
// (mode 2: removed completely).
inline double LadderFilter::feedbackHighpass(double s, double& smoother) const noexcept
{
  const bool full = mResCompMode == 2;
  const double v = (s - smoother) * (full ? mSmootherCoeff2 : mSmootherCoeff);
  const double lp = smoother + v;
  smoother = lp + v;
  return full ? s - lp : s - lp * mFbHighpass;
}

// One saturating trapezoidal integrator: state s moves towards in with the gain (held times 16);
// returns the output.
inline double LadderFilter::integrate(double in, double& s, double gain16) const noexcept
{
  const double t = mCurve.at16((in - s) * gain16);
  const double y = s + t;
  s = y + t;
  return y;
}

// The stage input u = num / denom, saturated and blended. Dividing by a sixteenth of the
// denominator gives 16 u exactly, beside u rather than after it.
inline double LadderFilter::stageInput(double num, double denom) const noexcept
{
  const double u = num / denom;
  return mCurve.at16(num / (denom * 0.0625)) * (1.0 - mInputLinearBlend) + u * mInputLinearBlend;
}

// Break shape at x: the saturated arithmetic shapes read the resolved curve at 16 times
// their argument (the same values as breakshape::square, quintic and cubic), the harmonics take
// their weights from the variation setting, the others are evaluated as they stand.
inline double LadderFilter::shape(breakshape::BreakShape index, double x) const noexcept
{
  using namespace breakshape;
  switch (index)
  {
    case kSquare: return mCurve.at16(x * x * 16.0) * mBreakRaise;
    case kQuintic: return mCurve.at16((x - mBreakRaise * (x * x * x * x * x)) * 16.0);
    case kCubic: return mCurve.at16(mBreakRaise16 * (x * x * x));
    case kHarmonics: return breakshape::harmonicsWeighted(x, mShapeTerms.weights);
    default: return evaluateBreakShape(index, x, mBreakVariation, mSaturationType);
  }
}

inline double LadderFilter::breakShape(double x) const noexcept
{
  if (mBreakBlend > 0.0)
    return shape(mBreakShapeA, x) * (1.0 - mBreakBlend) + shape(mBreakShapeB, x) * mBreakBlend;
  return shape(mBreakShapeA, x);
}

inline double LadderFilter::breakStage(double m) const noexcept
{
  if (mBreakIntensity <= 0.0)
    return m;
  double o = breakShape(m);
  if (mBreakDouble > 0.0)
    o = breakShape(o) * mBreakDouble + (1.0 - mBreakDouble) * o;
  if (mBreakInvert)
    o = mCurve.at16(o * -16.0);
  return (1.0 - mBreakIntensity) * m + mBreakIntensity * o;
}

double LadderFilter::breakStageOf(double m) const noexcept { return breakStage(m); }

inline double LadderFilter::output(double mIn, double y1, double y2, double y3, double y4) noexcept
{
  const StageCoeffs& w = mStageMix;
  // Half the mix, times 16 for the table position: 8.
  const double o = mCurve.at16((w.u * mIn + w.y1 * y1 + w.y2 * y2 + w.y3 * y3 + w.y4 * y4) * 8.0) * mOutputNorm;
  const double r = (o - mDcState) * mDcCoeff;
  const double p = mDcState + r;
  mDcState = p + r;
  return o - p;
}

template <class Curves>
inline LadderFilter::LoopTaps LadderFilter::loopModel0(const Curves& curves, double& s1, double& s2, double& s3,
                                                       double& s4, double& smoother) const noexcept
{
  const double f = feedbackHighpass((mG3 * s1 + mG2 * s2 + mG * s3 + s4) * mG0, smoother);
  const double m = curves.stage(curves.feedback0(f), mDenom0);
  const double y1 = curves.integrate(m, s1, mG, mG16);
  const double y2 = curves.integrate(y1, s2, mG, mG16);
  const double y3 = curves.integrate(y2, s3, mG, mG16);
  const double y4 = curves.integrate(y3, s4, mG, mG16);
  return {m, y1, y2, y3, y4};
}

template <class Curves>
inline LadderFilter::LoopTaps LadderFilter::loopModel1(const Curves& curves, double& s1, double& s2, double& s3,
                                                       double& s4, double& smoother) const noexcept
{
  const double m0 = s4 / mOnePlusG2;
  const double o = (mQ * s3 + m0) * mC4;
  const double r = (mQ * s2 + o) * mC3;
  const double e = (s1 / mCoupledG + r) * mC2;
  const double f = feedbackHighpass(mC354 * e + mC5 * o + m0 + mC54 * r, smoother);
  const double m = curves.stage(curves.feedback1(f), mDenom1);

  const double dd = (m * mC2 + e) * mC3 + r;
  const double ee = dd * mC4 + o;
  const double hh = ee * mC5 + m0;
  const double y1 = curves.integrate(dd + m, s1, mC1, mC1x16);
  const double y2 = curves.integrate((ee + y1) * 0.5, s2, mC1, mC1x16);
  const double y3 = curves.integrate((hh + y2) * 0.5, s3, mC1, mC1x16);
  const double y4 = curves.integrate(y3 * 0.5, s4, mC1, mC1x16);
  return {m, y1, y2, y3, y4};
}

// The tick's curves: the driven input less the damped feedback, through the stage's saturation and
// the break stage, and saturating integrators.
struct LadderFilter::SaturatingCurves
{
  const LadderFilter& filter;
  double xin;
  double damping;
  double feedback0(double f) const noexcept { return filter.mK * damping * f; }
  double feedback1(double f) const noexcept { return filter.mCurve.at16(f * damping * filter.mK1Comp16); }
  double stage(double feedback, double denom) const noexcept
  {
    return filter.breakStage(filter.stageInput(xin - feedback, denom));
  }
  double integrate(double in, double& s, double, double gain16) const noexcept
  {
    return filter.integrate(in, s, gain16);
  }
};

inline double LadderFilter::tickModel0(double x, double d) noexcept
{
  double xin = x * mDriveGain;
  if (mResCompMode == 1)
    xin *= (1.0 + mK);
  const LoopTaps t = loopModel0(SaturatingCurves{*this, xin, d}, mS1, mS2, mS3, mS4, mSmootherState);
  return output(t.m, t.y1, t.y2, t.y3, t.y4);
}

inline double LadderFilter::tickModel1(double x, double d) noexcept
{
  double xin = x * mDriveGain;
  if (mResCompMode == 1)
    xin *= (1.0 + mK1);
  const LoopTaps t = loopModel1(SaturatingCurves{*this, xin, d}, mS1, mS2, mS3, mS4, mSmootherState);
  return output(t.m, t.y1, t.y2, t.y3, t.y4);
}

void LadderFilter::processBuffer(const double* in, double* out, std::size_t n, const double* damp) noexcept
{
  if (mTopology1)
  {
    if (damp)
      for (std::size_t i = 0; i < n; ++i)
        out[i] = tickModel1(in[i], damp[i]);
    else
      for (std::size_t i = 0; i < n; ++i)
        out[i] = tickModel1(in[i], 1.0);
  }
  else
  {
    if (damp)
      for (std::size_t i = 0; i < n; ++i)
        out[i] = tickModel0(in[i], damp[i]);
    else
      for (std::size_t i = 0; i < n; ++i)
        out[i] = tickModel0(in[i], 1.0);
  }
}

void LadderFilter::processStereo(LadderFilter& a, LadderFilter& b, const double* inA, const double* inB, double* outA,
                                 double* outB, std::size_t n, const double* dampA, const double* dampB) noexcept
{
  if (processStereoLanes(a, b, inA, inB, outA, outB, n, dampA, dampB))
    return;
  if (a.mTopology1 != b.mTopology1)
  {
    a.processBuffer(inA, outA, n, dampA);
    b.processBuffer(inB, outB, n, dampB);
    return;
  }
  if (a.mTopology1)
  {
    for (std::size_t i = 0; i < n; ++i)
    {
      outA[i] = a.tickModel1(inA[i], dampA ? dampA[i] : 1.0);
      outB[i] = b.tickModel1(inB[i], dampB ? dampB[i] : 1.0);
    }
  }
  else
  {
    for (std::size_t i = 0; i < n; ++i)
    {
      outA[i] = a.tickModel0(inA[i], dampA ? dampA[i] : 1.0);
      outB[i] = b.tickModel0(inB[i], dampB ? dampB[i] : 1.0);
    }
  }
}

void LadderFilter::breakGainRange(double& lowest, double& highest) const noexcept
{
  lowest = highest = 1.0;
  if (mBreakIntensity <= 0.0)
    return;
  lowest = std::numeric_limits<double>::infinity();
  highest = -lowest;
  // Eight amplitudes a decade, from 100 (beyond any level the loop holds) down to 1e-12 (three
  // decades above the flush of tiny states).
  const double step = std::pow(10.0, -0.125);
  double a = 100.0;
  for (int k = 0; k <= 112; ++k, a *= step)
  {
    for (const double m : {a, -a})
    {
      const double gain = breakStage(m) / m;
      if (!std::isfinite(gain))
      {
        lowest = highest = std::numeric_limits<double>::quiet_NaN();
        return;
      }
      lowest = std::min(lowest, gain);
      highest = std::max(highest, gain);
    }
  }
}

double LadderFilter::breakStageNepers(double nepers) const noexcept
{
  if (mBreakIntensity <= 0.0)
    return nepers;
  // The grid of breakGainRange from 1e-12 up to 1; the loudest output at or below each level.
  const double target = std::exp(-nepers);
  const double step = std::pow(10.0, 0.125);
  double quietest = kTinyState; // the largest level whose outputs all stay within the target
  double loudest = 0.0;
  double a = 1e-12;
  for (int k = 0; k <= 96; ++k, a *= step)
  {
    loudest = std::max({loudest, std::abs(breakStage(a)), std::abs(breakStage(-a))});
    if (!(loudest <= target))
      break;
    quietest = a;
  }
  return std::max(nepers, -std::log(quietest));
}

namespace
{

using LoopState = std::array<double, 5>;
using LoopMatrix = std::array<LoopState, 5>; // rows

// The spectral radius of a from above: the largest entry of a^N, to the power 1/N, for N = 2^22
// (each squaring's scale taken out, so nothing overflows). The excess shrinks as 1/N.
double spectralRadius(LoopMatrix a) noexcept
{
  const auto largest = [](const LoopMatrix& m) {
    double v = 0.0;
    for (const LoopState& row : m)
      for (const double x : row)
        v = std::max(v, std::abs(x));
    return v;
  };
  double scale = largest(a);
  if (!(scale > 0.0) || !std::isfinite(scale))
    return scale;
  double logRadius = std::log(scale);
  double weight = 1.0;
  for (int i = 0; i < 22; ++i)
  {
    LoopMatrix square{};
    for (std::size_t r = 0; r < 5; ++r)
      for (std::size_t k = 0; k < 5; ++k)
        for (std::size_t c = 0; c < 5; ++c)
          square[r][c] += a[r][k] / scale * (a[k][c] / scale);
    a = square;
    scale = largest(a);
    if (!(scale > 0.0))
      return 0.0;
    weight *= 0.5;
    logRadius += weight * std::log(scale);
  }
  return std::exp(logRadius);
}

} // namespace

// The loop around silence: no input, the feedback undamped, the break stage a gain and every
// curve at its slope at zero.
struct LadderFilter::SlopeCurves
{
  double breakGain;
  double k;
  double k1Comp;
  double feedback0(double f) const noexcept { return k * f; }
  double feedback1(double f) const noexcept { return k1Comp * f; }
  double stage(double feedback, double denom) const noexcept { return breakGain * (-feedback / denom); }
  // A trapezoidal integrator without saturation: state s moves towards in with the gain.
  double integrate(double in, double& s, double gain, double) const noexcept
  {
    const double t = gain * (in - s);
    const double y = s + t;
    s = y + t;
    return y;
  }
};

double LadderFilter::smallSignalRadius(double breakGain) const noexcept
{
  if (!std::isfinite(breakGain))
    return std::numeric_limits<double>::infinity();
  // The tick with silent input: the states S1..S4 and the feedback smoother's, every curve at its
  // slope at zero.
  const auto tick = [&](LoopState z) {
    const SlopeCurves curves{breakGain, mK, mK1Comp};
    if (!mTopology1)
      loopModel0(curves, z[0], z[1], z[2], z[3], z[4]);
    else
      loopModel1(curves, z[0], z[1], z[2], z[3], z[4]);
    return z;
  };
  LoopMatrix a{};
  for (std::size_t c = 0; c < 5; ++c)
  {
    LoopState unit{};
    unit[c] = 1.0;
    const LoopState column = tick(unit);
    for (std::size_t r = 0; r < 5; ++r)
      a[r][c] = column[r];
  }
  return spectralRadius(a);
}
