// Host side of the CLAP state extension: memory streams handed to the plug-in's save and load.
// The thread that drives the ClapHostedPlugin (its main thread).
#include "framework/clap/ClapHostedPlugin.h"

#include <algorithm>
#include <cstring>

namespace
{

// Context of the save stream: the vector that each write appends to, and the most bytes a single
// write call takes.
struct WriteTarget
{
  std::vector<uint8_t>* bytes;
  size_t writeLimit;
};

// Context of the load stream: pos is the next byte to hand out, readLimit caps each read, and
// reads fail once pos has reached failAfter.
struct ReadSource
{
  const std::vector<uint8_t>* bytes;
  size_t pos;
  size_t readLimit;
  size_t failAfter;
};

const clap_plugin_state_t* stateOf(const clap_plugin_t& plugin)
{
  return static_cast<const clap_plugin_state_t*>(plugin.get_extension(&plugin, CLAP_EXT_STATE));
}

} // namespace

std::optional<std::vector<uint8_t>> ClapHostedPlugin::SaveState(size_t writeLimit) const
{
  const clap_plugin_state_t* state = stateOf(*mPlugin);
  if (!state || !state->save)
    return std::nullopt;
  std::vector<uint8_t> bytes;
  // A limit of 0 becomes 1 so that every write accepts at least one byte. With writeLimit 4, a
  // 10-byte write takes 4 bytes and returns 4, and the plug-in must write the remaining 6.
  WriteTarget target{&bytes, std::max<size_t>(writeLimit, 1)};
  clap_ostream_t stream{&target, [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
                          auto& t = *static_cast<WriteTarget*>(s->ctx);
                          const size_t n = std::min<uint64_t>(size, t.writeLimit);
                          const auto* data = static_cast<const uint8_t*>(buffer);
                          t.bytes->insert(t.bytes->end(), data, data + n);
                          return static_cast<int64_t>(n);
                        }};
  // A failed save discards whatever was written so far.
  if (!state->save(mPlugin, &stream))
    return std::nullopt;
  return bytes;
}

bool ClapHostedPlugin::LoadState(const std::vector<uint8_t>& bytes, size_t readLimit, size_t failAfter) const
{
  const clap_plugin_state_t* state = stateOf(*mPlugin);
  if (!state || !state->load)
    return false;
  // readLimit is raised to at least 1 for the same reason as the write limit.
  ReadSource source{&bytes, 0, std::max<size_t>(readLimit, 1), failAfter};
  clap_istream_t stream{&source, [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
                          auto& src = *static_cast<ReadSource*>(s->ctx);
                          // The check happens before the read, so a read that crosses failAfter
                          // still succeeds. With 10 bytes, readLimit 3 and failAfter 4, the reads
                          // return 3, then 3 (pos 6), then -1.
                          if (src.pos >= src.failAfter)
                            return -1;
                          // Once every byte has been handed out, n is 0, which the plug-in sees as
                          // the end of the stream.
                          const size_t n = std::min<uint64_t>({size, src.readLimit, src.bytes->size() - src.pos});
                          if (n > 0)
                            std::memcpy(buffer, src.bytes->data() + src.pos, n);
                          src.pos += n;
                          return static_cast<int64_t>(n);
                        }};
  return state->load(mPlugin, &stream);
}
