// Finds two names on a command line that stand for one file, so that an output never replaces a
// file the same command reads or writes under another name. Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

/// A file a command names, with the words that name its role in messages ("the output").
struct NamedFile
{
  std::string role;
  std::string path; ///< empty: not given, never a clash
};

/// The first two of files that are one file, as a refusal; nothing when each is a file of its own.
/// Files are compared, not spellings: an existing file by its device and inode (hard and symbolic
/// links, "./" and ".." count), one not made yet by its folder's device and inode and its name.
std::optional<std::string> sameFileClash(const std::vector<NamedFile>& files);
