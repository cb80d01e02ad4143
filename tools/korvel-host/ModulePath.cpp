/*
 * Builds the ordered list of places to look for Korvel.clap, which both the default pick and the
 * not-found message use, so the message names exactly the places tried. The executable's path
 * comes from /proc/self/exe; when that cannot be read, the two places based on it are left out.
 * HOME counts only when it is an absolute path.
 */
#include "ModulePath.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::vector<std::string> moduleCandidates()
{
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  std::vector<std::string> candidates;
  if (!ec)
  {
    candidates.push_back((self.parent_path() / "Korvel.clap").string());
    candidates.push_back((self.parent_path().parent_path() / "lib" / "clap" / "Korvel.clap").string());
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    candidates.push_back((fs::path(home) / ".clap" / "Korvel.clap").string());
  return candidates;
}

std::string defaultModulePath()
{
  std::error_code ec;
  // The error_code makes an unreadable place count as no file instead of throwing.
  for (const std::string& candidate : moduleCandidates())
    if (std::filesystem::is_regular_file(candidate, ec))
      return candidate;
  return {};
}

std::string moduleNotFoundMessage(const char* pathWord)
{
  std::string places;
  for (const std::string& candidate : moduleCandidates())
    places += (places.empty() ? "" : ", ") + candidate;
  return fmt::format("no Korvel.clap found; searched {}; name the module with {}", places, pathWord);
}
