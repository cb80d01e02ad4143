// See EventFile.h.
#include "EventFile.h"

#include "InputFile.h"
#include "Numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace
{
std::string eventFileTooLarge(const std::string& path)
{
  return fmt::format("the event file {} is larger than {} MiB, the most korvel-host reads", path,
                     kMaxEventFileBytes >> 20);
}

/// Calls onLine with each line of the file at path (without its line break) until it answers
/// false; false with the reason in error when the file cannot be read or a line is too long.
bool forEachLine(const std::string& path, std::string& error,
                 const std::function<bool(const std::string&, int)>& onLine)
{
  InputFile file;
  std::string reason;
  if (!file.Open(path, reason))
  {
    error = fmt::format("cannot read the event file {}: {}", path, reason);
    return false;
  }
  if (file.Size() > kMaxEventFileBytes)
  {
    error = eventFileTooLarge(path);
    return false;
  }
  int failure = 0;
  int64_t total = 0;
  std::string line;
  int lineNo = 1;
  bool more = true;
  char buffer[65536];
  while (failure == 0 && more)
  {
    const ssize_t n = ::read(file.Fd(), buffer, sizeof(buffer));
    // The length when opened is checked above; this holds for a file that grows while it is read.
    if (n > 0 && (total += n) > kMaxEventFileBytes)
    {
      error = eventFileTooLarge(path);
      return false;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
    {
      failure = errno;
      break;
    }
    for (ssize_t i = 0; i < n && more; ++i)
    {
      if (buffer[i] != '\n')
      {
        line += buffer[i];
        if (line.size() > kMaxEventLineBytes)
        {
          error = fmt::format("{}:{}: the line is longer than {} bytes", path, lineNo, kMaxEventLineBytes);
          more = false;
        }
        continue;
      }
      more = onLine(line, lineNo++);
      line.clear();
    }
    if (n == 0 && more)
    {
      more = line.empty() || onLine(line, lineNo);
      break;
    }
  }
  if (failure != 0)
    error = fmt::format("cannot read the event file {}: {}", path, std::strerror(failure));
  return failure == 0 && error.empty();
}
} // namespace

std::vector<std::string> splitWords(const std::string& line)
{
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size())
  {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    if (i >= line.size() || line[i] == '#')
      break;
    std::string word;
    if (line[i] == '"')
    {
      const size_t close = line.find('"', i + 1);
      word = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? line.size() : close + 1;
    }
    else
    {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
        word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

std::optional<std::vector<RenderEvent>> readEventFile(const std::string& path, std::string& error)
{
  std::vector<RenderEvent> events;
  error.clear();
  const auto readLine = [&](const std::string& line, int lineNo) {
    const std::vector<std::string> w = splitWords(line);
    if (w.empty())
      return true;
    const auto fail = [&](const char* what) {
      error = fmt::format("{}:{}: {}", path, lineNo, what);
      return false;
    };
    RenderEvent e;
    e.line = lineNo;
    if (w.size() < 3 || !parseWholeNumber(w[0], e.seconds) || !(e.seconds >= 0.0) || e.seconds > 1e6)
      return fail("expected a time in seconds and an event");
    const std::string& kind = w[1];
    const size_t n = w.size();
    if (kind == "note-on")
    {
      e.kind = RenderEvent::Kind::NoteOn;
      e.value = 100;
      if (n > 5 || !parseNumberIn(w[2], 0, 127, e.number) || (n > 3 && !parseNumberIn(w[3], 1, 127, e.value)) ||
          (n > 4 && !parseNumberIn(w[4], 1, 16, e.channel)))
        return fail("note-on NOTE [VELOCITY 1-127] [CHANNEL 1-16]");
    }
    else if (kind == "note-off")
    {
      e.kind = RenderEvent::Kind::NoteOff;
      if (n > 4 || !parseNumberIn(w[2], 0, 127, e.number) || (n > 3 && !parseNumberIn(w[3], 1, 16, e.channel)))
        return fail("note-off NOTE [CHANNEL 1-16]");
    }
    else if (kind == "cc")
    {
      e.kind = RenderEvent::Kind::ControlChange;
      if (n < 4 || n > 5 || !parseNumberIn(w[2], 0, 127, e.number) || !parseNumberIn(w[3], 0, 127, e.value) ||
          (n > 4 && !parseNumberIn(w[4], 1, 16, e.channel)))
        return fail("cc NUMBER VALUE(0-127) [CHANNEL 1-16]");
    }
    else if (kind == "param")
    {
      e.kind = RenderEvent::Kind::Param;
      if (n != 4)
        return fail("param KEY-OR-NAME VALUE");
      e.param = w[2];
      e.text = w[3];
    }
    else if (kind == "morph")
    {
      // The morph position: the two parameters at the same time.
      double x = 0.0, y = 0.0;
      if (n != 4 || !parseWholeNumber(w[2], x) || !parseWholeNumber(w[3], y) || !(x >= 0.0 && x <= 1.0) ||
          !(y >= 0.0 && y <= 1.0))
        return fail("morph X Y (each 0 to 1)");
      e.kind = RenderEvent::Kind::Param;
      e.param = "par_morph_x";
      e.text = w[2];
      events.push_back(e);
      e.param = "par_morph_y";
      e.text = w[3];
    }
    else
      return fail("unknown event (note-on, note-off, cc, param, morph)");
    events.push_back(e);
    return true;
  };
  if (!forEachLine(path, error, readLine))
    return std::nullopt;
  std::stable_sort(events.begin(), events.end(),
                   [](const RenderEvent& a, const RenderEvent& b) { return a.seconds < b.seconds; });
  return events;
}
