/*
 * Checks the text document format: a "# yarvo v1" header, an optional "# plugin" line with a name
 * and a version, and named "[section]" blocks of lines. `sampleDocument` and `kSampleText` are one
 * document in its object and text forms, so the tests compare writing, parsing and round trips
 * against each other. Further tests pin the line rules of the parser, section lookup by the first
 * matching name, and how line breaks inside text are written. The disk tests check that saving
 * writes exactly the text with no temporary file left behind, and that loading refuses missing,
 * foreign and oversized files.
 */
#include "files/YarvoFile.h"

#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

using yarvo::YarvoFile;
using Section = YarvoFile::Section;

namespace
{

YarvoFile sampleDocument()
{
  YarvoFile doc("Korvel", "1.3.0");
  doc.setSection("user-tab", {"slot par_main_cutoff_hz -9", "slot 13 14"});
  // An empty section is still written as its header, followed by no lines.
  doc.setSection("empty", {});
  doc.setSection("midi-cc", {"cc 1 11 0 0"});
  return doc;
}

// A blank line comes before each section header, and the last line ends with a line feed.
const char* const kSampleText = "# yarvo v1\n"
                                "# plugin Korvel 1.3.0\n"
                                "\n"
                                "[user-tab]\n"
                                "slot par_main_cutoff_hz -9\n"
                                "slot 13 14\n"
                                "\n"
                                "[empty]\n"
                                "\n"
                                "[midi-cc]\n"
                                "cc 1 11 0 0\n";

} // namespace

TEST(YarvoFile, WritesTheExactTextForm)
{
  EXPECT_EQ(sampleDocument().toString(), kSampleText);
  // Empty name and version still give the plugin line, joined by single spaces.
  EXPECT_EQ(YarvoFile("", "").toString(), "# yarvo v1\n# plugin  \n");
}

TEST(YarvoFile, ParsesItsOwnTextBackToAnEqualDocument)
{
  EXPECT_EQ(YarvoFile::parse(kSampleText), sampleDocument());

  // Either kind of line end, and no final line feed.
  std::string crlf;
  // Rebuilds the sample with carriage return plus line feed line ends, which must parse to the
  // same document.
  for (const char c : std::string(kSampleText))
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(YarvoFile::parse(crlf), sampleDocument());
  std::string unterminated = kSampleText;
  unterminated.pop_back();
  EXPECT_EQ(YarvoFile::parse(unterminated), sampleDocument());
}

TEST(YarvoFile, HeaderDecidesWhetherTextIsADocument)
{
  struct Case
  {
    const char* text;
    bool document;
  };
  // The header must be the first non-blank line, written exactly with one space and in lowercase.
  // Blanks and a carriage return around it are trimmed, but a leading byte order mark is not, so
  // that text is not a document.
  const Case cases[] = {
      {"# yarvo v1", true},
      {"\n  \n\t# yarvo v1 \t\r\n", true},
      {"", false},
      {"   \n\t\n", false},
      {"# yarvo v2", false},
      {"#yarvo v1", false},
      {"# Yarvo v1", false},
      {"[user-tab]\n# yarvo v1", false},
      {"\xEF\xBB\xBF# yarvo v1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(YarvoFile::parse(c.text).has_value(), c.document) << '"' << c.text << '"';

  const auto bare = YarvoFile::parse("# yarvo v1");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->plugin, "");
  EXPECT_EQ(bare->version, "");
  EXPECT_TRUE(bare->sections.empty());
}

TEST(YarvoFile, LinesAfterTheHeaderFollowTheRules)
{
  // Traced: a line before any section is dropped. The plugin line takes its first two words and
  // ignores "extra". A bare "# plugin" and a repeated header are comments, as is "#lost" inside a
  // section. "[" and "[open" are content because they are never closed. "[ user-tab ]" keeps its
  // inner blanks, "[]" names a section with the empty name, and a repeated "[a]" starts a second
  // section.
  const auto doc = YarvoFile::parse("# yarvo v1\n"
                                    "dropped before any section\n"
                                    "# plugin   Name \t 2.0 extra\n"
                                    "# plugin\n" // no word after trimming: a comment
                                    "# yarvo v1\n" // a second header: a comment
                                    "[a]\n"
                                    "  padded  line\t\r\n" // trimmed, inner blanks kept
                                    "#lost\n"
                                    "[\n" // not a header: content
                                    "[open\n"
                                    "[ user-tab ]\n"
                                    "x\n"
                                    "[]\n"
                                    "[a]\n"
                                    "second a\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->plugin, "Name");
  EXPECT_EQ(doc->version, "2.0");
  const std::vector<Section> expected{
      {"a", {"padded  line", "[", "[open"}},
      {" user-tab ", {"x"}},
      {"", {}},
      {"a", {"second a"}},
  };
  EXPECT_EQ(doc->sections, expected);
  EXPECT_FALSE(doc->hasSection("user-tab"));
  EXPECT_EQ(doc->section("a"), (std::vector<std::string>{"padded  line", "[", "[open"}));
}

TEST(YarvoFile, PluginLineWithOneWordKeepsTheEarlierVersion)
{
  // A plugin line with a single word replaces only the name.
  const auto doc = YarvoFile::parse("# yarvo v1\n# plugin A 1\n# plugin B\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->plugin, "B");
  EXPECT_EQ(doc->version, "1");
}

TEST(YarvoFile, SectionLookupAndReplacementUseTheFirstOfAName)
{
  YarvoFile doc("Korvel", "1.3.0");
  doc.setSection("a", {"1"});
  doc.setSection("b", {"2"});
  // This pushes a second "a" section directly, which `setSection` then leaves alone because it
  // replaces only the first section of a name in place.
  doc.sections.push_back({"a", {"3"}});
  doc.setSection("a", {"4"});
  const std::vector<Section> expected{{"a", {"4"}}, {"b", {"2"}}, {"a", {"3"}}};
  EXPECT_EQ(doc.sections, expected);
  EXPECT_EQ(doc.section("a"), std::vector<std::string>{"4"});

  EXPECT_FALSE(doc.hasSection("A"));
  // A missing name yields a reference to the shared static empty section rather than a new vector.
  EXPECT_EQ(&doc.section("missing"), &YarvoFile::emptySection);
  EXPECT_TRUE(YarvoFile::emptySection.empty());
}

TEST(YarvoFile, LinesThatBreakTheRulesDoNotRoundTrip)
{
  YarvoFile doc("Korvel", "1.3.0");
  // Lines are written as given, so on reading the first becomes a comment, the second starts a new
  // section, and the third loses its padding.
  doc.setSection("s", {"# looks like a comment", "[looks like a header]", " padded "});
  const auto back = YarvoFile::parse(doc.toString());
  ASSERT_TRUE(back);
  const std::vector<Section> expected{{"s", {}}, {"looks like a header", {"padded"}}};
  EXPECT_EQ(back->sections, expected);
}

TEST(YarvoFile, LineBreaksInsideTextCannotForgeSections)
{
  YarvoFile doc("Kor\nvel", "1.3.0");
  doc.setSection("a\n[b]", {"x\r\n[user-tab]\nslot 1"});
  // Line feeds in the name, the section name and the lines are written as spaces, so "\r\n"
  // becomes "\r ". The parsed document has one section, named "a [b]".
  EXPECT_EQ(doc.toString(), "# yarvo v1\n# plugin Kor vel 1.3.0\n\n[a [b]]\nx\r [user-tab] slot 1\n");
  const auto back = YarvoFile::parse(doc.toString());
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->hasSection("user-tab"));
  EXPECT_EQ(back->sections.size(), 1u);
}

TEST(YarvoFile, CarriageReturnsInsideLinesRoundTrip)
{
  // Only line feeds end lines: a carriage return inside a name or a line is part of it, and the
  // written text reads back to the same document.
  const auto doc = YarvoFile::parse("# yarvo v1\n# plugin Korvel 1.3.0\n[na\rme]\nx\ry\r\n\ra\rb\n");
  ASSERT_TRUE(doc);
  const std::vector<Section> expected{{"na\rme", {"x\ry", "a\rb"}}};
  EXPECT_EQ(doc->sections, expected);
  EXPECT_EQ(YarvoFile::parse(doc->toString()), doc);
}

class YarvoFileOnDisk : public ::testing::Test
{
protected:
  yarvo::test::TempFolder folder;
};

TEST_F(YarvoFileOnDisk, SavesTheExactBytesAndLoadsThemBack)
{
  const std::string path = folder.file("layout.yarvo");
  // The old content is longer than the new text, so any leftover tail would show in the bytes read
  // back.
  yarvo::test::writeBytes(path, "old content that is longer than the new one ..............................");
  ASSERT_TRUE(sampleDocument().saveToFile(path));
  EXPECT_EQ(yarvo::test::readBytes(path), kSampleText);
  EXPECT_EQ(YarvoFile::loadFromFile(path), sampleDocument());
  // Nothing but the file itself is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(YarvoFileOnDisk, FailedSaveReportsFalseAndKeepsTheOldFile)
{
  // A missing parent folder and an empty path both fail the save.
  EXPECT_FALSE(sampleDocument().saveToFile(folder.file("missing/layout.yarvo")));
  EXPECT_FALSE(sampleDocument().saveToFile(""));

  // The target is a folder holding a file: the write cannot replace it and leaves it whole.
  std::filesystem::create_directory(folder.path() / "taken");
  yarvo::test::writeBytes(folder.file("taken/inner"), "kept");
  // The only entry left in the folder afterwards is "taken", so the failed save left no temporary
  // file.
  EXPECT_FALSE(sampleDocument().saveToFile(folder.file("taken")));
  EXPECT_EQ(yarvo::test::readBytes(folder.file("taken/inner")), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(YarvoFileOnDisk, NamesUpToTheFileSystemLimitSave)
{
  // The temporary file of the write must not need a longer name than the target (255 bytes).
  for (const size_t length : {size_t{200}, size_t{244}, size_t{255}})
  {
    // The length counts the ".yarvo" suffix, and 255 bytes is the file system limit the test
    // assumes.
    const std::string name = std::string(length - 6, 'n') + ".yarvo";
    const std::string path = folder.file(name);
    EXPECT_TRUE(sampleDocument().saveToFile(path)) << length;
    EXPECT_EQ(YarvoFile::loadFromFile(path), sampleDocument()) << length;
    std::filesystem::remove(path);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << length;
  }
}

TEST_F(YarvoFileOnDisk, LoadRefusesMissingOversizedAndForeignFiles)
{
  EXPECT_FALSE(YarvoFile::loadFromFile(folder.file("missing.yarvo")));
  // A folder path is refused just like a missing file.
  EXPECT_FALSE(YarvoFile::loadFromFile(folder.path().string()));

  const std::string foreign = folder.file("foreign.txt");
  // The header is not the first non-blank line, so the file is not a document even though it
  // contains one.
  yarvo::test::writeBytes(foreign, "hello\n# yarvo v1\n");
  EXPECT_FALSE(YarvoFile::loadFromFile(foreign));

  const std::string huge = folder.file("huge.yarvo");
  yarvo::test::writeBytes(huge, "# yarvo v1\n");
  // The file is 64 MiB long and starts with a valid header, so only its size can cause the
  // refusal.
  std::filesystem::resize_file(huge, 64u * 1024u * 1024u); // sparse: costs no disk space
  EXPECT_FALSE(YarvoFile::loadFromFile(huge));
}
