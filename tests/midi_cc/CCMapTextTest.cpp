/*
 * Checks the text form of a CC map. ccMapToLines writes one line per binding as controller,
 * parameter, min, max and channel, ordered by controller and then by list order. ccMapFromLines
 * reads such lines back completely or not at all, and on failure gives a refusal that names the
 * bad line.
 */
#include "midi_cc/CCMapText.h"

#include <gtest/gtest.h>

using namespace yarvo::midi_cc;

TEST(CCMapText, OneLinePerBindingFiledUnderItsController)
{
  CCBindings bindings;
  bindings[9] = {{13, 42, 0.25, 1.0, 0}};
  bindings[3] = {{11, 3, 1.0 / 3.0, 0.0, 5}, {20, 3, 0.0, 1.0, 0}};
  // 1/3 is written with ten decimals, and whole values without a point, so 1.0 appears as 1.
  EXPECT_EQ(ccMapToLines(bindings), (std::vector<std::string>{"3 11 0.3333333333 0 5", "3 20 0 1 0", "9 13 0.25 1 0"}));
}

TEST(CCMapText, ReaderTakesEveryLineOrRefusesThemAllNamingTheLine)
{
  // Blank lines are skipped and parameter 78 is accepted, while 79 is refused below.
  const std::vector<std::string> good = {
      "3 11 0.25 0.75 0",
      "4 13 0 1 2 trailing", // text after the fifth field: read
      "5 78 0 1 0", // the last parameter
      "3 11 0.25 0.75 0", // repeated: a second, equal binding
      "",
  };
  const CCMapTextRead read = ccMapFromLines(good);
  EXPECT_FALSE(read.refusal);
  CCBindings expected;
  // Reading keeps the repeated line twice; it does not fold duplicates.
  expected[3] = {{11, 3, 0.25, 0.75, 0}, {11, 3, 0.25, 0.75, 0}};
  expected[4] = {{13, 4, 0.0, 1.0, 2}};
  expected[5] = {{78, 5, 0.0, 1.0, 0}};
  EXPECT_EQ(read.bindings, expected);

  struct Case
  {
    const char* line;
    const char* refusal; ///< for the line placed third, after two good ones
  };
  const Case cases[] = {
      {"3 12 0.25 0.75", "line 3: needs five numbers"},
      {"128 14 0 1 0", "line 3: no controller 128"},
      {"-1 14 0 1 0", "line 3: no controller -1"},
      {"5 -3 0 1 0", "line 3: no parameter -3"},
      {"5 79 0 1 0", "line 3: no parameter 79"},
      {"76 99999 0 1 0", "line 3: no parameter 99999"},
      {"74 11 nan 1 0", "line 3: needs five numbers"},
      {"75 11 0 1e308 0", "line 3: range not within 0 to 1"},
      {"6 16 0 1.5 0", "line 3: range not within 0 to 1"},
      {"77 11 0 1 99", "line 3: no channel 99"},
      {"6 17 0 1 -1", "line 3: no channel -1"},
  };
  for (const Case& c : cases)
  {
    const CCMapTextRead bad = ccMapFromLines({"3 11 0.25 0.75 0", "", c.line, "9 13 0 1 0"});
    ASSERT_TRUE(bad.refusal) << c.line;
    EXPECT_EQ(bad.refusal->text(), c.refusal);
    // A refusal also drops the good lines on either side of it.
    EXPECT_TRUE(bad.bindings.empty()) << c.line;
  }
}

TEST(CCMapText, WrittenTextReadsBackToTheSameText)
{
  CCBindings bindings;
  bindings[1] = {{11, 1, 0.7000000000000001, 1.0 / 7.0, 3}};
  bindings[2] = {{13, 2, 0.0, 1.0, 0}};
  const auto lines = ccMapToLines(bindings);
  // Compares text with text, not bindings: values written with shortened digits must read back to
  // values that write the same lines.
  EXPECT_EQ(ccMapToLines(ccMapFromLines(lines).bindings), lines);
  EXPECT_TRUE(ccMapFromLines({}).bindings.empty());
  // No lines give no bindings and no refusal.
  EXPECT_FALSE(ccMapFromLines({}).refusal);
}
