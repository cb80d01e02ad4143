// See FxpProgram.h.
#include "framework/plugin/FxpProgram.h"

#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{

// Writes the most significant byte first: 0x01020304 is appended as 01 02 03 04.
void putBigEndian(std::string& out, uint32_t value)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// The caller keeps pos + 4 within bytes.
uint32_t getBigEndian(std::string_view bytes, size_t pos)
{
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<uint8_t>(bytes[pos + i]);
  return value;
}

// The first character lands in the high byte, so putBigEndian writes the text in file order.
uint32_t fourCC(const char (&text)[5])
{
  return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
      (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
      (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
}

// Type and size are checked before any read, so a directory or a file over kMaxFxpFileBytes is
// never loaded.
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
  // A read shorter than the size found counts as failure.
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
  // This is the count of bytes after this field. A 100-byte state makes a 108-byte chunk, so the
  // count is 60 - 8 + 108 = 160 and the file holds 168 bytes.
  putBigEndian(out, static_cast<uint32_t>(kFxpHeaderSize - 8 + chunk.Size()));
  putBigEndian(out, fourCC("FPCh"));
  putBigEndian(out, 1);
  putBigEndian(out, static_cast<uint32_t>(uniqueId));
  putBigEndian(out, static_cast<uint32_t>(pluginVersion));
  putBigEndian(out, 1);
  // At most 27 bytes are kept and the rest is zero-filled, so the 28-byte field always ends in a
  // zero byte.
  std::string name(programName.substr(0, kFxpProgramNameSize - 1));
  name.resize(kFxpProgramNameSize, '\0');
  out += name;
  putBigEndian(out, static_cast<uint32_t>(chunk.Size()));
  out.append(reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.Size()));
  return out;
}

FxpHeader ReadFxpHeader(std::string_view bytes)
{
  // Bytes missing at the end read as zero: from 58 bytes, word(56) takes two bytes and two zeros.
  // The pos check keeps copy from throwing when pos is past the end.
  const auto word = [bytes](size_t pos) {
    char padded[4] = {};
    if (pos < bytes.size())
      bytes.copy(padded, 4, pos);
    return getBigEndian(std::string_view(padded, 4), 0);
  };
  FxpHeader header;
  header.magic = word(0);
  header.byteCount = word(4);
  header.programType = word(8);
  header.uniqueId = word(16);
  header.programCount = word(24);
  header.chunkSize = word(56);
  header.fileSize = bytes.size();
  return header;
}

bool FxpHeader::NamesPlugin(int32_t id) const
{
  return magic == fourCC("CcnK") && uniqueId == static_cast<uint32_t>(id);
}

std::string FxpHeader::FormFault() const
{
  // Size is judged first, so an oversized file gets that reason whatever its content.
  if (fileSize > static_cast<uint64_t>(kMaxFxpFileBytes))
    return "the file is larger than " + std::to_string(kMaxFxpFileBytes >> 20) + " MiB";
  if (magic != fourCC("CcnK"))
    return "it is no .fxp program file (it does not start with \"CcnK\")";
  // The short-file test comes first, so fileSize - 8 is never taken below zero. Otherwise a
  // 168-byte file must count 160.
  if (fileSize < static_cast<uint64_t>(kFxpHeaderSize) || byteCount != fileSize - 8)
    return "it is cut short or damaged: its header counts " + std::to_string(uint64_t{byteCount} + 8) +
        " bytes, the file holds " + std::to_string(fileSize);
  if (programType != fourCC("FPCh"))
    return "it holds no opaque program chunk (a program of parameter values)";
  if (programCount != 1)
    return "it counts " + std::to_string(programCount) + " programs, not one";
  // The chunk must fill everything after the 60-byte header: 168 bytes need a chunk size of 108.
  if (chunkSize != fileSize - kFxpHeaderSize)
    return "it is damaged: its chunk size " + std::to_string(chunkSize) + " does not fit the file's " +
        std::to_string(fileSize) + " bytes";
  return {};
}

bool FxpHeader::IsCompleteFor(int32_t id) const { return NamesPlugin(id) && FormFault().empty(); }

std::optional<FxpHeader> ReadFxpFileHeader(const std::string& path)
{
  if (path.empty())
    return std::nullopt;
  const std::filesystem::path file = PathFromUtf8(path);
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  char head[kFxpHeaderSize] = {};
  in.read(head, sizeof(head));
  FxpHeader header = ReadFxpHeader(std::string_view(head, static_cast<size_t>(in.gcount())));
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // fileSize becomes the file's real length rather than the bytes read, so FormFault can compare
  // the counts. When the size is unknown, the read length stays.
  if (!ec)
    header.fileSize = size;
  return header;
}

std::optional<IByteChunk> ParseFxpProgram(std::string_view bytes, int32_t uniqueId, FxpChunkHeader chunkHeader)
{
  // When this passes, the bytes hold at least the header and a chunk whose size matches the rest.
  if (!ReadFxpHeader(bytes).IsCompleteFor(uniqueId))
    return std::nullopt;
  const uint64_t fileSize = bytes.size();

  IByteChunk chunk;
  chunk.PutBytes(bytes.data() + kFxpHeaderSize, static_cast<int>(fileSize - kFxpHeaderSize));
  int32_t magic = 0, version = 0;
  // A chunk under four bytes makes Get return -1, which counts as no magic.
  const bool hasMagic = chunk.Get(&magic, 0) >= 0 && magic == kChunkHeaderMagic;
  if (!hasMagic && chunkHeader == FxpChunkHeader::kOptional)
    return chunk; // a bare state
  // With the magic present, the version follows at offset 4 and pos becomes 8. Without the magic,
  // pos stays -1 and a required header fails.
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
