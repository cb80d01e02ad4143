// See StateCodec.h. Readers take a start position and return the position after what they read, or
// -1; a reader handed a negative position returns it. The whole state is read and checked before
// any of it is applied (check), so a refused state changes nothing; lastReadApplied() tells the
// framework when a failed read had applied pieces all the same. UI/main thread.
#include "core/state/StateCodec.h"

#include "core/state/StateExtras.h"

#include "files/StateNumbers.h"
#include "dsp/StageCoeffs.h"
#include "presets/StatePieces.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CcModTable.h"
#include "morph/MorphController.h"
#include "vocab/Params.h"
#include "morph/MorphPersistence.h"
#include "presets/PresetManager.h"

#include <cmath>

namespace
{

using namespace yarvo;

constexpr int kMaxParamCount = 1024;
constexpr int kParamPairBytes = 12;

/// Reads the parameter count at pos: the position after it, or -1 when it is missing or not a
/// count (not finite, negative or above kMaxParamCount once truncated).
int readParamCount(const IByteChunk& chunk, int pos, int& count)
{
  double stored = 0.0;
  pos = pos >= 0 ? chunk.Get(&stored, pos) : -1;
  if (pos < 0 || !std::isfinite(stored))
    return -1;
  const double truncated = std::trunc(stored);
  if (truncated < 0.0 || truncated > kMaxParamCount)
    return -1;
  count = static_cast<int>(truncated);
  return pos;
}

} // namespace

namespace yarvo::state
{

bool StateCodec::write(IByteChunk& chunk) const
{
  ChunkWriter out(chunk);
  out.i32(state::kStateVersion);
  out.piece(mHost.writeCcState(chunk));
  out.f64(static_cast<double>(yarvo::kNumParams));
  for (int i = 0; i < yarvo::kNumParams; ++i)
  {
    out.u32(yarvo::kParamIds[static_cast<size_t>(i)]);
    out.f64(mHost.param(i)->Value());
  }
  out.piece(mHost.writeStateExtras(chunk));
  out.piece(mHost.morphController().serializeMorph(chunk));
  out.i32(1);
  // The current preset; while the factory presets are built there is no manager: no preset.
  out.piece(state::writePatchIdentity(
      chunk, mHost.presets() ? mHost.presets()->currentIdentity() : state::PatchIdentityRecord{}));
  return out.ok();
}

int StateCodec::check(const IByteChunk& chunk, int startPos) const
{
  int32_t version = 0;
  int pos = startPos >= 0 ? chunk.Get(&version, startPos) : -1;
  if (pos < 0 || !state::isKnownStateVersion(version))
    return -1;
  const state::Ending ending = state::endingOfVersion(version);
  yarvo::midi_cc::CCBindings bindings;
  pos = yarvo::midi_cc::CCMap::readPiece(chunk, pos, version, bindings);
  pos = yarvo::midi_cc::checkCcModTable(chunk, pos);
  int count = 0;
  pos = readParamCount(chunk, pos, count);
  if (pos < 0)
    return -1;
  pos = skipParamValues(chunk, pos, count);
  pos = StateExtras::checkStateExtras(chunk, pos, ending);
  pos = mHost.morphController().checkMorph(chunk, pos, ending);
  return checkPatchIdentityTail(chunk, pos, ending);
}

int StateCodec::skipParamValues(const IByteChunk& chunk, int pos, int count)
{
  if (pos < 0 || state::bytesLeft(chunk, pos) < static_cast<int64_t>(count) * kParamPairBytes)
    return -1; // more pairs announced than the chunk holds
  return pos + count * kParamPairBytes;
}

int StateCodec::checkPatchIdentityTail(const IByteChunk& chunk, int pos, state::Ending ending)
{
  if (pos < 0 || state::bytesLeft(chunk, pos) < 4)
    return state::pieceMissing(chunk, pos, ending);
  int32_t marker = 0;
  const int afterMarker = chunk.Get(&marker, pos);
  if (marker < 1)
    return pos;
  state::PatchIdentityRecord identity;
  const int afterRecord = state::readPatchIdentity(chunk, afterMarker, identity);
  if (afterRecord != afterMarker)
    return afterRecord;
  // A record refused for what it holds leaves the preset as the extras named it; one that does not
  // fit was cut short.
  return yarvo::patchIdentityCutShort(chunk, afterMarker) ? -1 : afterMarker;
}

int StateCodec::read(const IByteChunk& chunk, int startPos)
{
  mReadApplied = false;
  if (check(chunk, startPos) < 0)
    return -1; // refused before anything changed
  int32_t version = 0;
  int pos = startPos >= 0 ? chunk.Get(&version, startPos) : -1;
  if (pos < 0)
    version = 0;

  // The two CC pieces are applied together or not at all. The CC locks follow once the
  // parameters are in: a tracked cutoff's forced CC mode depends on the state's own note switches,
  // not on those of the state it replaces.
  pos = mHost.readCcState(chunk, pos, version);
  mReadApplied = pos >= 0;

  int count = 0;
  pos = readParamCount(chunk, pos, count);
  if (pos < 0)
    return -1;
  mReadApplied = true;
  pos = readParamValues(chunk, pos, count);
  mHost.valuesRead();
  for (int i = 0; i < yarvo::kNumParams; ++i)
  {
    mHost.paramChanged(i, kPresetRecall);
    mHost.paramChangedUI(i, kPresetRecall);
  }
  mHost.afterCcStateApplied();

  pos = mHost.readStateExtras(chunk, pos);
  if (pos < 0)
    return -1;

  mHost.morphController().clearSelection();
  pos = mHost.morphController().unserializeMorph(chunk, pos);
  if (pos < 0)
    return -1;

  int32_t marker = 0;
  const int afterMarker = chunk.Get(&marker, pos);
  if (afterMarker < 0 || marker < 1)
    return pos;
  state::PatchIdentityRecord identity;
  const int afterRecord = state::readPatchIdentity(chunk, afterMarker, identity);
  if (afterRecord == afterMarker)
    return afterMarker; // refused
  // A state from the host names its preset; the manager's own loads and steps set their own.
  if (yarvo::PresetManager* manager = mHost.presets(); manager && !manager->busy())
    manager->followIdentity(identity);
  return afterRecord;
}

int StateCodec::readParamValues(const IByteChunk& chunk, int pos, int count)
{
  for (int i = 0; i < yarvo::kNumParams; ++i)
    mHost.param(i)->SetToDefault();
  bool hasGainOnDry = false;
  bool hasPtDepth = false;
  for (int k = 0; k < count && state::bytesLeft(chunk, pos) >= kParamPairBytes; ++k)
  {
    uint32_t id = 0;
    double value = 0.0;
    pos = chunk.Get(&id, pos);
    pos = chunk.Get(&value, pos);
    const int param = yarvo::paramIndexFromId(id);
    if (param < 0)
      continue;
    mHost.param(param)->Set(value); // constrained: not-a-number gives the default
    hasGainOnDry = hasGainOnDry || param == yarvo::par_gain_on_dry;
    hasPtDepth = hasPtDepth || param == yarvo::par_main_pt_depth;
  }
  if (!hasGainOnDry)
    mHost.param(yarvo::par_gain_on_dry)->Set(1.0);
  if (!hasPtDepth)
  {
    double depth = 1.0;
    double tilt = 0.0;
    ptVariationToDepthTilt(mHost.param(yarvo::par_main_pass_type)->Int(),
                           mHost.param(yarvo::par_main_pt_variation)->Value(), depth, tilt);
    mHost.param(yarvo::par_main_pt_depth)->Set(depth);
    mHost.param(yarvo::par_main_pt_tilt)->Set(tilt);
  }
  return pos;
}

void StateCodec::afterRestore()
{
  yarvo::PresetManager* manager = mHost.presets();
  const bool restoredByManager = manager && manager->busy();
  if (manager && !restoredByManager)
    manager->stateReplaced();
  if (!restoredByManager)
    mHost.morphController().onStateRestored();
  if (IEditorView* view = mHost.editorView())
    view->SetAllControlsDirty();
}

bool StateCodec::writeMappingPart(IByteChunk& chunk) const
{
  ChunkWriter out(chunk);
  out.piece(mHost.writeCcState(chunk));
  return out.ok();
}

bool StateCodec::readMappingPart(const IByteChunk& chunk)
{
  if (mHost.readCcState(chunk, 0, state::kStateVersion) < 0)
    return false;
  mHost.afterCcStateApplied();
  return true;
}

bool StateCodec::writeMorphChunk(IByteChunk& chunk) const
{
  ChunkWriter out(chunk);
  out.f64(mHost.param(yarvo::par_oversampling)->Value());
  out.piece(yarvo::morph::serializeMorphSnapshot(mHost.morphController(), chunk));
  return out.ok();
}

void StateCodec::readMorphChunk(const IByteChunk& chunk)
{
  double oversampling = 0.0;
  if (chunk.Get(&oversampling, 0) < 0)
    return;
  // The factor follows the constrained parameter, never the raw stored number; no parameter-change
  // handling runs for it.
  IParam* param = mHost.param(yarvo::par_oversampling);
  param->Set(oversampling);
  mHost.setOversamplingFactor(std::exp2(param->Value()));

  double morph[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i)
    if (chunk.Get(&morph[i], 8 + 8 * i) < 0)
      return;
  int pos = mHost.readStateExtras(chunk, 32);
  if (morph[0] > 0.5 || pos < 0)
    return;
  mHost.morphController().unserializeMorph(chunk, pos);
  mHost.morphController().setMorphParams(morph[0], morph[1], morph[2]);
}

} // namespace yarvo::state
