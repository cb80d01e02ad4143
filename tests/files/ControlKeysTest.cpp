#include "files/ControlKeys.h"

#include "ui/EAltControls.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

const std::string_view kKeys[] = {"par_a", "par_b", "par_c"};

} // namespace

TEST(ControlKeys, ParametersUseTheirKeysAndOtherControlsTheirNames)
{
  const struct
  {
    int id;
    std::string_view word;
  } cases[] = {
      {0, "par_a"}, {2, "par_c"}, {yarvo::kAlt_BreakXY, "kAlt_BreakXY"},
      {yarvo::kAlt_LabelDamping, "kAlt_LabelDamping"}, {yarvo::kAlt_BlockPreBCutoffCC, "kAlt_BlockPreBCutoffCC"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(yarvo::controlKeyOf(c.id, kKeys), c.word);
    EXPECT_EQ(yarvo::controlIdOf(c.word, kKeys), c.id);
  }
}

TEST(ControlKeys, SpacersAndUnnamedIdsHaveNoWord)
{
  for (const int id : {3, -1, -9, 10002, 10011, 10200, 100})
    EXPECT_EQ(yarvo::controlKeyOf(id, kKeys), "") << id;
  for (const std::string_view word : {"", "par_d", "PAR_A", "kAlt_breakXY", "-1", "17"})
    EXPECT_EQ(yarvo::controlIdOf(word, kKeys), -1) << word;
}

TEST(ControlKeys, EveryAltWordNamesItsOwnIdOnce)
{
  std::set<int> ids;
  std::set<std::string_view> words;
  for (const auto& row : yarvo::kAltControlKeys)
  {
    EXPECT_TRUE(row.key.starts_with("kAlt_"));
    EXPECT_EQ(yarvo::controlIdOf(row.key, kKeys), row.id);
    EXPECT_EQ(yarvo::controlKeyOf(row.id, kKeys), row.key);
    ids.insert(row.id);
    words.insert(row.key);
  }
  EXPECT_EQ(ids.size(), 23u);
  EXPECT_EQ(words.size(), 23u);
}
