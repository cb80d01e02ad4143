// The pre-filter: a trapezoidal-integrator state-variable filter with a free mix of its low-pass,
// high-pass and band-pass outputs. Audio thread (constructed on the UI thread).
#pragma once

#include <array>

#include <cstddef>

namespace lanes
{
class PreFilterLanes;
}

/// Output weights of a pre-filter: low-pass, high-pass and band-pass.
struct PreFilterShape
{
  double lp = 1.0;
  double hp = 0.0;
  double bp = 0.0;

  friend bool operator==(const PreFilterShape&, const PreFilterShape&) = default;
};

/// The shape of a pre-filter pass type: 0 LP, 1 HP, 2 BP, 3 BR, 4 P; other values give LP.
PreFilterShape preFilterShapeForPassType(int passType) noexcept;

class StateVariableFilter
{
public:
  /// Rate 48000 Hz, cutoff 22000 Hz, resonance 0.5, low-pass weights, states 0.
  StateVariableFilter() noexcept { updateCoefficients(); }

  /// Sample rate in Hz (> 0); keeps the states.
  void setSampleRate(double rate) noexcept;
  /// Cutoff in Hz; held between 0 and just below half the rate.
  void setCutoff(double hz) noexcept;
  /// setCutoff(hz), taking the coefficients of twin where twin has just been set to the same
  /// cutoff at the same rate and resonance (the same values, computed once for a channel pair).
  void setCutoffLike(const StateVariableFilter& twin, double hz) noexcept;
  /// Resonance 0..1 (damping 4 (1 - r)).
  void setResonance(double r) noexcept;
  /// Output weights of the three responses.
  void setShape(const PreFilterShape& shape) noexcept { mShape = shape; }

  /// Zeroes both integrator states.
  void reset() noexcept { mIc1 = mIc2 = 0.0; }

  /// Filters n samples in place. decay holds a per-sample multiplier of the stored energy
  /// (0..1) or is null for none.
  void process(double* io, std::size_t n, const double* decay) noexcept;

  /// Filters two channels in place at once (left through a, right through b), stepping the two
  /// recursions side by side (in the lanes of vector registers where the target has them); same
  /// results as two process calls.
  static void processStereo(StateVariableFilter& a, StateVariableFilter& b, double* ioA, double* ioB, std::size_t n,
                            const double* decayA, const double* decayB) noexcept;

  /// True when both states are finite numbers.
  bool stateIsFinite() const noexcept { return (mIc1 + mIc2) * 0.0 == 0.0; }
  /// The two integrator states.
  std::array<double, 2> states() const noexcept { return {mIc1, mIc2}; }
  /// Sets states below 1e-15 to 0 so decaying silence never turns subnormal.
  void flushTinyStates() noexcept;

  /// The largest pole radius per sample: the poles of s^2 + k s + 1 (k the damping) through the
  /// trapezoidal map at the prewarped cutoff. From 1 up (no damping) the filter does not decay.
  double poleRadius() const noexcept;

  double cutoff() const noexcept { return mCutoff; }
  const PreFilterShape& shape() const noexcept { return mShape; }

private:
  friend class lanes::PreFilterLanes;
  double processDecayed(double x, double decay) noexcept
  {
    mIc1 = mIc1 * decay;
    mIc2 = mIc2 * decay;
    return processCore(x);
  }
  double processCore(double x) noexcept
  {
    const double hp = (x - mIc2 - (mG + mK) * mIc1) * mH;
    const double bp = mIc1 + mG * hp;
    mIc1 = bp + mG * hp;
    const double lp = mIc2 + mG * bp;
    mIc2 = lp + mG * bp;
    return hp * mShape.hp + lp * mShape.lp + bp * mShape.bp;
  }
  void updateCoefficients() noexcept;

  double mIc1 = 0.0;
  double mIc2 = 0.0;
  double mResonance = 0.5;
  double mK = 2.0;
  double mG = 0.0;
  double mH = 1.0;
  PreFilterShape mShape{};
  double mSampleRate = 48000.0;
  double mCutoff = 22000.0;
};
