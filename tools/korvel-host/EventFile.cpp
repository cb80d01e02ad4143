// See EventFile.h.
#include "EventFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>

namespace
{
template <class T>
bool parseNumber(const std::string& text, T& out)
{
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

bool parseInRange(const std::string& text, int lo, int hi, int& out)
{
  return parseNumber(text, out) && out >= lo && out <= hi;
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
  std::ifstream file(path);
  if (!file)
  {
    error = fmt::format("cannot open the event file {}", path);
    return std::nullopt;
  }
  std::vector<RenderEvent> events;
  std::string line;
  for (int lineNo = 1; std::getline(file, line); ++lineNo)
  {
    const std::vector<std::string> w = splitWords(line);
    if (w.empty())
      continue;
    const auto fail = [&](const char* what) {
      error = fmt::format("{}:{}: {}", path, lineNo, what);
      return std::nullopt;
    };
    RenderEvent e;
    if (w.size() < 3 || !parseNumber(w[0], e.seconds) || !(e.seconds >= 0.0) || e.seconds > 1e6)
      return fail("expected a time in seconds and an event");
    const std::string& kind = w[1];
    const size_t n = w.size();
    if (kind == "note-on")
    {
      e.kind = RenderEvent::Kind::NoteOn;
      e.value = 100;
      if (n > 5 || !parseInRange(w[2], 0, 127, e.number) || (n > 3 && !parseInRange(w[3], 1, 127, e.value)) ||
          (n > 4 && !parseInRange(w[4], 1, 16, e.channel)))
        return fail("note-on NOTE [VELOCITY 1-127] [CHANNEL 1-16]");
    }
    else if (kind == "note-off")
    {
      e.kind = RenderEvent::Kind::NoteOff;
      if (n > 4 || !parseInRange(w[2], 0, 127, e.number) || (n > 3 && !parseInRange(w[3], 1, 16, e.channel)))
        return fail("note-off NOTE [CHANNEL 1-16]");
    }
    else if (kind == "cc")
    {
      e.kind = RenderEvent::Kind::ControlChange;
      if (n < 4 || n > 5 || !parseInRange(w[2], 0, 127, e.number) || !parseInRange(w[3], 0, 127, e.value) ||
          (n > 4 && !parseInRange(w[4], 1, 16, e.channel)))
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
      if (n != 4 || !parseNumber(w[2], x) || !parseNumber(w[3], y) || !(x >= 0.0 && x <= 1.0) || !(y >= 0.0 && y <= 1.0))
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
  }
  std::stable_sort(events.begin(), events.end(), [](const RenderEvent& a, const RenderEvent& b) { return a.seconds < b.seconds; });
  return events;
}
