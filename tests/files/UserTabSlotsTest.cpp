/*
 * Checks the free functions that write user tab columns as "slot" lines and read them back, cut
 * them to the size the state can hold, and keep one width modifier at the front of a column. The
 * spacer table and the default layout are checked as well. `keyOf` and `idOf` form a small key
 * mapping: writing uses a key where one exists and a number otherwise, and reading maps words back
 * through `idOf`, dropping any that map to -1.
 */
#include "files/UserTabSlots.h"

#include "vocab/DefaultUserTabSlots.h"

#include <gtest/gtest.h>

using namespace yarvo::ui;
using Slots = std::vector<UserTabSlot>;

namespace
{

// Only three ids have keys, and every other id gets the empty string.
std::string keyOf(int id)
{
  switch (id)
  {
    case 11: return "par_main_cutoff_hz";
    case 13: return "par_main_resonance";
    case 10108: return "kAlt_LabelDamping";
    default: return {};
  }
}

// Searches the same three ids, so any other key gives -1.
int idOf(std::string_view key)
{
  for (const int id : {11, 13, 10108})
    if (keyOf(id) == key)
      return id;
  return -1;
}

} // namespace

TEST(UserTabSlots, WriterUsesKeysElseNumbers)
{
  // The empty column is written as a bare "slot", but reading drops it, so the round trip loses
  // it. Id 10002 has no key and is written as a number.
  const Slots slots{{11, -9}, {}, {13, 10108, 10002, -1}};
  const std::vector<std::string> expected{"slot par_main_cutoff_hz -9", "slot",
                                          "slot par_main_resonance kAlt_LabelDamping 10002 -1"};
  EXPECT_EQ(serializeSlots(slots, keyOf), expected);
  EXPECT_EQ(serializeSlots(slots, nullptr), (std::vector<std::string>{"slot 11 -9", "slot", "slot 13 10108 10002 -1"}));
  EXPECT_EQ(parseSlots(serializeSlots(slots, keyOf), idOf), (Slots{{11, -9}, {13, 10108, 10002, -1}}));
}

TEST(UserTabSlots, ReaderRulesPerLine)
{
  const struct
  {
    const char* line;
    UserTabSlot column; // empty: no column
  } cases[] = {
      {"slot par_main_cutoff_hz -9", {11, -9}},
      {"  slot\t11  unknown 13 ", {11, 13}},
      {"slot 017 -0", {17, 0}},
      {"slot +5 5x 2147483648 -2147483648", {-2147483647 - 1}},
      {"Slot 11", {}},
      {"SLOT 11", {}},
      {"slots 11", {}},
      {"slot1 11", {}},
      {"11 slot", {}},
      {"slot", {}},
      {"slot nothing known", {}},
      {"", {}},
  };
  // Traced: the keyword must be exactly "slot" in lowercase, as the first word, and tabs and runs
  // of blanks separate words. "017" reads as 17 and "-0" as 0. "+5", "5x" and 2147483648, which
  // exceeds int, are dropped, while the int minimum is kept.
  for (const auto& c : cases)
  {
    const Slots parsed = parseSlots({c.line}, idOf);
    EXPECT_EQ(parsed, c.column.empty() ? Slots{} : Slots{c.column}) << c.line;
  }
  // Without a key mapping, words are dropped and numbers kept.
  EXPECT_EQ(parseSlots({"slot par_main_cutoff_hz 13"}, nullptr), (Slots{{13}}));
}

TEST(UserTabSlots, ReaderKeepsNoMoreThanTheStateCanHold)
{
  std::vector<std::string> lines;
  for (int c = 0; c < 70; ++c)
    lines.push_back("slot " + std::to_string(c));
  std::string longColumn = "slot";
  for (int i = 0; i < 40; ++i)
    longColumn += " unknown " + std::to_string(i);
  lines.insert(lines.begin(), longColumn);

  // The result keeps the long column plus the lines "slot 0" through "slot 62", so at most 64
  // columns are kept. Its numbers 0 through 31 survive, so at most 32 ids are kept per column.
  const Slots parsed = parseSlots(lines, idOf);
  ASSERT_EQ(parsed.size(), kMaxUserTabColumns);
  ASSERT_EQ(parsed[0].size(), kMaxIdsPerColumn);
  EXPECT_EQ(parsed[0].back(), 31);
  EXPECT_EQ(parsed.back(), UserTabSlot{62});

  Slots big(70, UserTabSlot(40, 1));
  // `boundSlots` reports true when it cut something, and false on a second pass because nothing is
  // left to cut.
  EXPECT_TRUE(boundSlots(big));
  EXPECT_EQ(big, Slots(kMaxUserTabColumns, UserTabSlot(kMaxIdsPerColumn, 1)));
  EXPECT_FALSE(boundSlots(big));
}

TEST(UserTabSlots, NormalizeKeepsOneWidthModifierInFront)
{
  const struct
  {
    UserTabSlot before;
    UserTabSlot after;
    bool changed;
  } cases[] = {
      {{11, -8, 13, -5}, {-8, 11, 13}, true},
      {{-8, 11, -1}, {-8, 11, -1}, false},
      {{-4, -9, -9}, {-4}, true},
      {{11, -1, -3}, {11, -1, -3}, false},
      {{}, {}, false},
  };
  for (const auto& c : cases)
  {
    // Each case is a single column, normalized in place. The cases show that later width modifiers
    // are dropped, while gaps such as -1 and -3 stay where they are.
    Slots slots{c.before};
    EXPECT_EQ(normalizeSlots(slots), c.changed);
    EXPECT_EQ(slots[0], c.after);
  }
  // Returns the index of the first width modifier, here -7 at index 3, or -1 when the column has
  // none.
  EXPECT_EQ(firstWidthModifier({11, -1, -3, -7, -4}), 3);
  EXPECT_EQ(firstWidthModifier({11, -1, -3}), -1);
}

TEST(UserTabSlots, SpacerKindsSplitIntoGapsAndWidthModifiers)
{
  // Spacer ids run -1, -2 and so on in table order, and a kind is a width modifier exactly when
  // its orientation is 1.
  for (std::size_t i = 0; i < kSpacerKinds.size(); ++i)
  {
    const SpacerKind& kind = kSpacerKinds[i];
    EXPECT_EQ(kind.id, -static_cast<int>(i) - 1);
    EXPECT_EQ(kind.orientation == 1, isWidthModifier(kind.id));
  }
  EXPECT_EQ(kSpacerKinds[5].label, "vertical  2/3");
  EXPECT_EQ(kSpacerKinds[5].fraction, 0.66f);
  // Ids outside the table, such as -10 and 0, are not width modifiers.
  EXPECT_FALSE(isWidthModifier(-10));
  EXPECT_FALSE(isWidthModifier(0));
}

TEST(UserTabSlots, DefaultLayoutHasElevenNormalizedColumns)
{
  Slots slots = korvel::ui::defaultUserTabSlots();
  ASSERT_EQ(slots.size(), 11u);
  EXPECT_EQ(slots[2], (UserTabSlot{9, -1, 10108, 26, 25}));
  // The default layout is already normalized and within the limits, so both calls report no
  // change.
  EXPECT_FALSE(normalizeSlots(slots));
  EXPECT_FALSE(boundSlots(slots));
}
