// The main filter of one channel: a four-stage zero-delay-feedback ladder with a saturation curve
// in every stage, the break shaper, an output mix of the stage outputs, output normalisation and a
// DC blocker. Two topologies: four independent one-pole stages in a loop (0), or four coupled
// stages (1). Setters and processing run on the audio thread; the constructor on the UI thread.
// Topology 0 follows the topology-preserving one-pole ladder; topology 1 the coupled-stage ladder.
#pragma once

#include "dsp/BreakShapes.h"
#include "dsp/BreakTable.h"
#include "dsp/Saturation.h"
#include "dsp/StageCoeffs.h"

#include <cstddef>

namespace lanes
{
class BreakLanes;
class LadderLanes;
} // namespace lanes

class LadderFilter
{
public:
  /// Highest cutoff as a share of the sample rate: strictly below half, so tan() stays finite.
  static constexpr double kMaxCutoffRatio = 0.9999 * 0.5;

  /// Rate 44100 Hz, cutoff 22000 Hz, no resonance, no drive, states 0. Builds the process-wide
  /// tables if the library's load did not.
  LadderFilter() noexcept;

  /// Sets the sample rate in Hz (> 0); recomputes every coefficient, keeps the states.
  void setSampleRate(double rate) noexcept;
  /// Sets the cutoff in Hz. Negative and NaN give 0; the cutoff is held strictly below half the
  /// sample rate.
  void setCutoff(double hz) noexcept;
  /// setCutoff(hz), taking the coefficients of twin where twin has just been set to the same
  /// cutoff at the same rate and resonance (the same values, computed once for a channel pair).
  void setCutoffLike(const LadderFilter& twin, double hz) noexcept;
  /// Resonance 0..1: feedback gain 4r (topology 0) or 17r with cutoff compensation (topology 1);
  /// above 0.75 the stage input is blended towards unsaturated.
  void setResonance(double r) noexcept;
  /// Drive 0..1: input gain 1 + 31 drive, output normalised by the saturated half gain.
  void setDrive(double drive) noexcept;
  /// setDrive(drive), taking twin's values where twin has just been set to the same drive with
  /// the same saturation type.
  void setDriveLike(const LadderFilter& twin, double drive) noexcept;
  /// Saturation type 0..3 (continuous, circular; other values are wrapped into 0..3).
  void setSaturationType(double type) noexcept;
  /// Topology: false four separate stages, true coupled stages.
  void setTopology1(bool coupled) noexcept { mTopology1 = coupled; }
  bool topology1() const noexcept { return mTopology1; }
  /// Resonance compensation: 0 feedback high-passed by fbHighpass, 1 as 0 plus input make-up
  /// gain, 2 feedback fully high-passed. Other values count as 0.
  void setResonanceCompensation(int mode) noexcept;
  /// Output weights of the stage input and the four stage outputs.
  void setStageMix(const StageCoeffs& mix) noexcept { mStageMix = mix; }
  /// Share (0..1) of the feedback's low-frequency part that is removed.
  void setFeedbackHighpass(double fb) noexcept { mFbHighpass = fb; }
  /// Break intensity 0..1 (0 bypasses the break stage).
  void setBreakIntensity(double intensity) noexcept { mBreakIntensity = intensity; }
  /// Break character 0..10: whole numbers (within 0.1) pick one shape, values between blend two.
  void setBreakCharacter(double character) noexcept;
  /// The shapes break character picks (a and b, equal for one) and b's share.
  static void breakShapesOf(double character, breakshape::BreakShape& a, breakshape::BreakShape& b,
                            double& blend) noexcept;
  /// Break variation 0..1, handed to the shapes.
  void setBreakVariation(double variation) noexcept
  {
    mBreakVariation = variation;
    mBreakRaise = 3.0 * variation + 1.0;
    mBreakRaise16 = mBreakRaise * 16.0;
    mShapeTerms = breakshape::VariationTerms::of(variation);
  }
  /// Break doubling 0..1: share of the shape applied a second time.
  void setBreakDouble(double amount) noexcept { mBreakDouble = amount; }
  /// Inverts and saturates the break output ("fb +").
  void setBreakInvert(bool invert) noexcept { mBreakInvert = invert; }

  /// Recomputes the topology 1 feedback gain from the resonance and the cutoff.
  void updateGainCompensation() noexcept;

  /// Zeroes the stage, feedback-smoother and DC-blocker states; settings stay.
  void reset() noexcept;

  /// Filters n samples from in to out (may be the same buffer). damp holds one feedback
  /// multiplier (0..1) per sample, or is null for full feedback.
  void processBuffer(const double* in, double* out, std::size_t n, const double* damp) noexcept;

  /// Filters two channels at once, left through a and right through b, stepping the two
  /// independent recursions side by side (in the two lanes of vector registers where the target
  /// has them). Same results as two processBuffer calls.
  static void processStereo(LadderFilter& a, LadderFilter& b, const double* inA, const double* inB, double* outA,
                            double* outB, std::size_t n, const double* dampA, const double* dampB) noexcept;

  /// True when every state is a finite number.
  bool stateIsFinite() const noexcept;
  /// The states: the four stages, the feedback's smoother and the DC blocker.
  std::array<double, 6> states() const noexcept { return {mS1, mS2, mS3, mS4, mSmootherState, mDcState}; }
  /// Sets states too small to be heard (below 1e-15) to 0, so silence never decays into
  /// subnormal numbers.
  void flushTinyStates() noexcept;

  double saturationType() const noexcept { return mSaturationType; }
  double cutoff() const noexcept { return mCutoff; }
  double clampedCutoff() const noexcept { return mClampedCutoff; }
  double inputLinearBlend() const noexcept { return mInputLinearBlend; }
  double outputNorm() const noexcept { return mOutputNorm; }
  double driveGain() const noexcept { return mDriveGain; }
  double feedbackGain() const noexcept { return mK; }
  double compensatedFeedbackGain() const noexcept { return mK1Comp; }
  double breakBlend() const noexcept { return mBreakBlend; }
  BreakShapeFn breakShapeA() const noexcept { return breakShapeFunction(mBreakShapeA); }
  BreakShapeFn breakShapeB() const noexcept { return breakShapeFunction(mBreakShapeB); }
  /// What the break stage's output depends on besides its input.
  BreakSettings breakSettings() const noexcept
  {
    return {mBreakShapeA,    mBreakShapeB,    mBreakBlend,  mBreakVariation,        mBreakDouble,
            mBreakIntensity, mSaturationType, mBreakInvert, mInputLinearBlend > 0.0};
  }
  /// The break stage's output for input m, as the one-channel tick computes it.
  double breakStageOf(double m) const noexcept;

  // ---- around silence (how a vanishing state dies out) ----
  /// The lowest and highest gain breakStageOf(m) / m of the break stage over every level it
  /// meets, |m| from 1e-12 to 100 of either sign ({1, 1} with the stage bypassed; NaN where it is
  /// not finite). Shapes without a slope at zero (the signed root, a glitch window reaching down
  /// to it) give a gain without bound there.
  void breakGainRange(double& lowest, double& highest) const noexcept;
  /// How many nepers below 1 a level entering the break stage must fall before the stage gives at
  /// most exp(-nepers) for it and every level below it: nepers itself where the stage is bypassed
  /// or no steeper than linear; more where it lifts small levels (a root shape turns a decay into
  /// a slower one); ln(1e15) where even 1e-12 comes out louder, as states below 1e-15 are flushed.
  double breakStageNepers(double nepers) const noexcept;
  /// The largest pole radius per sample of the ladder's loop linearised around zero state: the
  /// break stage taken as a gain of breakGain, every saturation curve at its slope at zero (1; the
  /// tables' slopes lie just below), the feedback undamped. The four stages and the feedback's
  /// smoother are the loop's states; from 1 up, a vanishing state need not die out.
  double smallSignalRadius(double breakGain) const noexcept;
  /// The pole radius per sample of the output's DC blocker.
  double dcBlockerRadius() const noexcept { return 1.0 - 2.0 * mDcCoeff; }

private:
  friend class lanes::BreakLanes;
  friend class lanes::LadderLanes;
  // Both channels in the two lanes of vector registers, where the target has them and the two
  // ladders share every setting that steers the tick; false when it did not run.
  static bool processStereoLanes(LadderFilter& a, LadderFilter& b, const double* inA, const double* inB, double* outA,
                                 double* outB, std::size_t n, const double* dampA, const double* dampB) noexcept;
  // The loop's four stage outputs and the stage input m of one sample.
  struct LoopTaps
  {
    double m, y1, y2, y3, y4;
  };
  // One sample of either model's loop on the states s1..s4 and the feedback's smoother, written
  // once for the tick and for its linearisation around silence: the curves object supplies the
  // feedback term, the stage input and the integrators (saturating, or at their slope at zero).
  struct SaturatingCurves;
  struct SlopeCurves;
  template <class Curves>
  LoopTaps loopModel0(const Curves& curves, double& s1, double& s2, double& s3, double& s4,
                      double& smoother) const noexcept;
  template <class Curves>
  LoopTaps loopModel1(const Curves& curves, double& s1, double& s2, double& s3, double& s4,
                      double& smoother) const noexcept;
  double tickModel0(double x, double d) noexcept;
  double tickModel1(double x, double d) noexcept;
  double feedbackHighpass(double s, double& smoother) const noexcept;
  double integrate(double in, double& s, double gain16) const noexcept;
  double stageInput(double num, double denom) const noexcept;
  double breakStage(double m) const noexcept;
  double breakShape(double x) const noexcept;
  double shape(breakshape::BreakShape index, double x) const noexcept;
  double output(double mIn, double y1, double y2, double y3, double y4) noexcept;
  void updateCoefficients() noexcept;
  void updateOutputNorm() noexcept;

  StageCoeffs mStageMix{0, 0, 0, 0, 1};
  double mSaturationType = 0.0;
  SaturationCurve mCurve{0.0}; // the saturation type, resolved
  double mFbHighpass = 1.0;
  double mInputLinearBlend = 1.0;
  double mSampleRate = 44100.0;
  double mCutoff = 22000.0;
  double mClampedCutoff = 22000.0;
  double mDcCutoff = 5.0;
  double mSmootherCutoff = 30.0;
  double mK = 0.0;
  double mS1 = 0.0, mS2 = 0.0, mS3 = 0.0, mS4 = 0.0;
  // The break table positions the lane kernel read in the last two samples: only where it asks
  // for the lines of the next; not part of the sound.
  double mTableBefore1 = 0.0, mTableBefore2 = 0.0;
  double mTanG = 0.0; // g = tan(pi fc / fs)
  double mG0 = 1.0, mG = 0.0, mG2 = 0.0, mG3 = 0.0, mG4 = 0.0; // 1/(1+g), g/(1+g), its powers
  double mDrive = 0.0;
  double mDriveGain = 1.0;
  double mOutputNorm = 1.0;
  double mDcState = 0.0;
  double mDcCoeff = 0.0;
  double mSmootherState = 0.0;
  double mSmootherCoeff = 0.0;
  double mBreakIntensity = 0.0;
  double mBreakBlend = 0.0;
  double mBreakVariation = 0.0;
  double mBreakRaise = 1.0; // 3 variation + 1, the arithmetic shapes' gain
  double mBreakRaise16 = 16.0; // the same times 16
  breakshape::VariationTerms mShapeTerms = breakshape::VariationTerms::of(0.0);
  breakshape::BreakShape mBreakShapeA = breakshape::kSignedRoot;
  breakshape::BreakShape mBreakShapeB = breakshape::kSignedRoot;
  double mBreakDouble = 0.0;
  bool mBreakInvert = false;
  bool mTopology1 = false;
  double mResonance = 0.0;
  double mCoupledG = 0.0, mC1 = 0.0, mC2 = 0.0, mC3 = 0.0, mC4 = 0.0, mC5 = 0.0;
  double mK1 = 0.0;
  double mK1Comp = 0.0;
  int mResCompMode = 0;
  double mSmootherCoeff2 = 0.0;

  // Values of the tick formulas that change only with the settings (cached products).
  double mDenom0 = 1.0; // 1 + k G4
  double mDenom1 = 1.0; // 1 + k1Comp c2 c3 c5 c4
  double mQ = 0.0; // 2 / g2
  double mOnePlusG2 = 1.0; // 1 + g2
  double mC354 = 0.0; // c3 c5 c4
  double mC54 = 0.0; // c5 c4
  // Gains times 16 (exact): the saturation's table position is 16 x (see SaturationCurve::at16).
  double mG16 = 0.0;
  double mC1x16 = 0.0;
  double mK1Comp16 = 0.0;
};
