// Audio thread. The stereo ladder with the left channel in the low and the right channel in the
// high lane of SSE2 registers: one instruction stream steps both recursions. Every lane performs
// the scalar tick's operations in the scalar tick's order, so both paths give the same bits.
// Targets without SSE2 use the scalar ticks (LadderFilter.cpp).
#include "dsp/LadderFilter.h"

#include "dsp/Saturation.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

using V = __m128d;

inline V lanes(double left, double right) noexcept
{
  return _mm_set_pd(right, left);
}
inline V add(V a, V b) noexcept
{
  return _mm_add_pd(a, b);
}
inline V sub(V a, V b) noexcept
{
  return _mm_sub_pd(a, b);
}
inline V mul(V a, V b) noexcept
{
  return _mm_mul_pd(a, b);
}
inline double lane0(V v) noexcept
{
  return _mm_cvtsd_f64(v);
}
inline double lane1(V v) noexcept
{
  return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

// The quadratic of two table segments (one per lane) at the fractions f.
inline V readSegmentPair(const SaturationSegment* t, int i0, int i1, V f) noexcept
{
  const V lo = _mm_loadu_pd(&t[i0].base);  // base, slope of the left lane
  const V hi = _mm_loadu_pd(&t[i1].base);  // base, slope of the right lane
  const V base = _mm_unpacklo_pd(lo, hi);
  const V slope = _mm_unpackhi_pd(lo, hi);
  const V curve = _mm_loadh_pd(_mm_load_sd(&t[i0].curve), &t[i1].curve);
  return add(mul(add(mul(curve, f), slope), f), base);
}

// A saturation curve read in both lanes from table positions p (= 16 x + 2048).
struct CurveLanes
{
  SaturationCurve curve;
  V weight;

  explicit CurveLanes(double type) noexcept : curve(type), weight(_mm_set1_pd(curve.weight)) {}

  // Adding 2^52 - 1/2 rounds p - 1/2 to a whole number r in the low bits of the sum, faster than
  // a conversion to an integer and back. r is floor(p) whenever p - r lies in [0, 1), which fails
  // only for odd whole positions; those and the table's ends take the scalar read.
  V atPoint(V p) const noexcept
  {
    const V shifted = add(p, _mm_set1_pd(4503599627370495.5));
    const V f = sub(p, sub(shifted, _mm_set1_pd(4503599627370496.0)));
    const V inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(p, _mm_set1_pd(1.0)),
                                           _mm_cmplt_pd(p, _mm_set1_pd(kSaturationLast))),
                                _mm_cmplt_pd(f, _mm_set1_pd(1.0)));
    if (_mm_movemask_pd(inside) != 3) [[unlikely]]
      return lanes(curve.atPoint(lane0(p)), curve.atPoint(lane1(p)));
    const __m128i bits = _mm_castpd_si128(shifted);
    const int i0 = _mm_cvtsi128_si32(bits);
    const int i1 = _mm_cvtsi128_si32(_mm_unpackhi_epi64(bits, bits));
    const V a = readSegmentPair(curve.first, i0, i1, f);
    if (!curve.blends)
      return a;
    return add(a, mul(sub(readSegmentPair(curve.second, i0, i1, f), a), weight));
  }
  /// The curve at x16 = 16 x.
  V at16(V x16) const noexcept { return atPoint(add(x16, _mm_set1_pd(kSaturationCentre))); }
};

} // namespace

// Both channels' coefficients side by side, and the settings that steer the tick, which the two
// ladders must share.
class LadderLanes
{
public:
  // False when the two ladders differ in a setting that picks a different path through the tick.
  static bool compatible(const LadderFilter& a, const LadderFilter& b) noexcept
  {
    return a.mTopology1 == b.mTopology1 && a.mResCompMode == b.mResCompMode &&
           a.mSaturationType == b.mSaturationType &&
           (a.mBreakIntensity <= 0.0) == (b.mBreakIntensity <= 0.0) &&
           a.mBreakShapeA == b.mBreakShapeA && a.mBreakShapeB == b.mBreakShapeB &&
           (a.mBreakBlend > 0.0) == (b.mBreakBlend > 0.0) &&
           (a.mBreakDouble > 0.0) == (b.mBreakDouble > 0.0) && a.mBreakInvert == b.mBreakInvert;
  }

  LadderLanes(LadderFilter& a, LadderFilter& b) noexcept
      : mA(a), mB(b), mSat(a.mSaturationType), mMode(a.mResCompMode), mBreakOn(a.mBreakIntensity > 0.0),
        mBreakBlends(a.mBreakBlend > 0.0), mBreakDoubles(a.mBreakDouble > 0.0),
        mBreakInverts(a.mBreakInvert), mShapeA(a.mBreakShapeA), mShapeB(a.mBreakShapeB)
  {
#define KORVEL_LANES(name) lanes(a.name, b.name)
    mDrive = KORVEL_LANES(mDriveGain);
    mK = KORVEL_LANES(mK);
    mOnePlusK = lanes(1.0 + a.mK, 1.0 + b.mK);
    mOnePlusK1 = lanes(1.0 + a.mK1, 1.0 + b.mK1);
    mG0 = KORVEL_LANES(mG0);
    mG = KORVEL_LANES(mG);
    mG16 = mul(mG, _mm_set1_pd(16.0));
    mG2 = KORVEL_LANES(mG2);
    mG3 = KORVEL_LANES(mG3);
    mDenom0 = KORVEL_LANES(mDenom0);
    mDenom1 = KORVEL_LANES(mDenom1);
    mSmoother = mMode == 2 ? KORVEL_LANES(mSmootherCoeff2) : KORVEL_LANES(mSmootherCoeff);
    mFbHighpass = KORVEL_LANES(mFbHighpass);
    mSatShare = lanes(1.0 - a.mInputLinearBlend, 1.0 - b.mInputLinearBlend);
    mLinearShare = KORVEL_LANES(mInputLinearBlend);
    mIntensity = KORVEL_LANES(mBreakIntensity);
    mDry = lanes(1.0 - a.mBreakIntensity, 1.0 - b.mBreakIntensity);
    mShapeWeightB = KORVEL_LANES(mBreakBlend);
    mShapeWeightA = lanes(1.0 - a.mBreakBlend, 1.0 - b.mBreakBlend);
    mDouble = KORVEL_LANES(mBreakDouble);
    mSingle = lanes(1.0 - a.mBreakDouble, 1.0 - b.mBreakDouble);
    mVariation = KORVEL_LANES(mBreakVariation);
    mRaise = lanes(3.0 * a.mBreakVariation + 1.0, 3.0 * b.mBreakVariation + 1.0);
    mRaise16 = mul(mRaise, _mm_set1_pd(16.0));
    mMixU = lanes(a.mStageMix.u, b.mStageMix.u);
    mMix1 = lanes(a.mStageMix.y1, b.mStageMix.y1);
    mMix2 = lanes(a.mStageMix.y2, b.mStageMix.y2);
    mMix3 = lanes(a.mStageMix.y3, b.mStageMix.y3);
    mMix4 = lanes(a.mStageMix.y4, b.mStageMix.y4);
    mOutputNorm = KORVEL_LANES(mOutputNorm);
    mDcCoeff = KORVEL_LANES(mDcCoeff);
    mK1Comp16 = mul(KORVEL_LANES(mK1Comp), _mm_set1_pd(16.0));
    mOnePlusG2 = KORVEL_LANES(mOnePlusG2);
    mQ = KORVEL_LANES(mQ);
    mCoupledG = KORVEL_LANES(mCoupledG);
    mC1x16 = mul(KORVEL_LANES(mC1), _mm_set1_pd(16.0));
    mC2 = KORVEL_LANES(mC2);
    mC3 = KORVEL_LANES(mC3);
    mC4 = KORVEL_LANES(mC4);
    mC5 = KORVEL_LANES(mC5);
    mC354 = KORVEL_LANES(mC354);
    mC54 = KORVEL_LANES(mC54);
    mS1 = KORVEL_LANES(mS1);
    mS2 = KORVEL_LANES(mS2);
    mS3 = KORVEL_LANES(mS3);
    mS4 = KORVEL_LANES(mS4);
    mSmoothed = KORVEL_LANES(mSmootherState);
    mDc = KORVEL_LANES(mDcState);
#undef KORVEL_LANES
  }

  // Hands the states back to the two ladders.
  void store() noexcept
  {
    storeLanes(mS1, mA.mS1, mB.mS1);
    storeLanes(mS2, mA.mS2, mB.mS2);
    storeLanes(mS3, mA.mS3, mB.mS3);
    storeLanes(mS4, mA.mS4, mB.mS4);
    storeLanes(mSmoothed, mA.mSmootherState, mB.mSmootherState);
    storeLanes(mDc, mA.mDcState, mB.mDcState);
  }

  template <bool Coupled>
  void run(const double* inA, const double* inB, double* outA, double* outB, std::size_t n,
           const double* dampA, const double* dampB) noexcept
  {
    const V one = _mm_set1_pd(1.0);
    for (std::size_t i = 0; i < n; ++i)
    {
      const V x = lanes(inA[i], inB[i]);
      const V d = dampA ? lanes(dampA[i], dampB[i]) : one;
      const V y = Coupled ? tickCoupled(x, d) : tickSeparate(x, d);
      _mm_storel_pd(outA + i, y);
      _mm_storeh_pd(outB + i, y);
    }
  }

private:
  static void storeLanes(V v, double& a, double& b) noexcept
  {
    _mm_storel_pd(&a, v);
    _mm_storeh_pd(&b, v);
  }

  V feedbackHighpass(V s) noexcept
  {
    const V v = mul(sub(s, mSmoothed), mSmoother);
    const V lp = add(mSmoothed, v);
    mSmoothed = add(lp, v);
    return mMode == 2 ? sub(s, lp) : sub(s, mul(lp, mFbHighpass));
  }

  // in - s scaled by the stage gain times 16, so the table position needs one addition.
  V integrate(V in, V& s) noexcept
  {
    const V t = mSat.at16(mul(sub(in, s), mGain16));
    const V y = add(s, t);
    s = add(y, t);
    return y;
  }

  // The stage input from the feedback sum's numerator and denominator.
  V stageInput(V num, V denom) noexcept
  {
    const V u = _mm_div_pd(num, denom);
    const V u16 = _mm_div_pd(num, mul(denom, _mm_set1_pd(0.0625)));
    return add(mul(mSat.at16(u16), mSatShare), mul(u, mLinearShare));
  }

  V shape(int index, V x) const noexcept
  {
    switch (index)
    {
    case 2:  // saturated square, raised
      return mul(mSat.at16(mul(mul(x, x), _mm_set1_pd(16.0))), mRaise);
    case 3:  // saturated fifth-power fold
    {
      const V x5 = mul(mul(mul(mul(x, x), x), x), x);
      return mSat.at16(mul(sub(x, mul(mRaise, x5)), _mm_set1_pd(16.0)));
    }
    case 4:  // saturated cube
      return mSat.at16(mul(mRaise16, mul(mul(x, x), x)));
    default:
      return lanes(evaluateBreakShape(index, lane0(x), lane0(mVariation), mA.mSaturationType),
                   evaluateBreakShape(index, lane1(x), lane1(mVariation), mB.mSaturationType));
    }
  }

  V breakShape(V x) const noexcept
  {
    if (mBreakBlends)
      return add(mul(shape(mShapeA, x), mShapeWeightA), mul(shape(mShapeB, x), mShapeWeightB));
    return shape(mShapeA, x);
  }

  V breakStage(V m) const noexcept
  {
    if (!mBreakOn)
      return m;
    V o = breakShape(m);
    if (mBreakDoubles)
      o = add(mul(breakShape(o), mDouble), mul(mSingle, o));
    if (mBreakInverts)
      o = mSat.at16(mul(o, _mm_set1_pd(-16.0)));
    return add(mul(mDry, m), mul(mIntensity, o));
  }

  V output(V mIn, V y1, V y2, V y3, V y4) noexcept
  {
    const V sum = add(add(add(add(mul(mMixU, mIn), mul(mMix1, y1)), mul(mMix2, y2)), mul(mMix3, y3)),
                      mul(mMix4, y4));
    const V o = mul(mSat.at16(mul(sum, _mm_set1_pd(8.0))), mOutputNorm);
    const V r = mul(sub(o, mDc), mDcCoeff);
    const V p = add(mDc, r);
    mDc = add(p, r);
    return sub(o, p);
  }

  V tickSeparate(V x, V d) noexcept
  {
    V xin = mul(x, mDrive);
    if (mMode == 1)
      xin = mul(xin, mOnePlusK);
    const V s = mul(add(add(add(mul(mG3, mS1), mul(mG2, mS2)), mul(mG, mS3)), mS4), mG0);
    const V f = feedbackHighpass(s);
    const V m = breakStage(stageInput(sub(xin, mul(mul(mK, d), f)), mDenom0));
    mGain16 = mG16;
    const V y1 = integrate(m, mS1);
    const V y2 = integrate(y1, mS2);
    const V y3 = integrate(y2, mS3);
    const V y4 = integrate(y3, mS4);
    return output(m, y1, y2, y3, y4);
  }

  V tickCoupled(V x, V d) noexcept
  {
    V xin = mul(x, mDrive);
    if (mMode == 1)
      xin = mul(xin, mOnePlusK1);
    const V m0 = _mm_div_pd(mS4, mOnePlusG2);
    const V o = mul(add(mul(mQ, mS3), m0), mC4);
    const V r = mul(add(mul(mQ, mS2), o), mC3);
    const V e = mul(add(_mm_div_pd(mS1, mCoupledG), r), mC2);
    const V s = add(add(add(mul(mC354, e), mul(mC5, o)), m0), mul(mC54, r));
    const V f = feedbackHighpass(s);
    const V fb = mSat.at16(mul(mul(f, d), mK1Comp16));
    const V m = breakStage(stageInput(sub(xin, fb), mDenom1));

    const V half = _mm_set1_pd(0.5);
    const V dd = add(mul(add(mul(m, mC2), e), mC3), r);
    const V ee = add(mul(dd, mC4), o);
    const V hh = add(mul(ee, mC5), m0);
    mGain16 = mC1x16;
    const V y1 = integrate(add(dd, m), mS1);
    const V y2 = integrate(mul(add(ee, y1), half), mS2);
    const V y3 = integrate(mul(add(hh, y2), half), mS3);
    const V y4 = integrate(mul(y3, half), mS4);
    return output(m, y1, y2, y3, y4);
  }

  LadderFilter& mA;
  LadderFilter& mB;
  CurveLanes mSat;
  int mMode;
  bool mBreakOn, mBreakBlends, mBreakDoubles, mBreakInverts;
  int mShapeA, mShapeB;
  V mDrive, mK, mOnePlusK, mOnePlusK1, mG0, mG, mG16, mG2, mG3, mDenom0, mDenom1, mSmoother,
      mFbHighpass, mSatShare, mLinearShare, mIntensity, mDry, mShapeWeightA, mShapeWeightB, mDouble,
      mSingle, mVariation, mRaise, mRaise16, mMixU, mMix1, mMix2, mMix3, mMix4, mOutputNorm, mDcCoeff,
      mK1Comp16, mOnePlusG2, mQ, mCoupledG, mC1x16, mC2, mC3, mC4, mC5, mC354, mC54;
  V mGain16{};
  V mS1, mS2, mS3, mS4, mSmoothed, mDc;
};

bool LadderFilter::processStereoLanes(LadderFilter& a, LadderFilter& b, const double* inA,
                                      const double* inB, double* outA, double* outB, std::size_t n,
                                      const double* dampA, const double* dampB) noexcept
{
  if (!LadderLanes::compatible(a, b) || (dampA == nullptr) != (dampB == nullptr))
    return false;
  LadderLanes l(a, b);
  if (a.mTopology1)
    l.run<true>(inA, inB, outA, outB, n, dampA, dampB);
  else
    l.run<false>(inA, inB, outA, outB, n, dampA, dampB);
  l.store();
  return true;
}

#else

bool LadderFilter::processStereoLanes(LadderFilter&, LadderFilter&, const double*, const double*,
                                      double*, double*, std::size_t, const double*,
                                      const double*) noexcept
{
  return false;
}

#endif
