// The plug-in's state-extras companion: writes and reads the extras piece of the state chunk (the
// editor's scale, tab, user-tab columns and flags, the morph's look and lock flags, the current
// factory preset). It reaches the plug-in only through its seam, IExtrasHost. UI thread.
#pragma once

#include "core/state/IExtrasHost.h"
#include "presets/StatePieces.h"
#include "framework/plugin/IByteChunk.h"
#include "vocab/UserTabModel.h"

#include <array>
#include <vector>

namespace yarvo
{

/// The stored factory index as a list index: the rounded value when it is finite and names one of
/// factoryCount entries, else -1.
int factoryIndexFromStored(double stored, int factoryCount);

/// The stored tab when it names one of the editor's three tabs, else 0.
int tabFromStored(double stored);

class StateExtras
{
public:
  /// Extras values this version writes; older states hold fewer, newer ones may hold more.
  static constexpr int kValueCount = 12;

  explicit StateExtras(state::IExtrasHost& host)
    : mHost(host)
  {}

  /// Appends the extras piece; false when the chunk did not grow at each step.
  bool writeStateExtras(IByteChunk& chunk) const;
  /// Reads the extras piece at pos and applies it (editor values only while no editor is open).
  /// Returns the position after the piece, -1 when it is damaged (negative counts, values or
  /// columns that do not fit); a chunk that ends exactly before the columns, as older states did,
  /// returns that position. A negative pos is returned unchanged.
  int readStateExtras(const IByteChunk& chunk, int pos);
  /// What readStateExtras would answer, without applying anything; with Ending::allPieces a chunk
  /// that ends before the columns is refused too.
  static int checkStateExtras(const IByteChunk& chunk, int pos, state::Ending ending);

private:
  /// Reads the values and the user-tab columns (taken tells whether the chunk held them) without
  /// applying them; the position after the piece or -1.
  static int parseStateExtras(const IByteChunk& chunk, int pos, state::Ending ending,
                              std::array<double, kValueCount>& values, std::vector<yarvo::ui::UserTabSlot>& columns,
                              bool& taken);

  state::IExtrasHost& mHost;
};

} // namespace yarvo
