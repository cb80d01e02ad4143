// For the fuzz targets whose readers take a path, as the plug-in calls them: a private folder for
// the run (in memory when the system offers it), removed at exit, and the input written to a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace yarvo::fuzz
{

/// The run's folder. Its path is never freed, so the exit handler can still read it.
inline const std::string& privateFolder()
{
  static const std::string* const path = [] {
    auto* made = new std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm/korvel-fuzz-XXXXXX"
                                                                     : "/tmp/korvel-fuzz-XXXXXX");
    if (mkdtemp(made->data()) == nullptr)
      std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(privateFolder(), ignored);
    });
    return made;
  }();
  return *path;
}

/// Writes the bytes to name in the run's folder; the file's path.
inline std::string writeInputFile(const std::string& name, const uint8_t* data, size_t size)
{
  const std::string path = privateFolder() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
    std::abort();
  return path;
}

} // namespace yarvo::fuzz
