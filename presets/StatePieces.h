// What the readers of a state chunk share beyond its owners' own pieces: the state version and
// how a state of an older version may end, the patch identity record, and readers that step over
// the CC map and CC-modulation pieces with every count checked against the bytes left, for a
// reader that takes a state's sound without its mapping (a preset's sound for a morph point).
//
// UI thread (state saves, restores, presets and undo steps).
#pragma once

#include "framework/plugin/IByteChunk.h"
#include "presets/PatchIdentity.h"

#include <cstdint>
#include <string>

namespace yarvo::state
{

/// State version written by this plug-in; versions before kChannelFieldVersion store CC bindings
/// without their MIDI channel. Every version this plug-in ever wrote lies in 1..kStateVersion; any
/// other version word (0, negative, a later version) is no state of ours.
inline constexpr int32_t kStateVersion = 66304;
inline constexpr int32_t kChannelFieldVersion = 768;

inline constexpr bool isKnownStateVersion(int32_t version) { return version >= 1 && version <= kStateVersion; }

/// What the readers expect at the end of a state. This version writes every piece, so a state of
/// this version that ends early was cut short. Older versions ended earlier: before the user-tab
/// columns, before the morph block, before the morph points' identities or before the patch
/// identity; such a state ends exactly where a piece would begin.
enum class Ending
{
  allPieces,
  olderMayEndEarly
};

inline Ending endingOfVersion(int32_t version)
{
  return version == kStateVersion ? Ending::allPieces : Ending::olderMayEndEarly;
}

/// Where a sound came from, with its record's writer and reader (the preset manager's own).
using PatchIdentityRecord = yarvo::PatchIdentity;
using yarvo::readPatchIdentity;
using yarvo::writePatchIdentity;

/// Steps over a CC map piece: returns the position after it, or -1 when a field does not fit
/// (counts larger than the bytes left can hold fail at once). The channel field is present only
/// from kChannelFieldVersion on. A negative position is returned unchanged.
int skipCcMap(const IByteChunk& chunk, int pos, int stateVersion);

/// Steps over a CC-modulation piece (15 bytes per entry): the position after it, or -1 when the
/// count or an entry does not fit or the count is negative. A negative position is returned.
int skipCcModTable(const IByteChunk& chunk, int pos);

/// Bytes left in the chunk from pos (0 when pos is negative or past the end).
inline int64_t bytesLeft(const IByteChunk& chunk, int pos)
{
  return pos < 0 || pos > chunk.Size() ? 0 : static_cast<int64_t>(chunk.Size()) - pos;
}

/// Where a state's optional piece would begin at pos: the answer of a reader that finds nothing
/// there. A state that ends exactly at pos ends as an older version's did (pos, when the ending
/// allows it); any other bytes too few for the piece's first field were cut short (-1).
inline int pieceMissing(const IByteChunk& chunk, int pos, Ending ending)
{
  return bytesLeft(chunk, pos) == 0 && ending == Ending::olderMayEndEarly ? pos : -1;
}

} // namespace yarvo::state
