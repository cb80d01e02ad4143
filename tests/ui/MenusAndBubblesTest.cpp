// Menus in the real editor, driven by injected events: a context menu opened near the bottom
// edge moves up whole, every row readable and choosable; the hover bubble of the control a menu
// was opened from fades out; a menu that opens under a resting pointer opens no submenu until the
// pointer moves onto one; the preset browser's "..." band shows no part of a row at scale 1.5.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"

#include "core/HoverHelp.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "ui/PresetBrowserControl.h"
#include "ui/TooltipBubbleControl.h"
#include "ui/UserTabPanel.h"
#include "vocab/ControlTags.h"
#include "vocab/DefaultUserTabSlots.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
/// The real editor opened on the user tab (with the morph off): its knobs have context menus, and
/// in edit mode its "+" buttons open the "+" menu.
class MenusAndBubbles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plugin.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
    plugin.OnIdle();
    yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) { v.currentTab = 2; });
    // The built-in layout without its last three columns, so that a new column has room.
    std::vector<yarvo::ui::UserTabSlot> columns = korvel::ui::defaultUserTabSlots();
    columns.resize(8);
    yarvo::test::setUserTabColumns(plugin.editor(), std::move(columns));
    graphics.reset(plugin.mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
  }
  void TearDown() override { graphics->CloseEditor(); }

  void tick()
  {
    input->Advance(20.0);
    plugin.RunIdleTick();
  }
  korvel::ui::TooltipBubbleControl* bubble() const
  {
    return dynamic_cast<korvel::ui::TooltipBubbleControl*>(graphics->GetBubbleControl(0));
  }
  IControl* shownWith(const std::function<bool(IControl*)>& pick)
  {
    IControl* found = nullptr;
    graphics->ForAllControls([&](IControl& c) {
      if (!found && !c.IsHidden() && pick(&c))
        found = &c;
    });
    return found;
  }
  /// Edit mode, as the edit button enters it; then the "+" that adds a column.
  IControl* addColumnButton()
  {
    graphics->OnMouseOut();
    if (auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(graphics->GetControlWithTag(korvel::ui::kTagUserTabPanel)))
      panel->setEditing(true);
    return shownWith([](IControl* c) { return std::string(c->GetTooltip()) == "add a column"; });
  }
  /// A knob of the user tab: it has a context menu (its MIDI CC entries).
  IControl* userTabKnob()
  {
    return shownWith([](IControl* c) { return c->GetParamIdx() >= 0 && c->GetParent() && c->GetRECT().H() > 40.f; });
  }

  Korvel plugin{InstanceInfo{}};
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<IEventInjector> input;
};

TEST_F(MenusAndBubbles, AnOpenMenuSendsTheHoverBubbleAway)
{
  ASSERT_TRUE(yarvo::hoverHelpEnabled);
  struct Case
  {
    const char* what;
    bool addMenu; ///< the "+" menu; else a knob's context menu
  };
  for (const Case& c : {Case{"context menu", false}, Case{"+ menu", true}})
  {
    SCOPED_TRACE(c.what);
    IControl* source = c.addMenu ? addColumnButton() : userTabKnob();
    ASSERT_NE(source, nullptr);
    const IRECT r = source->GetRECT();
    input->MoveTo(r.MW(), r.MH());
    tick();
    ASSERT_TRUE(bubble()->isRequested()) << "the hover help explains the control";
    if (c.addMenu)
      input->Click(r.MW(), r.MH());
    else
      input->RightClick(r.MW(), r.MH());
    ASSERT_TRUE(graphics->IsPopupMenuOpen());
    tick();
    EXPECT_FALSE(bubble()->isRequested()) << "no bubble beside or behind the menu";
    graphics->GetPopupMenuControl()->Dismiss(false);
  }
}

TEST_F(MenusAndBubbles, AMenuOpenedUnderTheRestingPointerOpensASubmenuOnlyWhenOneIsHovered)
{
  IControl* plus = addColumnButton();
  ASSERT_NE(plus, nullptr);
  const IRECT r = plus->GetRECT();
  input->MoveTo(r.MW(), r.MH());
  input->Click(r.MW(), r.MH());
  IPopupMenuControl& menu = *graphics->GetPopupMenuControl();
  ASSERT_TRUE(menu.IsOpen());
  ASSERT_TRUE(menu.GetPanelBounds(0).Contains(r.MW(), r.MH())) << "the menu opened over the pointer";
  EXPECT_EQ(menu.NPanels(), 1) << "nothing chosen, no submenu";

  // Moved onto an entry with a submenu, the pointer opens it.
  const IPopupMenu& root =
      static_cast<yarvo::ui::UserTabPanel*>(graphics->GetControlWithTag(korvel::ui::kTagUserTabPanel))->addMenu();
  int entry = 0;
  while (entry < root.NItems() && !(root.GetItem(entry)->GetSubmenu() && menu.IsItemVisible(0, entry)))
    ++entry;
  ASSERT_LT(entry, root.NItems());
  const IRECT row = menu.GetItemBounds(0, entry);
  input->MoveTo(row.MW(), row.MH());
  EXPECT_EQ(menu.NPanels(), 2);
  menu.Dismiss(false);
}

TEST_F(MenusAndBubbles, ACellDraggedOnTheUserTabLeavesItsDropTargetsInSight)
{
  ASSERT_NE(addColumnButton(), nullptr); // edit mode
  IControl* cell = shownWith([](IControl* c) {
    const auto* overlay = dynamic_cast<yarvo::ui::UserTabPanel::CellOverlay*>(c);
    return overlay && !overlay->isColumnOverlay();
  });
  ASSERT_NE(cell, nullptr);
  const IRECT r = cell->GetRECT();
  input->MoveTo(r.MW(), r.MH());
  tick();
  ASSERT_TRUE(bubble()->isRequested()) << "the cell explains how it moves";
  input->Press(r.MW(), r.MH());
  graphics->OnMouseDrag(r.MW() + 40.f, r.MH(), 40.f, 0.f, IMouseMod(true));
  tick();
  EXPECT_FALSE(bubble()->isRequested()) << "no bubble over the columns while the cell is dragged";
  input->Release(r.MW() + 40.f, r.MH());
}

TEST(MenuNearTheBottomEdge, EveryRowOfTheGainKnobsMenuShowsAndTakesItsPress)
{
  Korvel plugin{InstanceInfo{}};
  plugin.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1); // the short editor
  plugin.OnIdle();
  yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) { v.currentTab = 0; });
  std::unique_ptr<IGraphics> graphics(plugin.mMakeGraphicsFunc());
  IEventInjector input(*graphics);
  graphics->OpenEditor();
  IControl* gain = graphics->GetControlWithParamIdx(yarvo::par_main_gain);
  ASSERT_NE(gain, nullptr);
  const IRECT r = gain->GetRECT();
  input.MoveTo(r.MW(), r.B - 4.f);
  input.RightClick(r.MW(), r.B - 4.f);
  IPopupMenuControl& menu = *graphics->GetPopupMenuControl();
  ASSERT_TRUE(menu.IsOpen());
  ASSERT_LT(menu.GetPanelBounds(0).T, r.B - 4.f) << "moved up to fit";
  int rows = 0;
  while (!menu.GetItemBounds(0, rows).Empty())
  {
    EXPECT_TRUE(menu.IsItemVisible(0, rows)) << "row " << rows;
    ++rows;
  }
  ASSERT_GT(rows, 1);
  // The top row that can be chosen opens its submenu under the pointer, not a scroll.
  const IRECT top = menu.GetItemBounds(0, 2); // after the title and the separator: "MIDI CC"
  input.MoveTo(top.MW(), top.MH());
  EXPECT_EQ(menu.NPanels(), 2);
  menu.Dismiss(false);
  graphics->CloseEditor();
}

/// A Korvel editor without the morph (a short editor: the preset list scrolls) at a scale, and its
/// preset browser.
struct ShortEditor
{
  explicit ShortEditor(float scale)
  {
    plugin.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
    plugin.OnIdle();
    yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) { v.uiScale = scale; });
    graphics.reset(plugin.mMakeGraphicsFunc());
    graphics->OpenEditor();
    browser =
        dynamic_cast<yarvo::ui::PresetBrowserControl*>(graphics->GetControlWithTag(korvel::ui::kTagPresetBrowser));
  }
  ~ShortEditor() { graphics->CloseEditor(); }

  Korvel plugin{InstanceInfo{}};
  std::unique_ptr<IGraphics> graphics;
  yarvo::ui::PresetBrowserControl* browser = nullptr;
};

TEST(PresetBrowserBand, ShowsNoPartOfARowAtEitherScale)
{
  for (const float scale : {1.f, 1.5f})
  {
    SCOPED_TRACE(scale);
    ShortEditor editor(scale);
    IGraphics* graphics = editor.graphics.get();
    yarvo::ui::PresetBrowserControl* browser = editor.browser;
    ASSERT_NE(browser, nullptr);
    browser->refresh();
    graphics->SetTextInkRecording(true);
    cairo_surface_destroy(graphics->RenderToSurface(scale));
    const IRECT band = browser->innerRect().GetFromBottom(browser->rowHeight);
    bool sawBand = false;
    for (const IGraphics::TextInk& t : graphics->GetTextInks())
    {
      if (t.owner != static_cast<const IControl*>(browser))
        continue;
      if (t.text == browser->moreText)
        sawBand = true;
      else
        EXPECT_FALSE(t.ink.Intersects(band.GetPadded(0.f, 0.25f, 0.f, 0.f)))
            << '"' << t.text << "\" ink [" << t.ink.T << ", " << t.ink.B << "] in the band [" << band.T << ", "
            << band.B << "]";
    }
    EXPECT_TRUE(sawBand);
  }
}
// Wherever the list rests (opened on a preset, scrolled to its end or back), at either scale, every
// row it draws is whole: no text of it touches the list's top, the band or the bottom.
TEST(PresetBrowserRows, AreWholeWhereverTheListRestsAtEitherScale)
{
  for (const float scale : {1.f, 1.5f})
  {
    ShortEditor editor(scale);
    IGraphics* graphics = editor.graphics.get();
    yarvo::ui::PresetBrowserControl* browser = editor.browser;
    ASSERT_NE(browser, nullptr);
    editor.plugin.presetManager()->loadIndex(4); // "5 : CLAWS"
    browser->refresh();
    graphics->SetTextInkRecording(true);
    const IRECT inner = browser->innerRect();
    const struct
    {
      const char* place;
      float wheel;
    } places[] = {{"opened on 5", 0.f}, {"at the end", -200.f}, {"one up from the end", 1.f}, {"at the top", 200.f}};
    for (const auto& p : places)
    {
      SCOPED_TRACE(std::string(p.place) + " at scale " + std::to_string(scale));
      for (float turned = 0.f; std::fabs(turned) < std::fabs(p.wheel); turned += p.wheel > 0.f ? 1.f : -1.f)
        browser->OnMouseWheel(inner.MW(), inner.MH(), IMouseMod(), p.wheel > 0.f ? 1.f : -1.f);
      cairo_surface_destroy(graphics->RenderToSurface(scale));
      const float bottom = browser->rowsArea().B; // above the "..." band when it shows
      int rows = 0;
      for (const IGraphics::TextInk& t : graphics->GetTextInks())
      {
        if (t.owner != static_cast<const IControl*>(browser) || t.text == browser->moreText)
          continue;
        ++rows;
        EXPECT_GT(t.ink.T, inner.T + 0.5f) << '"' << t.text << "\" cut at the top";
        EXPECT_LT(t.ink.B, bottom - 0.5f) << '"' << t.text << "\" cut at the bottom";
      }
      EXPECT_GT(rows, 5);
    }
  }
}
} // namespace
