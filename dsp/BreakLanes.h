// The break stage in the two lanes of SSE2 registers (left and right channel, or two inputs of one
// channel's stage while its table is built), and the saturation curve read it shares with the
// ladder kernel (LadderLanes.h). Every lane follows the scalar forms (LadderFilter.cpp,
// BreakShapes.h) with shorter chains: the shapes built on sines use the lane sine and asinh
// (LaneMaths.h), each a few units in the last place from the library's. Safe on any thread.
#pragma once

#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include "dsp/LadderFilter.h"
#include "dsp/LaneMaths.h"
#include "dsp/Saturation.h"

#include <cstddef>
#include <cstdint>

namespace lanes
{

/// Both lanes' floors from a position plus kSaturationFloorShift (Saturation.h): the low 32 bits
/// of each lane's sum, unsigned, so no sign extension.
KORVEL_LANE_INLINE void floorWords(V shifted, std::size_t& n0, std::size_t& n1) noexcept
{
  const __m128i bits = _mm_castpd_si128(shifted);
  n0 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bits));
  n1 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(bits, bits)));
}

/// A curve read in two parts: the value is rest + slope f, with rest = base + curve f^2 of the
/// segment. A caller that adds the value to something of its own adds that to slope f beside
/// rest, so that the sum waits for one product after the table's load instead of two.
struct CurveParts
{
  V rest;
  V slope;
  V f;

  KORVEL_LANE_INLINE V value() const noexcept { return add(mul(slope, f), rest); }
};

// Two table segments (one per lane) at the fractions f.
KORVEL_LANE_INLINE CurveParts readSegmentParts(const SaturationSegment* t, std::size_t i0, std::size_t i1, V f) noexcept
{
  const V lo = _mm_load_pd(&t[i0].base); // base, slope of the left lane
  const V hi = _mm_load_pd(&t[i1].base); // base, slope of the right lane
  const V curve = _mm_loadh_pd(_mm_load_sd(&t[i0].curve), &t[i1].curve);
  return {add(mul(mul(f, f), curve), _mm_unpacklo_pd(lo, hi)), _mm_unpackhi_pd(lo, hi), f};
}

// The quadratic of two table segments (one per lane) at the fractions f, as base + slope f +
// curve f^2 (f^2 and slope f side by side; the scalar read nests them).
KORVEL_LANE_INLINE V readSegmentPair(const SaturationSegment* t, std::size_t i0, std::size_t i1, V f) noexcept
{
  const V lo = _mm_load_pd(&t[i0].base); // base, slope of the left lane
  const V hi = _mm_load_pd(&t[i1].base); // base, slope of the right lane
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
    : mCurve(type),
      mWeight(splat(mCurve.weight))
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
  KORVEL_LANE_INLINE V at16(V x16) const noexcept { return atPosition(add(x16, splat(kSaturationCentre))); }

  /// The curve at table position p = 16 x + 2048, for callers that form the position in one step
  /// from their own terms (a product and a sum fuse into one rounding where the processor can).
  KORVEL_LANE_INLINE V atPosition(V p) const noexcept
  {
    V f;
    std::size_t i0, i1;
    if (!locate(p, f, i0, i1)) [[unlikely]]
      return pair(mCurve.atPoint(lane0(p)), mCurve.atPoint(lane1(p)));
    const V a = readSegmentPair(mCurve.first, i0, i1, f);
    if (!mCurve.blends)
      return a;
    return add(a, mul(sub(readSegmentPair(mCurve.second, i0, i1, f), a), mWeight));
  }

  /// The curve at table position p in two parts (CurveParts). Outside the fast range, and
  /// where the curve blends two tables that are not blended into one, the whole value comes as
  /// rest (slope 0).
  KORVEL_LANE_INLINE CurveParts partsAt(V p) const noexcept
  {
    V f;
    std::size_t i0, i1;
    if (!locate(p, f, i0, i1) || mCurve.blends) [[unlikely]]
      return {atPosition(p), _mm_setzero_pd(), _mm_setzero_pd()};
    return readSegmentParts(mCurve.first, i0, i1, f);
  }

private:
  // The segments and fractions of position p; false where a lane lies outside the fast range or
  // on an odd whole position.
  KORVEL_LANE_INLINE bool locate(V p, V& f, std::size_t& i0, std::size_t& i1) const noexcept
  {
    const V shifted = add(p, splat(kSaturationFloorShift));
    f = sub(p, sub(shifted, splat(kSaturationFloorBase)));
    const V inside = _mm_and_pd(_mm_cmplt_pd(abs(sub(p, splat(kSaturationCentre))), splat(kSaturationFastRange)),
                                _mm_cmplt_pd(f, splat(1.0)));
    floorWords(shifted, i0, i1); // r, below 4095
    return _mm_movemask_pd(inside) == 3;
  }

  SaturationCurve mCurve;
  V mWeight;
};

/// The break stage of two ladders (one per lane) for one run of samples: shapes, blend, doubling,
/// inversion and dry/wet, from the ladders' break settings and saturation type.
class BreakLanes
{
public:
  /// blended: as for CurveLanes.
  BreakLanes(const LadderFilter& a, const LadderFilter& b, const SaturationSegment* blended = nullptr) noexcept
    : mSat(a.mSaturationType, blended),
      mOn(a.mBreakIntensity > 0.0),
      mBlends(a.mBreakBlend > 0.0),
      mDoubles(a.mBreakDouble > 0.0),
      mInverts(a.mBreakInvert),
      mShapeA(a.mBreakShapeA),
      mShapeB(a.mBreakShapeB),
      mTypeA(a.mSaturationType),
      mTypeB(b.mSaturationType)
  {
    const auto both = [&](double LadderFilter::*m) { return pair(a.*m, b.*m); };
    const auto oneMinus = [&](double LadderFilter::*m) { return pair(1.0 - a.*m, 1.0 - b.*m); };
    mIntensity = both(&LadderFilter::mBreakIntensity);
    mDry = oneMinus(&LadderFilter::mBreakIntensity);
    mShapeWeightA = oneMinus(&LadderFilter::mBreakBlend);
    mShapeWeightB = both(&LadderFilter::mBreakBlend);
    // Doubled: the second pass weighted by the doubling share, the first by the rest, both times
    // the intensity where no inversion comes between.
    const V share = mInverts ? splat(1.0) : mIntensity;
    const V twice = mul(both(&LadderFilter::mBreakDouble), share);
    mSecondA = mul(mBlends ? mShapeWeightA : splat(1.0), twice);
    mSecondB = mul(mShapeWeightB, twice);
    mSingleShare = mul(oneMinus(&LadderFilter::mBreakDouble), share);
    mVariation = both(&LadderFilter::mBreakVariation);
    mRaise = both(&LadderFilter::mBreakRaise);
    mRaise16 = both(&LadderFilter::mBreakRaise16);
    if (mOn)
    {
      const auto term = [&](double breakshape::VariationTerms::*m) { return pair(a.mShapeTerms.*m, b.mShapeTerms.*m); };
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
  }

  bool on() const noexcept { return mOn; }

  /// The whole stage at m.
  KORVEL_LANE_INLINE V stage(V m) const noexcept
  {
    if (!mOn)
      return m;
    return after(m, first(m));
  }

  /// The first pass: the shape (or the blend of two) at x.
  KORVEL_LANE_INLINE V first(V x) const noexcept
  {
    if (mBlends)
      return add(mul(shape(mShapeA, x), mShapeWeightA), mul(shape(mShapeB, x), mShapeWeightB));
    return shape(mShapeA, x);
  }

  /// The rest of the stage at m after the first pass gave o: doubling, inversion, dry/wet.
  KORVEL_LANE_INLINE V after(V m, V o) const noexcept
  {
    if (mDoubles)
    {
      o = add(second(o), mul(mSingleShare, o));
      if (!mInverts)
        return add(mul(mDry, m), o);
    }
    if (mInverts)
      o = mSat.at16(mul(o, splat(-16.0)));
    return add(mul(mDry, m), mul(mIntensity, o));
  }

private:
  // kHarmonics: the odd polynomial s q(s^2) in s = sin x (see VariationTerms::harmonicSeries),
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
  KORVEL_LANE_INLINE V shape(breakshape::BreakShape index, V x) const noexcept
  {
    using namespace breakshape;
    switch (index)
    {
      case kSignedRoot: return _mm_or_pd(_mm_sqrt_pd(abs(x)), _mm_and_pd(x, splat(-0.0)));
      case kSquare: return mul(mSat.at16(mul(mul(x, x), splat(16.0))), mRaise);
      case kQuintic: return mSat.at16(mul(sub(x, mul(mRaise, mul(mul(mul(mul(x, x), x), x), x))), splat(16.0)));
      case kCubic: return mSat.at16(mul(mRaise16, mul(mul(x, x), x)));
      case kNegativeRipple: {
        const V s = sine(mul(add(mRippleEdge, x), mRippleRate));
        return select(_mm_cmplt_pd(x, sub(_mm_setzero_pd(), mRippleEdge)), x, mul(mul(s, s), s));
      }
      case kSineCube: return add(mSat.at16(sinePiTimes(mul(mul(x, x), x), mCubeGain16)), mul(mCubeShare, x));
      case kSineFold: return sine(mul(mFoldRate, x));
      case kHarmonics: return harmonics(x);
      case kSineSum:
        return lanes::asinh(
            add(add(add(sine(mul(mSumRate3, x)), sine(x)), sine(mul(mSumRate5, x))), sine(mul(mSumRate7, x))));
      case kQuantise: {
        // trunc(x q) / q with the truncation by a conversion to whole numbers (exact below 2^31;
        // the sign put back, so -0.3 truncates to -0 as std::trunc does).
        const V xq = mul(x, mQuantSteps);
        if (_mm_movemask_pd(_mm_cmplt_pd(abs(xq), splat(2147483647.0))) != 3) [[unlikely]]
          break;
        const V t = _mm_or_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(xq)), _mm_and_pd(xq, splat(-0.0)));
        return _mm_div_pd(t, mQuantSteps);
      }
      case kGlitch: {
        // Outside the narrow window the shape is x; inside it, fmod((x + v / 2 + 0.05) 4, 1.5).
        const V inside = _mm_and_pd(_mm_cmpgt_pd(x, mGlitchLow), _mm_cmplt_pd(x, mGlitchHigh));
        if (_mm_movemask_pd(inside) == 0)
          return x;
        const V y = mul(add(add(_mm_and_pd(inside, x), mGlitchOffset), splat(0.05)), splat(4.0));
        if (_mm_movemask_pd(_mm_cmplt_pd(abs(y), splat(2147483647.0))) != 3) [[unlikely]]
          break;
        return select(inside, x, fmodOneAndAHalf(y));
      }
      default: break;
    }
    return pair(evaluateBreakShape(index, lane0(x), lane0(mVariation), mTypeA),
                evaluateBreakShape(index, lane1(x), lane1(mVariation), mTypeB));
  }

  // The second pass of a doubled shape with the doubling share (and, without the inversion, the
  // intensity) folded into its weights: fewer products in series after the shapes.
  KORVEL_LANE_INLINE V second(V x) const noexcept
  {
    if (mBlends)
      return add(mul(shape(mShapeA, x), mSecondA), mul(shape(mShapeB, x), mSecondB));
    return mul(shape(mShapeA, x), mSecondA);
  }

  CurveLanes mSat;
  bool mOn, mBlends, mDoubles, mInverts;
  breakshape::BreakShape mShapeA, mShapeB;
  double mTypeA, mTypeB;
  V mIntensity, mDry, mShapeWeightA, mShapeWeightB, mSecondA, mSecondB, mSingleShare;
  V mVariation, mRaise, mRaise16;
  V mRippleEdge{}, mRippleRate{}, mCubeGain16{}, mCubeShare{}, mFoldRate{}, mSumRate3{}, mSumRate5{};
  V mSumRate7{}, mQuantSteps{}, mGlitchLow{}, mGlitchHigh{}, mGlitchOffset{};
  V mHarmonic[5]{};
};

} // namespace lanes

#endif
