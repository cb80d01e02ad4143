// See EventFile.h.
#include "EventFile.h"

#include "InputFile.h"
#include "framework/plugin/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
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
      // A '#' inside a word is part of it ("F#3"); a comment starts only where a word would.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

namespace
{
/// One number of an event line as a person types it ("0.5", "0,5", "+7", "1e3"; "1,500" is unclear),
/// within lo .. hi and, when whole, a whole number.
bool readEventNumber(const std::string& word, double lo, double hi, bool whole, double& out)
{
  static constexpr TextUnit kPlain[] = {{"", 1.0}};
  double value = 0.0;
  if (!readNumberWithUnit(word, kPlain, value) || !(value >= lo && value <= hi) ||
      (whole && value != std::round(value)))
    return false;
  out = value;
  return true;
}

/// A whole number of an event line within lo .. hi, or for a note also its name ("C4", "F#3").
bool readEventWhole(const std::string& word, int lo, int hi, bool noteName, int& out)
{
  double value = 0.0;
  if (readEventNumber(word, lo, hi, true, value))
  {
    out = static_cast<int>(value);
    return true;
  }
  const auto note = noteName ? readNoteName(word) : std::nullopt;
  if (!note || *note < lo || *note > hi)
    return false;
  out = *note;
  return true;
}
} // namespace

std::optional<std::vector<RenderEvent>> readEventFile(const std::string& path, std::string& error)
{
  std::vector<RenderEvent> events;
  error.clear();
  const auto readLine = [&](const std::string& line, int lineNo) {
    // The byte order mark some editors put before the first line is no word of it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool marked = lineNo == 1 && std::string_view(line).substr(0, 3) == kByteOrderMark;
    const std::vector<std::string> w = splitWords(marked ? line.substr(kByteOrderMark.size()) : line);
    if (w.empty())
      return true;
    const size_t n = w.size();
    // A refusal names the word that is wrong and what the line takes.
    std::string usage = "a line is SECONDS EVENT (note-on, note-off, cc, param, morph)";
    const auto fail = [&](const std::string& what) {
      error = fmt::format("{}:{}: {}; {}", path, lineNo, what, usage);
      return false;
    };
    const auto badWord = [&](size_t i, const char* what) { return fail(fmt::format("\"{}\" is no {}", w[i], what)); };
    RenderEvent e;
    e.line = lineNo;
    if (!readEventNumber(w[0], 0.0, 1e6, false, e.seconds))
      return badWord(0, "time in seconds (0 to 1000000)");
    if (n < 2)
      return fail("no event after the time");
    const std::string& kind = w[1];
    // The words of the event after its name: the first `need` must be there, at most `most`.
    const auto counted = [&](size_t need, size_t most) {
      if (n - 2 < need)
        return fail(fmt::format("{} wants {} value{}", kind, need, need == 1 ? "" : "s"));
      if (n - 2 > most)
        return fail(fmt::format("\"{}\" is more than {} takes", w[2 + most], kind));
      return true;
    };
    const char* const note = "note (0 to 127 or a name such as C4 or F#3)";
    const char* const channel = "MIDI channel (1 to 16)";
    if (kind == "note-on")
    {
      usage = "note-on NOTE [VELOCITY 1-127, default 100] [CHANNEL 1-16]";
      e.kind = RenderEvent::Kind::NoteOn;
      e.value = 100;
      if (!counted(1, 3))
        return false;
      if (!readEventWhole(w[2], 0, 127, true, e.number))
        return badWord(2, note);
      if (n > 3 && !readEventWhole(w[3], 1, 127, false, e.value))
        return badWord(3, "velocity (1 to 127)");
      if (n > 4 && !readEventWhole(w[4], 1, 16, false, e.channel))
        return badWord(4, channel);
    }
    else if (kind == "note-off")
    {
      usage = "note-off NOTE [CHANNEL 1-16]";
      e.kind = RenderEvent::Kind::NoteOff;
      if (!counted(1, 2))
        return false;
      if (!readEventWhole(w[2], 0, 127, true, e.number))
        return badWord(2, note);
      if (n > 3 && !readEventWhole(w[3], 1, 16, false, e.channel))
        return badWord(3, channel);
    }
    else if (kind == "cc")
    {
      usage = "cc NUMBER VALUE(0-127) [CHANNEL 1-16]";
      e.kind = RenderEvent::Kind::ControlChange;
      if (!counted(2, 3))
        return false;
      if (!readEventWhole(w[2], 0, 127, false, e.number))
        return badWord(2, "controller number (0 to 127)");
      if (!readEventWhole(w[3], 0, 127, false, e.value))
        return badWord(3, "controller value (0 to 127)");
      if (n > 4 && !readEventWhole(w[4], 1, 16, false, e.channel))
        return badWord(4, channel);
    }
    else if (kind == "param")
    {
      // The value is the rest of the line, read as --set reads it ("-6 dB", "A4", "0,5").
      usage = "param KEY-OR-NAME VALUE";
      if (!counted(2, n))
        return false;
      e.kind = RenderEvent::Kind::Param;
      e.param = w[2];
      e.text = w[3];
      for (size_t i = 4; i < n; ++i)
        e.text += " " + w[i];
    }
    else if (kind == "morph")
    {
      // The morph position: the two parameters at the same time, read as their values are.
      usage = "morph X Y (each 0 to 1)";
      if (!counted(2, 2))
        return false;
      e.kind = RenderEvent::Kind::Param;
      e.param = "par_morph_x";
      e.text = w[2];
      events.push_back(e);
      e.param = "par_morph_y";
      e.text = w[3];
    }
    else
      return badWord(1, "event");
    events.push_back(e);
    return true;
  };
  if (!forEachLine(path, error, readLine))
    return std::nullopt;
  std::stable_sort(events.begin(), events.end(),
                   [](const RenderEvent& a, const RenderEvent& b) { return a.seconds < b.seconds; });
  return events;
}
