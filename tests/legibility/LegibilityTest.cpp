// The editor as a musician opens it, checked for legibility: every page, morph on and off, the user
// tab in edit mode and with its "+" menu open, at scale 1 and 1.5. The graphics layer records the
// ink of every text a full paint draws; no two texts of different controls may overlap and no text
// may leave the area its control paints. Each case also leaves a PNG in the build folder for a
// look. Bounded: twenty offscreen renders of a 940 x 620 editor at most.
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLayout.h"
#include "ui/UserTabPanel.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

namespace
{
struct LegibilityCase
{
  const char* name;
  int tab;
  bool morph;
  bool editing;
  bool addMenu; ///< the user tab's "+" menu open, with its last submenu
  float scale;
  bool notes = false; ///< the three note trackers on: the cutoff knobs' note-tracking plates show
  bool restoredEditing = false; ///< edit mode comes from a restored state, the strip not collapsed
};

std::ostream& operator<<(std::ostream& os, const LegibilityCase& c) { return os << c.name << "@" << c.scale; }

constexpr LegibilityCase kCases[] = {
  {"all", 0, false, false, false, 1.f},         {"all", 0, false, false, false, 1.5f},
  {"all_notes", 0, false, false, false, 1.f, true}, {"all_notes", 0, false, false, false, 1.5f, true},
  {"all_morph", 0, true, false, false, 1.f, true}, {"all_morph", 0, true, false, false, 1.5f, true},
  {"freqs", 1, false, false, false, 1.f},       {"freqs", 1, false, false, false, 1.5f},
  {"freqs_morph", 1, true, false, false, 1.f},  {"freqs_morph", 1, true, false, false, 1.5f},
  {"user", 2, false, false, false, 1.f},        {"user", 2, false, false, false, 1.5f},
  {"user_morph", 2, true, false, false, 1.f},   {"user_morph", 2, true, false, false, 1.5f},
  {"user_edit", 2, false, true, false, 1.f},    {"user_edit", 2, false, true, false, 1.5f},
  {"user_edit_morph", 2, true, true, false, 1.f}, {"user_edit_morph", 2, true, true, false, 1.5f},
  {"add_menu", 2, false, true, true, 1.f},      {"add_menu", 2, false, true, true, 1.5f},
  {"user_edit_restored", 2, false, true, false, 1.f, false, true},
};

std::string describe(const IGraphics::TextInk& t)
{
  std::ostringstream os;
  os << '"' << t.text << "\" ink [" << t.ink.L << ", " << t.ink.T << ", " << t.ink.R << ", " << t.ink.B << "]";
  return os.str();
}

/// Ink rectangles touch the glyphs' outlines; antialiasing of two neighbours may share a fraction
/// of a pixel without either being harder to read.
constexpr float kInkTolerance = 0.5f;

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
    graphics.reset(plugin.mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
    if (c.editing && !c.restoredEditing) // as the edit button does it: the strip row collapses for the "+" row
      if (auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(graphics->GetControlWithTag(korvel::ui::kTagUserTabPanel)))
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
  cairo_surface_t* surface = graphics->RenderToSurface(c.scale);
  const std::string png = std::string(KORVEL_BINARY_DIR) + "/legibility_" + c.name + "@" +
                          (c.scale == 1.f ? "1x" : "1.5x") + ".png";
  cairo_surface_write_to_png(surface, png.c_str());
  cairo_surface_destroy(surface);

  // An open menu covers what lies under it: those texts are not seen, so they cannot collide.
  std::vector<IRECT> menuPanels;
  for (int level = 0; level < graphics->GetPopupMenuControl()->NPanels(); ++level)
    menuPanels.push_back(graphics->GetPopupMenuControl()->GetPanelBounds(level));
  std::vector<IGraphics::TextInk> inks;
  for (const IGraphics::TextInk& ink : graphics->GetTextInks())
  {
    const bool inMenu = std::any_of(menuPanels.begin(), menuPanels.end(), [&](const IRECT& p) { return p == ink.ownerRect; });
    const bool covered = !inMenu && std::any_of(menuPanels.begin(), menuPanels.end(), [&](const IRECT& p) {
      return p.Intersects(ink.ink);
    });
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
    EXPECT_TRUE(a.ownerRect.Contains(inside))
      << describe(a) << " leaves its control [" << a.ownerRect.L << ", " << a.ownerRect.T << ", "
      << a.ownerRect.R << ", " << a.ownerRect.B << "]";
    for (size_t j = i + 1; j < inks.size(); ++j)
    {
      const IGraphics::TextInk& b = inks[j];
      if (a.owner != b.owner)
      {
        EXPECT_FALSE(inside.Intersects(b.ink.GetPadded(-kInkTolerance))) << describe(a) << " overlaps " << describe(b);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EditorPages, Legibility, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LegibilityCase>& info) {
                           return std::string(info.param.name) + (info.param.scale == 1.f ? "_1x" : "_1_5x");
                         });
} // namespace
