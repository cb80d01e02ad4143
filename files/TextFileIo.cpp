// Whole-file reads and crash-safe whole-file writes. Runs on the UI thread; uses only the
// error-code forms of std::filesystem and plain OS calls, so no file-system error escapes.
#include "files/TextFileIo.h"

#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace yarvo
{

namespace fs = std::filesystem;

fs::path pathFromUtf8(const std::string& utf8) { return PathFromUtf8(utf8); }

std::string utf8FromPath(const fs::path& path) { return Utf8FromPath(path); }

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes)
{
  if (path.empty())
    return std::nullopt;
  const fs::path p = pathFromUtf8(path);
  std::error_code ec;
  if (!fs::is_regular_file(p, ec))
    return std::nullopt;
  const auto size = fs::file_size(p, ec);
  if (ec || size > maxBytes)
    return std::nullopt;

  std::ifstream in(p, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string text;
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad())
    return std::nullopt;
  // The file may have grown since its size was taken; what fits the cap is all we read.
  return text;
}

bool ensureFolder(const std::string& folder)
{
  if (folder.empty())
    return false;
  const fs::path p = pathFromUtf8(folder);
  std::error_code ec;
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec);
}

bool writeFileAtomically(const std::string& path, std::string_view text)
{
#ifdef _WIN32
  // Text mode on this platform: every line feed is stored as CR LF.
  std::string data;
  data.reserve(text.size() + text.size() / 16);
  for (const char c : text)
  {
    if (c == '\n')
      data.push_back('\r');
    data.push_back(c);
  }
  return WriteFileAtomically(path, data);
#else
  return WriteFileAtomically(path, text);
#endif
}

} // namespace yarvo
