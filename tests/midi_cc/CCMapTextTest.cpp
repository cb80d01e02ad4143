#include "midi_cc/CCMapText.h"

#include <gtest/gtest.h>

using namespace yarvo::midi_cc;

TEST(CCMapText, OneLinePerBindingFiledUnderItsController)
{
  CCBindings bindings;
  bindings[9] = {{13, 42, 0.25, 1.0, 0}};
  bindings[3] = {{11, 3, 1.0 / 3.0, 0.0, 5}, {20, 3, 0.0, 1.0, 0}};
  EXPECT_EQ(ccMapToLines(bindings), (std::vector<std::string>{"3 11 0.3333333333 0 5", "3 20 0 1 0", "9 13 0.25 1 0"}));
}

TEST(CCMapText, ReaderSkipsBadLinesAndKeepsTheRest)
{
  const std::vector<std::string> lines = {
      "3 11 0.25 0.75 0", // read
      "3 12 0.25 0.75", // four fields: skipped
      "4 13 0 1 2 trailing", // text after the fifth field: read
      "128 14 0 1 0", // controller out of range
      "-1 14 0 1 0", // controller out of range
      "5 -3 0 1 0", // negative parameter
      "5 100 0 1 0", // parameter index 100: read, never applied
      "6 15 nan 1 0", // not a number
      "6 16 0 1.5 0", // outside 0..1
      "6 17 0 1 17", // no such channel
      "3 11 0.25 0.75 0", // repeated: a second, equal binding
      "",
  };
  const CCBindings read = ccMapFromLines(lines);
  CCBindings expected;
  expected[3] = {{11, 3, 0.25, 0.75, 0}, {11, 3, 0.25, 0.75, 0}};
  expected[4] = {{13, 4, 0.0, 1.0, 2}};
  expected[5] = {{100, 5, 0.0, 1.0, 0}};
  EXPECT_EQ(read, expected);
}

TEST(CCMapText, WrittenTextReadsBackToTheSameText)
{
  CCBindings bindings;
  bindings[1] = {{11, 1, 0.7000000000000001, 1.0 / 7.0, 3}};
  bindings[2] = {{13, 2, 0.0, 1.0, 0}};
  const auto lines = ccMapToLines(bindings);
  EXPECT_EQ(ccMapToLines(ccMapFromLines(lines)), lines);
  EXPECT_TRUE(ccMapFromLines({}).empty());
}
