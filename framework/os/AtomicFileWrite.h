// Crash-safe whole-file writes of the framework and the product's data files. Any thread but the
// audio thread; nothing here throws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

/// The file-system path of a UTF-8 path text (on Windows converted to UTF-16); an empty path when
/// the text cannot be converted.
std::filesystem::path PathFromUtf8(const std::string& utf8);

/// The UTF-8 text of a file-system path; empty when it cannot be converted.
std::string Utf8FromPath(const std::filesystem::path& path);

/// Replaces the file at `path` (UTF-8) with `bytes` so that it holds either its old content or the
/// whole new content, never a part: a temporary file in the same folder is written, flushed to the
/// disk and renamed over `path`. True only when all of that succeeded; on failure the temporary
/// file is removed and the old file is untouched. The folder must exist. Bytes are stored as given.
/// On Linux the temporary file has no name until it is complete, and the write first removes the
/// temporary files that killed writers left in the folder (".write-PID-N.tmp" of a process that is
/// gone, unlocked).
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
