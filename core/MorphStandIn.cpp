// See MorphStandIn.h.
#include "core/MorphStandIn.h"

#include "core/StateNumbers.h"
#include "dsp/StageCoeffs.h"
#include "framework/plugin/PluginBase.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace korvel
{
namespace
{

// Written at the head of every morph block by serializeMorph; unserializeMorph steps over these
// four bytes without looking at them.
constexpr int kBlockVersion = 2;
// Number of f64 field settings after the field count. The reader keeps the first 17 and reads past
// any further ones, up to 256, so a block with more fields still loads.
constexpr int kFieldCount = 17;
// The four f64 values at the head of each point, in order: x, y, active and anchorMask.
constexpr int kPointHeaderCount = 4;
// One bit per morph point, so bits 0 to 16 with 17 points. A stored selection is masked with it,
// and any higher bits are dropped.
constexpr uint32_t kSelectionMask = (1u << kNumMorphPoints) - 1u;

// One point's start place and active flag, used only by seedPoints.
struct StartPosition
{
  double x, y;
  bool active;
};

// One entry per point, in point order. Points 1 to 5 start active; point 0 and points 6 to 16
// start inactive.
constexpr std::array<StartPosition, kNumMorphPoints> kStartPositions = {{
  {0.5, 0.5, false},    {0.5, 0.85, true},    {0.648, 0.608, true}, {0.591, 0.217, true},
  {0.409, 0.217, true}, {0.353, 0.608, true}, {0.82, 0.74, false},  {0.82, 0.6, false},
  {0.82, 0.46, false},  {0.82, 0.32, false},  {0.882, 0.74, false}, {0.882, 0.6, false},
  {0.882, 0.46, false}, {0.882, 0.32, false}, {0.944, 0.74, false}, {0.944, 0.6, false},
  {0.944, 0.46, false},
}};

/// The kMorphParams row of a parameter index, or -1.
constexpr std::array<int, yarvo::kNumParams> kMorphRowOf = [] {
  // Built at compile time. Every index starts at -1, then each kMorphParams row writes its row
  // number at its parameter's index. If a parameter appeared in two rows, the later row would win.
  std::array<int, yarvo::kNumParams> rows{};
  rows.fill(-1);
  for (int row = 0; row < yarvo::kNumMorphParams; ++row)
    rows[static_cast<size_t>(yarvo::kMorphParams[static_cast<size_t>(row)].param)] = row;
  return rows;
}();

// There is no bounds check: param must lie in 0 to kNumParams-1.
constexpr int rowOf(int param) { return kMorphRowOf[static_cast<size_t>(param)]; }

/// Reads the i32 count of a block part; -1 when it does not fit.
int getCount(const IByteChunk& chunk, int pos, int32_t& count) { return chunk.Get(&count, pos); }

/// Counts are unsigned in meaning: negative ones are as far out of range as huge ones.
bool countAbove(int32_t count, int32_t limit) { return count < 0 || count > limit; }

} // namespace

// Every point starts out with the same values, the plug-in's current normalised parameters, so
// seeding does not change the sound whatever point is used.
void MorphStandIn::seedPoints(const PluginBase& plugin)
{
  for (int i = 0; i < kNumMorphPoints; ++i)
  {
    MorphPointStandIn& point = points[static_cast<size_t>(i)];
    const StartPosition& start = kStartPositions[static_cast<size_t>(i)];
    point.x = start.x;
    // Points 0 to 5 get a y smaller than their table entry by 4.5/101. The rest take the table's y
    // as it is.
    point.y = i <= 5 ? start.y - 4.5 / 101.0 : start.y;
    point.active = start.active;
    point.anchorMask = 0;
    for (int row = 0; row < yarvo::kNumMorphParams; ++row)
      point.values[static_cast<size_t>(row)] =
        plugin.GetParam(yarvo::kMorphParams[static_cast<size_t>(row)].param)->GetNormalized();
  }
}

// editPoint is reset first so that every case ends at -1. For example, selection 0b1000 has one
// bit set, so editPoint becomes countr_zero = 3; selection 0b1010 leaves -1.
void MorphStandIn::updateEditPoint()
{
  editPoint = -1;
  if (std::popcount(selection) == 1 && (settingsMode || !lockSound))
    editPoint = std::countr_zero(selection);
}

// The selection is cleared before updateEditPoint runs, so editPoint follows the cleared selection
// and becomes -1.
void MorphStandIn::applyLockRule()
{
  if (!settingsMode && lockSound && lockPosition)
    selection = 0;
  updateEditPoint();
}

// Block layout: version, field count, 17 fields, point count, then for each point a header count,
// 4 header values, a pair count and (u32 id, f64 value) pairs. Last come the identity count and
// one identity record per point.
bool MorphStandIn::serializeMorph(IByteChunk& chunk) const
{
  ChunkWriter out(chunk);
  out.i32(kBlockVersion);
  out.i32(kFieldCount);
  // Field 7 holds the neighbour index of the current model. Clamping model to 0 to 4 keeps that
  // lookup inside the five-slot array. Fields 11 to 15 repeat all five slots.
  const int modelSlot = std::clamp(model, 0, 4);
  const double fields[kFieldCount] = {sigma,
                                      pointScale,
                                      static_cast<double>(editPoint),
                                      shapeContrast,
                                      static_cast<double>(model),
                                      kernelTail,
                                      tailPower,
                                      neighborIndex[static_cast<size_t>(modelSlot)],
                                      static_cast<double>(nnSamples),
                                      nnRadius,
                                      static_cast<double>(selection),
                                      neighborIndex[0],
                                      neighborIndex[1],
                                      neighborIndex[2],
                                      neighborIndex[3],
                                      neighborIndex[4],
                                      cutoffContrast};
  for (double value : fields)
    out.f64(value);
  out.i32(kNumMorphPoints);
  for (const MorphPointStandIn& point : points)
  {
    out.i32(kPointHeaderCount);
    out.f64(point.x);
    out.f64(point.y);
    out.f64(point.active ? 1.0 : 0.0);
    out.f64(static_cast<double>(point.anchorMask));
    out.i32(yarvo::kNumMorphParams);
    for (int row = 0; row < yarvo::kNumMorphParams; ++row)
    {
      out.u32(yarvo::kParamIds[static_cast<size_t>(yarvo::kMorphParams[static_cast<size_t>(row)].param)]);
      out.f64(point.values[static_cast<size_t>(row)]);
    }
  }
  out.i32(kNumMorphPoints);
  // ok() covers the writes made so far. Each writePatchIdentity call comes first in the && so that
  // every identity is still written after a failure.
  bool grew = out.ok();
  for (const state::PatchIdentityRecord& identity : identities)
    grew = state::writePatchIdentity(chunk, identity) && grew;
  return grew;
}

int MorphStandIn::unserializeMorph(const IByteChunk& chunk, int pos, const PluginBase& plugin)
{
  if (pos < 0 || state::bytesLeft(chunk, pos) < 4)
    return pos;
  pos += 4; // the block version is not tested

  // Field settings: all of them are read before any is applied.
  int32_t fieldCount = 0;
  // -1 means the count did not fit. The whole read then stops with -1.
  pos = getCount(chunk, pos, fieldCount);
  if (pos < 0)
    return -1;
  // No setting has been applied yet, so a count out of range leaves every field as it was.
  if (countAbove(fieldCount, 256))
    return pos;
  std::array<double, kFieldCount> field{};
  // A block with fewer than 17 fields leaves the later slots unmarked, so those settings are not
  // touched.
  std::array<bool, kFieldCount> has{};
  for (int32_t i = 0; i < fieldCount; ++i)
  {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    if (pos < 0)
      return -1;
    // Fields beyond the 17th are read only to move pos past them.
    if (i < kFieldCount)
    {
      field[static_cast<size_t>(i)] = value;
      has[static_cast<size_t>(i)] = true;
    }
  }
  // A field counts only if it was stored and is finite, so a NaN or infinite value keeps the
  // current setting.
  const auto present = [&](int i) { return has[static_cast<size_t>(i)] && std::isfinite(field[static_cast<size_t>(i)]); };
  const auto value = [&](int i) { return field[static_cast<size_t>(i)]; };

  if (present(0))
    sigma = std::clamp(value(0), 0.02, 2.0);
  if (present(1))
  {
    pointScale = std::clamp(value(1), 1.0, 2.0);
    // Both radii scale with pointScale. For example, 2.0 gives snapRadius 9/101 ≈ 0.089 and
    // teleportSnapRadius 7.5/101 ≈ 0.074.
    snapRadius = pointScale * 4.5 / 101.0;
    teleportSnapRadius = pointScale * 3.75 / 101.0;
  }
  // When field 10 is missing or is -1.0, the selection comes from field 2, the stored edit point.
  // A stored 3 becomes 0b1000; anything outside 0 to 16 selects nothing.
  if (present(10) && value(10) != -1.0)
    selection = static_cast<uint32_t>(truncatedBits(value(10))) & kSelectionMask;
  else
  {
    const int storedEditPoint = present(2) ? truncatedInt(value(2), -1, kNumMorphPoints, -1) : -1;
    selection = storedEditPoint >= 0 && storedEditPoint < kNumMorphPoints ? 1u << storedEditPoint : 0u;
  }
  updateEditPoint();
  // Unlike most fields, shapeContrast and cutoffContrast fall back to 0 when they are absent
  // instead of keeping their value.
  shapeContrast = present(3) ? std::clamp(value(3), 0.0, 1.0) : 0.0;
  if (present(4))
    model = static_cast<int>(std::round(std::clamp(value(4), 0.0, 4.0)));
  if (present(5))
    kernelTail = std::clamp(value(5), 0.0, 1.0);
  if (present(6))
    tailPower = std::clamp(value(6), 0.5, 6.0);
  // This uses the model just read, if any. Fields 11 to 15 come after it, so a per-slot entry
  // overrides field 7.
  if (present(7))
    neighborIndex[static_cast<size_t>(model)] = std::clamp(value(7), 0.5, 17.0);
  for (int entry = 0; entry < 5; ++entry)
    if (present(11 + entry))
      neighborIndex[static_cast<size_t>(entry)] = std::clamp(value(11 + entry), 0.5, 17.0);
  if (present(8))
    nnSamples = static_cast<int>(std::round(std::clamp(value(8), 5.0, 21.0)));
  if (present(9))
    nnRadius = std::clamp(value(9), 1.0, 4.0);
  cutoffContrast = present(16) ? std::clamp(value(16), 0.0, 1.0) : 0.0;

  // Points: each is applied as it is read.
  int32_t pointCount = 0;
  pos = getCount(chunk, pos, pointCount);
  if (pos < 0)
    return -1;
  // Up to 17 points. A block with fewer points leaves the remaining points unchanged.
  if (countAbove(pointCount, kNumMorphPoints))
    return pos;
  for (int32_t i = 0; i < pointCount; ++i)
  {
    // Each point is changed as soon as it is read. A read that fails partway leaves the earlier
    // points already updated.
    MorphPointStandIn& point = points[static_cast<size_t>(i)];
    int32_t headerCount = 0;
    pos = getCount(chunk, pos, headerCount);
    if (pos < 0)
      return -1;
    if (countAbove(headerCount, 256))
      return pos;
    // These values are kept when the header holds fewer than four items.
    double header[kPointHeaderCount] = {0.5, 0.5, 0.0, 0.0};
    for (int32_t h = 0; h < headerCount; ++h)
    {
      double item = 0.0;
      pos = chunk.Get(&item, pos);
      if (pos < 0)
        return -1;
      if (h < kPointHeaderCount)
        header[h] = item;
    }
    // A damaged position must not reach the weights: off-pad or not-a-number positions are pulled
    // back onto the pad.
    point.x = std::isfinite(header[0]) ? std::clamp(header[0], 0.0, 1.0) : 0.5;
    point.y = std::isfinite(header[1]) ? std::clamp(header[1], 0.0, 1.0) : 0.5;
    point.active = header[2] != 0.0;
    point.anchorMask = static_cast<uint32_t>(truncatedBits(header[3]));
    // Values are reset to defaults before the pairs are read, so a parameter with no pair gets its
    // default rather than the old value.
    for (int row = 0; row < yarvo::kNumMorphParams; ++row)
      point.values[static_cast<size_t>(row)] =
        plugin.GetParam(yarvo::kMorphParams[static_cast<size_t>(row)].param)->GetDefault(true);

    int32_t pairCount = 0;
    pos = getCount(chunk, pos, pairCount);
    if (pos < 0)
      return -1;
    if (countAbove(pairCount, 4096))
      return pos;
    bool hasGainOnDry = false, hasPtDepth = false;
    double variation = 0.0;
    for (int32_t p = 0; p < pairCount; ++p)
    {
      uint32_t id = 0;
      double item = 0.0;
      pos = chunk.Get(&id, pos);
      pos = chunk.Get(&item, pos);
      if (pos < 0)
        return -1;
      // Ids that match no parameter are skipped, along with their value.
      const int param = yarvo::paramIndexFromId(id);
      if (param < 0)
        continue;
      hasGainOnDry = hasGainOnDry || param == yarvo::par_gain_on_dry;
      hasPtDepth = hasPtDepth || param == yarvo::par_main_pt_depth;
      // A non-finite value falls back to the parameter's default, and finite values are clamped to
      // 0 to 1.
      const double normalized = std::isfinite(item) ? std::clamp(item, 0.0, 1.0)
                                                    : plugin.GetParam(param)->GetDefault(true);
      // The variation is noted even though it has no morph row; it is used below when depth and
      // tilt are missing.
      if (param == yarvo::par_main_pt_variation)
        variation = normalized;
      if (rowOf(param) >= 0)
        point.values[static_cast<size_t>(rowOf(param))] = normalized;
    }
    // A point with no gain-on-dry pair gets the normalised form of plain value 1.0, not the
    // parameter's default.
    if (!hasGainOnDry)
      point.values[static_cast<size_t>(rowOf(yarvo::par_gain_on_dry))] =
        plugin.GetParam(yarvo::par_gain_on_dry)->ToNormalized(1.0);
    // With no depth pair, depth and tilt are derived from the point's pass type and variation,
    // starting from depth 1 and tilt 0. Both are then clamped to 0 to 1.
    if (!hasPtDepth)
    {
      const IParam* passType = plugin.GetParam(yarvo::par_main_pass_type);
      const IParam* depthParam = plugin.GetParam(yarvo::par_main_pt_depth);
      const IParam* tiltParam = plugin.GetParam(yarvo::par_main_pt_tilt);
      const int type = static_cast<int>(
        std::round(passType->FromNormalized(point.values[static_cast<size_t>(rowOf(yarvo::par_main_pass_type))])));
      double depth = 1.0, tilt = 0.0;
      ptVariationToDepthTilt(type, plugin.GetParam(yarvo::par_main_pt_variation)->FromNormalized(variation),
                                    depth, tilt);
      point.values[static_cast<size_t>(rowOf(yarvo::par_main_pt_depth))] =
        std::clamp(depthParam->ToNormalized(depth), 0.0, 1.0);
      point.values[static_cast<size_t>(rowOf(yarvo::par_main_pt_tilt))] =
        std::clamp(tiltParam->ToNormalized(tilt), 0.0, 1.0);
    }
  }

  // Identities: missing ones are no failure.
  for (state::PatchIdentityRecord& identity : identities)
    identity = {};
  // Every identity is cleared first, so any the block does not hold stay empty.
  int32_t identityCount = 0;
  const int afterCount = getCount(chunk, pos, identityCount);
  // A missing or out-of-range count returns pos from before the count, not -1, so the points and
  // fields already read still stand.
  if (afterCount < 0 || countAbove(identityCount, kNumMorphPoints))
    return pos;
  pos = afterCount;
  for (int32_t i = 0; i < identityCount; ++i)
  {
    const int next = state::readPatchIdentity(chunk, pos, identities[static_cast<size_t>(i)]);
    // If a record reads nothing, pos is unchanged, the loop stops and the rest of the identities
    // stay empty.
    if (next == pos)
      break;
    pos = next;
  }
  return pos;
}

} // namespace korvel
