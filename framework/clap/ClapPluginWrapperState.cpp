// The CLAP state extension of ClapPluginWrapper: the host's project state is the plug-in's state
// chunk alone. Main (UI) thread, as CLAP defines it; nothing unwinds into the host.
#include "framework/clap/ClapPluginWrapper.h"

#include <cstdint>

namespace
{

/// A stream larger than this is no state of ours: refused before it is held in memory.
constexpr int64_t kMaxStateBytes = 64 * 1024 * 1024;
/// Read in pieces of this size until the stream reports its end.
constexpr int kReadPiece = 256;

} // namespace

bool ClapPluginWrapper::SaveState(const clap_ostream_t& stream) const
{
  if (!stream.write)
    return false;
  try
  {
    IByteChunk chunk;
    if (!mPlugin->SerializeState(chunk))
      return false;
    const uint8_t* data = chunk.GetData();
    int64_t done = 0;
    const int64_t size = chunk.Size();
    while (done < size)
    {
      const int64_t written = stream.write(&stream, data + done, static_cast<uint64_t>(size - done));
      if (written <= 0 || written > size - done) // no progress, an error or a confused stream
        return false;
      done += written;
    }
    return true;
  }
  catch (...)
  {
    return false;
  }
}

bool ClapPluginWrapper::LoadState(const clap_istream_t& stream)
{
  if (!stream.read)
    return false;
  try
  {
    IByteChunk chunk;
    uint8_t piece[kReadPiece];
    for (;;)
    {
      const int64_t got = stream.read(&stream, piece, sizeof(piece));
      if (got == 0)
        break;
      if (got < 0 || got > kReadPiece || chunk.Size() + got > kMaxStateBytes)
        return false;
      chunk.PutBytes(piece, static_cast<int>(got));
    }
    // A read that fails after applying part of the state still refreshes the plug-in (editor,
    // history), but the host hears of the failure.
    return mPlugin->RestoreStateChunk(chunk, 0) >= 0;
  }
  catch (...)
  {
    return false;
  }
}

const clap_plugin_state_t ClapPluginWrapper::sState = {
    [](const clap_plugin_t* p, const clap_ostream_t* stream) { return stream && From(p).SaveState(*stream); },
    [](const clap_plugin_t* p, const clap_istream_t* stream) { return stream && From(p).LoadState(*stream); },
};
