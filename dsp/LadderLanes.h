// The stereo ladder kernel: both channels' recursions in the two lanes of SSE2 registers, one
// instruction stream for the two. Every lane follows the scalar tick (LadderFilter.cpp) with a
// shorter chain of dependent operations: it multiplies by reciprocals (of the feedback
// denominator, and in the coupled topology of 1 + g2 and g2) instead of dividing, the curve reads form their quadratic from two
// products side by side, and the shapes built on sines use the lane sine (LaneMaths.h). Each
// differs from the scalar tick by a few units in the last place; the scalar tick stays the
// reference the render tests measure against. Audio thread.
#pragma once

#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include "dsp/LadderFilter.h"
#include "dsp/LaneMaths.h"
#include "dsp/Saturation.h"


#include <cstddef>
#include <cstdint>

namespace lanes {

// The quadratic of two table segments (one per lane) at the fractions f, as base + slope f +
// curve f^2 (f^2 and slope f side by side; the scalar read nests them).
KORVEL_LANE_INLINE V readSegmentPair(const SaturationSegment* t, std::size_t i0, std::size_t i1, V f) noexcept
{
  const V lo = _mm_loadu_pd(&t[i0].base);  // base, slope of the left lane
  const V hi = _mm_loadu_pd(&t[i1].base);  // base, slope of the right lane
  const V base = _mm_unpacklo_pd(lo, hi);
  const V slope = _mm_unpackhi_pd(lo, hi);
  const V curve = _mm_loadh_pd(_mm_load_sd(&t[i0].curve), &t[i1].curve);
  return add(add(mul(slope, f), base), mul(mul(f, f), curve));
}

/// A saturation curve read in both lanes; within a unit in the last place of saturate().
class CurveLanes
{
public:
  /// The curve of type; where blended (blendSaturationSegments of the same type) is given, the
  /// blend of a type between two curves is read from it at the cost of one curve.
  CurveLanes(double type, const SaturationSegment* blended) noexcept
      : mCurve(type), mWeight(splat(mCurve.weight))
  {
    if (blended != nullptr && mCurve.blends)
    {
      mCurve.first = blended;
      mCurve.blends = false;
    }
  }

  /// The curve at x16 = 16 x (a position scaled by 16 is exact, so callers fold the 16 into
  /// their gains).
  // The floor of the position as in SaturationCurve::at16; odd whole positions and the table's
  // ends take the scalar read.
  KORVEL_LANE_INLINE V at16(V x16) const noexcept
  {
    const V p = add(x16, splat(kSaturationCentre));
    const V shifted = add(p, splat(kSaturationFloorShift));
    const V f = sub(p, sub(shifted, splat(kSaturationFloorBase)));
    const V inside = _mm_and_pd(_mm_cmplt_pd(abs(x16), splat(kSaturationFastRange)),
                                _mm_cmplt_pd(f, splat(1.0)));
    if (_mm_movemask_pd(inside) != 3) [[unlikely]]
      return pair(mCurve.atPoint(lane0(p)), mCurve.atPoint(lane1(p)));
    const __m128i bits = _mm_castpd_si128(shifted);
    // The low 32 bits of the sum are r (below 4095); unsigned, so no sign extension.
    const std::size_t i0 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bits));
    const std::size_t i1 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(bits, bits)));
    const V a = readSegmentPair(mCurve.first, i0, i1, f);
    if (!mCurve.blends)
      return a;
    return add(a, mul(sub(readSegmentPair(mCurve.second, i0, i1, f), a), mWeight));
  }

private:
  SaturationCurve mCurve;
  V mWeight;
};

/// Two ladders (left, right) stepped together. Built for one run of samples: it takes both
/// ladders' coefficients and states, and store() hands the states back.
class LadderLanes
{
public:
  /// False when the two ladders differ in a setting that picks a different path through the tick.
  static bool compatible(const LadderFilter& a, const LadderFilter& b) noexcept
  {
    return a.mTopology1 == b.mTopology1 && a.mResCompMode == b.mResCompMode &&
           a.mSaturationType == b.mSaturationType &&
           (a.mBreakIntensity <= 0.0) == (b.mBreakIntensity <= 0.0) &&
           a.mBreakShapeA == b.mBreakShapeA && a.mBreakShapeB == b.mBreakShapeB &&
           (a.mBreakBlend > 0.0) == (b.mBreakBlend > 0.0) &&
           (a.mBreakDouble > 0.0) == (b.mBreakDouble > 0.0) && a.mBreakInvert == b.mBreakInvert;
  }

  /// blended: the segments of the two ladders' saturation type blended (see CurveLanes), or null.
  LadderLanes(LadderFilter& a, LadderFilter& b, const SaturationSegment* blended = nullptr) noexcept
      : mA(a), mB(b), mSat(a.mSaturationType, blended), mCoupled(a.mTopology1), mMode(a.mResCompMode),
        mBreakOn(a.mBreakIntensity > 0.0), mBreakBlends(a.mBreakBlend > 0.0),
        mBreakDoubles(a.mBreakDouble > 0.0), mBreakInverts(a.mBreakInvert),
        mShapeA(a.mBreakShapeA), mShapeB(a.mBreakShapeB)
  {
    const auto both = [&](double LadderFilter::*m) { return pair(a.*m, b.*m); };
    const auto oneMinus = [&](double LadderFilter::*m) { return pair(1.0 - a.*m, 1.0 - b.*m); };
    mDrive = both(&LadderFilter::mDriveGain);
    mK = both(&LadderFilter::mK);
    mOnePlusK = pair(1.0 + a.mK, 1.0 + b.mK);
    mOnePlusK1 = pair(1.0 + a.mK1, 1.0 + b.mK1);
    mG0 = both(&LadderFilter::mG0);
    mG = both(&LadderFilter::mG);
    mG2 = both(&LadderFilter::mG2);
    mG3 = both(&LadderFilter::mG3);
    mInvDenom0 = pair(1.0 / a.mDenom0, 1.0 / b.mDenom0);
    mInvDenom1 = pair(1.0 / a.mDenom1, 1.0 / b.mDenom1);
    mSmoother = both(mMode == 2 ? &LadderFilter::mSmootherCoeff2 : &LadderFilter::mSmootherCoeff);
    mFbHighpass = both(&LadderFilter::mFbHighpass);
    // x * 1 is x: the multiplications by a weight of one can go.
    mKeepWholeLowpass = mMode == 2 || (a.mFbHighpass == 1.0 && b.mFbHighpass == 1.0);
    mSatShare = oneMinus(&LadderFilter::mInputLinearBlend);
    mSaturatedOnly = a.mInputLinearBlend == 0.0 && b.mInputLinearBlend == 0.0;
    mLinearShare = both(&LadderFilter::mInputLinearBlend);
    mIntensity = both(&LadderFilter::mBreakIntensity);
    mDry = oneMinus(&LadderFilter::mBreakIntensity);
    mShapeWeightA = oneMinus(&LadderFilter::mBreakBlend);
    mShapeWeightB = both(&LadderFilter::mBreakBlend);
    // Doubled: the second pass weighted by the doubling share, the first by the rest, both times
    // the intensity where no inversion comes between.
    const V share = mBreakInverts ? splat(1.0) : mIntensity;
    const V twice = mul(both(&LadderFilter::mBreakDouble), share);
    mSecondA = mul(mBreakBlends ? mShapeWeightA : splat(1.0), twice);
    mSecondB = mul(mShapeWeightB, twice);
    mSingleShare = mul(oneMinus(&LadderFilter::mBreakDouble), share);
    mVariation = both(&LadderFilter::mBreakVariation);
    mRaise = both(&LadderFilter::mBreakRaise);
    mRaise16 = both(&LadderFilter::mBreakRaise16);
    if (mBreakOn)
    {
      const auto term = [&](double breakshape::VariationTerms::*m) {
        return pair(a.mShapeTerms.*m, b.mShapeTerms.*m);
      };
      mRippleEdge = term(&breakshape::VariationTerms::rippleEdge);
      mRippleRate = term(&breakshape::VariationTerms::rippleRate);
      mCubeGain16 = mul(term(&breakshape::VariationTerms::cubeGain), splat(16.0));
      mCubeShare = term(&breakshape::VariationTerms::cubeShare);
      mFoldRate = term(&breakshape::VariationTerms::foldRate);
      mSumRate3 = term(&breakshape::VariationTerms::sumRate3);
      mSumRate5 = term(&breakshape::VariationTerms::sumRate5);
      mSumRate7 = term(&breakshape::VariationTerms::sumRate7);
      mQuantSteps = term(&breakshape::VariationTerms::quantSteps);
      mGlitchLow = term(&breakshape::VariationTerms::glitchLow);
      mGlitchHigh = term(&breakshape::VariationTerms::glitchHigh);
      mGlitchOffset = mul(mVariation, splat(0.5));
      for (std::size_t i = 0; i < 5; ++i)
        mHarmonic[i] = pair(a.mShapeTerms.harmonicSeries[i], b.mShapeTerms.harmonicSeries[i]);
    }
    mMixU = pair(a.mStageMix.u, b.mStageMix.u);
    mMix1 = pair(a.mStageMix.y1, b.mStageMix.y1);
    mMix2 = pair(a.mStageMix.y2, b.mStageMix.y2);
    mMix3 = pair(a.mStageMix.y3, b.mStageMix.y3);
    mMix4 = pair(a.mStageMix.y4, b.mStageMix.y4);
    mOutputNorm = both(&LadderFilter::mOutputNorm);
    mDcCoeff = both(&LadderFilter::mDcCoeff);
    mK1Comp16 = both(&LadderFilter::mK1Comp16);
    mInvOnePlusG2 = pair(1.0 / a.mOnePlusG2, 1.0 / b.mOnePlusG2);
    mQ = both(&LadderFilter::mQ);
    mInvCoupledG = pair(1.0 / a.mCoupledG, 1.0 / b.mCoupledG);
    mC2 = both(&LadderFilter::mC2);
    mC3 = both(&LadderFilter::mC3);
    mC4 = both(&LadderFilter::mC4);
    mC5 = both(&LadderFilter::mC5);
    mC354 = both(&LadderFilter::mC354);
    mC54 = both(&LadderFilter::mC54);
    mGain16 = both(mCoupled ? &LadderFilter::mC1x16 : &LadderFilter::mG16);
    mS1 = both(&LadderFilter::mS1);
    mS2 = both(&LadderFilter::mS2);
    mS3 = both(&LadderFilter::mS3);
    mS4 = both(&LadderFilter::mS4);
    mSmoothed = both(&LadderFilter::mSmootherState);
    mDc = both(&LadderFilter::mDcState);
  }

  /// Hands the states back to the two ladders.
  void store() noexcept
  {
    lanes::store(mS1, mA.mS1, mB.mS1);
    lanes::store(mS2, mA.mS2, mB.mS2);
    lanes::store(mS3, mA.mS3, mB.mS3);
    lanes::store(mS4, mA.mS4, mB.mS4);
    lanes::store(mSmoothed, mA.mSmootherState, mB.mSmootherState);
    lanes::store(mDc, mA.mDcState, mB.mDcState);
  }

  bool coupled() const noexcept { return mCoupled; }

  /// One sample of both channels: input x, feedback multipliers d.
  template <bool Coupled>
  KORVEL_LANE_INLINE V tick(V x, V d) noexcept
  {
    return Coupled ? tickCoupled(x, d) : tickSeparate(x, d);
  }

private:
  KORVEL_LANE_INLINE V feedbackHighpass(V s) noexcept
  {
    const V v = mul(sub(s, mSmoothed), mSmoother);
    const V lp = add(mSmoothed, v);
    mSmoothed = add(lp, v);
    return mKeepWholeLowpass ? sub(s, lp) : sub(s, mul(lp, mFbHighpass));
  }

  // One saturating integrator; the stage gain is held times 16 (see CurveLanes::at16).
  KORVEL_LANE_INLINE V integrate(V in, V& s) const noexcept
  {
    const V t = mSat.at16(mul(sub(in, s), mGain16));
    const V y = add(s, t);
    s = add(y, t);
    return y;
  }

  // The stage input from the feedback sum's numerator and the reciprocal of its denominator:
  // u, and 16 u beside it rather than after it.
  KORVEL_LANE_INLINE V stageInput(V num, V reciprocal) const noexcept
  {
    const V u = mul(num, reciprocal);
    const V saturated = mSat.at16(mul(num, mul(reciprocal, splat(16.0))));
    return add(mSaturatedOnly ? saturated : mul(saturated, mSatShare), mul(u, mLinearShare));
  }

  // Shape 8: the odd polynomial s q(s^2) in s = sin x (see VariationTerms::harmonicSeries),
  // as s low(z) + s z^2 high(z) with z = s^2: s z^2 is formed while high is, so no product by s
  // follows the sum (a shorter chain than the recurrence from harmonic to harmonic).
  KORVEL_LANE_INLINE V harmonics(V x) const noexcept
  {
    const V s = sine(x);
    const V z = mul(s, s);
    const V z2 = mul(z, z);
    const V low = mul(s, add(mHarmonic[0], mul(mHarmonic[1], z)));
    const V high = add(add(mHarmonic[2], mul(mHarmonic[3], z)), mul(mHarmonic[4], z2));
    return add(low, mul(mul(s, z2), high));
  }

  // Break shape index at x in both lanes (those with sines through the lane sine, within a few
  // units in the last place of the library's); the rare arguments the lane forms do not cover
  // (huge quantiser and glitch inputs) take the scalar shape lane by lane.
  KORVEL_LANE_INLINE V shape(int index, V x) const noexcept
  {
    switch (index)
    {
    case 0:
      return _mm_or_pd(_mm_sqrt_pd(abs(x)), _mm_and_pd(x, splat(-0.0)));
    case 2:
      return mul(mSat.at16(mul(mul(x, x), splat(16.0))), mRaise);
    case 3:
      return mSat.at16(mul(sub(x, mul(mRaise, mul(mul(mul(mul(x, x), x), x), x))), splat(16.0)));
    case 4:
      return mSat.at16(mul(mRaise16, mul(mul(x, x), x)));
    case 5:
    {
      const V s = sine(mul(add(mRippleEdge, x), mRippleRate));
      return select(_mm_cmplt_pd(x, sub(_mm_setzero_pd(), mRippleEdge)), x, mul(mul(s, s), s));
    }
    case 6:
      return add(mSat.at16(sinePiTimes(mul(mul(x, x), x), mCubeGain16)),
                 mul(mCubeShare, x));
    case 7:
      return sine(mul(mFoldRate, x));
    case 8:
      return harmonics(x);
    case 9:
      return lanes::asinh(add(add(add(sine(mul(mSumRate3, x)), sine(x)), sine(mul(mSumRate5, x))),
                              sine(mul(mSumRate7, x))));
    case 1:
    {
      // trunc(x q) / q with the truncation by a conversion to whole numbers (exact below 2^31;
      // the sign put back, so -0.3 truncates to -0 as std::trunc does).
      const V xq = mul(x, mQuantSteps);
      if (_mm_movemask_pd(_mm_cmplt_pd(abs(xq), splat(2147483647.0))) != 3) [[unlikely]]
        break;
      const V t = _mm_or_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(xq)), _mm_and_pd(xq, splat(-0.0)));
      return _mm_div_pd(t, mQuantSteps);
    }
    case 10:
    {
      // Outside the narrow window the shape is x; inside it, fmod((x + v / 2 + 0.05) 4, 1.5).
      const V inside = _mm_and_pd(_mm_cmpgt_pd(x, mGlitchLow), _mm_cmplt_pd(x, mGlitchHigh));
      if (_mm_movemask_pd(inside) == 0)
        return x;
      const V y = mul(add(add(_mm_and_pd(inside, x), mGlitchOffset), splat(0.05)), splat(4.0));
      if (_mm_movemask_pd(_mm_cmplt_pd(abs(y), splat(2147483647.0))) != 3) [[unlikely]]
        break;
      return select(inside, x, fmodOneAndAHalf(y));
    }
    default:
      break;
    }
    return pair(evaluateBreakShape(index, lane0(x), lane0(mVariation), mA.mSaturationType),
                evaluateBreakShape(index, lane1(x), lane1(mVariation), mB.mSaturationType));
  }

  KORVEL_LANE_INLINE V breakShape(V x) const noexcept
  {
    if (mBreakBlends)
      return add(mul(shape(mShapeA, x), mShapeWeightA), mul(shape(mShapeB, x), mShapeWeightB));
    return shape(mShapeA, x);
  }

  // The second pass of a doubled shape with the doubling share (and, without the inversion, the
  // intensity) folded into its weights: fewer products in series after the shapes.
  KORVEL_LANE_INLINE V secondBreakShape(V x) const noexcept
  {
    if (mBreakBlends)
      return add(mul(shape(mShapeA, x), mSecondA), mul(shape(mShapeB, x), mSecondB));
    return mul(shape(mShapeA, x), mSecondA);
  }

  KORVEL_LANE_INLINE V breakStage(V m) const noexcept
  {
    if (!mBreakOn)
      return m;
    V o = breakShape(m);
    if (mBreakDoubles)
    {
      o = add(secondBreakShape(o), mul(mSingleShare, o));
      if (!mBreakInverts)
        return add(mul(mDry, m), o);
    }
    if (mBreakInverts)
      o = mSat.at16(mul(o, splat(-16.0)));
    return add(mul(mDry, m), mul(mIntensity, o));
  }

  // Mix, saturation and normalisation (0.5 x 16 = 8 folds the half into the table position),
  // then the DC blocker.
  KORVEL_LANE_INLINE V output(V mIn, V y1, V y2, V y3, V y4) noexcept
  {
    const V sum = add(add(add(add(mul(mMixU, mIn), mul(mMix1, y1)), mul(mMix2, y2)), mul(mMix3, y3)),
                      mul(mMix4, y4));
    const V o = mul(mSat.at16(mul(sum, splat(8.0))), mOutputNorm);
    const V r = mul(sub(o, mDc), mDcCoeff);
    const V p = add(mDc, r);
    mDc = add(p, r);
    return sub(o, p);
  }

  KORVEL_LANE_INLINE V tickSeparate(V x, V d) noexcept
  {
    V xin = mul(x, mDrive);
    if (mMode == 1)
      xin = mul(xin, mOnePlusK);
    const V s = mul(add(add(add(mul(mG3, mS1), mul(mG2, mS2)), mul(mG, mS3)), mS4), mG0);
    const V f = feedbackHighpass(s);
    const V m = breakStage(stageInput(sub(xin, mul(mul(mK, d), f)), mInvDenom0));
    const V y1 = integrate(m, mS1);
    const V y2 = integrate(y1, mS2);
    const V y3 = integrate(y2, mS3);
    const V y4 = integrate(y3, mS4);
    return output(m, y1, y2, y3, y4);
  }

  KORVEL_LANE_INLINE V tickCoupled(V x, V d) noexcept
  {
    V xin = mul(x, mDrive);
    if (mMode == 1)
      xin = mul(xin, mOnePlusK1);
    const V m0 = mul(mS4, mInvOnePlusG2);
    const V o = mul(add(mul(mQ, mS3), m0), mC4);
    const V r = mul(add(mul(mQ, mS2), o), mC3);
    const V e = mul(add(mul(mS1, mInvCoupledG), r), mC2);
    const V s = add(add(add(mul(mC354, e), mul(mC5, o)), m0), mul(mC54, r));
    const V f = feedbackHighpass(s);
    const V fb = mSat.at16(mul(mul(f, d), mK1Comp16));
    const V m = breakStage(stageInput(sub(xin, fb), mInvDenom1));

    const V half = splat(0.5);
    const V dd = add(mul(add(mul(m, mC2), e), mC3), r);
    const V ee = add(mul(dd, mC4), o);
    const V hh = add(mul(ee, mC5), m0);
    const V y1 = integrate(add(dd, m), mS1);
    const V y2 = integrate(mul(add(ee, y1), half), mS2);
    const V y3 = integrate(mul(add(hh, y2), half), mS3);
    const V y4 = integrate(mul(y3, half), mS4);
    return output(m, y1, y2, y3, y4);
  }

  LadderFilter& mA;
  LadderFilter& mB;
  CurveLanes mSat;
  bool mCoupled;
  int mMode;
  bool mBreakOn, mBreakBlends, mBreakDoubles, mBreakInverts;
  bool mKeepWholeLowpass = false, mSaturatedOnly = false;
  int mShapeA, mShapeB;
  V mDrive, mK, mOnePlusK, mOnePlusK1, mG0, mG, mG2, mG3, mInvDenom0, mInvDenom1, mSmoother, mFbHighpass;
  V mSatShare, mLinearShare, mIntensity, mDry, mShapeWeightA, mShapeWeightB, mSecondA, mSecondB;
  V mSingleShare;
  V mVariation, mRaise, mRaise16, mMixU, mMix1, mMix2, mMix3, mMix4, mOutputNorm, mDcCoeff;
  V mRippleEdge{}, mRippleRate{}, mCubeGain16{}, mCubeShare{}, mFoldRate{}, mSumRate3{}, mSumRate5{};
  V mSumRate7{}, mQuantSteps{}, mGlitchLow{}, mGlitchHigh{}, mGlitchOffset{};
  V mHarmonic[5]{};
  V mK1Comp16, mInvOnePlusG2, mQ, mInvCoupledG, mC2, mC3, mC4, mC5, mC354, mC54, mGain16;
  V mS1, mS2, mS3, mS4, mSmoothed, mDc;
};

} // namespace lanes

#endif
