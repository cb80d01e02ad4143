// The sound of a preset as the 60 normalised values of a morph point: read from a ".fxp" file or a
// state chunk without applying anything to the plug-in, and written back as an ordinary preset with
// the morph off. UI thread.
#pragma once

#include "framework/plugin/IByteChunk.h"
#include "morph/MorphRig.h"

#include <cstdint>
#include <functional>
#include <string>

class PluginBase;

namespace yarvo::morph
{

/// One point's sound: normalised values (0 to 1) in kMorphParams row order.
using PointValues = Values;

/// Reads the front of a state chunk at `start` (version, CC pieces stepped over, parameter pairs)
/// into `values` and `anchorMask`. Rows whose parameter the preset lacks keep what `values` held
/// (gain on dry becomes 1.0 and depth and tilt follow the legacy pass-type rule, as for states);
/// the anchor bits follow the preset's switches. Values are constrained to their parameter before
/// they are normalised; a value that is not a number counts as the parameter's default. False, with
/// both outputs untouched, when the chunk does not read as a state.
bool readPresetChunk(const PluginBase& plugin, const IByteChunk& chunk, int start, PointValues& values,
                     uint32_t& anchorMask);

/// The same for a ".fxp" program file of this plug-in: header words checked (size first, then the
/// magic words and the id), the framework's chunk header skipped when present, files above the
/// preset size cap refused unread.
bool readPresetFile(const PluginBase& plugin, const std::string& path, PointValues& values, uint32_t& anchorMask);

/// Writes `values` as an ordinary preset with the morph off: the 60 parameters and "morph active"
/// take the sound for the span of the save (plain stores, nobody is told) and get their values back
/// afterwards, also when the save fails or throws. Parameters for which `keep` answers true
/// (those a CC binding owns) are written as they are. True when the file was written.
bool writeSoundAsPreset(PluginBase& plugin, const PointValues& values, const std::string& path,
                        const std::function<bool(int param)>& keep = {});

} // namespace yarvo::morph
