// The stereo ladder kernel: both channels' recursions in the two lanes of SSE2 registers, one
// instruction stream for the two. Every lane follows the scalar tick (LadderFilter.cpp) with a
// shorter chain of dependent operations: it multiplies by reciprocals (of the feedback
// denominator, and in the coupled topology of 1 + g2 and g2) instead of dividing, forms each table
// position in one fused step from the value the recursion waits for (the separate topology's
// first stage from the last stage's state), lets the sums after a curve read take its parts
// (CurveParts) as they come, and takes the break stage from BreakLanes.h, or from the stage's
// table (BreakTable.h) where the engine holds one for the settings. Each differs from the scalar
// tick by a few units in the last place; the scalar tick stays the reference the render tests
// measure against. Audio thread.
#pragma once

#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include "dsp/BreakLanes.h"
#include "dsp/BreakTable.h"
#include "dsp/LadderFilter.h"
#include "dsp/Saturation.h"

#include <bit>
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
  /// prefetch: ask for a large table's lines a sample ahead (prefetchNext). keepZero: keep the
  /// stage's value at input 0 once taken (pastSplit).
  LadderLanes(LadderFilter& a, LadderFilter& b, const SaturationSegment* blended = nullptr,
              const BreakTable* breakTable = nullptr, bool prefetch = true, bool keepZero = true) noexcept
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
    mInvDenom0x16 = mul(mInvDenom0, splat(16.0));
    mSmoother = both(mMode == 2 ? &LadderFilter::mSmootherCoeff2 : &LadderFilter::mSmootherCoeff);
    mFbHighpass = both(&LadderFilter::mFbHighpass);
    // x * 1 is x: the multiplications by a weight of one can go.
    mKeepWholeLowpass = mMode == 2 || (a.mFbHighpass == 1.0 && b.mFbHighpass == 1.0);
    // The highpass as f = A s + B (see tickSeparate): A and the factor of the smoothed sum in B.
    const V weight = mKeepWholeLowpass ? splat(1.0) : mFbHighpass;
    mHpScale = sub(splat(1.0), mul(weight, mSmoother));
    mHpSmoothed = sub(mul(weight, mSmoother), weight);
    mHpScaleG0 = mul(mHpScale, mG0);
    mSatShare = oneMinus(&LadderFilter::mInputLinearBlend);
    mSaturatedOnly = a.mInputLinearBlend == 0.0 && b.mInputLinearBlend == 0.0;
    mLinearShare = both(&LadderFilter::mInputLinearBlend);
    if (mTable != nullptr)
    {
      mTableScale = splat(mTable->positionScale());
      mTableOffset = splat(mTable->positionOffset());
      mTableRecords = mTable->records();
      mTablePlaces = mTable->places();
      mTableBases = mTable->bases();
      mPrefetch = prefetch && mTable->bytesRead() >= BreakTable::kFarBytes;
      mKeepZero = keepZero;
    }
    mTableBefore1 = pair(a.mTableBefore1, b.mTableBefore1);
    mTableBefore2 = pair(a.mTableBefore2, b.mTableBefore2);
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
    lanes::store(mTableBefore1, mA.mTableBefore1, mB.mTableBefore1);
    lanes::store(mTableBefore2, mA.mTableBefore2, mB.mTableBefore2);
  }

  bool coupled() const noexcept { return mCoupled; }

  /// What the output of a sample is made of: the first stage's input and the four stages'
  /// outputs.
  struct Taps
  {
    V m, y1, y2, y3, y4;
  };

  /// One sample of both channels: input x, feedback multipliers d.
  template <bool Coupled>
  KORVEL_LANE_INLINE V tick(V x, V d) noexcept
  {
    const Taps t = Coupled ? tickCoupled(x, d) : tickSeparate(x, d);
    return output(t);
  }

  /// The recursion of one sample, without its output stage (output()): the caller may form the
  /// outputs of a run of samples after their recursions, away from the recursion's chain.
  template <bool Coupled>
  KORVEL_LANE_INLINE Taps step(V x, V d) noexcept
  {
    return Coupled ? tickCoupled(x, d) : tickSeparate(x, d);
  }

  /// Mix, saturation and normalisation (0.5 x 16 = 8 folds the half into the table position),
  /// then the DC blocker; in the order of the samples.
  KORVEL_LANE_INLINE V output(const Taps& t) noexcept
  {
    const V sum =
        add(add(add(add(mul(mMixU, t.m), mul(mMix1, t.y1)), mul(mMix2, t.y2)), mul(mMix3, t.y3)), mul(mMix4, t.y4));
    const V o = mul(mSat.at16(mul(sum, splat(8.0))), mOutputNorm);
    const V r = mul(sub(o, mDc), mDcCoeff);
    const V p = add(mDc, r);
    mDc = add(p, r);
    return sub(o, p);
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
    // 16 (in - s) + 2048 as in g16 + (2048 - s g16): the state's term is ready before the input,
    // so the input reaches the table position through one fused step instead of three.
    // s + t as (base + curve f^2) + (s + slope f): the state waits for no product.
    return integrateFrom(add(mul(in, mGain16), sub(splat(kSaturationCentre), mul(s, mGain16))), s);
  }

  // The same for an input given as part + base, base ready before part: the base joins the
  // state's term, so the input's own sum waits for nothing.
  KORVEL_LANE_INLINE V integrate(V part, V base, V& s) const noexcept
  {
    return integrateFrom(
        add(mul(part, mGain16), add(mul(base, mGain16), sub(splat(kSaturationCentre), mul(s, mGain16)))), s);
  }

  KORVEL_LANE_INLINE V integrateFrom(V position, V& s) const noexcept
  {
    const CurveParts t = mSat.partsAt(position);
    const V y = add(t.rest, add(mul(t.slope, t.f), s));
    s = add(y, t.value());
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
  KORVEL_LANE_INLINE V breakStage(V m) noexcept
  {
    if (mTable != nullptr)
      return tableStage(m, add(mul(m, mTableScale), mTableOffset));
    return mBreak.stage(m);
  }

  // The break stage from the table at position t of m (BreakTable::positionScale: kFineCells (cell
  // + 1) + w), or the stage itself where an input lies outside the table (a NaN fails the test
  // too).
  KORVEL_LANE_INLINE V tableStage(V m, V t) noexcept
  {
    V base;
    const V part = tableStage(m, t, base);
    return add(part, base);
  }

  // The same as part + base: where the table's record is read, base is its cell's, known before
  // the record arrives, and part the record's cubic; elsewhere base is 0. A caller that adds
  // base to something of its own spares the sum after the record's cubic.
  KORVEL_LANE_INLINE V tableStage(V m, V t, V& base) noexcept
  {
    base = _mm_setzero_pd();
    if (mPrefetch)
      prefetchNext(t);
    const V inside = _mm_and_pd(_mm_cmpge_pd(t, splat(static_cast<double>(BreakTable::kFineCells))),
                                _mm_cmplt_pd(t, splat(static_cast<double>(kTableEnd))));
    if (_mm_movemask_pd(inside) == 3) [[likely]]
    {
      // The floor of the position in the low bits of the shifted sum (Saturation.h); at an odd
      // whole position it is one less, which keeps the cell and reads the finer cell before at
      // its end. The same bits with those below kFineCells cleared give kFineCells (cell + 1),
      // and with those below the finer cell's cleared its start: the variable of the record read,
      // w in a cell and u in a finer cell, comes without a conversion.
      const V shifted = add(t, splat(kSaturationFloorShift));
      std::size_t n0, n1;
      floorWords(shifted, n0, n1);
      const std::size_t i0 = n0 / BreakTable::kFineCells - 1;
      const std::size_t i1 = n1 / BreakTable::kFineCells - 1;
      const std::uint32_t place0 = mTablePlaces[i0];
      const std::uint32_t place1 = mTablePlaces[i1];
      const BreakTable::Cell& r0 = record(place0, n0);
      const BreakTable::Cell& r1 = record(place1, n1);
      const __m128i masks = _mm_set_epi64x(static_cast<long long>(BreakTable::positionMask(place1)),
                                           static_cast<long long>(BreakTable::positionMask(place0)));
      const V w = sub(t, sub(_mm_and_pd(shifted, _mm_castsi128_pd(masks)), splat(kSaturationFloorBase)));
      const __m128 f0 = _mm_load_ps(&r0.c0);
      const __m128 f1 = _mm_load_ps(&r1.c0);
      const V low0 = _mm_cvtps_pd(f0); // c0, c1 of the left lane's cubic
      const V low1 = _mm_cvtps_pd(f1);
      const V high0 = _mm_cvtps_pd(_mm_movehl_ps(f0, f0)); // c2, c3
      const V high1 = _mm_cvtps_pd(_mm_movehl_ps(f1, f1));
      // The cubic without its cell's base: the base is loaded with the place word, long before
      // the record, and the caller adds it where it is ready (the first stage's position), so
      // the value waits for one step less after the record's load.
      const V cellBase = _mm_loadh_pd(_mm_load_sd(&mTableBases[i0]), &mTableBases[i1]);
      const V q = add(add(mul(_mm_unpackhi_pd(low0, low1), w), _mm_unpacklo_pd(low0, low1)),
                      mul(mul(w, w), add(mul(_mm_unpackhi_pd(high0, high1), w), _mm_unpacklo_pd(high0, high1))));
      // A lane in a cell split at a jump, or on a record where the stage itself is taken (its
      // read is NaN).
      const int split = static_cast<int>((place0 & BreakTable::kSplitFlag) | ((place1 & BreakTable::kSplitFlag) << 1));
      const int stage = _mm_movemask_pd(_mm_cmpunord_pd(q, q));
      if ((split | stage) == 0) [[likely]]
      {
        base = cellBase;
        return q;
      }
      const int pieces =
          ((place0 & BreakTable::kPiecesFlag) != 0 ? 1 : 0) | ((place1 & BreakTable::kPiecesFlag) != 0 ? 2 : 0);
      // Both lanes at rest: the stage's value at 0, once pastSplit has taken it.
      if (mZeroKnown && stage == 3 && pieces == 0 &&
          _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castpd_si128(m), _mm_setzero_si128())) == 0xFFFF)
        return mZeroStage;
      return pastSplit(m, add(q, cellBase), split, stage, pieces, w, i0, i1);
    }
    return mBreak.stage(m);
  }

  // Asks for the lines the next sample will likely read: where a signal sweeps cells cut fine,
  // each sample reads a line of its own, and once other instances have run, that line comes
  // from far caches on the recursion's path. The request runs beside the recursion, a sample
  // ahead, for the record at the position t reaches if it moves on as it moved over the last
  // three samples, the four lines either side of it (the guess misses by a few lines where the
  // signal turns, and where it moves like noise the lines around it are those it reads next) and
  // the cell's base. Among eight instances, four lines rather than two each side left ZIPPER and
  // ELECTROLYTE os4x 2 % cheaper, whose signals move that way, and the presets whose guesses hit
  // as dear; alone, they cost ELECTROLYTE os4x 1 % more. It changes no value read; a guess that
  // misses costs lines fetched for nothing.
  KORVEL_LANE_INLINE void prefetchNext(V t) noexcept
  {
    V next = add(mul(sub(t, mTableBefore1), splat(3.0)), mTableBefore2);
    mTableBefore2 = mTableBefore1;
    mTableBefore1 = t;
    // Kept inside the table (a NaN becomes its first position).
    next = _mm_min_pd(_mm_max_pd(next, splat(static_cast<double>(BreakTable::kFineCells))),
                      splat(static_cast<double>(kTableEnd - 1)));
    std::size_t n0, n1;
    floorWords(add(next, splat(kSaturationFloorShift)), n0, n1);
    const std::size_t i0 = n0 / BreakTable::kFineCells - 1;
    const std::size_t i1 = n1 / BreakTable::kFineCells - 1;
    _mm_prefetch(reinterpret_cast<const char*>(&mTableBases[i0]), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(&mTableBases[i1]), _MM_HINT_T0);
    const char* r0 = reinterpret_cast<const char*>(&record(mTablePlaces[i0], n0));
    const char* r1 = reinterpret_cast<const char*>(&record(mTablePlaces[i1], n1));
    for (const std::ptrdiff_t line : {-256, -192, -128, -64, 0, 64, 128, 192, 256})
    {
      _mm_prefetch(r0 + line, _MM_HINT_T0);
      _mm_prefetch(r1 + line, _MM_HINT_T0);
    }
  }

  // The record read at floored position n of a cell with place word place: the cell, or its
  // finer cell (BreakTable::recordOffset).
  KORVEL_LANE_INLINE const BreakTable::Cell& record(std::uint32_t place, std::size_t n) const noexcept
  {
    return *reinterpret_cast<const BreakTable::Cell*>(reinterpret_cast<const char*>(mTableRecords) +
                                                      BreakTable::recordOffset(place, n));
  }

  // The lanes in a cell split at a jump (the split bits) or on a record that takes the stage (the
  // stage bits): at or beyond the split, the cell's second piece; on the record of the finer cell
  // a jump lies in, the piece on the lane's side of it; on any other such record, or where there
  // is no piece, the stage itself. A cell without pieces (the pieces bits clear) is not looked up.
  [[gnu::noinline]] V pastSplit(V m, V q, int split, int stage, int pieces, V w, std::size_t i0,
                                std::size_t i1) const noexcept
  {
    double out[2] = {lane0(q), lane1(q)};
    const double ms[2] = {lane0(m), lane1(m)};
    const double ws[2] = {lane0(w), lane1(w)};
    // Both lanes at +0 on records that take the stage, with no piece to read: the stage at 0 in
    // both, as taken before in this pass. The cells at 0 take the stage (BreakTable, rule 7), so a
    // pass over silence from states at rest takes it at every sample; the stage depends on
    // nothing but its input and settings, and the value kept is the one it would give.
    if (mKeepZero && stage == 3 && pieces == 0 && std::bit_cast<std::uint64_t>(ms[0]) == 0 &&
        std::bit_cast<std::uint64_t>(ms[1]) == 0)
    {
      if (!mZeroKnown)
      {
        mZeroStage = mBreak.stage(m);
        mZeroKnown = true;
      }
      return mZeroStage;
    }
    const std::size_t cells[2] = {i0, i1};
    bool direct = false;
    bool lane[2] = {false, false};
    for (int k = 0; k < 2; ++k)
    {
      const bool beyond = ((split >> k) & 1) != 0 && ms[k] >= mTable->split(cells[k]);
      if (beyond || ((stage >> k) & 1) != 0)
      {
        if (((pieces >> k) & 1) == 0 || !mTable->readPiece(cells[k], ms[k], ws[k], out[k]))
          direct = lane[k] = true;
      }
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

  // The separate topology's recursion runs from the last stage's state to the first stage's
  // input. Everything on that way is linear up to the saturation: the feedback sum, the highpass
  // (f = A s + B, with A = 1 - h k and B = -h (1 - k) times the smoothed sum) and the feedback's
  // subtraction and scaling. So the table position is formed as s4 times one factor plus a term
  // made of what is ready before s4: one fused step from s4 instead of ten.
  KORVEL_LANE_INLINE Taps tickSeparate(V x, V d) noexcept
  {
    V xin = mul(x, mDrive);
    if (mMode == 1)
      xin = mul(xin, mOnePlusK);
    const V rest = mul(add(add(mul(mG3, mS1), mul(mG2, mS2)), mul(mG, mS3)), mG0);
    const V kd = mul(mK, d);
    const V early = sub(xin, mul(kd, add(mul(mHpScale, rest), mul(mHpSmoothed, mSmoothed))));
    const V perS4 = mul(kd, mHpScaleG0); // the feedback sum's numerator is early - perS4 s4
    const V s = add(rest, mul(mS4, mG0));
    const V v = mul(sub(s, mSmoothed), mSmoother);
    mSmoothed = add(add(mSmoothed, v), v);
    const V position =
        sub(add(mul(early, mInvDenom0x16), splat(kSaturationCentre)), mul(mul(perS4, mInvDenom0x16), mS4));
    const CurveParts saturated = mSat.partsAt(position);
    V m0 = saturated.value();
    V linear = _mm_setzero_pd();
    if (!mSaturatedOnly)
    {
      linear = mul(sub(mul(early, mInvDenom0), mul(mul(perS4, mInvDenom0), mS4)), mLinearShare);
      m0 = add(mul(m0, mSatShare), linear);
    }
    if (mTable == nullptr)
      return finishSeparate(breakStage(m0));
    // The table position of m0, its sum formed as the curve's parts come (CurveParts): the
    // product of rest beside that of slope f, the linear share and the offset added before.
    const V share = mSaturatedOnly ? mTableScale : mul(mTableScale, mSatShare);
    const V t = add(mul(saturated.rest, share),
                    add(mul(saturated.slope, mul(saturated.f, share)), add(mul(linear, mTableScale), mTableOffset)));
    // The first stage takes the cell's base beside its state's term (tableStage).
    V base;
    const V part = tableStage(m0, t, base);
    const V y1 = integrate(part, base, mS1);
    return finishSeparate(add(part, base), y1);
  }

  KORVEL_LANE_INLINE Taps finishSeparate(V m) noexcept { return finishSeparate(m, integrate(m, mS1)); }

  KORVEL_LANE_INLINE Taps finishSeparate(V m, V y1) noexcept
  {
    const V y2 = integrate(y1, mS2);
    const V y3 = integrate(y2, mS3);
    const V y4 = integrate(y3, mS4);
    return {m, y1, y2, y3, y4};
  }

  KORVEL_LANE_INLINE Taps tickCoupled(V x, V d) noexcept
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
    return {m, y1, y2, y3, y4};
  }

  LadderFilter& mA;
  LadderFilter& mB;
  CurveLanes mSat;
  BreakLanes mBreak;
  const BreakTable* mTable;
  static constexpr std::size_t kTableEnd = BreakTable::kFineCells * (BreakTable::kCells + 1);
  const BreakTable::Cell* mTableRecords = nullptr;
  const std::uint32_t* mTablePlaces = nullptr;
  const double* mTableBases = nullptr;
  V mTableScale{}, mTableOffset{};
  // The table's sweep reads more than stays near once other instances have run (prefetchNext).
  bool mPrefetch = false;
  // The stage's value with both inputs at +0, once taken in this pass (pastSplit).
  bool mKeepZero = false;
  mutable bool mZeroKnown = false;
  mutable V mZeroStage{};
  // The table positions of the last two samples (prefetchNext).
  V mTableBefore1{}, mTableBefore2{};
  bool mCoupled;
  int mMode;
  bool mKeepWholeLowpass = false, mSaturatedOnly = false;
  V mDrive, mK, mOnePlusK, mOnePlusK1, mG0, mG, mG2, mG3, mInvDenom0, mInvDenom1, mSmoother, mFbHighpass;
  V mInvDenom0x16, mHpScale, mHpSmoothed, mHpScaleG0;
  V mSatShare, mLinearShare;
  V mMixU, mMix1, mMix2, mMix3, mMix4, mOutputNorm, mDcCoeff;
  V mK1Comp16, mInvOnePlusG2, mQ, mInvCoupledG, mC2, mC3, mC4, mC5, mC354, mC54, mGain16;
  V mS1, mS2, mS3, mS4, mSmoothed, mDc;
};

} // namespace lanes

#endif
