// Menus: the flat numbering of context-menu items, choosing through submenus, dismissal, and a
// menu whose caller is removed while it is open.
#include "EditorFixture.h"

#include "framework/graphics/IPopupMenuControl.h"

#include <algorithm>
#include <string>

namespace
{
/// Builds the context menu the CC decorator builds: title, separator, then a submenu.
class ContextControl : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  void CreateContextMenu(IPopupMenu& menu) override
  {
    if (!mWithMenu)
      return;
    menu.AddItem(new IPopupMenu::Item("Gain", IPopupMenu::Item::kTitle));
    menu.AddSeparator();
    mFirstSubItem = menu.NItems() + 1;
    auto* sub = new IPopupMenu();
    sub->AddItem("Learn");
    sub->AddItem("Forget", -1, IPopupMenu::Item::kDisabled);
    sub->AddSeparator();
    sub->AddItem("Bipolar", -1, IPopupMenu::Item::kChecked);
    menu.AddItem("MIDI CC", sub);
    menu.AddItem("After");
  }
  void OnContextSelection(int index) override { mSelections.push_back(index); }
  bool mWithMenu = true;
  int mFirstSubItem = -1;
  std::vector<int> mSelections;
};

class PopupCaller : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override
  {
    mDelivered = true;
    mChosen = menu ? menu->GetChosenItemIdx() : -2;
    mSubChosen = menu && menu->GetChosenItem() && menu->GetChosenItem()->GetSubmenu()
        ? menu->GetChosenItem()->GetSubmenu()->GetChosenItemIdx()
        : -2;
    mValIdx = valIdx;
  }
  bool mDelivered = false;
  int mChosen = -3, mSubChosen = -3, mValIdx = -3;
};

void Press(IGraphics& g, const IRECT& r)
{
  g.OnMouseOver(r.MW(), r.MH(), IMouseMod());
  g.OnMouseDown(r.MW(), r.MH(), IMouseMod(true));
  g.OnMouseUp(r.MW(), r.MH(), IMouseMod(true));
}
} // namespace

TEST(IPopupMenu, FlatNumberingPutsSubmenuItemsAfterTheirEntry)
{
  IPopupMenu menu;
  menu.AddItem("a");
  auto* sub = new IPopupMenu();
  sub->AddItem("s0");
  sub->AddItem("s1");
  menu.AddItem("sub", sub);
  menu.AddItem("b");
  EXPECT_EQ(menu.FlatIndex({0}), 0);
  EXPECT_EQ(menu.FlatIndex({1}), 1);
  EXPECT_EQ(menu.FlatIndex({1, 0}), 2);
  EXPECT_EQ(menu.FlatIndex({1, 1}), 3);
  EXPECT_EQ(menu.FlatIndex({2}), 4);
  EXPECT_EQ(menu.FlatIndex({3}), -1);
  EXPECT_EQ(menu.FlatIndex({0, 0}), -1) << "no submenu there";
}

TEST_F(EditorTest, RightPressOpensTheContextMenuAndReportsSubmenuItemsAfterTheEntry)
{
  auto* c = new ContextControl({0, 0, 100, 100}, FakeDelegate::kGain);
  G().AttachControl(c);
  G().EnableMouseOver(true);

  G().OnMouseDown(10, 10, IMouseMod(false, true));
  ASSERT_TRUE(G().IsPopupMenuOpen());
  EXPECT_TRUE(c->mEvents.empty()) << "a right press never reaches OnMouseDown";
  EXPECT_TRUE(mDelegate.mLog.empty()) << "no gesture for a menu";
  IPopupMenuControl* popup = G().GetPopupMenuControl();

  // Title and disabled items cannot be chosen; the menu stays open.
  Press(G(), popup->GetItemBounds(0, 0));
  EXPECT_TRUE(G().IsPopupMenuOpen());

  G().OnMouseOver(popup->GetItemBounds(0, 2).MW(), popup->GetItemBounds(0, 2).MH(), IMouseMod());
  ASSERT_EQ(popup->NPanels(), 2) << "hovering the submenu entry opens it";
  Press(G(), popup->GetItemBounds(1, 1));
  EXPECT_TRUE(G().IsPopupMenuOpen()) << "disabled";
  Press(G(), popup->GetItemBounds(1, 3));
  EXPECT_FALSE(G().IsPopupMenuOpen());
  ASSERT_EQ(c->mSelections.size(), 1u);
  EXPECT_EQ(c->mSelections[0], c->mFirstSubItem + 3);
  EXPECT_EQ(c->mFirstSubItem, 3);

  // An item after the submenu is numbered after the submenu's items.
  G().OnMouseDown(10, 10, IMouseMod(false, true));
  Press(G(), G().GetPopupMenuControl()->GetItemBounds(0, 3));
  EXPECT_EQ(c->mSelections.back(), 3 + 4);
}

TEST_F(EditorTest, DismissingAMenuReportsNoChoiceAndSwallowsThePress)
{
  auto* c = new ContextControl({0, 0, 100, 100});
  auto* under = new RecordingControl({300, 200, 400, 300});
  G().AttachControl(c);
  G().AttachControl(under);

  G().OnMouseDown(10, 10, IMouseMod(false, true));
  Click(350, 250); // outside the menu
  EXPECT_FALSE(G().IsPopupMenuOpen());
  EXPECT_EQ(c->mSelections, std::vector<int>{-1});
  EXPECT_TRUE(under->mEvents.empty());

  G().OnMouseDown(10, 10, IMouseMod(false, true));
  EXPECT_TRUE(G().OnKeyDown(10, 10, IKeyPress("", kVK_ESCAPE)));
  EXPECT_EQ(c->mSelections, (std::vector<int>{-1, -1}));

  c->mWithMenu = false; // an empty menu shows nothing
  G().OnMouseDown(10, 10, IMouseMod(false, true));
  EXPECT_FALSE(G().IsPopupMenuOpen());
}

TEST_F(EditorTest, PopupMenuRecordsTheChosenIndexOfEveryLevel)
{
  auto* c = new PopupCaller({0, 0, 100, 20});
  G().AttachControl(c);
  IPopupMenu menu;
  menu.AddItem("one");
  auto* sub = new IPopupMenu();
  sub->AddItem("x");
  sub->AddItem("y");
  menu.AddItem("more", sub);

  G().CreatePopupMenu(*c, menu, c->GetRECT(), 1);
  IPopupMenuControl* popup = G().GetPopupMenuControl();
  EXPECT_GE(popup->GetPanelBounds(0).T, c->GetRECT().B) << "opens below the anchor";
  G().OnMouseOver(popup->GetItemBounds(0, 1).MW(), popup->GetItemBounds(0, 1).MH(), IMouseMod());
  Press(G(), popup->GetItemBounds(1, 1));
  EXPECT_TRUE(c->mDelivered);
  EXPECT_EQ(c->mChosen, 1);
  EXPECT_EQ(c->mSubChosen, 1);
  EXPECT_EQ(c->mValIdx, 1);

  c->mDelivered = false;
  G().CreatePopupMenu(*c, menu, c->GetRECT());
  EXPECT_EQ(menu.GetChosenItemIdx(), -1) << "reset on opening";
  G().OnKeyDown(0, 0, IKeyPress("", kVK_ESCAPE));
  EXPECT_TRUE(c->mDelivered);
  EXPECT_EQ(c->mChosen, -2) << "dismissal delivers no menu";
}

TEST_F(EditorTest, MenuOfARemovedCallerClosesWithoutDelivery)
{
  auto* c = new PopupCaller({0, 0, 100, 20});
  G().AttachControl(c);
  auto menu = std::make_unique<IPopupMenu>();
  menu->AddItem("one");
  G().CreatePopupMenu(*c, *menu, c->GetRECT());
  G().RemoveAllControls();
  EXPECT_FALSE(G().IsPopupMenuOpen());
  menu.reset();
  Click(10, 30); // nothing left to deliver to
  EXPECT_EQ(G().NControls(), 0);
}

TEST_F(EditorTest, MenusCanBeWorkedWithTheKeyboard)
{
  auto* c = new ContextControl({0, 0, 100, 100});
  G().AttachControl(c);
  Input().MoveTo(10, 10);
  Input().RightClick(10, 10);
  Input().Key(kVK_DOWN); // the title and the separator are skipped: "MIDI CC"
  Input().Key(kVK_RIGHT); // opens the submenu
  Input().Key(kVK_DOWN); // "Learn"
  Input().Key(kVK_DOWN); // "Forget" is disabled: "Bipolar"
  Input().Key(kVK_RETURN);
  EXPECT_EQ(c->mSelections, std::vector<int>{c->mFirstSubItem + 3});
}

namespace
{
/// A menu of n items "item 0" .. with a submenu entry at the end.
void FillLongMenu(IPopupMenu& menu, int n)
{
  for (int i = 0; i < n; ++i)
    menu.AddItem(("item " + std::to_string(i)).c_str());
  auto* sub = new IPopupMenu();
  sub->AddItem("a rather long submenu entry");
  menu.AddItem("a long entry that opens more", sub);
}
} // namespace

TEST_F(EditorTest, AMenuTallerThanTheSpaceBelowItsAnchorOpensUpwardOrShiftsToFit)
{
  auto* c = new PopupCaller({0, 0, 400, 300});
  G().AttachControl(c);
  IPopupMenu menu;
  FillLongMenu(menu, 8); // 9 items: 182 px
  G().CreatePopupMenu(*c, menu, IRECT(50, 250, 70, 270));
  IPopupMenuControl& m = *G().GetPopupMenuControl();
  EXPECT_EQ(m.GetPanelBounds(0).B, 250.f) << "opens upward, ending at the anchor";
  // Every row of the moved menu shows and takes its press; none is left behind where it first lay.
  for (int i = 0; i < menu.NItems(); ++i)
    EXPECT_TRUE(m.IsItemVisible(0, i)) << "item " << i;
  Press(G(), m.GetItemBounds(0, 0));
  EXPECT_EQ(c->mChosen, 0) << "the top row is chosen, not scrolled";
  G().CreatePopupMenu(*c, menu, IRECT(50, 250, 70, 270));
  G().SetTextInkRecording(true);
  G().DrawFullFrame();
  const auto& inks = G().GetTextInks();
  for (int i = 0; i < menu.NItems(); ++i)
    EXPECT_TRUE(std::any_of(inks.begin(), inks.end(),
                            [&](const IGraphics::TextInk& t) { return t.text == menu.GetItem(i)->GetText(); }))
        << "item " << i << " drawn";
  m.Dismiss(false);
  G().CreatePopupMenu(*c, menu, IRECT(50, 150, 70, 170));
  const IRECT shifted = G().GetPopupMenuControl()->GetPanelBounds(0);
  EXPECT_LE(shifted.B, 300.f) << "no room above either: shifted into the editor";
  EXPECT_GE(shifted.T, 0.f);
  EXPECT_TRUE(G().GetPopupMenuControl()->IsItemVisible(0, menu.NItems() - 1));
  G().GetPopupMenuControl()->Dismiss(false); // before the menu goes out of scope
}

TEST_F(EditorTest, AMenuTallerThanTheEditorScrollsByWheelArrowAreaAndKeys)
{
  auto* c = new PopupCaller({0, 0, 400, 300});
  G().AttachControl(c);
  IPopupMenu menu;
  FillLongMenu(menu, 30); // 31 items: 622 px in a 300 px editor
  const int last = menu.NItems() - 1;
  IPopupMenuControl& m = *G().GetPopupMenuControl();
  const auto open = [&] {
    m.Dismiss(false);
    G().CreatePopupMenu(*c, menu, IRECT(50, 20, 70, 40));
    ASSERT_TRUE(m.IsOpen());
    ASSERT_EQ(m.GetPanelBounds(0).H(), 300.f) << "as tall as the editor";
    ASSERT_FALSE(m.IsItemVisible(0, last));
  };

  // The arrow areas sit inside the panel at its ends; the items show between them.
  open();
  const IRECT panel = m.GetPanelBounds(0);
  EXPECT_TRUE(panel.Contains(m.GetScrollUpBounds(0)) && panel.Contains(m.GetScrollDownBounds(0)));
  EXPECT_EQ(m.GetScrollUpBounds(0).T, panel.T);
  EXPECT_EQ(m.GetScrollDownBounds(0).B, panel.B);
  EXPECT_GE(m.GetItemBounds(0, 0).T, m.GetScrollUpBounds(0).B) << "the first item below the upper arrows";
  EXPECT_TRUE(m.IsItemVisible(0, 0));

  // The wheel.
  for (int i = 0; i < 40 && !m.IsItemVisible(0, last); ++i)
    Input().Wheel(panel.MW(), panel.MH(), -1.f);
  EXPECT_TRUE(m.IsItemVisible(0, last));

  // Resting on the lower arrow area keeps scrolling, frame after frame.
  open();
  const IRECT down = m.GetScrollDownBounds(0);
  ASSERT_FALSE(down.Empty());
  Input().MoveTo(down.MW(), down.MH());
  for (int i = 0; i < 40 && !m.IsItemVisible(0, last); ++i)
  {
    Advance(IPopupMenuControl::kScrollRepeatMs);
    G().OnFrame();
  }
  EXPECT_TRUE(m.IsItemVisible(0, last));

  // The keys keep the hovered item in view; the last entry's submenu then opens and its item is
  // chosen with the mouse.
  open();
  for (int i = 0; i <= last; ++i)
    Input().Key(kVK_DOWN);
  EXPECT_TRUE(m.IsItemVisible(0, last));
  const IRECT entry = m.GetItemBounds(0, last);
  Input().MoveTo(entry.MW(), entry.MH());
  ASSERT_EQ(m.NPanels(), 2);
  Press(G(), m.GetItemBounds(1, 0));
  EXPECT_EQ(c->mChosen, last);
  EXPECT_EQ(c->mSubChosen, 0);
  m.Dismiss(false);
}

// A scrolling panel draws whole items only (none half under an arrow area), and after a wheel turn
// the highlight is on the item the pointer now rests on, the one a press takes.
TEST_F(EditorTest, AScrollingMenuShowsWholeItemsAndItsHighlightFollowsTheWheel)
{
  auto* c = new PopupCaller({0, 0, 400, 300});
  G().AttachControl(c);
  IPopupMenu menu;
  FillLongMenu(menu, 30); // a view of 272 px: 13.6 items
  IPopupMenuControl& m = *G().GetPopupMenuControl();
  G().CreatePopupMenu(*c, menu, IRECT(50, 20, 70, 40));
  ASSERT_TRUE(m.IsOpen());
  const IRECT panel = m.GetPanelBounds(0);
  const float viewT = m.GetScrollUpBounds(0).B, viewB = m.GetScrollDownBounds(0).T;
  const float x = panel.L + 5.f, y = (viewT + viewB) / 2.f;
  Input().MoveTo(x, y);
  G().SetTextInkRecording(true);
  for (int turn = 0; turn < 25; ++turn)
  {
    SCOPED_TRACE("after " + std::to_string(turn) + " turns");
    G().DrawFullFrame();
    for (const IGraphics::TextInk& t : G().GetTextInks())
      if (t.ownerRect == panel)
      {
        EXPECT_GT(t.ink.T, viewT + 0.5f) << t.text;
        EXPECT_LT(t.ink.B, viewB - 0.5f) << t.text;
      }
    EXPECT_EQ(G().GetPixel(x, y), IColor(255, 70, 90, 160)) << "the item under the pointer is highlighted";
    Input().Wheel(x, y, -1.f);
  }
  int under = -1;
  for (int i = 0; i < menu.NItems(); ++i)
    if (m.IsItemVisible(0, i) && m.GetItemBounds(0, i).Contains(x, y))
      under = i;
  ASSERT_GE(under, 0);
  EXPECT_GT(under, 13) << "scrolled";
  Input().Click(x, y);
  EXPECT_EQ(c->mChosen, under);
}

TEST_F(EditorTest, SubmenuArrowsKeepClearOfTheirItemText)
{
  auto* c = new PopupCaller({0, 0, 400, 300});
  G().AttachControl(c);
  IPopupMenu menu;
  FillLongMenu(menu, 1);
  G().CreatePopupMenu(*c, menu, IRECT(10, 10, 20, 20));
  G().SetTextInkRecording(true);
  G().DrawFullFrame();
  const IRECT entry = G().GetPopupMenuControl()->GetItemBounds(0, 1);
  const auto& inks = G().GetTextInks();
  const auto text = std::find_if(inks.begin(), inks.end(),
                                 [](const IGraphics::TextInk& t) { return t.text == "a long entry that opens more"; });
  ASSERT_NE(text, inks.end()) << "drawn whole, not cut short";
  const float arrowLeft = entry.R - 14.f; // the arrow's triangle starts 14 px from the item's end
  EXPECT_GE(arrowLeft - text->ink.R, 8.f) << "room between the text and the arrow";
  G().GetPopupMenuControl()->Dismiss(false); // before the menu goes out of scope
}
