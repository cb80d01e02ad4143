// The user tab panel over a real Korvel editor with the product's catalogue and key words: the
// built-in layout is placed whole, and a control moved by dragging keeps showing its parameter
// and is saved under its key.
#include "files/ControlKeys.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "tests/common/TempFolder.h"
#include "tests/ui/KorvelEditorFixture.h"
#include "ui/ControlCatalogue.h"
#include "vocab/DefaultUserTabSlots.h"
#include "ui/EditorLook.h"
#include "ui/UserTabPanel.h"

#include <gtest/gtest.h>

using yarvo::ui::UserTabPanel;
using Slots = UserTabPanel::Slots;

namespace
{

class SaveAnswer : public IGraphicsPlatform
{
public:
  void PromptForFile(const std::string&, const std::string&, EFileAction, const std::string&,
                     FileCompletion completion) override
  {
    completion(answer, "");
  }
  std::string answer;
};

class UserTabPanelKorvel : public KorvelEditorTest
{
protected:
  void SetUp() override
  {
    KorvelEditorTest::SetUp();
    graphics->SetPlatform(&prompts);
    graphics->EnableMouseOver(true);
    using namespace korvel::ui;
    auto registry = buildControlRegistry(plugin.ccMediator(), makeBaseStyle(), makeNoLabelStyle(), makeCentredStyle(),
                                         kAccentColor, kLightTextColor, kMidGreyColor, kMidGreyColor, kAccentColor);
    panel = new UserTabPanel(
        {152, 20, 910, 180}, std::move(registry), defaultUserTabSlots(), false, makeFramelessStyle(), kAccentColor,
        [this](const Slots&, bool) { ++changes; }, "Korvel", "1.3.0", "yarvo");
    panel->setKeyMapping(yarvo::controlIdOf, yarvo::controlKeyOf);
    panel->setToolbarButtonSize(18.f); // the lock button of the editor, over the last column
    graphics->AttachControl(panel);
    input->Frame();
  }
  void TearDown() override
  {
    graphics->SetPlatform(nullptr);
    KorvelEditorTest::TearDown();
  }

  SaveAnswer prompts;
  UserTabPanel* panel = nullptr;
  int changes = 0;
  yarvo::test::TempFolder folder;
};

} // namespace

TEST_F(UserTabPanelKorvel, TheBuiltInLayoutIsPlacedWhole)
{
  EXPECT_EQ(panel->slots(), korvel::ui::defaultUserTabSlots());
  EXPECT_EQ(changes, 0) << "every id of the built-in layout is in the catalogue";
  ASSERT_EQ(panel->columnRects().size(), 11u);
  for (const int param : {0, 2, 4, 6, 9, 26, 25, 11, 13, 14, 20, 21, 29})
    EXPECT_NE(graphics->GetControlWithParamIdx(param), nullptr) << param;
}

TEST_F(UserTabPanelKorvel, AMovedControlShowsItsParameterAndIsSavedByKey)
{
  const IParam* cutoff = plugin.GetParam(yarvo::par_main_cutoff_hz);
  plugin.SendParameterValueFromUI(yarvo::par_main_cutoff_hz, cutoff->ToNormalized(440.0));
  panel->setEditing(true);
  input->Frame();

  // The cutoff knob (column 5) out into a new last column.
  const IRECT cell = panel->cellLists()[4][0].rect;
  input->Drag(cell.MW(), cell.MH(), panel->columnRects().back().R + 10, 100);
  input->Frame();
  ASSERT_EQ(panel->slots().size(), 11u) << "its column held nothing else and is gone";
  EXPECT_EQ(panel->slots().back(), (UserTabPanel::Slot{yarvo::par_main_cutoff_hz}));

  IControl* knob = graphics->GetControlWithParamIdx(yarvo::par_main_cutoff_hz);
  ASSERT_NE(knob, nullptr);
  EXPECT_NEAR(knob->GetValue(), cutoff->ToNormalized(440.0), 1e-9) << "the rebuilt control shows the parameter";

  prompts.answer = folder.file("moved.yarvo");
  panel->promptSave();
  const std::string saved = yarvo::test::readBytes(prompts.answer);
  EXPECT_NE(saved.find("\nslot par_main_cutoff_hz\n"), std::string::npos) << saved;
}

TEST_F(UserTabPanelKorvel, EveryEntryOfTheAddMenuCanBeReachedWithTheMouseInTheShortEditor)
{
  ASSERT_EQ(graphics->Height(), 200) << "the morph is off";
  panel->setEditing(true);
  input->Frame();
  // The menu of a new column, opened from a "+" at the top of the panel.
  panel->showAddMenu(-1, IRECT(800.f, 20.f, 816.f, 36.f));
  IPopupMenuControl& menu = *graphics->GetPopupMenuControl();
  ASSERT_TRUE(menu.IsOpen());

  const IRECT editor = graphics->GetBounds();
  // Brings an item into view with the wheel over its panel, as a hand would, and checks that the
  // mouse can point at it there.
  const auto reach = [&](int level, int idx) {
    const IRECT panelRect = menu.GetPanelBounds(level);
    for (int turns = 0; turns < 60 && !menu.IsItemVisible(level, idx); ++turns)
    {
      const bool below = menu.GetItemBounds(level, idx).T > panelRect.MH();
      input->Wheel(panelRect.MW(), panelRect.MH(), below ? -1.f : 1.f);
    }
    const IRECT item = menu.GetItemBounds(level, idx);
    EXPECT_TRUE(menu.IsItemVisible(level, idx)) << level << " " << idx;
    EXPECT_TRUE(editor.Contains(item)) << level << " " << idx << ": " << item.L << " " << item.T << " " << item.R << " "
                                       << item.B;
    return item;
  };
  const IPopupMenu& root = panel->addMenu();
  int reached = 0;
  for (int i = 0; i < root.NItems(); ++i)
  {
    if (root.GetItem(i)->GetIsSeparator())
      continue;
    const IRECT item = reach(0, i);
    input->MoveTo(item.MW(), item.MH());
    ++reached;
    if (const IPopupMenu* sub = root.GetItem(i)->GetSubmenu())
    {
      ASSERT_EQ(menu.NPanels(), 2) << root.GetItem(i)->GetText();
      for (int j = 0; j < sub->NItems(); ++j)
        if (!sub->GetItem(j)->GetIsSeparator())
        {
          reach(1, j);
          ++reached;
        }
    }
  }
  EXPECT_GT(reached, 20);
  // The last entry is "spacers"; its first spacer a new column takes is chosen with a click.
  const int last = root.NItems() - 1;
  EXPECT_STREQ(root.GetItem(last)->GetText(), "spacers");
  const IRECT spacers = reach(0, last);
  input->MoveTo(spacers.MW(), spacers.MH());
  ASSERT_EQ(menu.NPanels(), 2);
  const IPopupMenu& sub = *root.GetItem(last)->GetSubmenu();
  int pick = 0;
  while (pick < sub.NItems() && !sub.GetItem(pick)->IsChoosable())
    ++pick;
  ASSERT_LT(pick, sub.NItems());
  const IRECT chosen = reach(1, pick);
  input->MoveTo(chosen.MW(), chosen.MH());
  input->Click(chosen.MW(), chosen.MH());
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(panel->slots().back(), (UserTabPanel::Slot{sub.GetItem(pick)->GetTag() - UserTabPanel::kMenuTagOffset}))
      << "a new column holds the spacer";
}
