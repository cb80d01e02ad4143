// See SameFile.h.
#include "SameFile.h"

#include <fmt/format.h>

#include <sys/stat.h>

namespace
{
/// What makes a name one file: its device and inode, or, for a file not made yet, its folder's
/// device and inode and the name in that folder.
struct FileKey
{
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name; ///< empty for a file that exists
  bool operator==(const FileKey&) const = default;
};

std::optional<FileKey> keyOf(const std::string& path)
{
  struct stat st
  {};
  if (::stat(path.c_str(), &st) == 0)
    return FileKey{st.st_dev, st.st_ino, {}};
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || ::stat(folder.c_str(), &st) != 0)
    return std::nullopt; // no file can be made there: opening it says why
  return FileKey{st.st_dev, st.st_ino, name};
}
} // namespace

std::optional<std::string> sameFileClash(const std::vector<NamedFile>& files)
{
  std::vector<std::optional<FileKey>> keys;
  for (const NamedFile& file : files)
    keys.push_back(file.path.empty() ? std::nullopt : keyOf(file.path));
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j)
      if (keys[i] && keys[j] && *keys[i] == *keys[j])
        return fmt::format("{} {} and {} {} are one file: give each its own file, nothing was written", files[i].role,
                           files[i].path, files[j].role, files[j].path);
  return std::nullopt;
}
