// The sound of a preset as the normalised values of a morph point (one per kMorphParams row): read
// from a ".fxp" file or a state chunk without applying anything to the plug-in, and written back as
// an ordinary preset with the morph off. UI thread.
#pragma once

#include "framework/plugin/IByteChunk.h"
#include "morph/IMorphHost.h"
#include "morph/MorphRig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
bool readPresetChunk(const IMorphHost& plugin, const IByteChunk& chunk, int start, PointValues& values,
                     uint32_t& anchorMask);

/// The same for a ".fxp" program file of this plug-in, read with the plug-in's own program reader
/// and taken only when the plug-in would load its state (the host's checkFullState): a file whose header
/// or state the plug-in's preset load refuses is refused here too, both outputs untouched. One
/// allowance: a state without the framework's chunk header is read from offset 60. Files above the
/// preset size cap are refused unread.
bool readPresetFile(const IMorphHost& plugin, const std::string& path, PointValues& values, uint32_t& anchorMask);
/// The same for the bytes of such a file.
bool readPresetBytes(const IMorphHost& plugin, std::string_view bytes, PointValues& values, uint32_t& anchorMask);

/// Plain values, by parameter, that a preset is written with instead of the live ones.
using PresetOverrides = std::array<std::optional<double>, kNumParams>;

/// The plain values of a point's sound: its rows and the note-anchor switches of its mask.
PresetOverrides pointSoundOverrides(const IMorphHost& plugin, const PointValues& values, uint32_t anchorMask);

/// Writes the current state as an ordinary ".fxp" preset with the morph off, the overridden
/// parameters holding their given values (constrained). The live parameters never change: neither
/// the host nor the audio thread sees the written sound, and a failed save leaves nothing behind.
/// True when the whole file was written.
bool writePresetWith(const IMorphHost& plugin, const PresetOverrides& overrides, const std::string& path);

} // namespace yarvo::morph
