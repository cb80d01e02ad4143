// The editor as a musician opens it, checked for legibility: every page, morph on and off, the user
// tab in edit mode and with its "+" menu open, and the user tab with every layout the "+" menus
// reach at their limits: columns added one by one to the default layout up to the last one the
// "+" offers, each control in as many columns of its own as the "+" lets it take, a column
// narrowed by its width item before columns are added again, and the stacks a column's "+" allows
// (every control at every height a stack leaves it, every two controls one above the other); in
// and out of edit mode, at scale 1 and 1.5. The graphics layer records the ink of every text a full paint draws: texts of
// different controls keep a visible gap, two texts of one control (the numbers around a dial) do
// not overlap, no text leaves the area its control paints, none is squeezed far below its size or
// cut short, neighbours on one line do not run together, no knob's dial shrinks to a dot, and in
// edit mode no text touches a column's or a cell's outline or a remove box. Each case of the fixed list also leaves a PNG in
// the build folder for a look (the user-tab layouts too when LEGIBILITY_PNG is set). Bounded: one
// offscreen render of a 940 x 620 editor at most per case.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "framework/graphics/IVKnobControl.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLayout.h"
#include "ui/ParamControls.h"
#include "ui/UserTabPanel.h"
#include "vocab/DefaultUserTabSlots.h"
#include "vocab/UserTabModel.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using yarvo::ui::UserTabPanel;
using Slots = UserTabPanel::Slots;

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
  Slots layout{}; ///< not empty: the user tab with this layout
  bool stored = false; ///< the layout comes from a state, not from the "+": it need not fit
};

std::ostream& operator<<(std::ostream& os, const LegibilityCase& c) { return os << c.name << "@" << c.scale; }

UserTabPanel* userTabPanel(IGraphics& g)
{
  return dynamic_cast<UserTabPanel*>(g.GetControlWithTag(korvel::ui::kTagUserTabPanel));
}

/// Chooses `id` in the "+" menu of `column` (-1: a new column) as a click on it does; false when
/// the menu does not offer it.
bool chooseInAddMenu(IGraphics& g, UserTabPanel& panel, int column, int id)
{
  panel.showAddMenu(column, IRECT(400.f, 20.f, 416.f, 36.f));
  g.GetPopupMenuControl()->Dismiss(false);
  auto& menu = const_cast<IPopupMenu&>(panel.addMenu());
  for (int i = 0; i < menu.NItems(); ++i)
  {
    IPopupMenu::Item* item = menu.GetItem(i);
    IPopupMenu* sub = item->GetSubmenu();
    for (int j = 0; j < (sub ? sub->NItems() : 1); ++j)
    {
      IPopupMenu::Item* leaf = sub ? sub->GetItem(j) : item;
      if (leaf->GetSubmenu() || leaf->GetTag() != id + UserTabPanel::kMenuTagOffset)
        continue;
      if (!leaf->IsChoosable())
        return false;
      menu.SetChosenItemIdx(i);
      if (sub)
        sub->SetChosenItemIdx(j);
      panel.OnPopupMenuSelection(&menu, -1);
      return true;
    }
  }
  return false;
}

/// The user-tab layouts the "+" menus reach at their limits, found with the menus of a real
/// editor in edit mode.
struct AddMenuReach
{
  std::vector<Slots> byCount; ///< the default layout, then one column more each (ids in menu order)
  /// Each control in as many columns of its own as it gets from an empty layout.
  std::vector<std::pair<std::string, Slots>> filled;
  Slots narrowed; ///< the fullest layout with a column narrowed, then filled up again
  /// The stacks the column "+" allows, packed side by side into layouts that fit.
  std::vector<Slots> stacks;
};

/// The stacks a column's "+" allows, as few as show every control at every height a stack leaves
/// it and every two controls one above the other: each control the new-column "+" takes, under
/// it each id its column's "+" then offers, and under those the offered id of the largest share
/// while one is offered (the lowest the first two can get with the pair). A stack is kept when it
/// shows a control at a height or a pair that no kept stack shows.
std::vector<UserTabPanel::Slot> allowedStacks(const UserTabPanel& panel)
{
  std::vector<int> ids, offered;
  for (const auto& e : panel.registry().entries())
    if (e.id >= 0)
      ids.push_back(e.id);
  offered = ids;
  for (const auto& kind : yarvo::ui::kSpacerKinds)
    if (kind.orientation == 0)
      offered.push_back(kind.id);
  const auto share = [&](int id) {
    const auto* entry = panel.registry().find(id);
    return entry ? entry->size : 0.f;
  };
  std::vector<UserTabPanel::Slot> kept;
  std::set<std::pair<int, int>> heights, pairs;
  for (const int first : ids)
  {
    if (!panel.addRefusal(Slots{}, -1, first).empty())
      continue;
    for (const int second : offered)
    {
      UserTabPanel::Slot stack{first};
      if (!panel.addRefusal(Slots{stack}, 0, second).empty())
        continue;
      stack.push_back(second);
      for (bool more = true; more;)
      {
        more = false;
        int best = 0;
        for (const int id : offered)
          if (panel.addRefusal(Slots{stack}, 0, id).empty() && (!more || share(id) > share(best)))
            best = id, more = true;
        if (more)
          stack.push_back(best);
      }
      bool fresh = false;
      const std::vector<float> h = panel.cellHeights(stack);
      for (size_t i = 0; i < stack.size(); ++i)
      {
        fresh |= heights.insert({stack[i], static_cast<int>(std::lround(h[i]))}).second;
        if (i > 0)
          fresh |= pairs.insert({stack[i - 1], stack[i]}).second;
      }
      if (fresh)
        kept.push_back(stack);
    }
  }
  return kept;
}

const AddMenuReach& addMenuReach()
{
  static const AddMenuReach reach = [] {
    AddMenuReach r;
    Korvel plugin{InstanceInfo{}};
    yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) {
      v.currentTab = 2;
      v.userTabEditing = true;
    });
    std::unique_ptr<IGraphics> g(plugin.mMakeGraphicsFunc());
    g->OpenEditor();
    UserTabPanel* panel = userTabPanel(*g);
    if (!panel)
      return r;
    std::vector<int> ids;
    for (const auto& e : panel->registry().entries())
      if (e.id >= 0)
        ids.push_back(e.id);
    const Slots start = panel->slots();
    // Adds new columns, each with the first control of `order` the "+" takes, while it takes one.
    const auto fill = [&](const std::vector<int>& order, std::vector<Slots>* steps) {
      for (bool added = true; added;)
      {
        added = false;
        for (const int id : order)
          if (chooseInAddMenu(*g, *panel, -1, id))
          {
            if (steps)
              steps->push_back(panel->slots());
            added = true;
            break;
          }
      }
    };
    r.byCount.push_back(start);
    fill(ids, &r.byCount);
    // From an empty layout: each control at the narrowest width the "+" gives it.
    for (const int id : ids)
    {
      panel->clear();
      fill({id}, nullptr);
      r.filled.emplace_back(panel->registry().find(id)->label, panel->slots());
    }
    // The last column of the fullest layout narrowed as far as its "+" allows, then more columns.
    panel->clear();
    fill(ids, nullptr);
    const int last = static_cast<int>(panel->slots().size()) - 1;
    for (const int width : {-9, -8, -7, -6, -5})
      if (chooseInAddMenu(*g, *panel, last, width))
        break;
    fill(ids, nullptr);
    r.narrowed = panel->slots();
    // The stacks side by side, as many to a layout as fit.
    Slots packed;
    for (const UserTabPanel::Slot& stack : allowedStacks(*panel))
    {
      packed.push_back(stack);
      if (!panel->fits(packed))
      {
        packed.pop_back();
        r.stacks.push_back(packed);
        packed = {stack};
      }
    }
    if (!packed.empty())
      r.stacks.push_back(packed);
    g->CloseEditor();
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
    const auto addLayout = [&](const std::string& name, const Slots& layout, bool withMorph) {
      for (const bool morph : {false, true})
        for (const bool editing : {false, true})
          if (withMorph || !morph)
          {
            LegibilityCase c{name + (editing ? "_edit" : "") + (morph ? "_morph" : ""), 2, morph, editing, false, 0.f};
            c.layout = layout;
            add(std::move(c));
          }
    };
    // Every column count the "+" menu allows, morph on and off.
    for (const Slots& layout : addMenuReach().byCount)
      addLayout("columns" + std::to_string(layout.size()), layout, true);
    for (const auto& [label, layout] : addMenuReach().filled)
    {
      std::string name = "filled_" + label;
      std::replace_if(
          name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      addLayout(name, layout, false);
    }
    addLayout("narrowed", addMenuReach().narrowed, false);
    for (size_t i = 0; i < addMenuReach().stacks.size(); ++i)
      addLayout("stacks" + std::to_string(i), addMenuReach().stacks[i], false);
    // A stored layout that fits no more: the default with four more columns, as an older version's
    // "+" allowed, and a column asking for twice its height.
    Slots stored = korvel::ui::defaultUserTabSlots();
    stored.insert(stored.end(), 4, {yarvo::par_dry_wet});
    stored.push_back({yarvo::par_main_gain, yarvo::par_main_drive, yarvo::par_main_resonance, yarvo::par_dry_wet,
                      yarvo::par_preFlt_A_res, yarvo::par_preFlt_B_res});
    for (const bool editing : {false, true})
    {
      LegibilityCase c{std::string("stored") + (editing ? "_edit" : ""), 2, false, editing, false, 0.f};
      c.layout = stored;
      c.stored = true;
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
/// A text fitted into its control keeps at least this share of its size, and texts of different
/// controls side by side on one line keep at least kWordGap times the larger size between them.
constexpr float kLeastShare = 0.8f;
constexpr float kWordGap = 0.4f;
/// On the ALL page the values stand in rows across the columns: neighbours keep at least this
/// times the larger size between them, more than the gap a space leaves inside one value
/// ("741.6 Hz": in the editor's monospaced face a space is 0.6 of the size wide, and the sides of
/// the glyphs around it bring the gap to about 0.75).
constexpr float kValueGap = 0.8f;
/// The least side of a knob's dial (pixels at scale 1): big enough to see its pointer and grab.
constexpr float kLeastDial = 16.f;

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
    yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) {
      v.currentTab = c.tab;
      v.uiScale = c.scale;
    });
    if (c.restoredEditing)
    {
      yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) {
        v.userTabEditing = true;
        v.stripCollapsed = false;
      });
    }
    if (!c.layout.empty())
      yarvo::test::setUserTabColumns(plugin.editor(), c.layout);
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
  // In edit mode the outlines of the columns and cells and the remove boxes are lines a text
  // must keep clear of, as of another text.
  std::vector<IRECT> outlines, boxes;
  if (!c.layout.empty())
  {
    UserTabPanel* panel = userTabPanel(*graphics);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->slots(), c.layout);
    EXPECT_TRUE(c.stored || panel->hiddenColumns() == 0) << "the \"+\" made a layout that does not fit";
  }
  if (UserTabPanel* panel = userTabPanel(*graphics); panel && c.editing)
  {
    outlines = panel->columnRects();
    graphics->ForAllControls([&](IControl& control) {
      if (const auto* overlay = dynamic_cast<UserTabPanel::CellOverlay*>(&control))
      {
        outlines.push_back(overlay->GetRECT());
        if (!overlay->isColumnOverlay() && overlay->removeBox().W() > 0.f)
          boxes.push_back(overlay->removeBox());
      }
    });
  }
  // A dial keeps a size to see and grab: squeezed between its label and value lines it would
  // shrink to a dot.
  graphics->ForAllControls([&](IControl& control) {
    if (const auto* knob = dynamic_cast<const IVKnobControl*>(&control); knob && !control.IsHidden())
    {
      const IRECT dial = knob->GetWidgetBounds();
      EXPECT_GE(std::min(dial.W(), dial.H()), kLeastDial)
          << "the dial of the control with parameter " << control.GetParamIdx() << " at [" << dial.L << ", " << dial.T
          << ", " << dial.R << ", " << dial.B << "]";
    }
  });
  cairo_surface_t* surface = graphics->RenderToSurface(c.scale);
  // Bars side by side (in neighbouring columns) do not read as one: no fill reaches the outermost
  // pixel columns of a bar. (In edit mode the cells' outlines run there.)
  if (!c.editing)
  {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto pixel = [&](int x, int y) {
      const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
      return IColor(255, static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                    static_cast<int>(p & 0xFF));
    };
    const auto same = [](const IColor& a, const IColor& b) {
      return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B) < 12;
    };
    graphics->ForAllControls([&](IControl& control) {
      const auto* bar = dynamic_cast<const yarvo::ui::FillSliderControl*>(&control);
      if (!bar || control.IsHidden() || control.IsDisabled())
        return;
      const IRECT r = bar->barRect();
      const int y = static_cast<int>(r.MH() * c.scale);
      for (const int x : {static_cast<int>(std::floor(r.L * c.scale)), static_cast<int>(std::ceil(r.R * c.scale)) - 1})
        EXPECT_FALSE(same(pixel(x, y), bar->barFill))
            << "the fill of the bar with parameter " << control.GetParamIdx() << " reaches its edge at x " << x;
    });
  }
  if (c.layout.empty() || std::getenv("LEGIBILITY_PNG"))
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
  std::set<const void*> menuInks; ///< owners of the texts an open menu draws over the panel
  for (const IGraphics::TextInk& ink : graphics->GetTextInks())
  {
    const bool inMenu =
        std::any_of(menuPanels.begin(), menuPanels.end(), [&](const IRECT& p) { return p == ink.ownerRect; });
    const bool covered = !inMenu &&
        std::any_of(menuPanels.begin(), menuPanels.end(), [&](const IRECT& p) { return p.Intersects(ink.ink); });
    if (!covered)
      inks.push_back(ink);
    if (inMenu)
      menuInks.insert(ink.owner);
  }
  ASSERT_FALSE(inks.empty());
  const IRECT editor = graphics->GetBounds();
  const IRECT page = yarvo::ui::EditorGeometry{editor.W(), editor.H()}.page();
  for (size_t i = 0; i < inks.size(); ++i)
  {
    const IGraphics::TextInk& a = inks[i];
    const IRECT inside = a.ink.GetPadded(-kInkTolerance);
    EXPECT_TRUE(editor.Contains(inside)) << describe(a) << " leaves the editor";
    // Every text gets nearly the room its style asks for: one drawn much smaller stands out beside
    // its neighbours, and one cut short loses its meaning. (An icon is one character sized to its
    // box.)
    if (characters(a.text) > 1)
    {
      EXPECT_GE(a.size, kLeastShare * a.styleSize) << describe(a) << " drawn at " << a.size << " for " << a.styleSize;
      // The corner resizer's smallest scale keeps every text at the readable floor too.
      EXPECT_GE(a.size * graphics->GetMinScale(), IGraphics::kMinFittedTextSize)
          << describe(a) << " is " << a.size * graphics->GetMinScale() << " px tall at scale "
          << graphics->GetMinScale();
      EXPECT_EQ(a.text.find("\xE2\x80\xA6"), std::string::npos) << describe(a) << " is cut short";
      const IRECT near = menuInks.count(a.owner) ? IRECT{} : a.ink.GetPadded(kGap - kInkTolerance);
      for (const IRECT& box : boxes)
        EXPECT_FALSE(near.Intersects(box)) << describe(a) << " touches the remove box at " << box.L << ", " << box.T;
      for (const IRECT& r : outlines)
        for (const IRECT& line : {IRECT{r.L, r.T, r.L, r.B}, IRECT{r.R, r.T, r.R, r.B}, IRECT{r.L, r.T, r.R, r.T},
                                  IRECT{r.L, r.B, r.R, r.B}})
          EXPECT_FALSE(near.Intersects(line.GetPadded(0.5f)))
              << describe(a) << " touches the outline [" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << "]";
    }
    EXPECT_TRUE(a.ownerRect.Contains(inside)) << describe(a) << " leaves its control [" << a.ownerRect.L << ", "
                                              << a.ownerRect.T << ", " << a.ownerRect.R << ", " << a.ownerRect.B << "]";
    for (size_t j = i + 1; j < inks.size(); ++j)
    {
      const IGraphics::TextInk& b = inks[j];
      if (a.owner != b.owner && characters(a.text) > 1 && characters(b.text) > 1)
      {
        // Side by side on one line, two texts need a narrow space between them not to read as one.
        const float sharedHeight = std::min(a.ink.B, b.ink.B) - std::max(a.ink.T, b.ink.T);
        const float apart = std::max(a.ink.L, b.ink.L) - std::min(a.ink.R, b.ink.R);
        const bool oneLine = sharedHeight > 0.5f * std::min(a.ink.H(), b.ink.H());
        EXPECT_FALSE(oneLine && apart >= 0.f && apart < kWordGap * std::max(a.size, b.size))
            << describe(a) << " and " << describe(b) << " read as one: " << apart << " px apart";
        // On the ALL page's rows the gap between two values is wider than a space inside one.
        const bool valueRow = c.tab == 0 && page.Contains(a.ink) && page.Contains(b.ink);
        EXPECT_FALSE(valueRow && oneLine && apart >= 0.f && apart < kValueGap * std::max(a.size, b.size))
            << describe(a) << " and " << describe(b) << " stand closer than the space inside one: " << apart
            << " px apart";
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
