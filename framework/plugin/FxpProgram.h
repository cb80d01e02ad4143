// The ".fxp" program file: the conventional big-endian program header around an opaque chunk.
// Layout (all header numbers big-endian):
//   0 "CcnK" | 4 byte count after this field | 8 "FPCh" (opaque chunk) | 12 format version 1 |
//   16 plug-in unique id | 20 plug-in version | 24 program count 1 | 28 program name, 28 bytes,
//   zero-filled | 56 chunk size | 60 chunk: i32 0x70666674, i32 0x00010000 (little-endian, the
//   framework's chunk header), then the plug-in's state.
// Every reader of program files goes through ReadFxpHeader: callers differ only in which checks of
// the header they ask for and whether the chunk header is required.
// Any thread but the audio thread.
#pragma once

#include "framework/plugin/IByteChunk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kFxpHeaderSize = 60;
inline constexpr int kFxpProgramNameSize = 28;
/// The framework's header at the start of every opaque chunk it writes.
inline constexpr int32_t kChunkHeaderMagic = 0x70666674;
inline constexpr int32_t kChunkHeaderVersion = 0x00010000;
/// Larger files are refused before they are read: no state of ours comes near this.
inline constexpr int64_t kMaxFxpFileBytes = 16 * 1024 * 1024;

/// The bytes of a program file holding `state`. The name is cut to 27 bytes.
std::string MakeFxpProgram(int32_t uniqueId, int32_t pluginVersion, std::string_view programName,
                           const IByteChunk& state);

/// The header words of a program file as found, before any of them is judged. Bytes past the end
/// of what was read count as zero, so a short file gives a header that fails the checks below.
struct FxpHeader
{
  uint32_t magic = 0; ///< offset 0, "CcnK" for a program file
  uint32_t byteCount = 0; ///< offset 4, the bytes after this field
  uint32_t programType = 0; ///< offset 8, "FPCh" for an opaque chunk
  uint32_t uniqueId = 0; ///< offset 16
  uint32_t programCount = 0; ///< offset 24
  uint32_t chunkSize = 0; ///< offset 56
  uint64_t fileSize = 0; ///< the length of the bytes read

  /// The file names this plug-in: the program magic and its id. The only question a folder scan
  /// asks of a file it lists; loading asks all of IsCompleteFor.
  bool NamesPlugin(int32_t id) const;
  /// Why the header is no whole program file, whichever plug-in it names: not a program file, too
  /// large, or not one opaque chunk whose sizes agree with the file's length. Empty when whole.
  std::string FormFault() const;
  /// The whole header fits this plug-in's program: it names the plug-in and has no FormFault.
  bool IsCompleteFor(int32_t id) const;
};

/// The header of the program file whose bytes (or first bytes) are given.
FxpHeader ReadFxpHeader(std::string_view bytes);

/// The header of the program file at the UTF-8 path, from its first kFxpHeaderSize bytes (the
/// file's own length as fileSize), or no value when the file does not open.
std::optional<FxpHeader> ReadFxpFileHeader(const std::string& path);

/// Whether the opaque chunk must open with the framework's chunk header, or may also be a bare
/// state (a chunk whose first word is not the header's magic, read from offset 60).
enum class FxpChunkHeader
{
  kRequired,
  kOptional
};

/// The state inside a program file of this plug-in, or no value when anything does not fit: the
/// header (FxpHeader::IsCompleteFor) or the framework's chunk header (a magic word followed by
/// another version, or, when the header is required, a chunk without it). Only the program header
/// is read here: whether the state itself reads is the plug-in's question.
std::optional<IByteChunk> ParseFxpProgram(std::string_view bytes, int32_t uniqueId,
                                          FxpChunkHeader chunkHeader = FxpChunkHeader::kRequired);

/// The state inside the program file at the UTF-8 path, or no value when the file is missing, not
/// a regular file, larger than kMaxFxpFileBytes, unreadable or not a program of this plug-in.
std::optional<IByteChunk> ReadFxpProgramFile(const std::string& path, int32_t uniqueId,
                                             FxpChunkHeader chunkHeader = FxpChunkHeader::kRequired);
