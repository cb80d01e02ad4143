// The sectioned text document. UI thread only.
#include "files/YarvoFile.h"

#include "files/PlainText.h"
#include "files/TextFileIo.h"

#include <algorithm>

namespace yarvo
{

namespace
{

constexpr std::string_view kHeader = "# yarvo v1";
constexpr std::string_view kPluginPrefix = "# plugin ";
constexpr std::string_view kLineTrim = " \t\r";

/// Appends `text` as (part of) one line: a line feed inside it would split the line and could
/// forge a section header, so it is written as a blank. The reader splits lines at line feeds
/// only, so a carriage return inside a line is kept as it is (parse(toString()) gives the same
/// document back).
void appendOneLine(std::string& out, std::string_view text)
{
  const std::size_t start = out.size();
  out.append(text);
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\n', ' ');
}

} // namespace

// A shared empty vector lets section() return a reference for a missing name.
const std::vector<std::string> YarvoFile::emptySection{};

YarvoFile::YarvoFile(std::string pluginName, std::string versionText)
  : plugin(std::move(pluginName)),
    version(std::move(versionText))
{}

void YarvoFile::setSection(std::string name, std::vector<std::string> lines)
{
  // Replacing keeps the section in its place; a new name is appended after the others.
  const auto it = std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.name == name; });
  if (it != sections.end())
    it->lines = std::move(lines);
  else
    sections.push_back(Section{std::move(name), std::move(lines)});
}

bool YarvoFile::hasSection(std::string_view name) const
{
  return std::any_of(sections.begin(), sections.end(), [&](const Section& s) { return s.name == name; });
}

const std::vector<std::string>& YarvoFile::section(std::string_view name) const
{
  for (const Section& s : sections)
    if (s.name == name)
      return s.lines;
  return emptySection;
}

std::string YarvoFile::toString() const
{
  std::string text;
  text.append(kHeader).append("\n");
  text.append(kPluginPrefix);
  appendOneLine(text, plugin);
  // parse takes only the first two words of this line, so the plugin name and the version each
  // read back only up to their first blank.
  text.append(" ");
  appendOneLine(text, version);
  text.append("\n");
  for (const Section& s : sections)
  {
    // The blank line before each header is only spacing; parse skips blank lines.
    text.append("\n[");
    appendOneLine(text, s.name);
    text.append("]\n");
    for (const std::string& line : s.lines)
    {
      // parse trims blanks, tabs and carriage returns from both ends of every line and drops blank
      // lines, so such lines and edges do not read back.
      appendOneLine(text, line);
      text.append("\n");
    }
  }
  return text;
}

bool YarvoFile::saveToFile(const std::string& path) const { return writeFileAtomically(path, toString()); }

std::optional<YarvoFile> YarvoFile::parse(const std::string& text)
{
  YarvoFile doc;
  bool headerSeen = false;
  std::size_t start = 0;
  while (start < text.size())
  {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string_view line = trimmed(std::string_view(text).substr(start, end - start), kLineTrim);
    start = end + 1;

    if (line.empty())
      continue;
    if (!headerSeen)
    {
      // The first non-blank line must be exactly the header; otherwise the whole text is refused.
      if (line != kHeader)
        return std::nullopt;
      headerSeen = true;
    }
    else if (line.starts_with(kPluginPrefix))
    {
      const std::vector<std::string_view> words = splitWords(line.substr(kPluginPrefix.size()));
      if (words.size() >= 1)
        doc.plugin = words[0];
      if (words.size() >= 2)
        doc.version = words[1];
    }
    else if (line.front() == '#')
    {
      // comment
    }
    else if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
    {
      // A repeated name opens a second section; hasSection and section() find only the first of
      // them.
      doc.sections.push_back(Section{std::string(line.substr(1, line.size() - 2)), {}});
    }
    else if (!doc.sections.empty())
    {
      // Lines before the first section header are ignored.
      doc.sections.back().lines.emplace_back(line);
    }
  }
  // A text that is empty or only blank lines has no header and is refused.
  if (!headerSeen)
    return std::nullopt;
  return doc;
}

std::optional<YarvoFile> YarvoFile::loadFromFile(const std::string& path)
{
  const std::optional<std::string> text = readWholeFile(path);
  if (!text)
    return std::nullopt;
  return parse(*text);
}

} // namespace yarvo
