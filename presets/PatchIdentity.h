// Where the current sound came from: none, a factory preset or a user preset file. Travels in the
// plug-in's state chunk and with every morph point. Plain value type; UI thread.
#pragma once

#include <string>

class IByteChunk;

namespace yarvo
{

struct PatchIdentity
{
  enum Kind : int
  {
    kNone = 0,
    kFactory = 1,
    kUserFile = 2
  };

  int kind = kNone;
  std::string name; ///< factory: the slot's full name; user file: its path
  int index = -1; ///< factory: its list index; else -1
  bool modified = false;

  bool operator==(const PatchIdentity&) const = default;
};

/// Largest number of ints a reader accepts in front of the name.
inline constexpr int kMaxIdentityInts = 256;
/// Largest name a reader accepts (a path); longer records are damaged.
inline constexpr int kMaxIdentityNameBytes = 64 * 1024;

/// Appends the record: i32 count 3, i32 kind, i32 index, i32 modified, i32 name length, name bytes.
/// True when every append succeeded.
bool writePatchIdentity(IByteChunk& chunk, const PatchIdentity& identity);

/// Reads a record at startPos and returns the position after it. A record whose int count is
/// outside 0..256, whose name length is negative or too large, that does not fit in the chunk or
/// whose kind is not 0, 1 or 2 is refused: the result is startPos and `out` is unchanged. Missing
/// leading ints default to kind 0, index -1, modified 0; the name ends at its first zero byte.
int readPatchIdentity(const IByteChunk& chunk, int startPos, PatchIdentity& out);

/// True when the record at startPos announces more than the chunk holds from there: its int count,
/// its ints, its name length or its name run past the end. A record refused only for what it
/// holds (a count or length out of range, an unknown kind) is not cut short.
bool patchIdentityCutShort(const IByteChunk& chunk, int startPos);

} // namespace yarvo
