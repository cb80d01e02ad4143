// Whole-file reads and crash-safe whole-file writes for the plug-in's own data files. UI thread
// (or any thread that is not the audio thread); nothing here throws.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yarvo
{

/// Largest file the data-file readers accept. Layouts, CC maps and rigs are a few kilobytes;
/// anything this large is not one of ours and is refused before it is read into memory.
inline constexpr std::size_t kMaxDataFileBytes = 8u * 1024u * 1024u;

/// The file-system path of a UTF-8 path text (on Windows converted to UTF-16); an empty path when
/// the text cannot be converted.
std::filesystem::path pathFromUtf8(const std::string& utf8);

/// The UTF-8 text of a file-system path; empty when it cannot be converted.
std::string utf8FromPath(const std::filesystem::path& path);

/// The whole content of the file at `path`, or no value when it cannot be opened or read, is not
/// a regular file or is larger than `maxBytes`. Bytes are returned as stored; the readers trim
/// carriage returns themselves, so either kind of line end is accepted.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes = kMaxDataFileBytes);

/// Replaces the file at `path` with `text` so that the file holds either its old content or the
/// whole new content, never a part: the text goes to a temporary file in the same folder, which
/// is flushed to the disk and then renamed over `path`. True only when all of that succeeded;
/// on failure the temporary file is removed and the old file is untouched. The folder must
/// exist. Line feeds are stored as the platform's text line end (CR LF on Windows).
bool writeFileAtomically(const std::string& path, std::string_view text);

/// Creates `folder` and every missing parent; true when it exists as a folder afterwards.
bool ensureFolder(const std::string& folder);

} // namespace yarvo
