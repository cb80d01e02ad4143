// See MorphPadGeometry.h.
#include "morph/pad/MorphPadGeometry.h"

#include "morph/MorphState.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace yarvo::morph
{
namespace
{

constexpr int kGroupPasses = 8; ///< passes of the group, yield and spread rules
constexpr int kObstaclePasses = 4; ///< passes that try to free a moving point from still points
/// A drawn centre further than this from the field position counts as pinned by the border.
constexpr float kFitSlack = 0.01f;

constexpr bool has(uint32_t mask, int i) { return (mask >> i) & 1u; }
constexpr uint32_t bit(int i) { return 1u << i; }

float distance(PadPos a, PadPos b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// The bound tested first wins, so a range narrower than nothing still gives one answer.
float clampAxis(float v, float low, float high)
{
  // The high bound is tested first, so a range narrower than nothing still gives one answer: with
  // low 18 and high 12, v = 15 gives 12 because 15 > 12, and v = 5 gives 18.
  if (v > high)
    return high;
  if (v < low)
    return low;
  return v;
}

} // namespace

MorphPadGeometry::MorphPadGeometry(IMorphPadModel& model)
  : mModel(&model),
    mState(&model.state())
{}

float MorphPadGeometry::pointScale() const { return static_cast<float>(mState->pointScale); }

float MorphPadGeometry::collisionRadius(int i) const
{
  const float d = discRadius();
  // An inactive point collides with half the disc radius, so active discs may nearly cover it.
  return mState->rig.points[static_cast<size_t>(i)].active ? d : d * 0.5f;
}

// ---- geometry update ----

uint32_t MorphPadGeometry::updateGeometry(const IRECT& bounds)
{
  mBounds = bounds;
  const float w = bounds.W(), h = bounds.H();
  // The negated test also rejects a NaN height; without a height nothing is stored in the rig and
  // no point moves.
  if (!(h > 0.f))
    return 0;
  MorphRig& rig = mModel->padRig();
  // A zero width keeps the rig's previous aspect instead of storing 0.
  if (w / h > 0.f)
    rig.aspect = static_cast<double>(w / h);
  // Snap radii are in units of the pad's height: at point scale 1 the disc radius is 18 px, so a
  // 360 px tall pad gives 0.05.
  rig.snapRadius = static_cast<double>(std::max(0.f, discRadius() / h));
  rig.teleportSnapRadius = static_cast<double>(std::max(0.f, teleportRadius() / h));
  return fitPointsToDiscs();
}

uint32_t MorphPadGeometry::fitPointsToDiscs()
{
  uint32_t moved = 0;
  // Point 0 is always drawn; stillPoints(0) adds points 1 up to kNumEditablePoints - 1 and every
  // higher point that is active.
  const uint32_t drawn = bit(kTeleportPoint) | stillPoints(0);
  for (int i = 0; i < kNumPoints; ++i)
  {
    const float margin = marginOf(i);
    // On a pad that cannot hold a disc every point would be pinned onto one line: leave them.
    if (!has(drawn, i) || mBounds.W() < 2.f * margin || mBounds.H() < 2.f * margin)
      continue;
    const PadPos at = positionOf(i);
    const PadPos centre = clampInset(at, margin);
    // Only a shift of more than kFitSlack pixels counts, so a point already inside its margin
    // keeps its exact field position; a point at field x 0 on a 400 px pad with margin 18 is
    // placed at x = 18 / 400 = 0.045.
    if (std::abs(centre.x - at.x) > kFitSlack || std::abs(centre.y - at.y) > kFitSlack)
    {
      place(i, centre);
      moved |= bit(i);
    }
  }
  return moved;
}

// ---- mapping ----

PadPos MorphPadGeometry::toScreen(double x, double y) const
{
  // Field y grows upward, so y 0 maps to the bottom edge: (0.5, 0.25) on a 400 by 200 pad at the
  // origin gives (200, 150).
  return {mBounds.L + mBounds.W() * static_cast<float>(x), mBounds.B - mBounds.H() * static_cast<float>(y)};
}

FieldPos MorphPadGeometry::toField(PadPos p) const
{
  // Without this guard the divisions below would divide by zero.
  if (!hasArea())
    return {};
  return {(static_cast<double>(p.x) - mBounds.L) / mBounds.W(),
          1.0 - (static_cast<double>(p.y) - mBounds.T) / mBounds.H()};
}

PadPos MorphPadGeometry::clampInset(PadPos p, float margin) const
{
  return {clampAxis(p.x, mBounds.L + margin, mBounds.R - margin),
          clampAxis(p.y, mBounds.T + margin, mBounds.B - margin)};
}

PadPos MorphPadGeometry::positionOf(int i) const
{
  const MorphPoint& point = mState->rig.points[static_cast<size_t>(i)];
  return toScreen(point.x, point.y);
}

PadPos MorphPadGeometry::pointScreenPos(int i) const { return clampInset(positionOf(i), marginOf(i)); }

PadPos MorphPadGeometry::markerScreenPos(double x, double y) const
{
  return clampInset(toScreen(x, y), markerRadius());
}

FieldPos MorphPadGeometry::morphPositionAt(float x, float y) const
{
  // On a pad narrower than twice the marker radius the inset clamp can land outside the pad, so
  // the field clamp keeps the result within 0 to 1.
  const FieldPos f = toField(clampInset({x, y}, markerRadius()));
  return {std::clamp(f.x, 0.0, 1.0), std::clamp(f.y, 0.0, 1.0)};
}

void MorphPadGeometry::place(int i, PadPos p)
{
  // A pad without area or a non-finite pixel leaves the point where it is.
  if (!hasArea() || !std::isfinite(p.x) || !std::isfinite(p.y))
    return;
  const FieldPos f = toField(p);
  MorphPoint& point = mModel->padRig().points[static_cast<size_t>(i)];
  point.x = std::clamp(f.x, 0.0, 1.0);
  point.y = std::clamp(f.y, 0.0, 1.0);
}

// ---- hit tests ----

namespace
{
bool within(PadPos centre, float x, float y, float radius)
{
  const float dx = x - centre.x, dy = y - centre.y;
  // Squared distances avoid a square root; a pixel exactly on the rim counts as a hit.
  return dx * dx + dy * dy <= radius * radius;
}
} // namespace

bool MorphPadGeometry::hitMarker(float x, float y, double morphX, double morphY) const
{
  return within(markerScreenPos(morphX, morphY), x, y, markerRadius());
}

bool MorphPadGeometry::hitTeleport(float x, float y) const
{
  return within(teleportScreenPos(), x, y, teleportRadius());
}

int MorphPadGeometry::hitPoint(float x, float y) const
{
  int best = -1;
  float bestSquared = 0.f;
  // Point 0 is skipped here because pointAt tests it first.
  for (int i = 1; i < kNumEditablePoints; ++i)
  {
    const PadPos c = pointScreenPos(i);
    const float dx = x - c.x, dy = y - c.y, squared = dx * dx + dy * dy;
    const float r = collisionRadius(i);
    // The strict comparison keeps the lower-numbered point when two centres are equally near.
    if (squared <= r * r && (best < 0 || squared < bestSquared))
    {
      best = i;
      bestSquared = squared;
    }
  }
  return best;
}

int MorphPadGeometry::pointAt(float x, float y) const { return hitTeleport(x, y) ? kTeleportPoint : hitPoint(x, y); }

// ---- collision rules ----

float MorphPadGeometry::maxOverlap(int i, uint32_t set, PadPos p) const
{
  float overlap = 0.f;
  const float ci = collisionRadius(i);
  // Point 0 is never an obstacle; a point clear of all others gives a negative overlap, which the
  // start value of 0 hides.
  for (int j = 1; j < kNumPoints; ++j)
    if (j != i && has(set, j))
      overlap = std::max(overlap, ci + collisionRadius(j) - distance(p, obstacle(j)));
  return overlap;
}

void MorphPadGeometry::settle(int i, uint32_t set, PadPos& p) const
{
  const float d = discRadius();
  p = clampInset(p, d);
  const float q = maxOverlap(i, set, p);
  if (q <= kOverlapTolerance)
    return;
  // A disc within tolerance of a wall is shifted by its overlap away from that wall on that axis
  // (D 18, L 0, p.x 18, q 5 gives 23); in a corner both axes shift, and the final clamp keeps the
  // disc inside.
  if (p.x <= mBounds.L + d + kOverlapTolerance)
    p.x += q;
  else if (p.x >= mBounds.R - d - kOverlapTolerance)
    p.x -= q;
  if (p.y <= mBounds.T + d + kOverlapTolerance)
    p.y += q;
  else if (p.y >= mBounds.B - d - kOverlapTolerance)
    p.y -= q;
  p = clampInset(p, d);
}

void MorphPadGeometry::pushFromSet(int i, uint32_t set, PadPos& p) const
{
  const float ci = collisionRadius(i);
  for (int j = 1; j < kNumPoints; ++j)
    if (j != i && has(set, j))
      pushApart(p, obstacle(j), ci + collisionRadius(j), i, j);
}

void MorphPadGeometry::writeBack(int i, PadPos p)
{
  // An exact float comparison: only a point whose rule position changed is written, so rounding
  // through toField cannot creep in.
  const PadPos was = obstacle(i);
  if (p.x != was.x || p.y != was.y)
    place(i, p);
}

uint32_t MorphPadGeometry::movingGroup(int lead) const
{
  // The selection moves with the lead only when it holds the lead; otherwise the lead moves alone.
  const uint32_t selection = mState->selection & kAllPointsMask;
  return has(selection, lead) ? selection : bit(lead);
}

uint32_t MorphPadGeometry::stillPoints(uint32_t moving) const
{
  uint32_t still = 0;
  for (int j = 1; j < kNumPoints; ++j)
    if (!has(moving, j) && (j < kNumEditablePoints || mState->rig.points[static_cast<size_t>(j)].active))
      still |= bit(j);
  return still;
}

void MorphPadGeometry::captureStartPositions()
{
  for (int i = 0; i < kNumPoints; ++i)
  {
    // Kept in field units, so a resize during the drag is mapped through the new bounds.
    startX[static_cast<size_t>(i)] = mState->rig.points[static_cast<size_t>(i)].x;
    startY[static_cast<size_t>(i)] = mState->rig.points[static_cast<size_t>(i)].y;
  }
}

void MorphPadGeometry::dragPoints(int lead, float x, float y)
{
  if (!hasArea() || lead < 0 || lead >= kNumPoints || !std::isfinite(x) || !std::isfinite(y))
    return;
  const uint32_t moving = movingGroup(lead);
  std::array<PadPos, kNumPoints> before{};
  // Positions before this event, used by pushOutOfObstacles to undo a move that made an overlap
  // worse.
  for (int i = 0; i < kNumPoints; ++i)
    if (has(moving, i))
      before[static_cast<size_t>(i)] = pointScreenPos(i);

  // Every member moves by the lead's offset from its own start: lead start (100, 100) and mouse
  // (130, 90) give dx 30, dy -10 for each, each clamped by its own margin.
  const auto startOf = [&](int i) {
    return clampInset(toScreen(startX[static_cast<size_t>(i)], startY[static_cast<size_t>(i)]), marginOf(i));
  };
  const PadPos leadStart = startOf(lead);
  const float dx = x - leadStart.x, dy = y - leadStart.y;
  for (int i = 0; i < kNumPoints; ++i)
    if (has(moving, i))
    {
      const PadPos s = startOf(i);
      place(i, clampInset({s.x + dx, s.y + dy}, marginOf(i)));
    }

  // A single moving point has no group members to separate.
  if (std::popcount(moving) >= 2)
    separateGroup(moving, lead);
  yieldOthers(moving, lead);
  pushOutOfObstacles(moving, lead, before);
}

void MorphPadGeometry::separateGroup(uint32_t moving, int lead)
{
  // Point 0 takes no part in the group rules; when it leads, the anchor is unused.
  const uint32_t group = moving & ~bit(kTeleportPoint);
  const bool hasLead = lead != kTeleportPoint;
  const PadPos anchor = hasLead ? obstacle(lead) : PadPos{};
  for (int pass = 0; pass < kGroupPasses; ++pass)
    for (int i = 1; i < kNumPoints; ++i)
    {
      if (!has(group, i) || i == lead)
        continue;
      PadPos p = obstacle(i);
      // The lead is left out of the set and kept as an anchor that is pushed from but never moved,
      // so it stays under the mouse.
      pushFromSet(i, group & ~bit(lead), p);
      if (hasLead)
        pushOutside(p, anchor, collisionRadius(i) + collisionRadius(lead));
      settle(i, group, p);
      writeBack(i, p);
    }
}

void MorphPadGeometry::pushFromGroup(PadPos& p, uint32_t moving, int lead, int i) const
{
  const float ci = collisionRadius(i);
  for (int j = 1; j < kNumPoints; ++j)
    if (has(moving, j) && j != lead)
      pushOutside(p, obstacle(j), ci + collisionRadius(j));
  if (lead != kTeleportPoint)
    pushOutside(p, obstacle(lead), ci + collisionRadius(lead));
}

void MorphPadGeometry::yieldOthers(uint32_t moving, int lead)
{
  const uint32_t still = stillPoints(moving);
  const uint32_t group = moving & ~bit(kTeleportPoint);
  // Still points restart from their drag-start positions on every event, so a point pushed aside
  // springs back once the group has passed.
  for (int i = 1; i < kNumEditablePoints; ++i)
    if (!has(moving, i))
    {
      MorphPoint& point = mModel->padRig().points[static_cast<size_t>(i)];
      point.x = startX[static_cast<size_t>(i)];
      point.y = startY[static_cast<size_t>(i)];
    }
  for (int pass = 0; pass < kGroupPasses; ++pass)
    for (int i = 1; i < kNumEditablePoints; ++i)
    {
      if (has(moving, i))
        continue;
      PadPos p = obstacle(i);
      pushFromSet(i, still, p);
      // The group's pushes come after the still points', so they win when the two conflict.
      pushFromGroup(p, moving, lead, i);
      settle(i, group | still, p);
      writeBack(i, p);
    }
}

void MorphPadGeometry::pushOutOfObstacles(uint32_t moving, int lead, const std::array<PadPos, kNumPoints>& before)
{
  const uint32_t still = stillPoints(moving);
  bool reverted = false;
  for (int i = 1; i < kNumPoints; ++i)
  {
    if (!has(moving, i))
      continue;
    PadPos p = obstacle(i);
    // Only moving points that overlap a still point beyond the tolerance are worked on.
    if (maxOverlap(i, still, p) <= kOverlapTolerance)
      continue;
    for (int pass = 0; pass < kObstaclePasses; ++pass)
    {
      pushFromSet(i, still, p);
      settle(i, still, p);
    }
    const float overlap = maxOverlap(i, still, p);
    const PadPos was = before[static_cast<size_t>(i)];
    // The point returns to its position before this event only when the overlap stays and is worse
    // than before (for example 6 px now against 3 px before).
    if (overlap > kOverlapTolerance && overlap > maxOverlap(i, still, was))
    {
      p = was;
      reverted = true;
    }
    writeBack(i, p);
  }
  // A reverted point stands where the still points did not yield to it, so they yield again.
  if (reverted)
    yieldOthers(moving, lead);
}

void MorphPadGeometry::spreadPoints(uint32_t prio)
{
  if (!hasArea())
    return;
  const uint32_t visible = stillPoints(0);
  std::array<int, kNumPoints> order{};
  for (int i = 0; i < kNumPoints; ++i)
    order[static_cast<size_t>(i)] = i;
  // Points in prio rank first, then inactive points, then active ones; the stable sort keeps index
  // order within a rank.
  const auto rank = [&](int i) {
    if (has(prio, i))
      return 0;
    return mState->rig.points[static_cast<size_t>(i)].active ? 2 : 1;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
  for (int pass = 0; pass < kGroupPasses; ++pass)
    for (const int i : order)
    {
      // visible never holds point 0, so point 0 is never moved here.
      if (!has(visible, i))
        continue;
      PadPos p = obstacle(i);
      pushFromSet(i, visible, p);
      settle(i, visible, p);
      writeBack(i, p);
    }
}

} // namespace yarvo::morph
