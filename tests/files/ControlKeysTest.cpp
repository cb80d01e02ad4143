/*
 * Checks the two-way mapping between control ids and their words. Parameters map to their par_
 * keys and the other controls to their kAlt_ names. Ids without a word give an empty string, and
 * words match only exactly, so any other word, digits included, gives -1.
 */
#include "files/ControlKeys.h"

#include "vocab/Params.h"
#include "vocab/EAltControls.h"

#include <gtest/gtest.h>

#include <set>

TEST(ControlKeys, ParametersUseTheirKeysAndOtherControlsTheirNames)
{
  const struct
  {
    int id;
    std::string_view word;
  } cases[] = {
      {yarvo::par_preFlt_A_hz, "par_preFlt_A_hz"},     {yarvo::par_main_pt_variation, "par_main_pt_variation"},
      {yarvo::par_main_pt_tilt, "par_main_pt_tilt"},   {yarvo::kAlt_BreakXY, "kAlt_BreakXY"},
      {yarvo::kAlt_LabelDamping, "kAlt_LabelDamping"}, {yarvo::kAlt_BlockPreBCutoffCC, "kAlt_BlockPreBCutoffCC"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(yarvo::controlKeyOf(c.id), c.word);
    EXPECT_EQ(yarvo::controlIdOf(c.word), c.id);
  }
}

TEST(ControlKeys, SpacersAndUnnamedIdsHaveNoWord)
{
  // kNumParams, negative ids and unassigned numbers have no word.
  for (const int id : {int(yarvo::kNumParams), -1, -9, 10002, 10011, 10200, 100})
    EXPECT_EQ(yarvo::controlKeyOf(id), "") << id;
  for (const std::string_view word :
       {"", "par_unknown", "PAR_MAIN_CUTOFF_HZ", "par_main_cutoff_hz ", "kAlt_breakXY", "-1", "17"})
    EXPECT_EQ(yarvo::controlIdOf(word), -1) << word;
}

TEST(ControlKeys, EveryAltWordNamesItsOwnIdOnce)
{
  std::set<int> ids;
  std::set<std::string_view> words;
  for (const auto& row : yarvo::kAltControlKeys)
  {
    // Each row's word must carry the kAlt_ prefix and map both ways to its own id.
    EXPECT_TRUE(row.key.starts_with("kAlt_"));
    EXPECT_EQ(yarvo::controlIdOf(row.key), row.id);
    EXPECT_EQ(yarvo::controlKeyOf(row.id), row.key);
    ids.insert(row.id);
    words.insert(row.key);
  }
  // Sets drop duplicates, so these sizes mean 23 distinct ids and 23 distinct words.
  EXPECT_EQ(ids.size(), 23u);
  EXPECT_EQ(words.size(), 23u);
}
