// The sectioned text document behind layout files, CC map files, morph rig files and their
// clipboard texts: a plug-in name, a version and an ordered list of named sections of lines.
// UI thread only.
//
// Text form ("\n" is one line feed):
//   # yarvo v1
//   # plugin <plugin> <version>
//   (for each section) an empty line, "[<name>]", then its lines.
// The writer applies no escaping: a line that trims to "#..." reads back as a comment and one of
// the form "[...]" as a section header. Only line feeds inside a name or line are written as
// blanks, so that no text can split its line or forge a section; a carriage return inside a line
// is kept (only line feeds end lines), so a parsed document writes back to text that parses to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yarvo
{

class YarvoFile
{
public:
  struct Section
  {
    std::string name;
    std::vector<std::string> lines;

    bool operator==(const Section&) const = default;
  };

  /// The lines that `section` hands out for a name that is not present.
  static const std::vector<std::string> emptySection;

  YarvoFile() = default;
  YarvoFile(std::string plugin, std::string version);

  /// Replaces the lines of the first section called `name` (keeping its place), else appends a
  /// new section at the end.
  void setSection(std::string name, std::vector<std::string> lines);
  bool hasSection(std::string_view name) const;
  /// The lines of the first section called exactly `name`, else `emptySection`.
  const std::vector<std::string>& section(std::string_view name) const;

  std::string toString() const;
  /// Replaces the file at `path` with the document's text; true only once the whole text is on
  /// the disk (the old file stays intact on failure).
  bool saveToFile(const std::string& path) const;

  /// Reads a document; no value when the first non-empty line is not the header "# yarvo v1".
  static std::optional<YarvoFile> parse(const std::string& text);
  /// Reads the file at `path`; no value when it cannot be read, is oversized or does not parse.
  static std::optional<YarvoFile> loadFromFile(const std::string& path);

  bool operator==(const YarvoFile&) const = default;

  std::string plugin;
  std::string version;
  std::vector<Section> sections;
};

} // namespace yarvo
