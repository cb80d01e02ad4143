#include "ModulePath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

std::string defaultModulePath()
{
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return "Korvel.clap";
  std::vector<fs::path> candidates{self.parent_path() / "Korvel.clap",
                                   self.parent_path().parent_path() / "lib" / "clap" / "Korvel.clap"};
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    candidates.push_back(fs::path(home) / ".clap" / "Korvel.clap");
  for (const fs::path& candidate : candidates)
    if (fs::is_regular_file(candidate, ec))
      return candidate.string();
  return candidates.front().string();
}
