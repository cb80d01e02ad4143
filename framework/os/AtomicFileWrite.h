// Crash-safe whole-file writes of the framework, the product's data files and korvel-host's
// outputs. Any thread but the audio thread; nothing here throws.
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
/// disk and renamed over `path`. A write-protected file at `path` is not replaced (errno EACCES).
/// True only when all of that succeeded; on failure the temporary
/// file is removed and the old file is untouched. The folder must exist. Bytes are stored as given.
/// On Linux this is an AtomicFileWriter with the prefix ".write-".
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

#ifndef _WIN32
/// Removes the temporary files that writers killed part way left in folder (with its trailing
/// slash, or empty for the working folder): "PREFIX" "PID-N.tmp" files whose process is gone, or
/// that carry this process's id with a number it has not named yet (an earlier process with the
/// same id left them: the first process of a container), and whose lock nobody holds (a writer of
/// another process namespace, whose process id means nothing here, still holds its lock).
void RemoveStaleTemporaries(const std::string& folder, std::string_view prefix);

/// A whole file written through a descriptor, for writers that stream what they write: the bytes
/// go to a temporary file beside the target that takes the target's place in one step once
/// complete (flushed, then renamed over it). The temporary file has no name while it is written
/// where the folder allows (O_TMPFILE), so a writer killed part way leaves nothing; it is linked in
/// under its temporary name just before the rename. Where the folder cannot hold unnamed files, it
/// is named from the start. Either way it is locked as long as it lives, and opening first removes
/// the temporaries of writers that are gone (RemoveStaleTemporaries): whatever a killed writer
/// leaves, the next writer in that folder removes. Any thread but the audio thread; one thread at
/// a time.
class AtomicFileWriter
{
public:
  /// prefix starts the temporary file's name, "PREFIX" "PID-N.tmp".
  explicit AtomicFileWriter(std::string prefix);
  /// Discards the temporary file unless it was committed.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  /// Opens an empty temporary file for path (UTF-8; its folder must exist) for reading and
  /// writing; named: named from the start. False with errno set; EACCES for a file at path that
  /// is write-protected (no write bit in its mode, for the superuser too).
  bool Open(const std::string& path, bool named = false);
  /// The temporary file's descriptor, -1 when none is open.
  int Fd() const { return mFd; }
  /// The temporary file's name while it may have one (from Open until it is committed or
  /// discarded), for a signal handler that removes it; an unnamed file gets it only when linked.
  const std::string& TemporaryName() const { return mTemporary; }
  /// True when the last Commit failed at linking the unnamed file in (no /proc, say): a write
  /// named from the start may succeed.
  bool LinkFailed() const { return mLinkFailed; }
  /// Flushes the file to the disk and renames it over the path, with the permissions of the file
  /// it replaces and, where this process may give it (the superuser), its owner and group. False with errno set, the temporary file removed and the old file at the path
  /// untouched.
  bool Commit();
  /// Closes and removes the temporary file.
  void Discard();

private:
  std::string mPrefix;
  std::string mPath;
  std::string mTemporary;
  int mFd = -1;
  bool mHasName = false; ///< the temporary file is in the folder under mTemporary
  bool mLinkFailed = false;
  bool mKeepMode = false; ///< a file at the path is replaced: the new one gets its mode and owner
  unsigned mMode = 0;
  unsigned mOwner = 0, mGroup = 0;
};
#endif
