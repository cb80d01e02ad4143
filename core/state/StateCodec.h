// The plug-in's state codec: the one byte layout of the whole plug-in state (host state, presets,
// undo steps), the check that reads a state without applying it, and the two smaller chunks the
// preset manager keeps across preset loads (the mapping part and the morph-only chunk). UI/main
// thread; the audio thread picks the new values up at its next block.
#pragma once

#include "core/state/IStateHost.h"
#include "presets/StatePieces.h"
#include "framework/plugin/IByteChunk.h"

namespace yarvo::state
{

class StateCodec
{
public:
  /// The codec reaches the plug-in only through host.
  explicit StateCodec(IStateHost& host)
    : mHost(host)
  {}

  /// Appends the whole state; false when a piece could not be written.
  bool write(IByteChunk& chunk) const;
  /// Checks the whole state at startPos, then applies it: the position after it, or -1.
  int read(const IByteChunk& chunk, int startPos);
  /// True when the last read applied pieces, even a read that failed afterwards.
  bool lastReadApplied() const { return mReadApplied; }
  /// After a restore: every value to the editor; a restore the preset manager did not make
  /// clears the history, takes a new baseline and republishes the morph.
  void afterRestore();

  /// Sets every parameter to its default, then reads count id/value pairs at pos; returns the
  /// position after the last pair read.
  int readParamValues(const IByteChunk& chunk, int pos, int count);
  /// The position after count parameter pairs at pos, or -1 when the chunk holds fewer.
  static int skipParamValues(const IByteChunk& chunk, int pos, int count);
  /// Reads the whole state at startPos without applying anything: the position after it, or -1
  /// when read refuses the state (a version word no version of the plug-in wrote, a damaged piece,
  /// a piece that announces more than the chunk holds, or a state of this version that ends before
  /// its last piece).
  int check(const IByteChunk& chunk, int startPos) const;
  /// Checks the identity marker and record at pos, the end of the state: the position after what
  /// read takes there, or -1 when the record is cut short.
  static int checkPatchIdentityTail(const IByteChunk& chunk, int pos, Ending ending);

  /// The preset manager's mapping part: the CC map and CC-modulation pieces. Reading applies both
  /// or neither; false when refused.
  bool writeMappingPart(IByteChunk& chunk) const;
  bool readMappingPart(const IByteChunk& chunk);
  /// The preset manager's session part: oversampling, the morph parameters, extras and morph block.
  bool writeMorphChunk(IByteChunk& chunk) const;
  void readMorphChunk(const IByteChunk& chunk);

private:
  IStateHost& mHost;
  bool mReadApplied = false;
};

} // namespace yarvo::state
