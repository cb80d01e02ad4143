// See PresetSound.h.
#include "morph/PresetSound.h"

#include "morph/IMorphHost.h"
#include "vocab/Params.h"
#include "presets/StatePieces.h"
#include "dsp/StageCoeffs.h"
#include "files/TextFileIo.h"
#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/FxpProgram.h"
#include "framework/plugin/PluginBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace yarvo::morph
{
namespace
{

constexpr double kMaxPresetParamCount = 4096.0;
constexpr int kParamPairBytes = 12;

size_t rowIndex(int param) { return static_cast<size_t>(morphRowOf(param)); }

/// The plain values a preset's parameter piece names, constrained to their parameters.
struct PresetParams
{
  std::array<double, kNumParams> value{};
  std::array<bool, kNumParams> has{};

  bool contains(int param) const { return has[static_cast<size_t>(param)]; }
  double at(int param) const { return value[static_cast<size_t>(param)]; }
};

/// Where the parameter pairs of a state chunk start and how many the count announces; no value when
/// the front of the chunk does not read.
struct ParamPiece
{
  int pos;
  int count;
};

std::optional<ParamPiece> findParamPiece(const IByteChunk& chunk, int start)
{
  int32_t version = 0;
  int pos = start >= 0 ? chunk.Get(&version, start) : -1;
  // Both CC pieces are stepped over with their counts bounded by the bytes left.
  pos = yarvo::state::skipCcMap(chunk, pos, version);
  pos = yarvo::state::skipCcModTable(chunk, pos);
  double stored = 0.0;
  pos = pos >= 0 ? chunk.Get(&stored, pos) : -1;
  // Checked on the double: a count that is not a number or beyond any int never gets converted.
  if (pos < 0 || !std::isfinite(stored))
    return std::nullopt;
  const double count = std::trunc(stored);
  if (count < 0.0 || count > kMaxPresetParamCount)
    return std::nullopt;
  return ParamPiece{pos, static_cast<int>(count)};
}

} // namespace

bool readPresetChunk(const IMorphHost& plugin, const IByteChunk& chunk, int start, PointValues& values,
                     uint32_t& anchorMask)
{
  const std::optional<ParamPiece> piece = findParamPiece(chunk, start);
  if (!piece)
    return false;
  PresetParams preset;
  int pos = piece->pos;
  // A list cut short counts with the pairs read so far.
  for (int k = 0; k < piece->count && yarvo::state::bytesLeft(chunk, pos) >= kParamPairBytes; ++k)
  {
    uint32_t id = 0;
    double value = 0.0;
    pos = chunk.Get(&id, pos);
    pos = chunk.Get(&value, pos);
    const int param = paramIndexFromId(id);
    if (param < 0)
      continue;
    preset.value[static_cast<size_t>(param)] = plugin.param(param)->Constrain(value);
    preset.has[static_cast<size_t>(param)] = true;
  }

  PointValues out = values;
  const auto normalized = [&](int param, double plain) {
    return std::clamp(plugin.param(param)->ToNormalized(plain), 0.0, 1.0);
  };
  for (const MorphParam& row : kMorphParams)
    if (preset.contains(row.param))
      out[rowIndex(row.param)] = normalized(row.param, preset.at(row.param));
  if (!preset.contains(par_gain_on_dry))
    out[rowIndex(par_gain_on_dry)] = normalized(par_gain_on_dry, 1.0);
  if (!preset.contains(par_main_pt_depth))
  {
    const IParam* passType = plugin.param(par_main_pass_type);
    const double type = preset.contains(par_main_pass_type) ? preset.at(par_main_pass_type) : passType->GetDefault();
    const double variation = preset.contains(par_main_pt_variation) ? preset.at(par_main_pt_variation) : 0.0;
    double depth = 1.0;
    double tilt = 0.0;
    ptVariationToDepthTilt(static_cast<int>(std::round(type)), variation, depth, tilt);
    out[rowIndex(par_main_pt_depth)] = normalized(par_main_pt_depth, depth);
    out[rowIndex(par_main_pt_tilt)] = normalized(par_main_pt_tilt, tilt);
  }

  uint32_t mask = anchorMask;
  for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
  {
    if (preset.contains(pair.anchorSwitch) && preset.at(pair.anchorSwitch) > 0.5)
      mask |= anchorBit(pair.cutoff);
    else
      mask &= ~anchorBit(pair.cutoff);
  }
  values = out;
  anchorMask = mask;
  return true;
}

namespace
{
/// The sound of a program's state, taken only when the plug-in would load that state itself: a
/// state cut short or damaged anywhere, even after its parameters, gives no sound.
bool readProgramState(const IMorphHost& plugin, const std::optional<IByteChunk>& state, PointValues& values,
                      uint32_t& anchorMask)
{
  return state && plugin.checkFullState(*state) >= 0 && readPresetChunk(plugin, *state, 0, values, anchorMask);
}
} // namespace

bool readPresetFile(const IMorphHost& plugin, const std::string& path, PointValues& values, uint32_t& anchorMask)
{
  return readProgramState(plugin, ReadFxpProgramFile(path, plugin.pluginId(), FxpChunkHeader::kOptional), values,
                          anchorMask);
}

bool readPresetBytes(const IMorphHost& plugin, std::string_view bytes, PointValues& values, uint32_t& anchorMask)
{
  return readProgramState(plugin, ParseFxpProgram(bytes, plugin.pluginId(), FxpChunkHeader::kOptional), values,
                          anchorMask);
}

PresetOverrides pointSoundOverrides(const IMorphHost& plugin, const PointValues& values, uint32_t anchorMask)
{
  PresetOverrides overrides;
  for (const MorphParam& row : kMorphParams)
    overrides[static_cast<size_t>(row.param)] =
        plugin.param(row.param)->FromNormalized(values[static_cast<size_t>(morphRowOf(row.param))]);
  for (const AnchorSwitchPair& pair : kAnchorSwitchPairs)
    overrides[static_cast<size_t>(pair.anchorSwitch)] = (anchorMask & anchorBit(pair.cutoff)) != 0 ? 1.0 : 0.0;
  return overrides;
}

bool writePresetWith(const IMorphHost& plugin, const PresetOverrides& overrides, const std::string& path)
{
  if (path.empty())
    return false;
  IByteChunk state;
  if (!plugin.saveState(state))
    return false;
  const std::optional<ParamPiece> piece = findParamPiece(state, 0);
  if (!piece)
    return false;
  // The sound goes into the written parameter pairs only.
  int pos = piece->pos;
  for (int k = 0; k < piece->count && yarvo::state::bytesLeft(state, pos) >= kParamPairBytes; ++k)
  {
    uint32_t id = 0;
    const int valuePos = state.Get(&id, pos);
    pos = valuePos + static_cast<int>(sizeof(double));
    const int param = paramIndexFromId(id);
    if (param < 0)
      continue;
    const std::optional<double> given =
        param == par_morph_active ? std::optional<double>(0.0) : overrides[static_cast<size_t>(param)];
    if (!given)
      continue;
    const double plain = plugin.param(param)->Constrain(*given);
    IByteChunk number;
    number.Put(&plain);
    std::memcpy(state.GetData() + valuePos, number.GetData(), sizeof(double));
  }

  std::string name;
  const std::u8string stem = pathFromUtf8(path).stem().u8string();
  name.assign(stem.begin(), stem.end());
  return WriteFileAtomically(path, MakeFxpProgram(plugin.pluginId(), plugin.pluginVersion(), name, state));
}

} // namespace yarvo::morph
