// What korvel-host's outputs have in common: which file a name lets it write, the temporary files
// that a signal removes, and whole files written in one step. Main thread.
#pragma once

#include "framework/os/AtomicFileWrite.h"

#include <string>
#include <string_view>

/// The prefix of korvel-host's temporary files, ".korvel-host-" "PID-N.tmp".
inline constexpr const char* kHostTemporaryPrefix = ".korvel-host-";

/// The file that writing path replaces, in target: path itself, or the file a symbolic link at
/// path names (the link stays and the file it names gets the output, as cp and sox write through
/// one). False with a refusal in error ("cannot write PATH: why") when path names a folder, a
/// device, FIFO or socket, a write-protected file or a link to nothing, or when its folder takes
/// no new file.
bool outputTarget(const std::string& path, std::string& target, std::string& error);

/// Opens writer's temporary file for target (from outputTarget) after removing what writers that
/// are gone left beside it, and has SIGINT, SIGTERM and SIGHUP remove the temporary file before
/// they end the process as they would have (a signal the caller ignores stays ignored), until
/// disarmRemoveOnSignal. The signals wait while it is opened: none comes between the file's
/// creation and the handler knowing it. False with errno set.
bool openRemovedOnSignal(AtomicFileWriter& writer, const std::string& target, bool named = false);
void disarmRemoveOnSignal();

/// Replaces the file at target (from outputTarget) with bytes in one step, through a temporary file
/// beside it that a signal removes: the old file stays whole when anything fails. False with the
/// system's reason in errno.
bool writeWholeFile(const std::string& target, std::string_view bytes);
