// See MorphController.h: the filter shapes of points, their blends for the audio thread and for
// the displays, the note anchoring of a blend and the identity of the sound at the position.
#include "morph/MorphController.h"

#include "morph/IMorphHost.h"
#include "dsp/StageCoeffs.h"

#include <algorithm>
#include <cmath>

namespace yarvo::morph
{
namespace
{

/// kMorphParams row per parameter index (-1 for none), for lookups on the audio thread.
constexpr std::array<int, kNumParams> kRowOf = [] {
  // Parameters outside kMorphParams keep -1. The table is built at compile time, so each lookup on
  // the audio thread is a single array read.
  std::array<int, kNumParams> rows{};
  rows.fill(-1);
  for (int r = 0; r < kNumMorphParams; ++r)
    rows[at(kMorphParams[at(r)].param)] = r;
  return rows;
}();

// The order u, y1, y2, y3, y4 matches MainFilterShape::stage and MainFilterGroup::stage.
std::array<double, 5> stageArray(const StageCoeffs& c) { return {c.u, c.y1, c.y2, c.y3, c.y4}; }

int nearestInt(double v, int lo, int hi)
{
  // A value that is not finite gives lo. Other values are clamped and then rounded, so 2.6 in 0..5
  // gives 3 and 7 gives 5.
  return std::isfinite(v)
      ? static_cast<int>(std::lround(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))))
      : lo;
}

/// The nearest MIDI note of a frequency and its distance from it in cents; false for no frequency.
bool nearestNote(double hz, int& note, double& cents)
{
  // Written as !(hz > 0.0) so that NaN, zero and negative frequencies are all rejected.
  if (!(hz > 0.0) || !std::isfinite(hz))
    return false;
  // Gives the fractional MIDI note, with 440 Hz as note 69 and 12 notes per octave. For example,
  // 450 Hz gives 69.389, which rounds to note 69 at 38.9 cents.
  const double exact = 12.0 * std::log2(hz / 440.0) + 69.0;
  note = static_cast<int>(std::lround(exact));
  cents = std::abs(exact - note) * 100.0;
  return true;
}

/// The first point with the largest positive weight, or -1 when no weight is positive.
int dominantPoint(const Weights& weights)
{
  // Starting at -1 and 0 means only a strictly positive weight can win. The strict comparison
  // keeps the lower index on ties, and NaN weights never win.
  int dominant = -1;
  double largest = 0.0;
  for (int i = 0; i < kNumPoints; ++i)
    if (weights[at(i)] > largest)
    {
      largest = weights[at(i)];
      dominant = i;
    }
  return dominant;
}

} // namespace

double MorphController::plainValue(const MorphPoint& point, int param) const
{
  const IParam* p = plugin->param(param);
  // The point stores normalised values, and the host parameter turns them into plain ones. param
  // must be a kMorphParams row, otherwise kRowOf gives -1.
  return p->Constrain(p->FromNormalized(point.values[at(kRowOf[at(param)])]));
}

bool MorphController::pointFilterShape(const MorphPoint& point, std::array<double, 5>& stage, double& fb, int& passType,
                                       double& depth, double& tilt) const
{
  const MainFilterGroup& g = kMainFilterGroup;
  // The stored switch is normalised, and above 0.5 counts as on. In that case the user-blend
  // weights are read directly, and passType, depth and tilt are zeroed so no stale values remain.
  if (point.values[at(kRowOf[at(g.on)])] > 0.5)
  {
    for (size_t k = 0; k < g.stage.size(); ++k)
      stage[k] = plainValue(point, g.stage[k]);
    fb = plainValue(point, g.fb);
    passType = 0;
    depth = tilt = 0.0;
    return true;
  }
  // Otherwise the pass type is rounded into 0..kNumMainClasses-1, and the stage weights and
  // feedback are derived from it. The return value says which form the point uses.
  passType = nearestInt(plainValue(point, g.passType), 0, kNumMainClasses - 1);
  depth = plainValue(point, g.depth);
  tilt = plainValue(point, g.tilt);
  stage = stageArray(computeStageCoeffs(passType, depth, tilt));
  fb = impliedFeedback(passType);
  return false;
}

bool MorphController::pointPreFilterShape(const MorphPoint& point, const PreFilterGroup& group, PreWeights& weights,
                                          int& passType) const
{
  // Same rule as the main filter: the switch decides between the user-blend weights and the
  // weights implied by the pass type's class.
  if (point.values[at(kRowOf[at(group.on)])] > 0.5)
  {
    weights = {plainValue(point, group.lp), plainValue(point, group.hp), plainValue(point, group.bp)};
    passType = 0;
    return true;
  }
  passType = nearestInt(plainValue(point, group.passType), 0, kNumPrePassTypes - 1);
  weights = preClassWeights(kPrePassTypeClass[at(passType)]);
  return false;
}

bool MorphController::blendMainShape(const MorphRig& rig, const Weights& weights, double tolerance,
                                     MainFilterShape& shape, std::array<ClassMix, kNumMainClasses>* mix) const
{
  std::array<double, kNumMainClasses> classWeight{}, depthSum{}, tiltSum{};
  std::array<double, 5> stageSum{};
  double fbSum = 0.0, userSum = 0.0;
  // The dominant point is found first, so a position where no point has weight returns before
  // anything is summed.
  const int dominant = dominantPoint(weights);
  // No point sounds: there is no blended shape (the caller keeps the live one).
  if (dominant < 0)
    return false;
  for (int i = 0; i < kNumPoints; ++i)
  {
    const double w = weights[at(i)];
    if (!(w > 0.0))
      continue;
    std::array<double, 5> stage{};
    double fb = 0.0, depth = 0.0, tilt = 0.0;
    int passType = 0;
    // User-blend points add their stage weights and feedback directly. Pass-type points are
    // grouped by class, so depth and tilt are averaged as parameters rather than as coefficients.
    if (pointFilterShape(rig.points[at(i)], stage, fb, passType, depth, tilt))
    {
      for (size_t k = 0; k < 5; ++k)
        stageSum[k] += w * stage[k];
      fbSum += w * fb;
      userSum += w;
    }
    else
    {
      classWeight[at(passType)] += w;
      depthSum[at(passType)] += w * depth;
      tiltSum[at(passType)] += w * tilt;
    }
  }
  int classes = 0, lastClass = 0;
  double lastDepth = 0.0, lastTilt = 0.0;
  // For example, two class-2 points weighted 0.6 and 0.4 with depths 0.2 and 0.7 give a mean depth
  // of 0.4. Coefficients are then computed once at that mean and scaled by 1.0. The sums are never
  // divided by the total weight.
  for (int c = 0; c < kNumMainClasses; ++c)
  {
    const double wc = classWeight[at(c)];
    if (!(wc > 0.0))
      continue;
    const double depth = depthSum[at(c)] / wc, tilt = tiltSum[at(c)] / wc;
    const std::array<double, 5> stage = stageArray(computeStageCoeffs(c, depth, tilt));
    for (size_t k = 0; k < 5; ++k)
      stageSum[k] += wc * stage[k];
    fbSum += wc * impliedFeedback(c);
    ++classes;
    lastClass = c;
    lastDepth = depth;
    lastTilt = tilt;
    // Only classes with weight are written, so the caller must clear mix beforehand.
    if (mix)
      (*mix)[at(c)] = {wc, depth, tilt};
  }

  shape.stage = stageSum;
  shape.fb = fbSum;
  // When there is a single class and no user-blend point, the blend can be described by that one
  // pass type with its mean depth and tilt.
  if (classes == 1 && userSum == 0.0)
  {
    shape.userBlend = false;
    shape.passType = lastClass;
    shape.depth = lastDepth;
    shape.tilt = lastTilt;
    return true;
  }
  std::array<double, 5> stage{};
  double fb = 0.0;
  // Otherwise the dominant point's own passType, depth and tilt describe the shape. The result is
  // flagged userBlend when the dominant point is itself a user blend, or when any blended stage
  // weight differs from its own by more than the tolerance (0.03 against 0.01, for example).
  const bool dominantIsUserBlend =
      pointFilterShape(rig.points[at(dominant)], stage, fb, shape.passType, shape.depth, shape.tilt);
  double largestDifference = 0.0;
  for (size_t k = 0; k < 5; ++k)
    largestDifference = std::max(largestDifference, std::abs(stageSum[k] - stage[k]));
  shape.userBlend = dominantIsUserBlend || largestDifference > tolerance;
  return true;
}

bool MorphController::blendPreShape(const MorphRig& rig, const PreFilterGroup& group, const Weights& weights,
                                    double tolerance, PreFilterParamShape& shape,
                                    std::array<double, kNumPrePassTypes>* passTypeWeights) const
{
  const int dominant = dominantPoint(weights);
  if (dominant < 0)
    return false;
  // All weighted points contribute, user blends and pass types alike. The reported pass type is
  // the dominant point's.
  const PreWeights sum = sumPreShapes(rig, group, weights, passTypeWeights);
  PreWeights own{};
  int passType = 0;
  const bool dominantIsUserBlend = pointPreFilterShape(rig.points[at(dominant)], group, own, passType);
  const double difference = std::max({std::abs(sum.lp - own.lp), std::abs(sum.hp - own.hp), std::abs(sum.bp - own.bp)});
  shape = {sum.lp, sum.hp, sum.bp, dominantIsUserBlend || difference > tolerance, passType};
  return true;
}

MainFilterShape MorphController::blendMainFilterShapeAudio(const Weights& weights, double tolerance) const
{
  MainFilterShape shape;
  // Reads the audio copy of the rig and collects no class mix. A position with no weight falls
  // back to the live parameters.
  if (!blendMainShape(mAudio.rig, weights, tolerance, shape, nullptr))
    return liveMainShape();
  return shape;
}

PreWeights MorphController::sumPreShapes(const MorphRig& rig, const PreFilterGroup& group, const Weights& weights,
                                         std::array<double, kNumPrePassTypes>* passTypeWeights) const
{
  // passTypeWeights is added to and never cleared here, so callers must zero it first, as
  // blendPreFilterShape does.
  PreWeights sum{0.0, 0.0, 0.0};
  for (int i = 0; i < kNumPoints; ++i)
  {
    const double w = weights[at(i)];
    if (!(w > 0.0))
      continue;
    PreWeights pw{};
    int passType = 0;
    const bool userBlend = pointPreFilterShape(rig.points[at(i)], group, pw, passType);
    sum.lp += w * pw.lp;
    sum.hp += w * pw.hp;
    sum.bp += w * pw.bp;
    if (!userBlend && passTypeWeights)
      (*passTypeWeights)[at(passType)] += w;
  }
  return sum;
}

PreWeights MorphController::blendPreFilterShapeAudio(const PreFilterGroup& group, const Weights& weights) const
{
  return sumPreShapes(mAudio.rig, group, weights, nullptr);
}

void MorphController::uiShapeWeights(Weights& weights) const
{
  const MorphRig& rig = mState.rig;
  // Uses the UI rig at the current position with the edit point heard alone, then sharpens the
  // weights by shapeContrast under the current model.
  rig.weightsAt(positionX(), positionY(), weights);
  sharpenWeights(weights, contrastExponent(rig.shapeContrast, rig.model));
}

MainFilterShape MorphController::blendMainFilterShape(double tolerance) const
{
  std::array<ClassMix, kNumMainClasses> mix{};
  return mainFilterShapeMix(mix, tolerance);
}

MainFilterShape MorphController::mainFilterShapeMix(std::array<ClassMix, kNumMainClasses>& mix, double tolerance) const
{
  // Cleared so that classes absent from the blend read as zero weight.
  mix = {};
  Weights weights{};
  uiShapeWeights(weights);
  MainFilterShape shape;
  if (!blendMainShape(mState.rig, weights, tolerance, shape, &mix))
    return liveMainShape();
  return shape;
}

bool withinMixTolerance(std::span<const double> a, std::span<const double> b)
{
  // Written as !(... <= ...) so that a NaN difference counts as a mismatch. b must be at least as
  // long as a.
  for (size_t i = 0; i < a.size(); ++i)
    if (!(std::abs(a[i] - b[i]) <= kMixMatchTolerance))
      return false;
  return true;
}

MainFilterShape soundingMainShape(const MorphController* morph, bool liveUserBlend, MainClassMix& mix)
{
  mix = {};
  // Without a controller, only the caller's user-blend flag is set, and the rest is a default
  // shape.
  if (!morph)
  {
    MainFilterShape live;
    live.userBlend = liveUserBlend;
    return live;
  }
  const MorphController& m = *morph;
  if (m.isActive() && m.state().rig.editPoint < 0)
    return m.mainFilterShapeMix(mix, MorphController::kShapeTolerance);
  // When the morph is off or a point is being edited, the live shape is returned. Its class mix is
  // reported only if the blend would also be a user blend whose stage weights lie within 0.01 of
  // the live ones.
  const MainFilterShape live = m.mainFilterShape(MorphController::kShapeTolerance);
  if (live.userBlend)
  {
    MainClassMix blendMix{};
    const MainFilterShape blended = m.mainFilterShapeMix(blendMix, MorphController::kShapeTolerance);
    if (blended.userBlend && withinMixTolerance(blended.stage, live.stage))
      mix = blendMix;
  }
  return live;
}

MainFilterShape MorphController::mainFilterShape(double tolerance) const
{
  // The blend is used only when the morph is active and no point is being edited; otherwise the
  // shape comes from the live parameters.
  if (isActive() && mState.rig.editPoint < 0)
    return blendMainFilterShape(tolerance);
  return liveMainShape();
}

PreFilterParamShape MorphController::blendPreFilterShape(const PreFilterGroup& group, double tolerance,
                                                         std::array<double, kNumPrePassTypes>* passTypeWeights) const
{
  // Cleared here because sumPreShapes only adds to it.
  if (passTypeWeights)
    passTypeWeights->fill(0.0);
  Weights weights{};
  uiShapeWeights(weights);
  PreFilterParamShape shape;
  if (!blendPreShape(mState.rig, group, weights, tolerance, shape, passTypeWeights))
    return livePreShape(group);
  return shape;
}

PreFilterParamShape MorphController::preFilterShape(const PreFilterGroup& group, double tolerance) const
{
  if (isActive() && mState.rig.editPoint < 0)
    return blendPreFilterShape(group, tolerance);
  return livePreShape(group);
}

MainFilterShape MorphController::liveMainShape() const
{
  // Value() is the parameter's plain value, so no conversion from normalised is needed, unlike
  // plainValue.
  const auto value = [this](int param) { return plugin->param(param)->Value(); };
  const MainFilterGroup& g = kMainFilterGroup;
  MainFilterShape shape;
  if (value(g.on) > 0.5)
  {
    for (size_t k = 0; k < g.stage.size(); ++k)
      shape.stage[k] = value(g.stage[k]);
    shape.fb = value(g.fb);
    shape.userBlend = true;
    return shape;
  }
  shape.passType = nearestInt(value(g.passType), 0, kNumMainClasses - 1);
  shape.depth = value(g.depth);
  shape.tilt = value(g.tilt);
  shape.stage = stageArray(computeStageCoeffs(shape.passType, shape.depth, shape.tilt));
  shape.fb = impliedFeedback(shape.passType);
  return shape;
}

PreFilterParamShape MorphController::livePreShape(const PreFilterGroup& group) const
{
  const auto value = [this](int param) { return plugin->param(param)->Value(); };
  if (value(group.on) > 0.5)
    return {value(group.lp), value(group.hp), value(group.bp), true, 0};
  const int passType = nearestInt(value(group.passType), 0, kNumPrePassTypes - 1);
  const PreWeights w = preClassWeights(kPrePassTypeClass[at(passType)]);
  return {w.lp, w.hp, w.bp, false, passType};
}

bool MorphController::blendNeedsUserBlend() const
{
  Weights weights{};
  uiShapeWeights(weights);
  MainFilterShape main;
  // True as soon as the main filter or either pre-filter needs user-blend weights. False when no
  // point has weight, because the blends then return false.
  if (blendMainShape(mState.rig, weights, kShapeTolerance, main, nullptr) && main.userBlend)
    return true;
  for (const PreFilterGroup& group : kPreFilterGroups)
  {
    PreFilterParamShape pre;
    if (blendPreShape(mState.rig, group, weights, kShapeTolerance, pre, nullptr) && pre.userBlend)
      return true;
  }
  return false;
}

bool MorphController::isAnchoredInBlend(int cutoffParam) const
{
  // Only the three cutoffs that have note-anchor switches can be anchored.
  if (cutoffParam != par_main_cutoff_hz && cutoffParam != par_preFlt_A_hz && cutoffParam != par_preFlt_B_hz)
    return false;
  const MorphRig& rig = mState.rig;
  const double x = positionX(), y = positionY();
  const int row = kRowOf[at(cutoffParam)];
  Values values{};
  rig.blendAt(x, y, values);
  const IParam* param = plugin->param(cutoffParam);
  int note = 0;
  double cents = 0.0;
  // The blended cutoff must lie within 25 cents of a note. At 450 Hz it is 38.9 cents off, so the
  // result is false.
  if (!nearestNote(param->Constrain(param->FromNormalized(values[at(row)])), note, cents) || cents > 25.0)
    return false;
  Weights weights{};
  // Unsharpened weights are used here. A point counts when its weight exceeds 0.001, its anchor
  // bit is set and its own cutoff rounds to the same note.
  rig.weightsAt(x, y, weights);
  const uint32_t bit = anchorBit(cutoffParam);
  for (int i = 0; i < kNumPoints; ++i)
  {
    const MorphPoint& point = rig.points[at(i)];
    int own = 0;
    double ownCents = 0.0;
    if (weights[at(i)] > 0.001 && (point.anchorMask & bit) &&
        nearestNote(plainValue(point, cutoffParam), own, ownCents) && own == note)
      return true;
  }
  return false;
}

uint64_t MorphController::rigGeneration() const
{
  // Compares the whole rig member by member on every call and bumps the counter on any change. The
  // cached copy and the counter are updated from this const method.
  if (mGenerationRig != mState.rig)
  {
    mGenerationRig = mState.rig;
    ++mRigGeneration;
  }
  return mRigGeneration;
}

PatchIdentity MorphController::nearestPointIdentity() const
{
  const double x = positionX(), y = positionY();
  DominantPoint& d = mDominant;
  const uint64_t generation = rigGeneration();
  // The cached dominant point is recomputed only when the position or the rig generation changes.
  if (!d.known || d.x != x || d.y != y || d.rigGeneration != generation)
  {
    Weights weights{};
    mState.rig.weightsAt(x, y, weights);
    // maxWeightPoint returns 0 when all weights are zero, so d.point is always a valid index.
    d.point = MorphRig::maxWeightPoint(weights);
    d.weight = weights[at(d.point)];
    d.x = x;
    d.y = y;
    d.rigGeneration = generation;
    d.known = true;
  }
  // An identity is returned only when one point holds more than 0.9 of the weight. A weight of
  // 0.95 gives that point's identity marked modified, while 0.85 gives an empty one.
  if (!(d.weight > 0.9))
    return {};
  PatchIdentity identity = pointIdentities[at(d.point)];
  if (d.weight < 1.0)
    identity.modified = true;
  return identity;
}

} // namespace yarvo::morph
