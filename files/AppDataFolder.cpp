// The product's application-data folder. UI thread: reads the environment (Linux) or asks the
// shell (Windows); no file is touched here.
#include "files/AppDataFolder.h"

#include "vocab/KorvelIdentity.h"

#include <cstdlib>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <shlobj.h>
#include <windows.h>
#endif

namespace yarvo
{

namespace
{

#ifdef _WIN32
constexpr char kSeparator = '\\';

// Accepts a drive letter followed by either slash, or a double-backslash prefix; "C:" alone and
// relative paths fail.
bool isAbsolute(const std::string& path)
{
  // "C:\..." or a UNC path "\\server\...".
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
      (path.size() >= 2 && path[0] == '\\' && path[1] == '\\');
}

std::string userDataFolder()
{
  wchar_t buffer[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, buffer) != S_OK)
    return {};
  // With a null buffer the call returns the size needed, including the terminating null, so 1 or
  // less means an empty or failed conversion.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1)
    return {};
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buffer, -1, utf8.data(), bytes, nullptr, nullptr);
  // Drops the terminating null written into the string's last byte.
  utf8.resize(static_cast<std::size_t>(bytes - 1));
  return isAbsolute(utf8) ? utf8 : std::string{};
}
#else
constexpr char kSeparator = '/';

std::string absoluteEnv(const char* name)
{
  const char* value = std::getenv(name);
  // An unset or relative value counts as absent, so a relative XDG_DATA_HOME falls through to
  // HOME.
  if (value == nullptr || value[0] != '/')
    return {};
  return value;
}

std::string userDataFolder()
{
  if (std::string xdg = absoluteEnv("XDG_DATA_HOME"); !xdg.empty())
    return xdg;
  if (std::string home = absoluteEnv("HOME"); !home.empty())
  {
    // "/home/a" becomes "/home/a/.local/share"; the check avoids a doubled slash when HOME ends in
    // one.
    if (home.back() != '/')
      home += '/';
    return home + ".local/share";
  }
  return {};
}
#endif

} // namespace

std::string appDataFolder()
{
  std::string folder = userDataFolder();
  if (folder.empty())
    return {};
  // Adds a separator only when one is missing, so a root folder "/" is not doubled before the
  // product name.
  if (folder.back() != kSeparator)
    folder += kSeparator;
  folder += yarvo::kProductName;
  return folder;
}

std::string appDataPath(std::string_view name)
{
  std::string folder = appDataFolder();
  if (folder.empty())
    return {};
  // `name` is appended unchanged; an empty name leaves the path ending in a separator.
  folder += kSeparator;
  folder += name;
  return folder;
}

} // namespace yarvo
