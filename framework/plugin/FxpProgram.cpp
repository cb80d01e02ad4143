// See FxpProgram.h.
#include "framework/plugin/FxpProgram.h"

#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{

void putBigEndian(std::string& out, uint32_t value)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

uint32_t getBigEndian(std::string_view bytes, size_t pos)
{
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<uint8_t>(bytes[pos + i]);
  return value;
}

uint32_t fourCC(const char (&text)[5])
{
  return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
}


std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > static_cast<uintmax_t>(kMaxFxpFileBytes))
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
    return std::nullopt;
  return bytes;
}

} // namespace

std::string MakeFxpProgram(int32_t uniqueId, int32_t pluginVersion, std::string_view programName,
                           const IByteChunk& state)
{
  IByteChunk chunk;
  chunk.Put(&kChunkHeaderMagic);
  chunk.Put(&kChunkHeaderVersion);
  chunk.PutChunk(&state);

  std::string out;
  out.reserve(static_cast<size_t>(kFxpHeaderSize + chunk.Size()));
  putBigEndian(out, fourCC("CcnK"));
  putBigEndian(out, static_cast<uint32_t>(kFxpHeaderSize - 8 + chunk.Size()));
  putBigEndian(out, fourCC("FPCh"));
  putBigEndian(out, 1);
  putBigEndian(out, static_cast<uint32_t>(uniqueId));
  putBigEndian(out, static_cast<uint32_t>(pluginVersion));
  putBigEndian(out, 1);
  std::string name(programName.substr(0, kFxpProgramNameSize - 1));
  name.resize(kFxpProgramNameSize, '\0');
  out += name;
  putBigEndian(out, static_cast<uint32_t>(chunk.Size()));
  out.append(reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.Size()));
  return out;
}

std::optional<IByteChunk> ParseFxpProgram(std::string_view bytes, int32_t uniqueId, FxpChunkHeader chunkHeader)
{
  if (bytes.size() < static_cast<size_t>(kFxpHeaderSize) || bytes.size() > static_cast<size_t>(kMaxFxpFileBytes))
    return std::nullopt;
  const uint64_t fileSize = bytes.size();
  if (getBigEndian(bytes, 0) != fourCC("CcnK") || getBigEndian(bytes, 4) != fileSize - 8 ||
      getBigEndian(bytes, 8) != fourCC("FPCh") || getBigEndian(bytes, 16) != static_cast<uint32_t>(uniqueId) ||
      getBigEndian(bytes, 24) != 1 || getBigEndian(bytes, 56) != fileSize - kFxpHeaderSize)
    return std::nullopt;

  IByteChunk chunk;
  chunk.PutBytes(bytes.data() + kFxpHeaderSize, static_cast<int>(fileSize - kFxpHeaderSize));
  int32_t magic = 0, version = 0;
  const bool hasMagic = chunk.Get(&magic, 0) >= 0 && magic == kChunkHeaderMagic;
  if (!hasMagic && chunkHeader == FxpChunkHeader::kOptional)
    return chunk; // a bare state
  const int pos = hasMagic ? chunk.Get(&version, 4) : -1;
  if (pos < 0 || version != kChunkHeaderVersion)
    return std::nullopt;
  IByteChunk state;
  state.PutBytes(chunk.GetData() + pos, chunk.Size() - pos);
  return state;
}

std::optional<IByteChunk> ReadFxpProgramFile(const std::string& path, int32_t uniqueId, FxpChunkHeader chunkHeader)
{
  if (path.empty())
    return std::nullopt;
  const std::optional<std::string> bytes = readSmallFile(PathFromUtf8(path));
  if (!bytes)
    return std::nullopt;
  return ParseFxpProgram(*bytes, uniqueId, chunkHeader);
}
