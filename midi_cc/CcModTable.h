// The stored forms of the CC modulation settings: the CC-modulation piece of the state chunk and
// the "midi-cc-mod" section of CC map files. UI thread.
#pragma once

#include <cstdint>

class IByteChunk;

namespace yarvo
{
class YarvoFile;
}

namespace yarvo::midi_cc
{

class CcModState;

/// The name of the section in CC map files.
inline constexpr const char* kCcModSection = "midi-cc-mod";
/// Bytes of one row in the chunk piece: id, mode, scale, depth, bipolar.
inline constexpr int kCcModRowBytes = 15;

/// Appends the piece: an int32 count, then every row whose mode, scale, depth (a NaN counts as
/// set) or bipolar flag is not the default, in row order, named by the parameter's stable id.
void writeCcModTable(const CcModState& state, IByteChunk& chunk);

/// Reads the piece at pos. A negative pos (the piece before it failed) is returned as it is and
/// changes nothing. When the whole piece is there and sound, the modes and row settings are reset
/// and the rows applied (rows naming no kCcModParams parameter are skipped), and the position
/// after the piece is returned. A missing field, a count beyond the bytes left, a mode other than
/// 0 or 1, or a depth that is not finite or beyond its row's range refuses the piece: -1, nothing
/// changed.
int readCcModTable(CcModState& state, const IByteChunk& chunk, int pos);
/// What readCcModTable would answer, without changing anything.
int checkCcModTable(const IByteChunk& chunk, int pos);

/// Sets the file's "midi-cc-mod" section to one line per row, every row in row order:
/// "<key> <modulate 0|1> <scale> <depth> <bipolar 0|1>".
void writeCcModEntries(const CcModState& state, YarvoFile& file);

/// Resets the modes and row settings, then applies the file's "midi-cc-mod" lines: a line needs a
/// known key of a kCcModParams parameter and the modulate field to set the mode; the other three
/// fields are taken only when all three read and the depth is finite and within the row's range.
/// Bad lines are skipped. The caller recomputes the absolute flags afterwards.
void readCcModEntries(CcModState& state, const YarvoFile& file);

} // namespace yarvo::midi_cc
