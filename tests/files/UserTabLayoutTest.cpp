/*
 * Checks the user tab layout against its parameter callbacks, its undo stack and its change
 * notifications. Each test starts from the two-column layout `start`, with callbacks that map only
 * id 11 to a key and accept only the ids the fixture lists. Each `onChange` call and each rebuild
 * request is recorded, so a test can tell which operations notify, which also rebuild and which
 * push the previous slots for undo. Stored text reaches the layout through the apply and load
 * calls, is written back by the save and text calls, and is changed by the panel edit calls.
 */
#include "files/UserTabLayout.h"

#include "tests/common/TempFolder.h"

#include "tests/common/FuzzSeeds.h"

#include <gtest/gtest.h>

using yarvo::ui::UserTabLayout;
using Slots = UserTabLayout::Slots;

namespace
{

class UserTabLayoutOps : public ::testing::Test
{
protected:
  UserTabLayoutOps()
  {
    // Id 11 is the only id with a key, so every other id is written as a number, and every other
    // key reads back as -1, which the layout then drops as unknown.
    layout.idToKey = [](int id) { return id == 11 ? std::string("par_main_cutoff_hz") : std::string(); };
    layout.keyToId = [](std::string_view key) { return key == "par_main_cutoff_hz" ? 11 : -1; };
    // The panel knows the parameters, one other control and the spacers.
    layout.isKnownId = [](int id) { return (id >= 0 && id <= 78) || id == 10015 || (id >= -9 && id <= -1); };
    // Both the slots and the editing flag are recorded, so tests check the mode each notification
    // reported.
    layout.onChange = [this](const Slots& slots, bool editing) { changes.emplace_back(slots, editing); };
    layout.onRebuild = [this] { ++rebuilds; };
    layout.slots = start;
    // The name and version end up in the "# plugin" line of the written text, as the save test
    // shows.
    layout.pluginName = "Korvel";
    layout.version = "1.3.0";
  }

  // The second column starts with -8, which the slot tests treat as a width modifier, so the start
  // layout is already normalized.
  const Slots start{{11, 13}, {-8, 29}};
  UserTabLayout layout;
  std::vector<std::pair<Slots, bool>> changes;
  int rebuilds = 0;
  yarvo::test::TempFolder folder;
};

} // namespace

TEST_F(UserTabLayoutOps, ApplyDropsUnknownIdsAndEmptyColumnsThenNormalizes)
{
  layout.editing = true;
  // Traced: every id on the first line is unknown, so that column empties and is dropped. On the
  // second line, 99 is dropped and the key becomes 11. The first width modifier, -5, moves to the
  // front and the later -8 is dropped. The "junk" line is not a slot line.
  EXPECT_TRUE(layout.applySlots({"slot 10000 10001", "slot 13 -5 par_main_cutoff_hz -8 99 10015", "junk 1"}));
  const Slots expected{{-5, 13, 11, 10015}};
  EXPECT_EQ(layout.slots, expected);
  EXPECT_EQ(layout.undoStack, std::vector<Slots>{start});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_pair(expected, true));
  EXPECT_EQ(rebuilds, 1);
}

TEST_F(UserTabLayoutOps, LayoutOfOnlyUnknownControlsClearsAndCanBeUndone)
{
  // Every id in the one slot line is unknown, so the result is empty, yet the apply still succeeds
  // and counts as an undoable step. The two rebuilds are the apply and the undo.
  EXPECT_TRUE(layout.applyText("# yarvo v1\n[user-tab]\nslot 10000 500\n"));
  EXPECT_TRUE(layout.slots.empty());
  EXPECT_TRUE(layout.undo());
  EXPECT_EQ(layout.slots, start);
  EXPECT_TRUE(layout.undoStack.empty());
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(UserTabLayoutOps, UnusableTextsAndFilesChangeNothing)
{
  const std::string missing = folder.file("missing.yarvo");
  const std::string noSection = folder.file("other.yarvo");
  yarvo::test::writeBytes(noSection, "# yarvo v1\n[morph-rig]\nslot 11\n");
  EXPECT_FALSE(layout.applyText(""));
  EXPECT_FALSE(layout.applyText("slot 11"));
  // The section name is matched case by case, so "User-Tab" is not the layout's section.
  EXPECT_FALSE(layout.applyText("# yarvo v1\n[User-Tab]\nslot 11\n"));
  EXPECT_FALSE(layout.loadFromFile(missing));
  EXPECT_FALSE(layout.loadFromFile(noSection));
  EXPECT_EQ(layout.slots, start);
  EXPECT_TRUE(layout.undoStack.empty());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(UserTabLayoutOps, SavedDocumentLoadsBackAndIsTheCopyText)
{
  const std::string path = folder.file("layout.yarvo");
  ASSERT_TRUE(layout.saveToFile(path));
  // Id 11 is written as its key, while the spacer and the ids without keys are written as numbers.
  const std::string text = "# yarvo v1\n# plugin Korvel 1.3.0\n\n[user-tab]\nslot par_main_cutoff_hz 13\nslot -8 29\n";
  EXPECT_EQ(layout.toText(), text);
  for (const char* target : {"user_tab", "yarvo_text"})
    yarvo::test::writeFuzzSeed(target, "layout", text);
  EXPECT_EQ(yarvo::test::readBytes(path), text);
  // Clearing the slots directly bypasses undo and notification, so the load below has something to
  // restore.
  layout.slots.clear();
  EXPECT_TRUE(layout.loadFromFile(path));
  EXPECT_EQ(layout.slots, start);
  EXPECT_FALSE(layout.saveToFile(folder.file("no/such/folder/layout.yarvo")));
}

TEST_F(UserTabLayoutOps, UndoAndClearOnlyActWhenThereIsSomething)
{
  EXPECT_FALSE(layout.undo());
  EXPECT_TRUE(layout.clear());
  EXPECT_TRUE(layout.slots.empty());
  // Clearing an already empty layout reports false and adds no undo step.
  EXPECT_FALSE(layout.clear());
  EXPECT_EQ(layout.undoStack.size(), 1u);
  EXPECT_TRUE(layout.undo());
  EXPECT_EQ(layout.slots, start);
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(UserTabLayoutOps, RemovingAWidthModifier)
{
  // Column 0 holds only a gap, while -8 and -9 are width modifiers.
  layout.slots = {{11, -1}, {-8, 29}, {-9}};
  EXPECT_FALSE(layout.removeWidthModifier(0)); // a gap is not a width modifier
  EXPECT_FALSE(layout.removeWidthModifier(3));
  EXPECT_FALSE(layout.removeWidthModifier(-1));
  EXPECT_TRUE(layout.undoStack.empty());
  EXPECT_TRUE(layout.removeWidthModifier(1));
  EXPECT_EQ(layout.slots, (Slots{{11, -1}, {29}, {-9}}));
  // Removing the last id of a column removes the whole column.
  EXPECT_TRUE(layout.removeWidthModifier(2)); // the column held only the modifier
  EXPECT_EQ(layout.slots, (Slots{{11, -1}, {29}}));
  EXPECT_EQ(layout.undoStack.size(), 2u);
}

TEST_F(UserTabLayoutOps, PanelEditsAreBoundedAndUndoable)
{
  layout.change([](Slots& s) {
    // The edit asks for more columns and ids than allowed, and `change` cuts the result to the
    // limits. The single undo then shows it was one step.
    s.assign(80, {11});
    s[0].assign(50, 13);
  });
  EXPECT_EQ(layout.slots.size(), yarvo::ui::kMaxUserTabColumns);
  EXPECT_EQ(layout.slots[0].size(), yarvo::ui::kMaxIdsPerColumn);
  EXPECT_TRUE(layout.undo());
  EXPECT_EQ(layout.slots, start);
}

TEST_F(UserTabLayoutOps, EnteringEditModeForgetsTheUndoSteps)
{
  // Here `clear` pushes a step and notifies with editing false. Entering edit mode then drops the
  // steps and notifies again, this time with editing true.
  layout.clear();
  EXPECT_TRUE(layout.setEditing(true));
  EXPECT_TRUE(layout.undoStack.empty());
  EXPECT_EQ(changes.back(), std::make_pair(Slots{}, true));
  layout.change([](Slots& s) { s.push_back({11}); });
  EXPECT_FALSE(layout.setEditing(true)); // already editing: steps stay
  EXPECT_EQ(layout.undoStack.size(), 1u);
  EXPECT_TRUE(layout.setEditing(false));
  EXPECT_EQ(layout.undoStack.size(), 1u);
  // The four changes are clear, entering edit mode, the edit and leaving edit mode. Each of them
  // also rebuilt.
  EXPECT_EQ(changes.size(), 4u);
  EXPECT_EQ(rebuilds, 4);
}

TEST_F(UserTabLayoutOps, ValidationMakesAStoredLayoutPlaceable)
{
  // The start layout needs no change, so validation reports false and notifies nothing.
  EXPECT_FALSE(layout.validate());
  EXPECT_TRUE(changes.empty());

  // Traced: 10000 is unknown, so its column is dropped. In the second column, 500 is dropped, -5
  // moves to the front and -8 is dropped. The 40 copies of 11 are cut to the per-column limit.
  layout.slots = {{10000}, {13, -5, 500, -8}, Slots::value_type(40, 11)};
  EXPECT_TRUE(layout.validate());
  const Slots expected{{-5, 13}, Slots::value_type(yarvo::ui::kMaxIdsPerColumn, 11)};
  EXPECT_EQ(layout.slots, expected);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, expected);
  EXPECT_TRUE(layout.undoStack.empty());
  // Validation notifies the new slots but pushes no undo step and requests no rebuild.
  EXPECT_EQ(rebuilds, 0);
}
