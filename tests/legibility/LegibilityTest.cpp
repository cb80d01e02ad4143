// The editor as a musician opens it, checked for legibility: every page, morph on and off, the user
// tab in edit mode and with its "+" menu open, and the user tab with every column count the "+"
// menu allows (columns added one by one to the default layout, each holding the next control the
// menu offers), in and out of edit mode, at scale 1 and 1.5. The graphics layer records the ink
// of every text a full paint draws: texts of different controls keep a visible gap, two texts of
// one control (the numbers around a dial) do not overlap, and no text leaves the area its control
// paints. In the fixed layouts no text is squeezed far below its size and neighbours on one line
// do not run together. Each case of the fixed list also leaves a PNG in the build folder for a
// look (the column sweep too when LEGIBILITY_PNG is set). Bounded: one offscreen render of a
// 940 x 620 editor at most per case, about sixty cases.
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLayout.h"
#include "ui/UserTabPanel.h"
#include "vocab/DefaultUserTabSlots.h"
#include "vocab/UserTabSlots.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct LegibilityCase
{
  std::string name;
  int tab;
  bool morph;
  bool editing;
  bool addMenu; ///< the user tab's "+" menu open, with its last submenu
  float scale;
  bool notes = false; ///< the three note trackers on: the cutoff knobs' note-tracking plates show
  bool restoredEditing = false; ///< edit mode comes from a restored state, the strip not collapsed
  int columns = 0; ///< more than 0: the user tab with this many columns (the default ones first)
};

std::ostream& operator<<(std::ostream& os, const LegibilityCase& c) { return os << c.name << "@" << c.scale; }

/// The default layout with columns added as the "+" of a new column adds them (a column holding
/// only the chosen control) up to n columns, each holding the next of ids.
std::vector<yarvo::ui::UserTabSlot> layoutWithColumns(int n, const std::vector<int>& ids)
{
  std::vector<yarvo::ui::UserTabSlot> slots = korvel::ui::defaultUserTabSlots();
  for (size_t k = 0; slots.size() < static_cast<size_t>(n); ++k)
    slots.push_back({ids[k % ids.size()]});
  return slots;
}

/// What the "+" menu allows on the user tab: the controls it offers for a new column (in the
/// menu's order) and the most columns it lets the layout reach, found by adding columns in edit
/// mode until the new-column "+" is gone.
struct AddMenuReach
{
  std::vector<int> ids;
  int maxColumns = 0;
};

const AddMenuReach& addMenuReach()
{
  static const AddMenuReach reach = [] {
    AddMenuReach r;
    const auto panelOf = [](IGraphics& g) {
      return dynamic_cast<yarvo::ui::UserTabPanel*>(g.GetControlWithTag(korvel::ui::kTagUserTabPanel));
    };
    for (int n = static_cast<int>(korvel::ui::defaultUserTabSlots().size());; ++n)
    {
      Korvel plugin{InstanceInfo{}};
      plugin.mCurrentTab = 2;
      plugin.mUserTabEditing = true;
      if (!r.ids.empty())
        plugin.mUserTabSlots = layoutWithColumns(n, r.ids);
      std::unique_ptr<IGraphics> g(plugin.mMakeGraphicsFunc());
      g->OpenEditor();
      yarvo::ui::UserTabPanel* panel = panelOf(*g);
      if (panel && r.ids.empty())
        for (const auto& e : panel->registry().entries())
          if (e.id >= 0)
            r.ids.push_back(e.id);
      bool plus = false;
      g->ForAllControls([&](IControl& c) { plus = plus || std::string(c.GetTooltip()) == "add a column"; });
      g->CloseEditor();
      r.maxColumns = n;
      if (!panel || r.ids.empty() || !plus)
        break;
    }
    return r;
  }();
  return reach;
}

std::vector<LegibilityCase> allCases()
{
  std::vector<LegibilityCase> cases;
  for (const float scale : {1.f, 1.5f})
  {
    const auto add = [&](LegibilityCase c) {
      c.scale = scale;
      cases.push_back(std::move(c));
    };
    add({"all", 0, false, false, false, 0.f});
    add({"all_notes", 0, false, false, false, 0.f, true});
    add({"all_morph", 0, true, false, false, 0.f, true});
    add({"freqs", 1, false, false, false, 0.f});
    add({"freqs_morph", 1, true, false, false, 0.f});
    add({"user", 2, false, false, false, 0.f});
    add({"user_morph", 2, true, false, false, 0.f});
    add({"user_edit", 2, false, true, false, 0.f});
    add({"user_edit_morph", 2, true, true, false, 0.f});
    add({"add_menu", 2, false, true, true, 0.f});
    if (scale == 1.f)
      add({"user_edit_restored", 2, false, true, false, 0.f, false, true});
    // Every column count the "+" menu allows, in and out of edit mode, morph on and off.
    const int first = static_cast<int>(korvel::ui::defaultUserTabSlots().size());
    for (int n = first; n <= addMenuReach().maxColumns; ++n)
      for (const bool morph : {false, true})
        for (const bool editing : {false, true})
        {
          LegibilityCase c{"columns" + std::to_string(n) + (editing ? "_edit" : "") + (morph ? "_morph" : ""),
                           2,
                           morph,
                           editing,
                           false,
                           0.f};
          c.columns = n;
          add(std::move(c));
        }
  }
  return cases;
}

size_t characters(const std::string& utf8)
{
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

std::string describe(const IGraphics::TextInk& t)
{
  std::ostringstream os;
  os << '"' << t.text << "\" ink [" << t.ink.L << ", " << t.ink.T << ", " << t.ink.R << ", " << t.ink.B << "]";
  return os.str();
}

/// Ink rectangles touch the glyphs' outlines; antialiasing of two neighbours may share a fraction
/// of a pixel without either being harder to read.
constexpr float kInkTolerance = 0.5f;
/// Texts of different controls keep this much clear space between their inks (pixels at scale 1),
/// so that neighbours never read as one.
constexpr float kGap = 2.f;
/// Out of the column sweep (in the fixed layouts) a text fitted into its control keeps at least
/// this share of its size, and texts of different controls side by side on one line keep at
/// least kWordGap times the larger size between them.
constexpr float kLeastShare = 0.8f;
constexpr float kWordGap = 0.4f;

class Legibility : public ::testing::TestWithParam<LegibilityCase>
{
protected:
  void SetUp() override
  {
    const LegibilityCase& c = GetParam();
    plugin.SetParameterValueFromHost(yarvo::par_morph_active, c.morph ? 1.0 : 0.0, -1);
    for (int tracker : {yarvo::par_main_midi_note_on, yarvo::par_preA_midi_note_on, yarvo::par_preB_midi_note_on})
      plugin.SetParameterValueFromHost(tracker, c.notes ? 1.0 : 0.0, -1);
    plugin.OnIdle();
    plugin.mCurrentTab = c.tab;
    plugin.mUiScale = c.scale;
    plugin.mUiScalePending = true;
    if (c.restoredEditing)
    {
      plugin.mUserTabEditing = true;
      plugin.mStripCollapsed = false;
    }
    if (c.columns > 0)
    {
      plugin.mUserTabSlots = layoutWithColumns(c.columns, addMenuReach().ids);
    }
    graphics.reset(plugin.mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
    if (c.editing && !c.restoredEditing) // as the edit button does it: the strip row collapses for the "+" row
      if (auto* panel =
              dynamic_cast<yarvo::ui::UserTabPanel*>(graphics->GetControlWithTag(korvel::ui::kTagUserTabPanel)))
        panel->setEditing(true);
  }
  void TearDown() override { graphics->CloseEditor(); }

  Korvel plugin{InstanceInfo{}};
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<IEventInjector> input;
};

TEST_P(Legibility, NoTextCoversAnotherOrLeavesItsControl)
{
  const LegibilityCase& c = GetParam();
  ASSERT_EQ(graphics->Height(), c.morph ? 620 : 200);
  if (c.addMenu)
  {
    auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(graphics->GetControlWithTag(korvel::ui::kTagUserTabPanel));
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->columnRects().empty());
    const IRECT column = panel->columnRects().front();
    panel->showAddMenu(0, IRECT(column.MW() - 8.f, column.T - 18.f, column.MW() + 8.f, column.T - 2.f));
    IPopupMenuControl* menu = graphics->GetPopupMenuControl();
    ASSERT_TRUE(menu->IsOpen());
    const int last = panel->addMenu().NItems() - 1;
    const IRECT root = menu->GetPanelBounds(0);
    for (int turns = 0; turns < 50 && !menu->IsItemVisible(0, last); ++turns)
      input->Wheel(root.MW(), root.MH(), -1.f); // a menu taller than the editor scrolls
    ASSERT_TRUE(menu->IsItemVisible(0, last));
    const IRECT item = menu->GetItemBounds(0, last);
    input->MoveTo(item.MW(), item.MH());
    ASSERT_EQ(menu->NPanels(), 2) << "the last entry opens its submenu";
  }
  graphics->SetTextInkRecording(true);
  if (c.columns > 0)
  {
    auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(graphics->GetControlWithTag(korvel::ui::kTagUserTabPanel));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->slots().size(), static_cast<size_t>(c.columns));
  }
  cairo_surface_t* surface = graphics->RenderToSurface(c.scale);
  if (c.columns == 0 || std::getenv("LEGIBILITY_PNG"))
  {
    const std::string png =
        std::string(KORVEL_BINARY_DIR) + "/legibility_" + c.name + "@" + (c.scale == 1.f ? "1x" : "1.5x") + ".png";
    cairo_surface_write_to_png(surface, png.c_str());
  }
  cairo_surface_destroy(surface);

  // An open menu covers what lies under it: those texts are not seen, so they cannot collide.
  std::vector<IRECT> menuPanels;
  for (int level = 0; level < graphics->GetPopupMenuControl()->NPanels(); ++level)
    menuPanels.push_back(graphics->GetPopupMenuControl()->GetPanelBounds(level));
  std::vector<IGraphics::TextInk> inks;
  for (const IGraphics::TextInk& ink : graphics->GetTextInks())
  {
    const bool inMenu =
        std::any_of(menuPanels.begin(), menuPanels.end(), [&](const IRECT& p) { return p == ink.ownerRect; });
    const bool covered = !inMenu &&
        std::any_of(menuPanels.begin(), menuPanels.end(), [&](const IRECT& p) { return p.Intersects(ink.ink); });
    if (!covered)
      inks.push_back(ink);
  }
  ASSERT_FALSE(inks.empty());
  const IRECT editor = graphics->GetBounds();
  for (size_t i = 0; i < inks.size(); ++i)
  {
    const IGraphics::TextInk& a = inks[i];
    const IRECT inside = a.ink.GetPadded(-kInkTolerance);
    EXPECT_TRUE(editor.Contains(inside)) << describe(a) << " leaves the editor";
    // The fixed layouts (the pages and the default user tab) give every text nearly the room its
    // style asks for: one drawn much smaller stands out beside its neighbours. (An icon is one
    // character sized to its box.)
    if (c.columns == 0 && characters(a.text) > 1)
    {
      EXPECT_GE(a.size, kLeastShare * a.styleSize) << describe(a) << " drawn at " << a.size << " for " << a.styleSize;
    }
    EXPECT_TRUE(a.ownerRect.Contains(inside)) << describe(a) << " leaves its control [" << a.ownerRect.L << ", "
                                              << a.ownerRect.T << ", " << a.ownerRect.R << ", " << a.ownerRect.B << "]";
    for (size_t j = i + 1; j < inks.size(); ++j)
    {
      const IGraphics::TextInk& b = inks[j];
      if (a.owner != b.owner && c.columns == 0 && characters(a.text) > 1 && characters(b.text) > 1)
      {
        // Side by side on one line, two texts need a narrow space between them not to read as one.
        const float sharedHeight = std::min(a.ink.B, b.ink.B) - std::max(a.ink.T, b.ink.T);
        const float apart = std::max(a.ink.L, b.ink.L) - std::min(a.ink.R, b.ink.R);
        const bool oneLine = sharedHeight > 0.5f * std::min(a.ink.H(), b.ink.H());
        EXPECT_FALSE(oneLine && apart >= 0.f && apart < kWordGap * std::max(a.size, b.size))
            << describe(a) << " and " << describe(b) << " read as one: " << apart << " px apart";
      }
      if (a.owner != b.owner)
        EXPECT_FALSE(a.ink.GetPadded(kGap - kInkTolerance).Intersects(b.ink.GetPadded(-kInkTolerance)))
            << describe(a) << " is less than " << kGap << " px from " << describe(b);
      else
        EXPECT_FALSE(inside.Intersects(b.ink.GetPadded(-kInkTolerance)))
            << describe(a) << " overlaps " << describe(b) << " of the same control";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EditorPages, Legibility, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<LegibilityCase>& info) {
                           return info.param.name + (info.param.scale == 1.f ? "_1x" : "_1_5x");
                         });
} // namespace
