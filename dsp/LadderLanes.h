// The stereo ladder kernel: both channels' recursions in the two lanes of SSE2 registers, one
// instruction stream for the two. Every lane follows the scalar tick (LadderFilter.cpp) with a
// shorter chain of dependent operations: it multiplies by reciprocals (of the feedback
// denominator, and in the coupled topology of 1 + g2 and g2) instead of dividing, the curve reads form their quadratic from two
// products side by side, and the break stage comes from BreakLanes.h, or from the stage's table
// (BreakTable.h) where the engine holds one for the settings. Each
// differs from the scalar tick by a few units in the last place; the scalar tick stays the
// reference the render tests measure against. Audio thread.
#pragma once

#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include "dsp/BreakLanes.h"
#include "dsp/BreakTable.h"
#include "dsp/LadderFilter.h"
#include "dsp/Saturation.h"

#include <cstddef>
#include <cstdint>

namespace lanes
{

/// Two ladders (left, right) stepped together. Built for one run of samples: it takes both
/// ladders' coefficients and states, and store() hands the states back.
class LadderLanes
{
public:
  /// False when the two ladders differ in a setting that picks a different path through the tick.
  static bool compatible(const LadderFilter& a, const LadderFilter& b) noexcept
  {
    return a.mTopology1 == b.mTopology1 && a.mResCompMode == b.mResCompMode && a.mSaturationType == b.mSaturationType &&
        (a.mBreakIntensity <= 0.0) == (b.mBreakIntensity <= 0.0) && a.mBreakShapeA == b.mBreakShapeA &&
        a.mBreakShapeB == b.mBreakShapeB && (a.mBreakBlend > 0.0) == (b.mBreakBlend > 0.0) &&
        (a.mBreakDouble > 0.0) == (b.mBreakDouble > 0.0) && a.mBreakInvert == b.mBreakInvert;
  }

  /// blended: the segments of the two ladders' saturation type blended (see CurveLanes), or null.
  /// breakTable: the two ladders' break stage tabulated (both hold the table's settings), or null.
  LadderLanes(LadderFilter& a, LadderFilter& b, const SaturationSegment* blended = nullptr,
              const BreakTable* breakTable = nullptr) noexcept
    : mA(a),
      mB(b),
      mSat(a.mSaturationType, blended),
      mBreak(a, b, blended),
      mTable(breakTable),
      mCoupled(a.mTopology1),
      mMode(a.mResCompMode)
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
    if (mTable != nullptr)
    {
      mTableLow = splat(mTable->low());
      mTableScale = splat(mTable->cellsPerUnit());
      mTableCells = mTable->cells();
      mTableSplits = mTable->splits();
      mTableFineOf = mTable->fineOf();
      mTableFine = mTable->fine();
      mTableFineSplits = mTable->fineSplits();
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

  // The break stage: one table read where the table holds the stage and both inputs lie in its
  // range, else the stage itself.
  KORVEL_LANE_INLINE V breakStage(V m) const noexcept
  {
    if (mTable != nullptr)
    {
      // Cell position; a NaN or an input outside the table fails the test.
      const V t = mul(sub(m, mTableLow), mTableScale);
      const V inside = _mm_and_pd(_mm_cmpge_pd(t, _mm_setzero_pd()),
                                  _mm_cmplt_pd(t, splat(static_cast<double>(BreakTable::kCells))));
      if (_mm_movemask_pd(inside) == 3) [[likely]]
      {
        // t is at least 0, so the truncation is the floor; both cell numbers in one move. The
        // position among a cell's finer cells beside it, for the cells that have them.
        const __m128i cell = _mm_cvttpd_epi32(t);
        const V f = sub(t, _mm_cvtepi32_pd(cell));
        const V t16 = mul(f, splat(static_cast<double>(BreakTable::kFineCells)));
        const __m128i sub16 = _mm_cvttpd_epi32(t16);
        const V fine = sub(t16, _mm_cvtepi32_pd(sub16));
        const auto cells = static_cast<std::uint64_t>(_mm_cvtsi128_si64(cell));
        const auto subs = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sub16));
        const std::size_t i0 = static_cast<std::uint32_t>(cells);
        const std::size_t i1 = static_cast<std::uint32_t>(cells >> 32);
        const std::size_t b0 = mTableFineOf[i0];
        const std::size_t b1 = mTableFineOf[i1];
        const bool fine0 = b0 != BreakTable::kNone;
        const bool fine1 = b1 != BreakTable::kNone;
        const std::size_t k0 = b0 * BreakTable::kFineCells + static_cast<std::uint32_t>(subs);
        const std::size_t k1 = b1 * BreakTable::kFineCells + static_cast<std::uint32_t>(subs >> 32);
        const BreakTable::Cell& c0 = fine0 ? mTableFine[k0] : mTableCells[i0];
        const BreakTable::Cell& c1 = fine1 ? mTableFine[k1] : mTableCells[i1];
        const double* split0 = fine0 ? mTableFineSplits + k0 : mTableSplits + i0;
        const double* split1 = fine1 ? mTableFineSplits + k1 : mTableSplits + i1;
        const V u = select(
            _mm_castsi128_pd(_mm_set_epi64x(-static_cast<long long>(fine1), -static_cast<long long>(fine0))), f, fine);
        const V low0 = _mm_load_pd(&c0.c0); // c0, c1 of the left lane's cell
        const V low1 = _mm_load_pd(&c1.c0);
        const V high0 = _mm_load_pd(&c0.c2); // c2, c3
        const V high1 = _mm_load_pd(&c1.c2);
        const V q = add(add(mul(_mm_unpackhi_pd(low0, low1), u), _mm_unpacklo_pd(low0, low1)),
                        mul(mul(u, u), add(mul(_mm_unpackhi_pd(high0, high1), u), _mm_unpacklo_pd(high0, high1))));
        const V right = _mm_cmpge_pd(m, _mm_loadh_pd(_mm_load_sd(split0), split1));
        if (_mm_movemask_pd(right) == 0) [[likely]]
          return q;
        return pastSplit(m, q, right, f, i0, i1);
      }
    }
    return mBreak.stage(m);
  }

  // The lanes at or beyond their cell's split: the cell's second piece, or the stage itself where
  // the cell (or finer cell) has no cubic of its own (its split is minus infinity).
  [[gnu::noinline]] V pastSplit(V m, V q, V right, V f, std::size_t i0, std::size_t i1) const noexcept
  {
    double out[2] = {lane0(q), lane1(q)};
    const double fs[2] = {lane0(f), lane1(f)};
    const std::size_t cells[2] = {i0, i1};
    const int mask = _mm_movemask_pd(right);
    bool direct = false;
    bool lane[2] = {false, false};
    for (int k = 0; k < 2; ++k)
      if ((mask >> k) & 1)
      {
        if (!mTable->readBeyondSplit(cells[k], fs[k], out[k]))
          direct = lane[k] = true;
      }
    if (direct)
    {
      const V d = mBreak.stage(m);
      if (lane[0])
        out[0] = lane0(d);
      if (lane[1])
        out[1] = lane1(d);
    }
    return pair(out[0], out[1]);
  }

  // Mix, saturation and normalisation (0.5 x 16 = 8 folds the half into the table position),
  // then the DC blocker.
  KORVEL_LANE_INLINE V output(V mIn, V y1, V y2, V y3, V y4) noexcept
  {
    const V sum = add(add(add(add(mul(mMixU, mIn), mul(mMix1, y1)), mul(mMix2, y2)), mul(mMix3, y3)), mul(mMix4, y4));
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
  BreakLanes mBreak;
  const BreakTable* mTable;
  const BreakTable::Cell* mTableCells = nullptr;
  const double* mTableSplits = nullptr;
  const std::uint16_t* mTableFineOf = nullptr;
  const BreakTable::Cell* mTableFine = nullptr;
  const double* mTableFineSplits = nullptr;
  V mTableLow{}, mTableScale{};
  bool mCoupled;
  int mMode;
  bool mKeepWholeLowpass = false, mSaturatedOnly = false;
  V mDrive, mK, mOnePlusK, mOnePlusK1, mG0, mG, mG2, mG3, mInvDenom0, mInvDenom1, mSmoother, mFbHighpass;
  V mSatShare, mLinearShare;
  V mMixU, mMix1, mMix2, mMix3, mMix4, mOutputNorm, mDcCoeff;
  V mK1Comp16, mInvOnePlusG2, mQ, mInvCoupledG, mC2, mC3, mC4, mC5, mC354, mC54, mGain16;
  V mS1, mS2, mS3, mS4, mSmoothed, mDc;
};

} // namespace lanes

#endif
