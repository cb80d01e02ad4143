// The component state of Vst3PluginWrapper: the plug-in's state chunk followed by the int32 bypass
// flag. UI thread; nothing unwinds into the host.
#include "framework/vst3/Vst3PluginWrapper.h"

#include <cstdint>

namespace
{
/// A stream larger than this is no state of ours: refused before it is held in memory.
constexpr int64_t kMaxStateBytes = 64 * 1024 * 1024;
constexpr int32_t kReadPiece = 4096;
} // namespace

vst3::Result Vst3PluginWrapper::getComponentStream(vst3::Stream* stream)
{
  if (!stream)
    return vst3::kBadArgument;
  try
  {
    IByteChunk chunk;
    if (!mPlugin->SerializeState(chunk))
      return vst3::kFalse;
    chunk.Put(&mBypass);
    int32_t done = 0;
    while (done < chunk.Size())
    {
      int32_t written = 0;
      if (stream->write(chunk.GetData() + done, chunk.Size() - done, &written) != vst3::kOk || written <= 0 ||
          written > chunk.Size() - done)
        return vst3::kFalse; // an error, no progress or a confused stream
      done += written;
    }
    return vst3::kOk;
  }
  catch (...)
  {
    return vst3::kOutOfMemory;
  }
}

vst3::Result Vst3PluginWrapper::setComponentStream(vst3::Stream* stream)
{
  if (!stream)
    return vst3::kBadArgument;
  try
  {
    IByteChunk all;
    uint8_t piece[kReadPiece];
    for (;;)
    {
      int32_t got = 0;
      if (stream->read(piece, kReadPiece, &got) != vst3::kOk || got < 0 || got > kReadPiece)
        return vst3::kFalse;
      if (got == 0)
        break;
      if (all.Size() + static_cast<int64_t>(got) > kMaxStateBytes)
        return vst3::kFalse;
      all.PutBytes(piece, got);
    }
    // The bypass flag is the stream's last four bytes. Reading it where the state reader stopped
    // would take it from the wrong bytes whenever the reader skips a trailing piece it refuses.
    int32_t bypass = 0;
    if (all.Size() < static_cast<int>(sizeof(bypass)) ||
        all.Get(&bypass, all.Size() - static_cast<int>(sizeof(bypass))) < 0)
      return vst3::kFalse;
    all.Resize(all.Size() - static_cast<int>(sizeof(bypass)));
    // A read that fails after applying part of the state still refreshes the plug-in (editor,
    // history), but the host hears of the failure and the bypass stays as it was.
    const int read = mPlugin->RestoreStateChunk(all, 0);
    // Values read from the state replace the ones setParamNormalized held for the next block, whose
    // handler must not run for them as a host edit.
    if (read >= 0 || mPlugin->LastStateReadApplied())
      DropHeldValues();
    if (read < 0)
      return vst3::kFalse;
    mBypass = bypass != 0 ? 1 : 0;
    return vst3::kOk;
  }
  catch (...)
  {
    return vst3::kOutOfMemory;
  }
}
