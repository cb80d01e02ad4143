// The engine's smaller processors with both channels in the lanes of SSE2 registers: damping
// follower, pre-filter and soft clipper. Each lane performs the scalar code's operations in its
// order, so both give the same bits. Audio thread.
#pragma once

#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include "dsp/DampingFollower.h"
#include "dsp/SoftClipper.h"
#include "dsp/StateVariableFilter.h"

namespace lanes
{

/// The two damping followers of a pass (DampingFollower::processSample).
class FollowerLanes
{
public:
  FollowerLanes(DampingFollower& a, DampingFollower& b) noexcept
    : mA(a),
      mB(b),
      mAttack(pair(a.mAttackCoeff, b.mAttackCoeff)),
      mRelease(pair(a.mReleaseCoeff, b.mReleaseCoeff)),
      mLevel(pair(a.mLevel, b.mLevel))
  {}
  void store() noexcept { lanes::store(mLevel, mA.mLevel, mB.mLevel); }

  KORVEL_LANE_INLINE V process(V x) noexcept
  {
    const V diff = sub(abs(x), mLevel);
    const V level = add(mLevel, mul(diff, select(_mm_cmpgt_pd(diff, _mm_setzero_pd()), mRelease, mAttack)));
    mLevel = _mm_and_pd(level, _mm_cmpnlt_pd(level, splat(1e-15)));
    return mLevel;
  }

private:
  DampingFollower& mA;
  DampingFollower& mB;
  V mAttack, mRelease, mLevel;
};

/// The left and right pre-filter of one position (StateVariableFilter::processCore).
class PreFilterLanes
{
public:
  PreFilterLanes(StateVariableFilter& a, StateVariableFilter& b) noexcept
    : mA(a),
      mB(b),
      mG(pair(a.mG, b.mG)),
      mGK(pair(a.mG + a.mK, b.mG + b.mK)),
      mH(pair(a.mH, b.mH)),
      mLp(pair(a.mShape.lp, b.mShape.lp)),
      mHp(pair(a.mShape.hp, b.mShape.hp)),
      mBp(pair(a.mShape.bp, b.mShape.bp)),
      mIc1(pair(a.mIc1, b.mIc1)),
      mIc2(pair(a.mIc2, b.mIc2))
  {}
  void store() noexcept
  {
    lanes::store(mIc1, mA.mIc1, mB.mIc1);
    lanes::store(mIc2, mA.mIc2, mB.mIc2);
  }

  /// Scales the stored energy by decay (processDecayed), then filters x.
  KORVEL_LANE_INLINE V processDecayed(V x, V decay) noexcept
  {
    mIc1 = mul(mIc1, decay);
    mIc2 = mul(mIc2, decay);
    return process(x);
  }
  KORVEL_LANE_INLINE V process(V x) noexcept
  {
    const V hp = mul(sub(sub(x, mIc2), mul(mGK, mIc1)), mH);
    const V bp = add(mIc1, mul(mG, hp));
    mIc1 = add(bp, mul(mG, hp));
    const V lp = add(mIc2, mul(mG, bp));
    mIc2 = add(lp, mul(mG, bp));
    return add(add(mul(hp, mHp), mul(lp, mLp)), mul(bp, mBp));
  }

private:
  StateVariableFilter& mA;
  StateVariableFilter& mB;
  V mG, mGK, mH, mLp, mHp, mBp, mIc1, mIc2;
};

/// The soft clipper in both lanes (SoftClipper::processSample).
class ClipperLanes
{
public:
  explicit ClipperLanes(const SoftClipper& c) noexcept
    : mCeiling(splat(c.ceiling())),
      mCurve(splat(c.curve())),
      mKneeTop(splat(c.kneeTop())),
      mKneeStart(splat(c.kneeStart()))
  {}

  KORVEL_LANE_INLINE V process(V x) const noexcept
  {
    const V s = select(_mm_cmplt_pd(x, _mm_setzero_pd()), splat(1.0), splat(-1.0));
    const V a = mul(s, x);
    const V d = sub(a, mKneeTop);
    const V bent = mul(s, add(mCeiling, mul(mCurve, mul(d, d))));
    const V clipped = select(_mm_cmpgt_pd(a, mKneeTop), bent, mul(s, mCeiling));
    return select(_mm_cmpge_pd(mKneeStart, a), clipped, x);
  }

private:
  V mCeiling, mCurve, mKneeTop, mKneeStart;
};

} // namespace lanes

#endif
