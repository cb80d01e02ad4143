// Test helpers: a temporary folder removed at the end of its scope, a scoped environment
// variable, the id of an ended process, and a fixture whose data home is a fresh temporary folder,
// so that no test ever reads or writes the real user's files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace yarvo::test
{

class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder");
    mPath = pattern;
  }
  ~TempFolder()
  {
    std::error_code ec;
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(mPath, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return mPath; }
  std::string file(const std::string& name) const { return (mPath / name).string(); }

private:
  std::filesystem::path mPath;
};

/// Sets (or with no value unsets) an environment variable for the scope, then restores it.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, std::optional<std::string> value)
    : mName(name)
  {
    if (const char* old = std::getenv(name))
      mOld = old;
    apply(value);
  }
  ~ScopedEnv() { apply(mOld); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  void apply(const std::optional<std::string>& value)
  {
    if (value)
      setenv(mName.c_str(), value->c_str(), 1);
    else
      unsetenv(mName.c_str());
  }
  std::string mName;
  std::optional<std::string> mOld;
};

inline std::string readBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

/// The id of a process that has ended (and been reaped), as a killed writer's leaves behind.
inline pid_t endedProcess()
{
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

/// A fixture whose XDG_DATA_HOME is a fresh temporary folder (HOME points there too).
class TempDataHome : public ::testing::Test
{
protected:
  TempFolder home;
  ScopedEnv xdg{"XDG_DATA_HOME", home.path().string()};
  ScopedEnv userHome{"HOME", home.path().string()};

  std::filesystem::path productFolder() const { return home.path() / "Korvel"; }
};

} // namespace yarvo::test
