// The morph block of the state chunk, written from and read into the controller's UI rig, its
// selection, point scale and point identities. UI thread.
//
// Layout: i32 version 2 | i32 field count | f64 fields | i32 point count | per point: i32 header
// count, f64 x, y, active, anchor mask, i32 pair count, {u32 stable id, f64 normalised value} per
// kMorphParams row | i32 identity count | patch identity records.
//
// Every number is outside input: non-finite values never reach the rig, doubles are checked before
// they are converted to integers, and a count beyond its limit ends the read with -1, because the
// reader could not tell where the data after it starts.
#include "morph/MorphPersistence.h"

#include "morph/IMorphHost.h"
#include "files/StateNumbers.h"
#include "presets/StatePieces.h"
#include "dsp/StageCoeffs.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace yarvo::morph
{
namespace
{

constexpr int32_t kBlockVersion = 2;
constexpr int kFieldCount = 17;
constexpr int kPointHeaderCount = 4;
constexpr int32_t kMaxFieldCount = 256;
constexpr int32_t kMaxHeaderCount = 256;
constexpr int32_t kMaxPairCount = 4096;

/// Counts are unsigned in meaning: negative ones are as far out of range as huge ones.
bool countAbove(int32_t count, int32_t limit) { return count < 0 || count > limit; }

size_t rowIndex(int param) { return static_cast<size_t>(morphRowOf(param)); }

/// The fields of a stored block: values by index, and whether each was stored as a finite number.
struct StoredFields
{
  std::array<double, kFieldCount> value{};
  std::array<bool, kFieldCount> has{};

  bool present(int i) const { return has[static_cast<size_t>(i)]; }
  double at(int i) const { return value[static_cast<size_t>(i)]; }
};

/// Reads one point record into point; the position after it or -1.
int readPoint(const IMorphHost& plugin, const IByteChunk& chunk, int pos, MorphPoint& point)
{
  int32_t headerCount = 0;
  pos = chunk.Get(&headerCount, pos);
  if (pos < 0 || countAbove(headerCount, kMaxHeaderCount))
    return -1;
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
  // Positions are kept on the field: a damaged one never reaches the weights.
  point.x = std::isfinite(header[0]) ? std::clamp(header[0], 0.0, 1.0) : 0.5;
  point.y = std::isfinite(header[1]) ? std::clamp(header[1], 0.0, 1.0) : 0.5;
  point.active = header[2] != 0.0;
  point.anchorMask = static_cast<uint32_t>(yarvo::truncatedBits(header[3])) & kAnchorMaskBits;
  for (const MorphParam& row : kMorphParams)
    point.values[rowIndex(row.param)] = plugin.param(row.param)->GetDefault(true);

  int32_t pairCount = 0;
  pos = chunk.Get(&pairCount, pos);
  if (pos < 0 || countAbove(pairCount, kMaxPairCount))
    return -1;
  bool hasGainOnDry = false;
  bool hasPtDepth = false;
  double variation = 0.0;
  for (int32_t p = 0; p < pairCount; ++p)
  {
    uint32_t id = 0;
    double item = 0.0;
    pos = chunk.Get(&id, pos);
    pos = pos >= 0 ? chunk.Get(&item, pos) : -1;
    if (pos < 0)
      return -1;
    const int param = paramIndexFromId(id);
    if (param < 0)
      continue;
    hasGainOnDry = hasGainOnDry || param == par_gain_on_dry;
    hasPtDepth = hasPtDepth || param == par_main_pt_depth;
    const double normalized = std::isfinite(item) ? std::clamp(item, 0.0, 1.0) : plugin.param(param)->GetDefault(true);
    if (param == par_main_pt_variation)
      variation = normalized;
    if (morphRowOf(param) >= 0)
      point.values[rowIndex(param)] = normalized;
  }
  if (!hasGainOnDry)
    point.values[rowIndex(par_gain_on_dry)] = std::clamp(plugin.param(par_gain_on_dry)->ToNormalized(1.0), 0.0, 1.0);
  if (!hasPtDepth)
    fillLegacyDepthTilt(plugin, point, variation);
  return pos;
}

} // namespace

void fillLegacyDepthTilt(const IMorphHost& plugin, MorphPoint& point, double variationNormalized)
{
  const IParam* passType = plugin.param(par_main_pass_type);
  const int type = static_cast<int>(
      std::round(passType->Constrain(passType->FromNormalized(point.values[rowIndex(par_main_pass_type)]))));
  const IParam* variationParam = plugin.param(par_main_pt_variation);
  double depth = 1.0;
  double tilt = 0.0;
  ptVariationToDepthTilt(type, variationParam->Constrain(variationParam->FromNormalized(variationNormalized)), depth,
                         tilt);
  point.values[rowIndex(par_main_pt_depth)] =
      std::clamp(plugin.param(par_main_pt_depth)->ToNormalized(depth), 0.0, 1.0);
  point.values[rowIndex(par_main_pt_tilt)] = std::clamp(plugin.param(par_main_pt_tilt)->ToNormalized(tilt), 0.0, 1.0);
}

void setPointScale(MorphState& state, double pointScale)
{
  state.pointScale = std::clamp(pointScale, 1.0, 2.0);
  state.rig.snapRadius = state.pointScale * 4.5 / 101.0;
  state.rig.teleportSnapRadius = state.pointScale * 3.75 / 101.0;
}

bool MorphController::serializeMorph(IByteChunk& chunk) const
{
  const MorphState& s = state();
  const MorphRig& rig = s.rig;
  yarvo::ChunkWriter out(chunk);
  out.i32(kBlockVersion);
  out.i32(kFieldCount);
  const double fields[kFieldCount] = {
      rig.sigma,
      s.pointScale,
      static_cast<double>(rig.editPoint),
      rig.shapeContrast,
      static_cast<double>(rig.model),
      rig.kernelTail,
      rig.tailPower,
      rig.neighborIndex[static_cast<size_t>(std::clamp(rig.model, 0, kNumFieldModels - 1))],
      static_cast<double>(rig.nnSamples),
      rig.nnRadius,
      static_cast<double>(s.selection & kAllPointsMask),
      rig.neighborIndex[0],
      rig.neighborIndex[1],
      rig.neighborIndex[2],
      rig.neighborIndex[3],
      rig.neighborIndex[4],
      rig.cutoffContrast};
  for (double value : fields)
    out.f64(value);
  out.i32(kNumPoints);
  for (const MorphPoint& point : rig.points)
  {
    out.i32(kPointHeaderCount);
    out.f64(point.x);
    out.f64(point.y);
    out.f64(point.active ? 1.0 : 0.0);
    out.f64(static_cast<double>(point.anchorMask));
    out.i32(kNumMorphParams);
    for (const MorphParam& row : kMorphParams)
    {
      out.u32(kParamIds[static_cast<size_t>(row.param)]);
      out.f64(point.values[rowIndex(row.param)]);
    }
  }
  out.i32(kNumPoints);
  bool grew = out.ok();
  for (const PatchIdentity& identity : pointIdentities)
    grew = writePatchIdentity(chunk, identity) && grew;
  return grew;
}

namespace
{

/// A morph block as read, before anything of it is applied, and how far the reading got.
struct StoredMorph
{
  StoredFields field;
  bool fieldsRead = false;
  int32_t pointsRead = 0; ///< points read whole
  std::array<MorphPoint, kNumPoints> points{};
  bool identitiesReached = false;
  bool identitiesRead = false;
  std::array<PatchIdentity, kNumPoints> identities{};
};

/// Reads the block at pos (after its version) into stored, each point starting from the rig's
/// current one; the position after the block or -1 (stored then tells what was read whole).
/// Point identities missing at the end of the chunk are what older states hold, where the ending
/// allows them. Changes nothing else.
int parseMorphBlock(const IMorphHost& base, const MorphRig& rig, const IByteChunk& chunk, int pos,
                    yarvo::state::Ending ending, StoredMorph& stored)
{
  int32_t fieldCount = 0;
  pos = chunk.Get(&fieldCount, pos);
  if (pos < 0 || countAbove(fieldCount, kMaxFieldCount))
    return -1;
  StoredFields& field = stored.field;
  for (int32_t i = 0; i < fieldCount; ++i)
  {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    if (pos < 0)
      return -1;
    if (i < kFieldCount)
    {
      field.value[static_cast<size_t>(i)] = value;
      field.has[static_cast<size_t>(i)] = std::isfinite(value);
    }
  }

  stored.fieldsRead = true;

  int32_t pointCount = 0;
  pos = chunk.Get(&pointCount, pos);
  if (pos < 0 || countAbove(pointCount, kNumPoints))
    return -1;
  for (int32_t i = 0; i < pointCount; ++i)
  {
    MorphPoint& point = stored.points[static_cast<size_t>(i)];
    point = rig.points[static_cast<size_t>(i)];
    pos = readPoint(base, chunk, pos, point);
    if (pos < 0)
      return -1;
    stored.pointsRead = i + 1;
  }

  // Identities: missing ones are no failure; damaged ones end the read, taken all or none.
  stored.identitiesReached = true;
  int32_t identityCount = 0;
  const int afterCount = chunk.Get(&identityCount, pos);
  if (afterCount < 0)
    return yarvo::state::pieceMissing(chunk, pos, ending);
  if (countAbove(identityCount, kNumPoints))
    return -1;
  int next = afterCount;
  for (int32_t i = 0; i < identityCount; ++i)
  {
    const int after = readPatchIdentity(chunk, next, stored.identities[static_cast<size_t>(i)]);
    if (after == next)
      return -1;
    next = after;
  }
  stored.identitiesRead = true;
  return next;
}

} // namespace

int MorphController::checkMorph(const IByteChunk& chunk, int pos, yarvo::state::Ending ending) const
{
  if (pos < 0 || yarvo::state::bytesLeft(chunk, pos) < 4)
    return yarvo::state::pieceMissing(chunk, pos, ending);
  StoredMorph stored;
  return parseMorphBlock(*plugin, state().rig, chunk, pos + 4, ending, stored);
}

int MorphController::unserializeMorph(const IByteChunk& chunk, int pos)
{
  if (pos < 0 || yarvo::state::bytesLeft(chunk, pos) < 4)
    return pos;
  pos += 4; // the block version is not tested
  MorphState& s = mState;
  MorphRig& rig = s.rig;

  // The block is read first; then the fields (when all were there) and each point read whole are
  // applied, even when a later part is damaged. The state reader checks the whole block first
  // (checkMorph), so a state is taken whole or not at all.
  StoredMorph stored;
  pos = parseMorphBlock(*plugin, rig, chunk, pos, yarvo::state::Ending::olderMayEndEarly, stored);
  if (!stored.fieldsRead)
    return -1;
  const StoredFields& field = stored.field;
  if (field.present(0))
    rig.sigma = std::clamp(field.at(0), MorphRig::kMinSigma, MorphRig::kMaxSigma);
  if (field.present(1))
    morph::setPointScale(s, field.at(1));
  if (field.present(10) && field.at(10) != -1.0)
    s.selection = static_cast<uint32_t>(yarvo::truncatedBits(field.at(10))) & kAllPointsMask;
  else
  {
    const int storedEditPoint = field.present(2) ? yarvo::truncatedInt(field.at(2), 0, kNumPoints - 1, -1) : -1;
    s.selection = storedEditPoint >= 0 ? 1u << storedEditPoint : 0u;
  }
  s.updateEditPoint();
  rig.shapeContrast = field.present(3) ? std::clamp(field.at(3), 0.0, 1.0) : 0.0;
  if (field.present(4))
    rig.model = static_cast<int32_t>(std::round(std::clamp(field.at(4), 0.0, kNumFieldModels - 1.0)));
  if (field.present(5))
    rig.kernelTail = std::clamp(field.at(5), 0.0, 1.0);
  if (field.present(6))
    rig.tailPower = std::clamp(field.at(6), 0.5, 6.0);
  if (field.present(7))
    rig.neighborIndex[static_cast<size_t>(rig.model)] = std::clamp(field.at(7), 0.5, 17.0);
  for (int entry = 0; entry < kNumFieldModels; ++entry)
    if (field.present(11 + entry))
      rig.neighborIndex[static_cast<size_t>(entry)] = std::clamp(field.at(11 + entry), 0.5, 17.0);
  if (field.present(8))
    rig.nnSamples = static_cast<int32_t>(
        std::round(std::clamp(field.at(8), double(MorphRig::kMinNnSamples), double(MorphRig::kMaxNnSamples))));
  if (field.present(9))
    rig.nnRadius = std::clamp(field.at(9), 1.0, 4.0);
  rig.cutoffContrast = field.present(16) ? std::clamp(field.at(16), 0.0, 1.0) : 0.0;

  for (int32_t i = 0; i < stored.pointsRead; ++i)
    rig.points[static_cast<size_t>(i)] = stored.points[static_cast<size_t>(i)];
  if (stored.identitiesReached)
    pointIdentities = stored.identitiesRead ? stored.identities : std::array<PatchIdentity, kNumPoints>{};
  if (pos < 0)
    return -1;
  publish();
  return pos;
}

} // namespace yarvo::morph
