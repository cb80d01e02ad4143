// The editor's layout over a real Korvel: where the tagged controls sit, the pages by tab, the
// strip's collapse and the user tab's edit mode, the morph region, and what the buttons do.
#include "tests/common/RecordEdits.h"
#include "files/DefaultLayoutFile.h"
#include "files/Preferences.h"
#include "files/YarvoFile.h"
#include "framework/graphics/IAboutBoxControl.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "core/HoverHelp.h"
#include "morph/MorphController.h"
#include "presets/PresetManager.h"
#include "tests/graphics/PixelProbe.h"
#include "tests/morph/AnsweringPlatform.h"
#include "tests/ui/KorvelEditorFixture.h"
#include "vocab/ControlTags.h"
#include "vocab/EAltControls.h"
#include "ui/EditorLayout.h"
#include "ui/EditorLook.h"
#include "ui/GlyphControls.h"
#include "framework/graphics/IVButtonControls.h"
#include "ui/KnobControls.h"
#include "ui/ParamControls.h"
#include "ui/PresetStripControl.h"
#include "ui/TooltipBubbleControl.h"
#include "ui/UserTabPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace korvel::ui;

void expectRect(const IRECT& actual, const IRECT& expected, const std::string& what)
{
  // EXPECT_NEAR with a 0.01 tolerance lets expected edges be written as fractions like 10.f *
  // 758.f / 11.f without float rounding failing the test; the label names the failing rectangle.
  EXPECT_NEAR(actual.L, expected.L, 0.01) << what;
  EXPECT_NEAR(actual.T, expected.T, 0.01) << what;
  EXPECT_NEAR(actual.R, expected.R, 0.01) << what;
  EXPECT_NEAR(actual.B, expected.B, 0.01) << what;
}

// Checks the geometry alone, with no plug-in: an editor 940 wide and 620 tall, which is tall
// enough to hold the morph region under the 200-pixel control area.
TEST(EditorGeometry, PagesAndRowsAtTheirPixels)
{
  const EditorGeometry geo{940.f, 620.f};
  // The page runs from x 152 to 910, which is 758 pixels, split into 11 columns, so each column is
  // 758 / 11 ≈ 68.91 wide.
  EXPECT_NEAR(geo.col(0).W(), 68.91, 0.01);
  // Column 10 starts at 152 + 10 × 68.91 ≈ 841.09 and must end exactly at the page's right edge of
  // 910, with no rounding gap.
  expectRect(geo.col(10), {152.f + 10.f * 758.f / 11.f, 20.f, 910.f, 180.f}, "last column ends at the page");
  // pcol is the column inset 4 pixels on each side, with top and bottom unchanged.
  expectRect(geo.pcol(3), geo.col(3).GetPadded(4.f, 0.f, -4.f, 0.f), "padded column");
  const std::vector<PlacedControl> freqs = geo.freqsPage();
  // Three groups of four entries each; the loop below reads the first entry of each group as its
  // caption.
  ASSERT_EQ(freqs.size(), 12u);
  // The group captions are 220.667 wide and step 252.667 apart, so each gap is 32 pixels; the
  // first starts at 168, 16 pixels into the page.
  const float starts[] = {168.f, 420.667f, 673.333f};
  for (int group = 0; group < 3; ++group)
  {
    const IRECT caption = freqs[static_cast<size_t>(4 * group)].rect;
    EXPECT_NEAR(caption.L, starts[group], 0.01) << group;
    EXPECT_NEAR(caption.W(), 220.667, 0.01) << group;
  }
  // With a height of 620 the morph pad sits below the 200-pixel control area and keeps a 16-pixel
  // margin left, right and at the bottom: 940 − 16 = 924 and 620 − 16 = 604.
  expectRect(geo.morphPad(), {16.f, 200.f, 924.f, 604.f}, "pad");
  expectRect(geo.presetStrip(34.f), {77.f, 0.f, 696.f, 18.f}, "strip");
  // At the plain height of 200 nothing is left below the controls, so no morph region is laid out.
  EXPECT_FALSE((EditorGeometry{940.f, 200.f}.hasMorphRegion()));
}

// Fixture over a real plug-in and its graphics (from KorvelEditorTest), with helpers that find
// controls by tag, group or parameter, switch tabs by clicking, and snapshot every parameter
// value.
class EditorLayout : public KorvelEditorTest
{
protected:
  // Runs the plug-in's layout function again on the existing graphics, the same way an editor
  // rebuild does, so tests can check what state survives a rebuild.
  void rebuild() { plugin.mLayoutFunc(graphics.get()); }

  // Counts controls carrying the tag across the whole control list, so a duplicate or missing
  // control shows up before tagged() returns one of them.
  int countTag(int tag) const
  {
    int n = 0;
    graphics->ForAllControls([&](IControl& c) { n += c.GetTag() == tag ? 1 : 0; });
    return n;
  }
  // Collects the members of a named control group in list order; an empty result means the group
  // was not built.
  std::vector<IControl*> group(const char* name) const
  {
    std::vector<IControl*> members;
    graphics->ForControlInGroup(name, [&](IControl* c) { members.push_back(c); });
    return members;
  }
  /// Every member hidden (true) or every member shown (false); a group must have members.
  void expectGroupHidden(const char* name, bool hidden, const std::string& when) const
  {
    // An empty group would pass the loop vacuously, so it fails the test instead.
    const auto members = group(name);
    ASSERT_FALSE(members.empty()) << name;
    for (IControl* c : members)
    {
      // The three stage readouts share the tab groups but stay hidden unless a user blend is on,
      // so "shown" is not required of them.
      if (!hidden && isStageReadout(c))
        continue; // the readouts show only for a user blend
      EXPECT_EQ(c->IsHidden(), hidden) << name << " " << when;
    }
  }
  IControl* tagged(int tag) const { return graphics->GetControlWithTag(tag); }
  // Names the three readouts that the tab checks exempt and that later tests expect hidden without
  // a user blend.
  static bool isStageReadout(const IControl* c)
  {
    return c->GetTag() == kTagMainStageReadout || c->GetTag() == kTagPreAStageReadout ||
        c->GetTag() == kTagPreBStageReadout;
  }
  // Clicks a tab in the tab switch: each row is 18 pixels tall, so tab n is hit at its row's
  // middle, T + 18n + 9; for example tab 2 is hit at T + 45. The following frame lets the switch
  // take effect before the checks.
  void pickTab(int tab)
  {
    // The switch's position is taken from the 200-pixel geometry; the tab switch keeps that
    // position whether or not the morph region is open.
    const IRECT tabs = EditorGeometry{940.f, 200.f}.tabSwitch();
    input->Click(tabs.MW(), tabs.T + 18.f * static_cast<float>(tab) + 9.f);
    input->Frame();
  }
  // Clicks the centre of the tagged control, then runs 200 ms of simulated time so that actions
  // finishing on a timer or after a frame are done before the test checks them.
  void click(int tag)
  {
    IControl* c = tagged(tag);
    ASSERT_NE(c, nullptr) << tag;
    input->Click(*c);
    input->RunFor(200.);
  }
  // A snapshot of every parameter in index order; randomize and mutate are judged by comparing two
  // snapshots.
  std::vector<double> values() const
  {
    std::vector<double> v;
    for (int i = 0; i < yarvo::kNumParams; ++i)
      v.push_back(value(i));
    return v;
  }
};

// Places the fixed controls of the 940 by 200 editor: each must exist exactly once, at its
// rectangle, hidden or shown as listed. The parameter controls of the ALL page are then checked
// against allPage().
TEST_F(EditorLayout, EveryTaggedControlSitsOnceAtItsPlace)
{
  const EditorGeometry geo{940.f, 200.f};
  // Expected tag, rectangle and initial visibility. The preset-A and preset-B readouts fill the
  // bottom quarter of the top or bottom 80 pixels of column 1, that is 20 pixels tall, less 3
  // pixels on the right. The main readout spans column 9 from 6 pixels in, at the first ninth
  // below the first third of the 160-pixel band.
  const struct
  {
    int tag;
    IRECT rect;
    bool hidden;
  } placed[] = {
      {kTagRandomize, {77.f, 142.f, 107.f, 160.f}, false},
      {kTagMutate, {102.f, 142.f, 132.f, 160.f}, false},
      {kTagPresetStrip, {77.f, 0.f, 696.f, 18.f}, false},
      {kTagCcFileLabel, {748.2f, 0.f, 773.4f, 18.f}, false},
      {kTagSaveCcMap, {773.4f, 0.f, 807.6f, 18.f}, false},
      {kTagLoadCcMap, {807.6f, 0.f, 841.8f, 18.f}, false},
      {kTagClearCcMap, {841.8f, 0.f, 876.f, 18.f}, false},
      {kTagHoverHelp, {920.f, 100.f, 940.f, 118.f}, false},
      {kTagUserTabPanel, {152.f, 20.f, 910.f, 180.f}, false},
      {kTagAboutBox, {0.f, 0.f, 940.f, 200.f}, true},
      // 3 pixels short of the next column, whose values come close.
      {kTagPreAStageReadout, geo.col(1).GetFromTop(80.f).SubRectVertical(4, 3).GetReducedFromRight(3.f), true},
      {kTagPreBStageReadout, geo.col(1).GetFromBottom(80.f).SubRectVertical(4, 3).GetReducedFromRight(3.f), true},
      {kTagMainStageReadout,
       {geo.col(9).L + 6.f, 20.f + 160.f / 3.f, geo.col(9).R, 20.f + 160.f / 3.f + 160.f / 9.f},
       true},
  };
  for (const auto& p : placed)
  {
    // ASSERT rather than EXPECT, because tagged() below would dereference a null pointer if the
    // control is missing.
    ASSERT_EQ(countTag(p.tag), 1) << p.tag;
    expectRect(tagged(p.tag)->GetRECT(), p.rect, std::to_string(p.tag));
    EXPECT_EQ(tagged(p.tag)->IsHidden(), p.hidden) << p.tag;
  }
  // The host-info control is counted but not placed, because it lives inside the about box and
  // hides with it.
  EXPECT_EQ(countTag(kTagHostInfo), 1) << "inside the about box";
  EXPECT_EQ(countTag(kTagPresetBrowser), 1);
  EXPECT_TRUE(tagged(kTagPresetBrowser)->IsHidden());
  // These tags must produce no control at all in this layout; the morph pad is counted only once
  // the morph region is built.
  for (int absent : {kTagHostTimeLine, kTagSampleRateLine, kTagBufferSizeLine, kTagIoLine, kTagCopyCcMap,
                     kTagPasteCcMap, kTagMorphPad})
    EXPECT_EQ(countTag(absent), 0) << absent;

  // The "ALL " page: every control once, made in its rectangle.
  for (const PlacedControl& p : geo.allPage())
  {
    // Entries with ids past the parameter count have no parameter to look up, so only parameter
    // controls are matched.
    if (p.id >= yarvo::kNumParams)
      continue;
    int made = 0;
    graphics->ForControlWithParam(p.id, [&](IControl* c) {
      // A parameter can also have controls on other pages, such as the user tab, so only those in
      // the ALL group are counted and placed.
      if (std::string(c->GetGroup()) != kTabGroups[0])
        return;
      ++made;
      // A wrap knob's drawn labels widen it past the placed rectangle, so it only has to contain
      // that rectangle; every other control must match it exactly.
      if (dynamic_cast<yarvo::ui::WrapKnobControl*>(c))
        EXPECT_TRUE(c->GetRECT().Contains(p.rect)) << p.id << ": labels widen a wrap knob";
      else
        expectRect(c->GetRECT(), p.rect, "parameter " + std::to_string(p.id));
    });
    // Exactly one ALL-page control per placed parameter: zero means it was not built, two means it
    // was built twice.
    EXPECT_EQ(made, 1) << p.id;
  }
}

// Walks the tabs there and back (0, 1, 2, 1, 0). On each one only that tab's page shows, randomize
// and mutate hide on tab 1 alone, and the stage readouts stay hidden. It then checks that a
// rebuild keeps the chosen tab, and that an out-of-range stored tab falls back to the user tab.
TEST_F(EditorLayout, TabsShowTheirPagesAndRandomizeOnlyBesideAllAndUser)
{
  EXPECT_EQ(plugin.editor().state().currentTab, kUserTab) << "a new instance opens on the user tab";
  expectGroupHidden(kTabGroups[0], true, "at the start");
  expectGroupHidden(kTabGroups[1], true, "at the start");
  // On the starting user tab the randomize and mutate group shows.
  expectGroupHidden(kRandMutGroup, false, "at the start");
  for (int tab : {0, 1, 2, 1, 0})
  {
    pickTab(tab);
    const std::string when = "on tab " + std::to_string(tab);
    EXPECT_EQ(plugin.editor().state().currentTab, tab) << when;
    for (int i = 0; i < kNumTabs; ++i)
      expectGroupHidden(kTabGroups[i], i != tab, when);
    // The rand/mut group is hidden exactly on tab 1, so it shows beside tabs 0 and 2.
    expectGroupHidden(kRandMutGroup, tab == 1, when);
    for (int readout : {kTagMainStageReadout, kTagPreAStageReadout, kTagPreBStageReadout})
      EXPECT_TRUE(tagged(readout)->IsHidden()) << "no user blend: " << when;
  }
  pickTab(0);
  // The tab is part of the editor's stored state, so rebuilding the controls must show the same
  // page again.
  rebuild();
  EXPECT_EQ(plugin.editor().state().currentTab, 0) << "a rebuild keeps the tab";
  expectGroupHidden(kTabGroups[0], false, "after a rebuild");

  // 8 is no tab at all; the rebuild must not index a page with it and instead opens the user tab.
  yarvo::test::changeView(plugin.editor(),
                          [&](yarvo::editor::StoredView& v) { v.currentTab = 8; }); // from a damaged state
  rebuild();
  EXPECT_EQ(plugin.editor().state().currentTab, kUserTab);
  expectGroupHidden(kTabGroups[0], true, "after an unknown tab");
}

// The collapsed flag lives in the editor state, so it must keep the four CC-file controls hidden
// across a rebuild and a tab switch, not just right after the click.
TEST_F(EditorLayout, ACollapsedStripHidesItsButtonsThroughRebuildsAndTabs)
{
  const int buttons[] = {kTagCcFileLabel, kTagSaveCcMap, kTagLoadCcMap, kTagClearCcMap};
  const auto expectButtonsHidden = [&](bool hidden, const char* when) {
    for (int tag : buttons)
      EXPECT_EQ(tagged(tag)->IsHidden(), hidden) << tag << " " << when;
  };
  auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  // y 9 is the vertical middle of the 18-pixel strip, and the x is the middle of the collapse
  // zone.
  input->Click(strip->zoneRect(yarvo::ui::PresetStripControl::kCollapseZone).MW(), 9.f);
  EXPECT_TRUE(plugin.editor().state().stripCollapsed);
  expectButtonsHidden(true, "after the collapse click");
  rebuild();
  expectButtonsHidden(true, "after a rebuild");
  pickTab(0);
  expectButtonsHidden(true, "after a tab switch");
  // Taken again after the rebuild, so the check reads the strip now in place; its collapsed flag
  // must have been rebuilt from the editor state.
  strip = dynamic_cast<yarvo::ui::PresetStripControl*>(tagged(kTagPresetStrip));
  EXPECT_TRUE(strip->collapsed);
  // The same zone toggles back, which clears the state flag and shows the buttons again.
  input->Click(strip->zoneRect(yarvo::ui::PresetStripControl::kCollapseZone).MW(), 9.f);
  EXPECT_FALSE(plugin.editor().state().stripCollapsed);
  expectButtonsHidden(false, "after expanding");
}

// Entering user-tab edit mode forces the strip collapsed and locks it there; leaving restores the
// strip's earlier state and writes the default layout file, which holds as many columns as the
// tab.
TEST_F(EditorLayout, EditingTheUserTabCollapsesTheStripAndLeavingRestoresItAndSavesTheLayout)
{
  // The default layout lives under XDG_DATA_HOME/Korvel; it is removed first, so its existence
  // afterwards proves the write happened on leaving edit mode.
  const std::filesystem::path file =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Korvel" / yarvo::kDefaultLayoutFileName;
  std::filesystem::remove(file);
  const std::vector<yarvo::ui::UserTabSlot> columns = plugin.editor().state().userTabSlots;
  auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(tagged(kTagPresetStrip));

  // The second argument enters edit mode; the columns are passed unchanged.
  plugin.editor().userTabChanged(columns, true);
  EXPECT_TRUE(plugin.editor().state().userTabEditing);
  EXPECT_TRUE(strip->collapsed && plugin.editor().state().stripCollapsed);
  // Collapsing during edit mode is not a user choice, so the collapse zone is made inert until
  // editing ends.
  EXPECT_FALSE(strip->collapsible) << "no expanding while the user tab is edited";
  EXPECT_TRUE(tagged(kTagClearCcMap)->IsHidden());
  // A change while still editing must not write the file; only leaving edit mode does.
  plugin.editor().userTabChanged(columns, true); // column changes in edit mode write nothing
  EXPECT_FALSE(std::filesystem::exists(file));

  plugin.editor().userTabChanged(columns, false);
  // The strip was expanded before editing began, so it comes back expanded rather than staying
  // collapsed.
  EXPECT_FALSE(strip->collapsed || plugin.editor().state().stripCollapsed) << "the state from before edit mode";
  EXPECT_TRUE(strip->collapsible);
  EXPECT_FALSE(tagged(kTagClearCcMap)->IsHidden());
  EXPECT_TRUE(std::filesystem::exists(file)) << "leaving edit mode writes the default layout";
  // The file just written is read back and must hold as many columns as the tab had.
  EXPECT_EQ(yarvo::loadDefaultLayout().size(), columns.size());
}

// The default layout has no room for another legible column: the new-column "+" shows, off, and
// says why, as do the hint line and the "+" menus' greyed items; a narrowed column says what it costs.
TEST_F(EditorLayout, WhatTheUserTabCannotAddSaysWhy)
{
  using yarvo::ui::UserTabPanel;
  // Edit mode shows the add controls; the panel is looked up again after setEditing, so the checks
  // use the panel in place afterwards.
  auto* panel = dynamic_cast<UserTabPanel*>(tagged(kTagUserTabPanel));
  ASSERT_NE(panel, nullptr);
  panel->setEditing(true);
  panel = dynamic_cast<UserTabPanel*>(tagged(kTagUserTabPanel));
  ASSERT_NE(panel, nullptr);
  // The new-column "+" sits right of the columns, left of the toolbar.
  const auto newColumnPlus = [&] {
    yarvo::ui::GlyphButtonControl* plus = nullptr;
    graphics->ForAllControls([&](IControl& c) {
      auto* b = dynamic_cast<yarvo::ui::GlyphButtonControl*>(&c);
      if (b && b->GetRECT().L >= panel->columnRects().back().R && (!plus || b->GetRECT().L < plus->GetRECT().L))
        plus = b;
    });
    return plus;
  };
  yarvo::ui::GlyphButtonControl* plus = newColumnPlus();
  ASSERT_NE(plus, nullptr) << "the new-column \"+\" shows without room";
  // The button must carry an enabled query; calling an empty std::function would throw.
  ASSERT_TRUE(plus->enabledQuery);
  EXPECT_FALSE(plus->enabledQuery());
  EXPECT_STREQ(plus->GetTooltip(), "no room: remove or narrow a column");
  EXPECT_EQ(panel->hintText(), "no room: remove or narrow a column");
  const IRECT r = plus->GetRECT();
  // A click on the disabled "+" must not open the popup menu.
  input->Click(r.MW(), r.MH());
  EXPECT_FALSE(graphics->GetPopupMenuControl()->IsOpen()) << "an off \"+\" opens no menu";

  // A greyed "+" item names its reason.
  panel->showAddMenu(0, panel->columnRects().front());
  // The popup is closed at once; the menu's items are still read through addMenu() below.
  graphics->GetPopupMenuControl()->Dismiss(false);
  std::vector<std::string> greyed;
  // Recurses into submenus and collects every item that is neither a separator nor choosable, that
  // is every greyed item.
  const std::function<void(const IPopupMenu&)> collect = [&](const IPopupMenu& menu) {
    for (int i = 0; i < menu.NItems(); ++i)
      if (const IPopupMenu::Item* item = menu.GetItem(i); item->GetSubmenu())
        collect(*item->GetSubmenu());
      else if (!item->GetIsSeparator() && !item->IsChoosable())
        greyed.push_back(item->GetText());
  };
  collect(panel->addMenu());
  ASSERT_FALSE(greyed.empty());
  for (const std::string& text : greyed)
    EXPECT_EQ(text.back(), ')') << text << " says why it is off";
  EXPECT_NE(std::find(greyed.begin(), greyed.end(), "A hz (already in this column)"), greyed.end());
  EXPECT_NE(std::find(greyed.begin(), greyed.end(), "drive (no room in this column)"), greyed.end());

  // A narrowed column keeps its controls' width and widens the others: fewer columns fit, and the
  // hint says so.
  const auto fullest = [&](UserTabPanel::Slots layout) {
    while (panel->addRefusal(layout, -1, yarvo::par_dry_wet).empty())
      layout.push_back({yarvo::par_dry_wet});
    return layout;
  };
  // Both layouts start with one column holding main drive; the narrow one's column also leads with
  // the -8 entry, which makes it the narrowed column.
  const UserTabPanel::Slots plain = fullest({{yarvo::par_main_drive}});
  const UserTabPanel::Slots narrow = fullest({{-8, yarvo::par_main_drive}});
  // The narrowed column widens the others, so fewer dry/wet columns fit before refusal.
  EXPECT_LT(narrow.size(), plain.size());
  yarvo::test::setUserTabColumns(plugin.editor(), narrow);
  // Edit mode is set in the stored view before the rebuild, so the rebuilt panel shows the narrow
  // layout in edit mode with its hint.
  yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) { v.userTabEditing = true; });
  rebuild();
  panel = dynamic_cast<UserTabPanel*>(tagged(kTagUserTabPanel));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->slots(), narrow);
  EXPECT_EQ(panel->hintText(), "no room: a narrowed column widens the others");
}

// "gain on dry" has no text on its bar: at its default 0 % alone in a column, its outline shows it.
TEST_F(EditorLayout, GainOnDryAtItsOriginShowsInAColumnOfItsOwn)
{
  // The check relies on the parameter's default of 0; at any other value its fill alone could show
  // the bar.
  ASSERT_EQ(value(yarvo::par_gain_on_dry), 0.0);
  yarvo::test::setUserTabColumns(plugin.editor(), {{yarvo::par_gain_on_dry}});
  rebuild();
  IControl* bar = nullptr;
  // The last visible control bound to the parameter is taken; after the rebuild that is the one in
  // the single user-tab column.
  graphics->ForAllControls([&](IControl& c) {
    if (c.GetParamIdx() == yarvo::par_gain_on_dry && !c.IsHidden())
      bar = &c;
  });
  ASSERT_NE(bar, nullptr);
  input->Frame();
  // After a frame, some ink must lie inside the bar's rectangle; an empty ink box would make the
  // column look empty.
  EXPECT_FALSE(InkBounds(*graphics, bar->GetRECT(), 80).Empty()) << "the column looks empty";
}

// On the ALL page "gain on dry" is a bar 8 px wide: no text fits on it, so it draws none (not an
// ellipsis) and its value shows in the bubble while hovered, hover help on or off, and while
// dragged.
TEST_F(EditorLayout, TheNarrowGainOnDryBarShowsItsValueInTheBubble)
{
  // hoverHelpEnabled is global, so it is saved here and restored at the end; later tests must not
  // inherit this test's setting.
  const bool help = yarvo::hoverHelpEnabled;
  yarvo::ui::FillSliderControl* bar = nullptr;
  // The ALL page's bar is the one too narrow for text; any user-tab copy is skipped.
  graphics->ForControlWithParam(yarvo::par_gain_on_dry, [&](IControl* c) {
    if (std::string(c->GetGroup()) == kTabGroups[0])
      bar = dynamic_cast<yarvo::ui::FillSliderControl*>(c);
  });
  ASSERT_NE(bar, nullptr);
  ASSERT_LE(bar->GetRECT().W(), 8.f);
  pickTab(0);
  // Bubble 0 is the tooltip bubble that shows hidden values, both for hover and for drag.
  auto* bubble = dynamic_cast<korvel::ui::TooltipBubbleControl*>(graphics->GetBubbleControl(0));
  ASSERT_NE(bubble, nullptr);
  const auto bubbleText = [&] {
    std::string text;
    for (const std::string& line : bubble->lines())
      text += line + "\n";
    return text;
  };
  for (const bool hoverHelp : {true, false})
  {
    SCOPED_TRACE(hoverHelp ? "hover help on" : "hover help off");
    yarvo::hoverHelpEnabled = hoverHelp;
    // Text-ink recording tags every drawn string with its owning control, so the full frame proves
    // the bar drew no text at all, not even an ellipsis.
    graphics->SetTextInkRecording(true);
    graphics->DrawFullFrame();
    for (const IGraphics::TextInk& t : graphics->GetTextInks())
      EXPECT_NE(t.owner, static_cast<const IControl*>(bar)) << "the bar draws " << t.text;
    const std::string text = bar->hiddenText();
    // hiddenText is the text the bar would show if it fit: its name and value.
    ASSERT_EQ(text, "gain on dry 0.00");

    const IRECT r = bar->GetRECT();
    input->MoveTo(r.MW(), r.MH());
    // OnIdle runs before the frame so the hover reaches the bubble before it is drawn.
    plugin.OnIdle();
    input->Frame();
    // rfind(text, 0) == 0 means the bubble's text starts with the value line; hover help may add
    // lines after it.
    EXPECT_EQ(bubbleText().rfind(text, 0), 0u) << bubbleText();
    EXPECT_FALSE(bubble->IsHidden());

    input->Press(r.MW(), r.MH());
    // Drags 40 pixels upward from the pressed middle; the value must rise above 0, and the bubble
    // then shows the new value rather than the hovered one.
    graphics->OnMouseDrag(r.MW(), r.MH() - 40.f, 0.f, -40.f, IMouseMod(true));
    input->Frame();
    plugin.OnIdle();
    ASSERT_GT(bar->GetValue(), 0.0);
    EXPECT_EQ(std::string(bubble->GetStr()), bar->hiddenText()) << "the dragged value";
    EXPECT_NE(bar->hiddenText(), text);
    input->Release(r.MW(), r.MH() - 40.f);
    // The value goes back to 0 and the pointer leaves, and two seconds pass, so the next pass
    // starts with the bar at its default and no hover.
    bar->SetValueFromUserInput(0.0);
    input->MoveTo(1.f, 1.f);
    plugin.OnIdle();
    input->RunFor(2000.);
  }
  yarvo::hoverHelpEnabled = help;
}

// A tab switch while editing the user tab must leave edit mode first. That restores the strip and
// its CC-file buttons, writes the default layout, and hides the user page; a later rebuild does
// not reopen editing.
TEST_F(EditorLayout, SwitchingAwayFromTheEditedUserTabLeavesEditModeFirst)
{
  const std::filesystem::path file =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Korvel" / yarvo::kDefaultLayoutFileName;
  std::filesystem::remove(file);
  auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(tagged(kTagUserTabPanel));
  ASSERT_NE(panel, nullptr);
  panel->setEditing(true);
  EXPECT_TRUE(plugin.editor().state().userTabEditing);
  EXPECT_TRUE(plugin.editor().state().stripCollapsed);
  pickTab(1);
  EXPECT_FALSE(plugin.editor().state().userTabEditing);
  EXPECT_FALSE(plugin.editor().state().stripCollapsed);
  EXPECT_FALSE(tagged(kTagSaveCcMap)->IsHidden());
  // The layout file was removed at the start, so it exists only because leaving edit mode wrote
  // it.
  EXPECT_TRUE(std::filesystem::exists(file));
  expectGroupHidden(kTabGroups[kUserTab], true, "after leaving the user tab");
  rebuild();
  // Editing is stored as off, so the rebuilt panel starts out of edit mode.
  EXPECT_FALSE(dynamic_cast<yarvo::ui::UserTabPanel*>(tagged(kTagUserTabPanel))->editing());
}

// A cutoff whose note switch is on is tracked, and its knobs must come out of a rebuild already
// disabled; after the switch is turned off, a rebuild gives enabled knobs. All three filter pairs
// are checked.
TEST_F(EditorLayout, TrackedCutoffKnobsAreBuiltDisabledOnEveryPage)
{
  const std::pair<int, int> trackers[] = {{yarvo::par_main_midi_note_on, yarvo::par_main_cutoff_hz},
                                          {yarvo::par_preA_midi_note_on, yarvo::par_preFlt_A_hz},
                                          {yarvo::par_preB_midi_note_on, yarvo::par_preFlt_B_hz}};
  // Knobs disabled exactly when tracked; the cutoff's other controls (its CC display) never.
  const auto expectKnobsDisabled = [&](int cutoff, bool disabled, const char* when) {
    int knobs = 0;
    graphics->ForControlWithParam(cutoff, [&](IControl* c) {
      // Only FreqKnobControl instances are counted as knobs; every other control on the cutoff
      // must stay enabled.
      const bool knob = dynamic_cast<FreqKnobControl*>(c) != nullptr;
      knobs += knob ? 1 : 0;
      EXPECT_EQ(c->IsDisabled(), knob && disabled) << cutoff << " " << when;
    });
    // At least one knob must be found, or the disabled check would pass with nothing checked.
    EXPECT_GT(knobs, 0) << cutoff;
  };
  for (const auto& [noteOn, cutoff] : trackers)
  {
    plugin.SetParameterValueFromHost(noteOn, 1.0, -1);
    rebuild();
    expectKnobsDisabled(cutoff, true, "built while tracked");
    plugin.SetParameterValueFromHost(noteOn, 0.0, -1);
    rebuild();
    expectKnobsDisabled(cutoff, false, "built while not tracked");
  }
}

// Without a rebuild, the knobs follow the note switch at the next OnIdle: they are disabled when
// tracked or driven by the morph, and idle ticks that change nothing must not toggle or redraw
// them. Each case runs under three morph states.
TEST_F(EditorLayout, TrackedCutoffKnobsFollowTheirNoteSwitchAtTheNextTickWithoutFlipping)
{
  const std::pair<int, int> trackers[] = {{yarvo::par_main_midi_note_on, yarvo::par_main_cutoff_hz},
                                          {yarvo::par_preA_midi_note_on, yarvo::par_preFlt_A_hz},
                                          {yarvo::par_preB_midi_note_on, yarvo::par_preFlt_B_hz}};
  // One flag per control in list order; comparing two snapshots shows whether any control flipped.
  const auto disabledStates = [&] {
    std::vector<bool> states;
    graphics->ForAllControls([&](IControl& c) { states.push_back(c.IsDisabled()); });
    return states;
  };
  const struct
  {
    const char* what;
    bool morphOn;
    bool editingPoints;
  } morphCases[] = {{"morph off", false, false},
                    {"morph driving the knobs", true, false},
                    {"morph on, points selected for editing", true, true}};
  for (const auto& morph : morphCases)
  {
    plugin.SendParameterValueFromUI(yarvo::par_morph_active, morph.morphOn ? 1.0 : 0.0);
    plugin.OnIdle();
    plugin.morph()->setLockSound(false);
    // The selection is a bitmask: 1 selects point 0 for editing, which stops the morph driving the
    // knobs; 0 selects none.
    plugin.morph()->setSelection(morph.editingPoints ? 1u : 0u);
    ASSERT_EQ(plugin.morph()->playsRig(), morph.morphOn) << morph.what;
    // driven: the morph plays and no point is being edited, so it sets the knobs.
    const bool driven = morph.morphOn && !morph.editingPoints;
    for (const auto& [noteOn, cutoff] : trackers)
      for (const bool tracked : {true, false, true, false})
      {
        const std::string when =
            std::string(morph.what) + (tracked ? ", tracked " : ", untracked ") + std::to_string(cutoff);
        // The editor's NOTE switch turns tracking on, the host turns it off.
        if (tracked)
          plugin.SendParameterValueFromUI(noteOn, 1.0);
        else
          plugin.SetParameterValueFromHost(noteOn, 0.0, -1);
        plugin.OnIdle();
        int knobs = 0;
        graphics->ForControlWithParam(cutoff, [&](IControl* c) {
          const bool knob = dynamic_cast<FreqKnobControl*>(c) != nullptr;
          knobs += knob ? 1 : 0;
          // Its CC display stays enabled to learn; the knobs follow tracking and the morph.
          EXPECT_EQ(c->IsDisabled(), knob && (tracked || driven)) << when;
        });
        // At least two knobs: one on the ALL page and one on the user tab, which would be missed
        // if only the visible page were updated.
        EXPECT_GE(knobs, 2) << "the ALL page's knob and the user tab's copy: " << when;

        // Ticks that change nothing leave every control's state and the knobs' pixels alone.
        const std::vector<bool> settled = disabledStates();
        // Every control is marked clean, so a knob marked dirty during the idle ticks below would
        // mean a redraw with nothing changed.
        graphics->SetAllControlsClean();
        for (int tick = 0; tick < 3; ++tick)
        {
          plugin.OnIdle();
          EXPECT_EQ(disabledStates(), settled) << when << " tick " << tick;
          graphics->ForControlWithParam(cutoff, [&](IControl* c) {
            EXPECT_FALSE(dynamic_cast<FreqKnobControl*>(c) && c->IsDirty()) << when << " tick " << tick;
          });
        }
      }
  }
}

// Turning the morph on makes the editor 620 tall and builds the morph group below the 200-pixel
// controls, with its pad; turning it off returns to 200 and removes them. The strip count checks
// that the rest of the editor was rebuilt only once.
TEST_F(EditorLayout, TheMorphRegionComesAndGoesWithTheEditorHeight)
{
  EXPECT_TRUE(group(kMorphGroup).empty()) << "the morph is off";
  plugin.SendParameterValueFromUI(yarvo::par_morph_active, 1.0);
  plugin.OnIdle();
  ASSERT_EQ(graphics->Height(), 620);
  const auto region = group(kMorphGroup);
  ASSERT_FALSE(region.empty());
  // The first group member spans the whole added band, full width from y 200 to 620.
  expectRect(region.front()->GetRECT(), {0.f, 200.f, 940.f, 620.f}, "morph region");
  ASSERT_EQ(countTag(kTagMorphPad), 1);
  expectRect(tagged(kTagMorphPad)->GetRECT(), {16.f, 200.f, 924.f, 604.f}, "morph pad");
  EXPECT_STREQ(tagged(kTagMorphPad)->GetGroup(), kMorphGroup);
  EXPECT_EQ(countTag(kTagPresetStrip), 1) << "the rest is built again once";
  plugin.SendParameterValueFromUI(yarvo::par_morph_active, 0.0);
  plugin.OnIdle();
  EXPECT_EQ(graphics->Height(), 200);
  EXPECT_TRUE(group(kMorphGroup).empty());
  EXPECT_EQ(countTag(kTagMorphPad), 0);
}

// Each case rebuilds, goes to tab 0, arranges, snapshots the parameters, acts and checks. The
// rebuild between cases hands the next case a freshly built editor.
TEST_F(EditorLayout, ButtonsActOnThePlugin)
{
  const struct
  {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> act;
    std::function<void(const std::vector<double>& before)> check;
  } cases[] = {
      {"randomize changes the sound", [] {}, [&] { click(kTagRandomize); },
       [&](const std::vector<double>& before) { EXPECT_NE(values(), before); }},
      {"mutate changes the sound", [] {}, [&] { click(kTagMutate); },
       [&](const std::vector<double>& before) { EXPECT_NE(values(), before); }},
      {"clear-CC forgets every binding as one undo step",
       [&] {
         // Learn arms for main resonance; the message 0xB0 is a MIDI control change on channel 1,
         // for controller 30 at value 64, which completes the learn.
         plugin.ccMediator().map().startLearn(yarvo::par_main_resonance, 0);
         plugin.ccMediator().applyMidiCCWhileLearning(IMidiMsg(0, 0xB0, 30, 64));
         plugin.OnIdle();
         ASSERT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_resonance), 30);
         // Armed learns are left pending on purpose: clearing must also disarm the CC learn and
         // the pad's XY learn, not only remove bindings.
         plugin.ccMediator().map().startLearn(yarvo::par_main_drive, 0); // a learn still armed
         plugin.morph()->toggleXyLearn(yarvo::morph::XyLearn::x); // the pad waits for a CC
       },
       [&] { click(kTagClearCcMap); },
       [&](const std::vector<double>&) {
         EXPECT_TRUE(plugin.ccMediator().map().bindings().empty());
         EXPECT_FALSE(plugin.ccMediator().map().isLearnArmed());
         // syncRequest is set, so the cleared map is synced after the clear.
         EXPECT_TRUE(plugin.editor().state().syncRequest.load());
         EXPECT_EQ(plugin.morph()->xyLearn(), yarvo::morph::XyLearn::off) << "no learn is left to wait for";
         // The clear was one undo step: a single undo brings back the CC 30 binding.
         plugin.presetManager()->undo();
         EXPECT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_resonance), 30) << "undo brings it back";
       }},
      {"hover help off is stored at once", [] { yarvo::hoverHelpEnabled = true; }, [&] { click(kTagHoverHelp); },
       [&](const std::vector<double>&) {
         EXPECT_FALSE(yarvo::hoverHelpEnabled);
         // The preference is written at the click itself, as the string "0".
         EXPECT_EQ(yarvo::Preferences::instance().getString(yarvo::pref::kHoverHelp), "0");
         // A second click turns it back on, so later tests see hover help enabled again.
         click(kTagHoverHelp);
         EXPECT_TRUE(yarvo::hoverHelpEnabled);
       }},
      {"the about button shows the about box", [] {},
       [&] {
         const IRECT r = EditorGeometry{940.f, 200.f}.aboutButton();
         input->Click(r.MW(), r.MH());
         input->RunFor(200.);
       },
       [&](const std::vector<double>&) { EXPECT_FALSE(tagged(kTagAboutBox)->IsHidden()); }},
      {"a user blend's readout snaps the main filter to a pass type",
       [&] {
         // A user blend on the main filter makes its stage readout visible; the readout is
         // clickable only then.
         plugin.SendParameterValueFromUI(yarvo::par_main_ub_on, 1.0);
         plugin.OnIdle();
         ASSERT_FALSE(tagged(kTagMainStageReadout)->IsHidden());
       },
       [&] { click(kTagMainStageReadout); },
       [&](const std::vector<double>&) { EXPECT_EQ(value(yarvo::par_main_ub_on), 0.0); }},
      {"the strip's name opens the browser", [] {},
       [&] {
         auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(tagged(kTagPresetStrip));
         input->Click(strip->zoneRect(yarvo::ui::PresetStripControl::kNameZone).MW(), 9.f);
       },
       [&](const std::vector<double>&) { EXPECT_FALSE(tagged(kTagPresetBrowser)->IsHidden()); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    rebuild();
    pickTab(0);
    c.arrange();
    const std::vector<double> before = values();
    c.act();
    c.check(before);
  }
}

TEST_F(EditorLayout, WhileMorphingTheStripNamesTheEditedPointsSound)
{
  // No override while the morph is off, so the strip shows the preset manager's own name.
  EXPECT_FALSE(plugin.editor().stripNameOverride().has_value()) << "the morph is off: the manager's preset";
  plugin.SendParameterValueFromUI(yarvo::par_morph_active, 1.0);
  plugin.OnIdle();
  yarvo::morph::MorphController& morph = *plugin.morph();
  yarvo::PresetManager::PatchIdentity identity;
  identity.kind = yarvo::PresetManager::PatchIdentity::kFactory;
  identity.name = "bass/Deep";
  identity.modified = true;
  morph.setPointIdentity(3, identity);
  // The selection is a bitmask; 1 << 3 is 8, which selects point 3 alone.
  morph.setSelection(1u << 3); // point 3 is edited
  const auto named = plugin.editor().stripNameOverride();
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->text, "bass/Deep");
  EXPECT_TRUE(named->modified);
  morph.clearSelection();
  const auto blend = plugin.editor().stripNameOverride();
  ASSERT_TRUE(blend.has_value()) << "between points the strip shows the nearest point's sound, if any";
  // With no point selected the strip shows the display name of the nearest point's identity.
  EXPECT_EQ(blend->text, plugin.presetManager()->displayName(morph.nearestPointIdentity()));
}

// Only the user's drag of the corner chooses the scale: a fit to the host's window or to the
// screen leaves the kept one, which the state saves and the next opening takes.
TEST_F(EditorLayout, AUserResizeRecordsTheNewScale)
{
  // The first frame arms the resize notifier; without it the resizes below would not be reported
  // at all.
  input->Frame(); // the notifier reports only resizes after its first drawing
  ASSERT_FALSE(plugin.editor().scaleSavePending()) << "no scale waits before the resizes";
  const float kept = plugin.editor().state().uiScale;
  // A resize to the current scale must not mark a save as pending.
  graphics->Resize(940, 200, kept);
  EXPECT_FALSE(plugin.editor().scaleSavePending()) << "the same scale saves nothing";
  const struct
  {
    bool byUser;
    float scale; ///< the editor's new scale
    float recorded; ///< the scale kept and saved with the state then
  } resizes[] = {{false, 1.25f, kept}, {true, 1.5f, 1.5f}, {false, 1.1f, 1.5f}};
  for (const auto& r : resizes)
  {
    SCOPED_TRACE(std::string(r.byUser ? "by the user" : "a fit") + " to " + std::to_string(r.scale));
    // The user-resizing flag is set only around the one resize, so the next case starts as a fit.
    graphics->SetUserResizing(r.byUser);
    graphics->Resize(940, 200, r.scale);
    graphics->SetUserResizing(false);
    EXPECT_FLOAT_EQ(plugin.editor().state().uiScale, r.recorded);
    // A save is pending just when the recorded scale differs from the one at the start: false,
    // true, true.
    EXPECT_EQ(plugin.editor().scaleSavePending(), r.recorded != kept);
    IByteChunk chunk;
    ASSERT_TRUE(plugin.SerializeState(chunk));
    // A new instance restored from the chunk must open at the recorded scale, not the fitted one.
    Korvel restored{InstanceInfo{}};
    ASSERT_GT(restored.UnserializeState(chunk, 0), 0);
    EXPECT_FLOAT_EQ(restored.editor().state().uiScale, r.recorded);
  }
  // Idle flushes the pending save into the preferences, which hold the user's 1.5 and not the
  // fit's 1.1.
  plugin.OnIdle();
  EXPECT_FLOAT_EQ(static_cast<float>(yarvo::Preferences::instance().uiScale()), 1.5f) << "the user's, not the fit";
}

TEST_F(EditorLayout, TheCcMapButtonsSaveAndLoadThroughTheFilePrompt)
{
  // AnsweringPlatform answers each file prompt with its answer field and appends what was asked to
  // asked, so prompts run without a dialog.
  yarvo::test::AnsweringPlatform platform;
  graphics->SetPlatform(&platform);
  const std::string path = (std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "mapping.yarvo").string();
  std::filesystem::remove(path);
  plugin.ccMediator().map().startLearn(yarvo::par_main_drive, 0);
  // Binds controller 33 to main drive through learn, so there is a binding to save.
  plugin.ccMediator().applyMidiCCWhileLearning(IMidiMsg(0, 0xB0, 33, 64));
  plugin.OnIdle();
  ASSERT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_drive), 33);

  platform.answer = path;
  click(kTagSaveCcMap);
  // The prompt text must ask for a save with the yarvo file type.
  EXPECT_NE(platform.asked.find("|save|yarvo"), std::string::npos) << platform.asked;
  ASSERT_TRUE(std::filesystem::exists(path));
  // The map is cleared before loading, so the binding can only come back from the file.
  plugin.ccMediator().map().clearAll();
  click(kTagLoadCcMap);
  EXPECT_NE(platform.asked.find("|open|yarvo"), std::string::npos) << platform.asked;
  EXPECT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_drive), 33);

  // An empty answer acts as a cancelled prompt. The load then does nothing, and the cleared map
  // reports -1, meaning no controller.
  platform.answer.clear(); // a cancelled prompt changes nothing
  plugin.ccMediator().map().clearAll();
  click(kTagLoadCcMap);
  EXPECT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_drive), -1);
  graphics->SetPlatform(nullptr);
}

// Loading a CC map whose binding takes the main cutoff away from the morph sets the cutoff to what
// the blend was playing. The heard level changes by under 0.05 dB, the knob shows the played
// value, and undo restores both the mapping and the sound.
TEST_F(EditorLayout, LoadingACcMapWhileTheMorphPlaysKeepsTheSound)
{
  yarvo::test::AnsweringPlatform platform;
  graphics->SetPlatform(&platform);
  const std::filesystem::path home = std::getenv("XDG_DATA_HOME");
  // A map whose binding sets the main cutoff outright: the cutoff leaves the morph's blend.
  yarvo::YarvoFile map("Korvel", "1.3.0");
  // The single line binds controller 21 to the main cutoff; the test then checks that binding as
  // absolute.
  map.setSection("midi-cc", {"21 " + std::to_string(yarvo::par_main_cutoff_hz) + " 0 1 0"});
  platform.answer = (home / "cutoff.yarvo").string();
  ASSERT_TRUE(map.saveToFile(platform.answer));

  // The same start sounds on every run: the levels below are compared to a part in a thousand,
  // closer than two random patches' own drift over a few hundred blocks may stay.
  // The point sounds draw on both the morph's generator and the plug-in's random patches, and a
  // factory sound leaves the rows it does not hold as they were: seeded twice, the second seeding
  // starts from the first one's sounds.
  plugin.morph()->seedShuffles(7);
  // Both random sources use seed 7, so the blended cutoff and the levels compared below repeat on
  // every run.
  plugin.patchRandomizer() = yarvo::PatchRandomizer(7);
  plugin.morph()->seedInitialPoints();
  plugin.morph()->seedInitialPoints();
  // 20000 Hz is set directly, so the parameter clearly differs from the cutoff the blend then
  // plays, below 15000.
  plugin.SetParameterValueFromHost(yarvo::par_main_cutoff_hz, 20000.0, -1); // far from the blend
  plugin.SetParameterValueFromHost(yarvo::par_morph_active, 1.0, -1);
  plugin.OnIdle(); // the editor is built again for the morph
  ASSERT_TRUE(plugin.morph()->isActive());

  constexpr int kBlock = 64;
  plugin.SetSampleRateAndBlockSize(48000.0, kBlock);
  plugin.SetChannelConnections(2, 2);
  plugin.OnActivate(true);
  plugin.OnReset();
  // phase carries across calls, so the sine continues without a jump from one measurement to the
  // next.
  size_t phase = 0;
  // The level of a 2 kHz tone through the plug-in once it has settled.
  const auto level = [&] {
    std::vector<double> in(kBlock), outL(kBlock), outR(kBlock), kept;
    for (int block = 0; block < 300; ++block)
    {
      for (double& v : in)
        v = 0.3 * std::sin(2.0 * M_PI * 2000.0 * static_cast<double>(phase++) / 48000.0);
      double* ins[2] = {in.data(), in.data()};
      double* outs[2] = {outL.data(), outR.data()};
      plugin.ProcessBlock(ins, outs, kBlock);
      if (block >= 200)
        kept.insert(kept.end(), outL.begin(), outL.end());
    }
    double sum = 0.0;
    for (double v : kept)
      sum += v * v;
    return std::sqrt(sum / static_cast<double>(kept.size()));
  };
  const double before = level();
  // The audio targets hold the cutoff actually heard, which with the morph on comes from the
  // blend.
  const double heardCutoff = plugin.audio().targets().plain[yarvo::par_main_cutoff_hz];
  ASSERT_LT(heardCutoff, 15000.0) << "the blend plays another cutoff than the parameter's";

  click(kTagLoadCcMap);
  plugin.OnIdle();
  ASSERT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_cutoff_hz), 21);
  ASSERT_TRUE(plugin.ccState().ccAbsolute(yarvo::par_main_cutoff_hz)) << "the binding owns the cutoff";
  const double after = level();
  // After the load, the binding owns the cutoff, and it keeps the blended value to within a
  // millionth.
  EXPECT_NEAR(plugin.audio().targets().plain[yarvo::par_main_cutoff_hz], heardCutoff, heardCutoff * 1e-6);
  // 20·log10(after / before) is the change in dB; it must stay within ±0.05.
  EXPECT_NEAR(20.0 * std::log10(after / before), 0.0, 0.05) << "dB";
  EXPECT_NEAR(value(yarvo::par_main_cutoff_hz), heardCutoff, heardCutoff * 1e-6) << "the knob stays";
  graphics->ForAllControls([&](IControl& c) {
    if (c.GetParamIdx() == yarvo::par_main_cutoff_hz)
    {
      // Each control on the cutoff shows the parameter's normalized value, so none still displays
      // the old 20000.
      EXPECT_NEAR(c.GetValue(), plugin.GetParam(yarvo::par_main_cutoff_hz)->GetNormalized(), 1e-9);
    }
  });

  // Undo brings back the mapping and the cutoff from before the load.
  plugin.presetManager()->undo();
  plugin.OnIdle();
  EXPECT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_cutoff_hz), -1);
  // Within 0.1 % of the first level, which the same seeded start makes repeatable.
  EXPECT_NEAR(level(), before, before * 1e-3);
  graphics->SetPlatform(nullptr);
}

// While the morph plays with no point chosen, the strip's arrows and name, and a drag on a locked
// knob, change nothing. The strip explains why instead; with sounds locked it gives the other way
// out, and once unlocked the name opens the browser.
TEST_F(EditorLayout, ControlsTheMorphLocksSayWhatUnlocksThem)
{
  using Strip = yarvo::ui::PresetStripControl;
  plugin.SetParameterValueFromHost(yarvo::par_morph_active, 1.0, -1);
  plugin.OnIdle(); // the editor is built again for the morph: no point is chosen
  yarvo::morph::MorphController& morph = *plugin.morph();
  ASSERT_TRUE(morph.isActive());
  auto* strip = dynamic_cast<Strip*>(tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  ASSERT_FALSE(strip->collapsed);
  const std::string noPoint = "pick a point or turn morph off";
  // Clicks a strip zone's centre, then runs 100 ms so the notice is set.
  const auto press = [&](int zone) {
    input->Click(strip->zoneRect(zone).MW(), strip->zoneRect(zone).MH());
    input->RunFor(100.);
  };
  const auto visibleKnob = [&](int param) {
    IControl* found = nullptr;
    graphics->ForAllControls([&](IControl& c) {
      if (!found && c.GetParamIdx() == param && !c.IsHidden())
        found = &c;
    });
    return found;
  };

  // The arrows and the name: nothing changes, the strip says why.
  const int index = plugin.presetManager()->currentIndex();
  // Before each press the previous notice is left to expire for kNoticeMs, so every press is
  // checked from an empty notice.
  for (const int zone : {Strip::kNextZone, Strip::kPreviousZone, Strip::kNameZone})
  {
    input->RunFor(Strip::kNoticeMs);
    ASSERT_EQ(strip->notice(), "");
    press(zone);
    EXPECT_EQ(strip->notice(), noPoint) << zone;
    EXPECT_EQ(plugin.presetManager()->currentIndex(), index) << zone;
    EXPECT_TRUE(tagged(kTagPresetBrowser)->IsHidden()) << zone;
  }
  // The notices fit the name area whole (inside the label's 12 px margin).
  for (const char* notice : {"pick a point or turn morph off", "unlock sounds or turn morph off",
                             "the morph sets this knob", "the morph sets this control", "the morph sets the pass type"})
  {
    IRECT measured;
    // Each notice must fit in the name zone's width less the label's 12-pixel margin, so it is
    // never cut off.
    EXPECT_LE(graphics->MeasureText(strip->GetStyle().valueText, notice, measured),
              strip->zoneRect(Strip::kNameZone).W() - 12.f)
        << notice;
  }

  // A turn of a locked knob: the value stays, the strip says why.
  input->RunFor(Strip::kNoticeMs);
  IControl* drive = visibleKnob(yarvo::par_main_drive);
  ASSERT_NE(drive, nullptr);
  ASSERT_TRUE(drive->IsDisabled());
  const double before = value(yarvo::par_main_drive);
  const IRECT r = drive->GetRECT();
  // A 40-pixel drag on the disabled knob: the value must not move.
  input->Drag(r.MW(), r.MH(), r.MW(), r.MH() - 40.f);
  input->RunFor(100.);
  EXPECT_EQ(value(yarvo::par_main_drive), before);
  // The notice has two lines joined by a newline: why the knob is locked, then how to unlock it.
  EXPECT_EQ(strip->notice(), "the morph sets this knob\n" + noPoint);

  // Locked sounds with a point chosen: the other way out.
  morph.setLockSound(true);
  morph.selectPoint(1);
  plugin.OnIdle();
  input->RunFor(Strip::kNoticeMs);
  press(Strip::kNextZone);
  EXPECT_EQ(strip->notice(), "unlock sounds or turn morph off");

  // A chosen point with editable sounds unlocks the strip: the name opens the browser.
  morph.setLockSound(false);
  plugin.OnIdle();
  input->RunFor(Strip::kNoticeMs);
  press(Strip::kNameZone);
  EXPECT_EQ(strip->notice(), "");
  EXPECT_FALSE(tagged(kTagPresetBrowser)->IsHidden());
}

// A new instance plays the morph, so most knobs are locked: a right-click on one says why and still
// finds MIDI CC learn, whose absolute binding then takes the knob from the morph.
TEST_F(EditorLayout, ARightClickOnAMorphLockedKnobSaysWhyAndOffersCcLearn)
{
  using Strip = yarvo::ui::PresetStripControl;
  // The morph goes on from the host; the knob checked is the first visible one on main drive,
  // which the morph locks.
  plugin.SetParameterValueFromHost(yarvo::par_morph_active, 1.0, -1);
  plugin.OnIdle();
  auto* strip = dynamic_cast<Strip*>(tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  IControl* drive = nullptr;
  graphics->ForAllControls([&](IControl& c) {
    if (!drive && c.GetParamIdx() == yarvo::par_main_drive && !c.IsHidden())
      drive = &c;
  });
  ASSERT_NE(drive, nullptr);
  ASSERT_TRUE(drive->IsDisabled());

  input->RunFor(Strip::kNoticeMs);
  const IRECT r = drive->GetRECT();
  input->RightClick(r.MW(), r.MH());
  // Why first, then the way out; each drawn whole at a contrast of 4.5:1 or more, the way out for
  // 5 s and more.
  const auto noticeInk = [&](const std::string& line) {
    graphics->SetTextInkRecording(true);
    graphics->DrawFullFrame();
    for (const IGraphics::TextInk& t : graphics->GetTextInks())
      if (t.owner == static_cast<const IControl*>(strip) && t.text == line)
        return t.ink;
    return IRECT{};
  };
  // The lines show one after another, each for kNoticeLineMs: the reason first, then the way out.
  for (const std::string line : {"the morph sets this knob", "pick a point or turn morph off"})
  {
    const IRECT ink = noticeInk(line);
    ASSERT_FALSE(ink.Empty()) << line << " is drawn whole";
    EXPECT_GE(InkContrast(*graphics, ink), 4.5) << line;
    input->RunFor(Strip::kNoticeLineMs);
  }
  // The way out appeared one line time after the click. Adding 5000 − kNoticeLineMs after the
  // second wait gives it exactly 5000 ms on screen.
  input->RunFor(5000. - Strip::kNoticeLineMs);
  EXPECT_FALSE(noticeInk("pick a point or turn morph off").Empty()) << "the way out still shows after 5 s";
  IPopupMenuControl& menu = *graphics->GetPopupMenuControl();
  ASSERT_TRUE(menu.IsOpen());
  // The right-click menu is open; hovering its item 2 opens a second panel, whose first item is
  // then clicked to arm learn.
  const IRECT entry = menu.GetItemBounds(0, 2);
  input->MoveTo(entry.MW(), entry.MH());
  ASSERT_EQ(menu.NPanels(), 2);
  const IRECT learn = menu.GetItemBounds(1, 0);
  input->Click(learn.MW(), learn.MH());
  ASSERT_TRUE(plugin.ccMediator().map().isLearnArmed());
  EXPECT_EQ(plugin.ccMediator().map().learnParam(), yarvo::par_main_drive);
  // The armed learn in words, beside the small blinking badge: the control, what comes next and
  // the way out, over again for as long as the learn stays armed.
  const std::vector<std::string> armed = {"learning drive", "the next CC moved is learnt",
                                          "Learning in its menu cancels"};
  // Two rounds through the three armed lines show that they repeat while the learn stays armed.
  for (int round = 0; round < 2; ++round)
    for (const std::string& line : armed)
    {
      const IRECT ink = noticeInk(line);
      ASSERT_FALSE(ink.Empty()) << line << " is drawn whole";
      EXPECT_GE(InkContrast(*graphics, ink), 4.5) << line;
      input->RunFor(Strip::kNoticeLineMs);
    }
  input->RunFor(60000.);
  plugin.OnIdle();
  // Even a minute later, the line shown is still one of the armed lines.
  EXPECT_NE(std::find(armed.begin(), armed.end(), strip->noticeLine()), armed.end()) << "a minute on, still armed";

  // Bound: the strip names the controller, and the armed lines are gone for good.
  plugin.ccMediator().applyMidiCCWhileLearning(IMidiMsg(0, 0xB0, 20, 64));
  plugin.OnIdle();
  EXPECT_EQ(plugin.ccMediator().ccForParam(yarvo::par_main_drive), 20);
  EXPECT_FALSE(noticeInk("CC 20 learnt for drive").Empty());
  for (int step = 0; step < 6; ++step)
  {
    EXPECT_EQ(std::find(armed.begin(), armed.end(), strip->noticeLine()), armed.end()) << strip->noticeLine();
    input->RunFor(Strip::kNoticeLineMs);
    plugin.OnIdle();
  }
  // An absolute CC binding takes the knob from the morph, so it is enabled again.
  EXPECT_FALSE(drive->IsDisabled()) << "the controller owns the knob now, not the morph";
}

// The strip's load zone loads a preset file saved by another instance, and its user-tab columns
// replace the open editor's, rebuilding the panel. A later host state restore, by contrast, leaves
// the arrangement alone.
TEST_F(EditorLayout, TheStripsLoadButtonBringsTheFilesUserLayoutIntoTheOpenEditor)
{
  yarvo::test::AnsweringPlatform platform;
  graphics->SetPlatform(&platform);
  const std::filesystem::path home = std::getenv("XDG_DATA_HOME");
  Korvel other{InstanceInfo{}};
  yarvo::test::setUserTabColumns(other.editor(),
                                 {{yarvo::par_main_drive, yarvo::par_main_resonance}, {yarvo::par_dry_wet}});
  // The two layouts must differ first, or the equality checks after the load would pass without
  // loading anything.
  ASSERT_NE(plugin.editor().state().userTabSlots, other.editor().state().userTabSlots);
  platform.answer = (home / "with-layout.fxp").string();
  ASSERT_TRUE(other.SavePresetAsFXP(platform.answer.c_str()));

  auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  input->Click(strip->zoneRect(yarvo::ui::PresetStripControl::kLoadZone).MW(),
               strip->zoneRect(yarvo::ui::PresetStripControl::kLoadZone).MH());
  input->Frame();
  EXPECT_EQ(plugin.editor().state().userTabSlots, other.editor().state().userTabSlots);
  auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(tagged(kTagUserTabPanel));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->slots(), other.editor().state().userTabSlots) << "the user tab is rebuilt with it";

  // A host restore while the editor is open leaves the user's arrangement alone.
  Korvel third{InstanceInfo{}};
  yarvo::test::setUserTabColumns(third.editor(), {{yarvo::par_main_drive}});
  IByteChunk chunk;
  ASSERT_TRUE(third.SerializeState(chunk));
  ASSERT_GT(plugin.UnserializeState(chunk, 0), 0);
  // The restored state carries a one-column layout, but the open editor keeps the layout the user
  // loaded.
  plugin.OnRestoreState();
  EXPECT_EQ(plugin.editor().state().userTabSlots, other.editor().state().userTabSlots);
  graphics->SetPlatform(nullptr);
}

// Each failed or trimmed save or load leaves a notice that clears after its display time. One line
// takes kNoticeMs; each extra line adds kNoticeLineMs.
TEST_F(EditorLayout, AFailedOrTrimmedCcMapSaveOrLoadShowsANoticeForAWhile)
{
  yarvo::test::AnsweringPlatform platform;
  graphics->SetPlatform(&platform);
  const std::filesystem::path home = std::getenv("XDG_DATA_HOME");
  // A directory where a file is expected makes both a save and a load fail.
  std::filesystem::create_directories(home / "not-a-map");
  std::filesystem::remove(home / "absent.yarvo");
  // A map over the bounds loads with its extra bindings left out, and says so.
  yarvo::YarvoFile crowded("Korvel", "1.3.0");
  std::vector<std::string> lines;
  // 3000 bindings exceed what a map holds; the load keeps the ones that fit and reports the trim.
  for (int i = 0; i < 3000; ++i)
    lines.push_back(std::to_string(i % 128) + " 13 0 1 " + std::to_string(i / 128 % 17));
  crowded.setSection("midi-cc", std::move(lines));
  ASSERT_TRUE(crowded.saveToFile((home / "crowded.yarvo").string()));
  // A map with an unusable line is refused, and the strip says which line and why.
  yarvo::YarvoFile unusable("Korvel", "1.3.0");
  // The second line names channel 99, which the loader rejects, so the whole file is refused and
  // the notice gives the line number.
  unusable.setSection("midi-cc", {"74 11 0 1 0", "77 11 0 1 99"});
  ASSERT_TRUE(unusable.saveToFile((home / "unusable.yarvo").string()));
  auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(tagged(kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  const struct
  {
    int button;
    std::string answer;
    const char* notice;
  } cases[] = {
      {kTagSaveCcMap, (home / "not-a-map").string(), "cc map not saved"},
      {kTagSaveCcMap, (home / "no-folder" / "map.yarvo").string(), "cc map not saved"},
      {kTagLoadCcMap, (home / "absent.yarvo").string(), "cannot load this file"},
      {kTagLoadCcMap, (home / "not-a-map").string(), "cannot load this file"},
      {kTagLoadCcMap, (home / "crowded.yarvo").string(), "cc map too big: trimmed"},
      {kTagLoadCcMap, (home / "unusable.yarvo").string(), "cannot load this file\nline 2: no channel 99"},
  };
  for (const auto& c : cases)
  {
    platform.answer = c.answer;
    click(c.button);
    EXPECT_EQ(strip->notice(), c.notice) << c.answer;
    // A notice of several lines shows them one after another.
    const auto lines = std::count(c.notice, c.notice + std::strlen(c.notice), '\n');
    input->RunFor(static_cast<double>(lines) * yarvo::ui::PresetStripControl::kNoticeLineMs +
                  yarvo::ui::PresetStripControl::kNoticeMs);
    EXPECT_EQ(strip->notice(), "") << c.answer;
  }
  graphics->SetPlatform(nullptr);
}

TEST_F(EditorLayout, CcMapFileButtonsWithoutGlyphsAreTextButtons)
{
  yarvo::test::AnsweringPlatform platform;
  graphics->SetPlatform(&platform);
  // With no glyphs, the rebuild makes the save and load buttons plain text buttons labelled "save
  // cc" and "load cc", which must still open their prompts.
  plugin.editor().setCcFileGlyphs({});
  rebuild();
  const std::pair<int, const char*> buttons[] = {{kTagSaveCcMap, "save cc"}, {kTagLoadCcMap, "load cc"}};
  for (const auto& [tag, text] : buttons)
  {
    auto* button = dynamic_cast<IVButtonControl*>(tagged(tag));
    ASSERT_NE(button, nullptr) << text;
    EXPECT_STREQ(button->GetLabelStr(), text);
    platform.asked.clear();
    click(tag);
    // The prompt for either button includes the yarvo file type.
    EXPECT_NE(platform.asked.find("|yarvo"), std::string::npos) << text << " opens its prompt";
  }
  // With both glyphs set, a rebuild makes glyph buttons again.
  plugin.editor().setCcFileGlyphs({korvel::ui::kSaveGlyph, korvel::ui::kLoadGlyph});
  rebuild();
  for (const auto& [tag, text] : buttons)
    EXPECT_NE(dynamic_cast<yarvo::ui::GlyphButtonControl*>(tagged(tag)), nullptr) << text;
  graphics->SetPlatform(nullptr);
}

} // namespace
