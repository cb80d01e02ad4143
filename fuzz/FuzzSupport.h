// Shared by the fuzz targets: one plug-in instance reused across inputs, put back to its reference
// state after each, and the checks every reader of a state must pass.
#pragma once

#include "core/Korvel.h"

#include <cstdlib>
#include <memory>

namespace yarvo::fuzz
{

/// Stops the run (libFuzzer reports the input) when a check fails.
inline void require(bool holds)
{
  if (!holds)
    std::abort();
}

inline IByteChunk stateOf(const Korvel& plugin)
{
  IByteChunk chunk;
  require(plugin.SerializeState(chunk));
  return chunk;
}

/// The one instance of the run, built once (building one per input would make the run a
/// thousand times slower), and its state as built.
struct SharedPlugin
{
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  IByteChunk reference = stateOf(*plugin);

  static SharedPlugin& get()
  {
    static SharedPlugin shared;
    return shared;
  }
  /// Puts the reference state back. That it reads back to the same bytes, whatever state it
  /// replaces, is checked by the round trip of every accepted input.
  void reset() { require(plugin->UnserializeState(reference, 0) == reference.Size()); }
};

/// Reads chunk as a whole state through the framework's path into the shared instance, which
/// holds its reference state. A refused state must leave the state bytes as they were; an
/// accepted one must write a state that reads back whole and writes the same bytes again.
/// Returns the reader's answer; the caller puts the reference back (reset) after an accepted one.
inline int checkStateRead(SharedPlugin& shared, const IByteChunk& chunk)
{
  Korvel& plugin = *shared.plugin;
  const int end = plugin.RestoreStateChunk(chunk, 0);
  require(end <= chunk.Size());
  if (end < 0)
  {
    require(stateOf(plugin) == shared.reference);
    return end;
  }
  const IByteChunk written = stateOf(plugin);
  require(plugin.UnserializeState(written, 0) == written.Size());
  require(stateOf(plugin) == written);
  return end;
}

} // namespace yarvo::fuzz
