// The user tab panel on an offscreen editor, driven by injected events: edit mode, the "+" menu,
// dragging cells and columns, removal, undo and clear from the toolbar, and layout files through
// (replaced) file prompts, with damaged files refused and unknown controls skipped.
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "tests/common/TempFolder.h"
#include "tests/graphics/EditorFixture.h"
#include "ui/GlyphControls.h"
#include "ui/UserTabPanel.h"

#include <gtest/gtest.h>

#include <map>

using yarvo::ui::ControlRegistry;
using yarvo::ui::UserTabPanel;
using Slots = UserTabPanel::Slots;

namespace
{

/// A placed test control: a filled box bound to a parameter (or none).
class Box : public IControl
{
public:
  Box(const IRECT& r, int param)
    : IControl(r, param)
  {}
  void Draw(IGraphics& g) override { g.FillRect(COLOR_GRAY, mRECT, &mBlend); }
};

/// Answers every file prompt at once with `answer` and remembers the request.
class FileAnswers : public IGraphicsPlatform
{
public:
  void PromptForFile(const std::string& fileName, const std::string&, EFileAction action, const std::string& extensions,
                     FileCompletion completion) override
  {
    asked = std::string(action == EFileAction::Save ? "save " : "open ") + fileName + "|" + extensions;
    completion(answer, "");
  }
  std::string answer, asked;
};

const std::map<std::string, int, std::less<>> kKeys{{"gain", 0}, {"mode", 1}, {"switch", 2}, {"label", 10000}};

/// The narrowest a test control may be: with the remove boxes' strip, a column of edit mode needs
/// 58 px (5 columns of the 332 px edit mode leaves in a 400 px panel, not 6).
constexpr float kBoxWidth = 40.f;

/// Four placeable controls: "gain" (0, half a column), "mode" (1, half), "switch" (2, a third) in
/// two groups, and "label" (10000, a quarter) at the top level.
ControlRegistry testRegistry()
{
  ControlRegistry r;
  const auto box = [](int param) { return [param](const IRECT& b) -> IControl* { return new Box(b, param); }; };
  r.group("main", [&] {
    r.add(0, {box(0), 0.5f, "gain", kBoxWidth});
    r.add(1, {box(1), 0.5f, "mode", kBoxWidth});
  });
  r.group("more", [&] { r.add(2, {box(2), 0.33f, "switch", kBoxWidth}); });
  r.add(10000, {box(kNoParameter), 0.25f, "label", kBoxWidth});
  return r;
}

class UserTabPanelTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    G().EnableMouseOver(true);
    G().SetPlatform(&prompts);
  }
  void TearDown() override
  {
    G().SetPlatform(nullptr);
    EditorTest::TearDown();
  }

  /// A fresh panel in {0, 40, 400, 240} with the editor layout's metrics.
  UserTabPanel& build(Slots slots, bool editing, bool glyphs = true)
  {
    if (panel)
      G().RemoveControl(panel);
    changes.clear();
    panel = new UserTabPanel(
        {0, 40, 400, 240}, testRegistry(), std::move(slots), editing, DEFAULT_STYLE, COLOR_ORANGE,
        [this](const Slots& s, bool e) { changes.emplace_back(s, e); }, "Korvel", "1.3.0", "yarvo");
    panel->setKeyMapping(
        [](std::string_view w) {
          const auto it = kKeys.find(w);
          return it == kKeys.end() ? -1 : it->second;
        },
        [](int id) {
          for (const auto& [word, key] : kKeys)
            if (key == id)
              return word;
          return std::string();
        });
    for (auto [setter, text] : {std::pair{&UserTabPanel::setEditGlyph, "E"},
                                {&UserTabPanel::setLockGlyph, "L"},
                                {&UserTabPanel::setPlusGlyph, "+"},
                                {&UserTabPanel::setSaveGlyph, "S"},
                                {&UserTabPanel::setLoadGlyph, "O"},
                                {&UserTabPanel::setClearGlyph, "C"},
                                {&UserTabPanel::setUndoGlyph, "U"},
                                {&UserTabPanel::setWidthGlyph, "W"},
                                {&UserTabPanel::setRemoveGlyph, "X"},
                                {&UserTabPanel::setMoveGlyph, "M"}})
      if (glyphs)
        (panel->*setter)(yarvo::ui::makeGlyphText(text));
    panel->setShiftHint("hold shift to move whole column");
    panel->setToolbarButtonSize(18);
    panel->setClipboardButtons(false);
    panel->setEditTopMargin(20);
    panel->setEditBottomMargin(18);
    panel->setPlusColumnWidth(50);
    G().AttachControl(panel);
    Input().Frame();
    return *panel;
  }

  template <class T>
  std::vector<T*> all()
  {
    std::vector<T*> found;
    G().ForMatchingControls<T>([&](T* c) { found.push_back(c); });
    return found;
  }
  UserTabPanel::CellOverlay* overlay(int column, int index)
  {
    for (auto* o : all<UserTabPanel::CellOverlay>())
      if (o->column() == column && o->index() == index)
        return o;
    ADD_FAILURE() << "no overlay for " << column << "/" << index;
    return nullptr;
  }
  /// The toolbar buttons of edit mode, below the lock button at the panel's top right.
  static IRECT lockButton() { return {382, 40, 400, 58}; }
  static IRECT toolbarButton(float down) { return {382, 40 + down, 400, 58 + down}; }
  static constexpr float kSave = 27, kLoad = 45, kClear = 72, kUndo = 99;
  void click(const IRECT& r)
  {
    Input().Click(r.MW(), r.MH());
    Input().Frame();
  }
  /// Drags the middle of a cell's overlay to a point.
  void dragCell(int column, int index, float x, float y, IMouseMod mod = IMouseMod(true))
  {
    const IRECT r = overlay(column, index)->GetRECT();
    Input().Drag(r.MW(), r.MH(), x, y, 4, mod);
    Input().Frame();
  }

  FileAnswers prompts;
  UserTabPanel* panel = nullptr;
  std::vector<std::pair<Slots, bool>> changes;
  yarvo::test::TempFolder folder;
};

} // namespace

TEST_F(UserTabPanelTest, UnknownIdsAreDroppedWhenThePanelIsBuilt)
{
  build({{500, 501}, {0, 999, -9}, {-42}}, false);
  EXPECT_EQ(panel->slots(), (Slots{{-9, 0}}));
  ASSERT_EQ(changes.size(), 1u) << "the change handler hears of it once";
  EXPECT_EQ(changes[0].first, panel->slots());
}

TEST_F(UserTabPanelTest, LockButtonEntersAndLeavesEditMode)
{
  build({{0, 1}, {-7, 2}}, false);
  EXPECT_TRUE(all<UserTabPanel::CellOverlay>().empty());
  EXPECT_EQ(panel->GetRECT(), (IRECT{0, 40, 400, 240}));
  // Outside edit mode the columns share the width by weight: 1 and 0.5.
  ASSERT_EQ(panel->columnRects().size(), 2u);
  EXPECT_FLOAT_EQ(panel->columnRects()[0].W(), 400.f / 1.5f);

  click(lockButton());
  EXPECT_TRUE(panel->editing());
  ASSERT_FALSE(changes.empty());
  EXPECT_TRUE(changes.back().second);
  EXPECT_EQ(panel->GetRECT(), (IRECT{0, 20, 400, 258})) << "room above for the column buttons, below for the hint";
  EXPECT_FLOAT_EQ(panel->columnRects()[0].W() + panel->columnRects()[1].W(), 400.f - 68.f);
  EXPECT_EQ(all<UserTabPanel::CellOverlay>().size(), 3u) << "one overlay per cell";

  // With an empty undo stack the undo button does nothing.
  click(toolbarButton(kUndo));
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}, {-7, 2}}));

  click(lockButton());
  EXPECT_FALSE(panel->editing());
  EXPECT_FALSE(changes.back().second);
  EXPECT_TRUE(all<UserTabPanel::CellOverlay>().empty());
  EXPECT_EQ(panel->GetRECT(), (IRECT{0, 40, 400, 240}));
}

TEST_F(UserTabPanelTest, WithoutIconsTheButtonsAreLabelledAndActAfterTheirClickSplash)
{
  build({{0}}, false, false);
  click(lockButton());
  EXPECT_FALSE(panel->editing());
  Input().RunFor(kClickSplashMs + 20);
  EXPECT_TRUE(panel->editing());
  click(toolbarButton(kClear));
  Input().RunFor(kClickSplashMs + 20);
  EXPECT_TRUE(panel->slots().empty());
}

TEST_F(UserTabPanelTest, CellsAndColumnsMoveByDragging)
{
  // Columns in edit mode: 0..166 and 166..332 when both have weight 1; the "+" area follows.
  struct Case
  {
    const char* what;
    Slots start;
    int column, index;
    float x, y;
    bool shift;
    Slots expected;
  };
  const Case cases[] = {
      {"into another column, below its cell", {{0, 1}, {2}}, 0, 0, 250, 230, false, {{1}, {2, 0}}},
      {"into another column, above its cell", {{0, 1}, {2}}, 0, 1, 250, 45, false, {{0}, {1, 2}}},
      {"within its column, below the next", {{0, 1}, {2}}, 0, 0, 80, 230, false, {{1, 0}, {2}}},
      {"just below itself: no change", {{0, 1}, {2}}, 0, 0, 80, 100, false, {{0, 1}, {2}}},
      {"out into a new last column", {{0, 1}, {2}}, 0, 1, 345, 100, false, {{0}, {2}, {1}}},
      {"a lone cell beside its own column: no change", {{0, 1}, {2}}, 1, 0, 345, 100, false, {{0, 1}, {2}}},
      {"a lone cell, column emptied, width kept with it", {{-8, 2}, {0}}, 0, 1, 345, 100, false, {{-8}, {0}, {2}}},
      {"no room in the target column", {{0}, {2, 10000}}, 0, 0, 250, 230, false, {{0}, {2, 10000}}},
      {"with shift the whole column moves", {{0, 1}, {2}}, 1, 0, 10, 100, true, {{2}, {0, 1}}},
      {"with shift onto its own place: no change", {{0, 1}, {2}}, 0, 0, 100, 100, true, {{0, 1}, {2}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    build(c.start, true);
    dragCell(c.column, c.index, c.x, c.y, IMouseMod(true, false, c.shift));
    EXPECT_EQ(panel->slots(), c.expected);
    const bool changed = c.expected != c.start;
    EXPECT_EQ(panel->undoStack().size(), changed ? 1u : 0u) << "only a drop that changes something is undoable";
    EXPECT_FALSE(panel->drag().active);
  }
}

TEST_F(UserTabPanelTest, ADragStartsAfterSixPixelsAndAColumnWithoutCellsMovesWhole)
{
  build({{0, 1}, {2}}, true);
  const IRECT r = overlay(0, 0)->GetRECT();
  Input().Press(r.MW(), r.MH());
  G().OnMouseDrag(r.MW() + 3, r.MH() + 4, 3, 4, IMouseMod(true)); // 5 pixels
  EXPECT_FALSE(panel->drag().active);
  G().OnMouseDrag(r.MW() + 6, r.MH(), 3, -4, IMouseMod(true));
  EXPECT_TRUE(panel->drag().active);
  Input().Release(r.MW() + 6, r.MH());
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}, {2}})) << "released over its own place";

  build({{0}, {-9}}, true);
  EXPECT_TRUE(overlay(1, 0)->isColumnOverlay());
  const IRECT c = overlay(1, 0)->GetRECT();
  Input().Drag(c.MW(), c.MH(), 5, 100);
  EXPECT_EQ(panel->slots(), (Slots{{-9}, {0}}));
}

TEST_F(UserTabPanelTest, EscCancelsADrag)
{
  const Slots start{{0}, {2}};
  build(start, true);
  const IRECT from = overlay(0, 0)->GetRECT();
  const IRECT to = overlay(1, 0)->GetRECT();
  Input().Press(from.MW(), from.MH());
  G().OnMouseDrag(to.MW(), to.B - 4.f, to.MW() - from.MW(), 0.f, IMouseMod(true));
  ASSERT_TRUE(panel->drag().valid) << "a cell below the other";
  EXPECT_TRUE(Input().Key(kVK_ESCAPE));
  EXPECT_FALSE(panel->drag().active);
  G().OnMouseDrag(to.MW(), to.B - 2.f, 0.f, 2.f, IMouseMod(true));
  EXPECT_FALSE(panel->drag().active) << "the rest of the press drags nothing";
  Input().Release(to.MW(), to.B - 2.f);
  Input().Frame();
  EXPECT_EQ(panel->slots(), start);
  EXPECT_TRUE(panel->undoStack().empty());
}

TEST_F(UserTabPanelTest, TheRemoveBoxRemovesACellOnlyOnARelease)
{
  build({{0, 1}, {-7, 2}}, true);
  const IRECT box = overlay(1, 1)->removeBox();
  // Pressed on the box, dragged away and released elsewhere: nothing.
  Input().Drag(box.MW(), box.MH(), box.MW() - 80, box.MH() + 80);
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}, {-7, 2}}));
  EXPECT_FALSE(panel->drag().active);

  click(box);
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}, {-7}})) << "a column keeps its width modifier";
  click(overlay(0, 1)->removeBox());
  click(overlay(0, 0)->removeBox());
  EXPECT_EQ(panel->slots(), (Slots{{-7}})) << "an emptied column goes";
  EXPECT_EQ(panel->undoStack().size(), 3u);
}

TEST_F(UserTabPanelTest, UndoAndClearFromTheToolbar)
{
  build({{0, 1}, {2}}, true);
  dragCell(0, 0, 250, 230);
  ASSERT_EQ(panel->slots(), (Slots{{1}, {2, 0}}));
  click(toolbarButton(kClear));
  EXPECT_TRUE(panel->slots().empty());
  EXPECT_EQ(changes.back(), (std::pair{Slots{}, true}));

  click(toolbarButton(kUndo));
  EXPECT_EQ(panel->slots(), (Slots{{1}, {2, 0}}));
  click(toolbarButton(kUndo));
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}, {2}}));
  EXPECT_TRUE(panel->undoStack().empty());
  EXPECT_EQ(changes.back(), (std::pair{Slots{{0, 1}, {2}}, true}));

  // Re-entering edit mode starts with nothing to undo.
  click(toolbarButton(kClear));
  click(lockButton());
  EXPECT_EQ(all<yarvo::ui::GlyphLabelControl>().size(), 1u) << "an empty layout shows the hint";
  click(lockButton());
  EXPECT_TRUE(panel->undoStack().empty());
}

TEST_F(UserTabPanelTest, PlusMenusAddControlsAndSpacers)
{
  build({{0}}, true);
  IPopupMenuControl* popup = G().GetPopupMenuControl();
  const auto choose = [&](std::vector<int> path) {
    for (size_t level = 0; level + 1 < path.size(); ++level)
    {
      const IRECT item = popup->GetItemBounds(static_cast<int>(level), path[level]);
      Input().MoveTo(item.MW(), item.MH());
    }
    const IRECT item = popup->GetItemBounds(static_cast<int>(path.size() - 1), path.back());
    Input().Click(item.MW(), item.MH());
    Input().Frame();
  };
  const IRECT column = panel->columnRects()[0];

  // The column's "+" above it: "main" > "gain" is taken, "mode" fits.
  click({column.L, 20, column.R, 40});
  ASSERT_TRUE(G().IsPopupMenuOpen());
  const IPopupMenu* main = panel->addMenu().GetItem(0)->GetSubmenu();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->GetItem(0)->GetEnabled());
  choose({0, 1});
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}}));

  // A width modifier goes to the front of the column; the menu then offers no other.
  click({column.L, 20, column.R, 40});
  const IPopupMenu* spacers = panel->addMenu().GetItem(4)->GetSubmenu();
  ASSERT_NE(spacers, nullptr);
  EXPECT_FALSE(spacers->GetItem(0)->GetEnabled()) << "no room left for a gap";
  choose({4, 4}); // "vertical  1"... the first width item follows the gaps and a separator
  EXPECT_EQ(panel->slots(), (Slots{{-4, 0, 1}}));

  // The new-column "+": "more" > "switch".
  click({panel->columnRects()[0].R + 1, 40, panel->columnRects()[0].R + 49, 240});
  ASSERT_TRUE(G().IsPopupMenuOpen());
  spacers = panel->addMenu().GetItem(4)->GetSubmenu();
  EXPECT_FALSE(spacers->GetItem(0)->GetEnabled()) << "no gap for a new column";
  EXPECT_TRUE(spacers->GetItem(4)->GetEnabled());
  choose({1, 0});
  EXPECT_EQ(panel->slots(), (Slots{{-4, 0, 1}, {2}}));
  EXPECT_EQ(panel->undoStack().size(), 3u);
}

TEST_F(UserTabPanelTest, LayoutFilesSaveAndLoadThroughThePrompts)
{
  build({{0, -2, 1}, {-9, 2}}, true);
  prompts.answer = folder.file("mine");
  click(toolbarButton(kSave));
  EXPECT_EQ(prompts.asked, "save layout|yarvo");
  const std::string text = "# yarvo v1\n# plugin Korvel 1.3.0\n\n[user-tab]\nslot gain -2 mode\nslot -9 switch\n";
  EXPECT_EQ(yarvo::test::readBytes(folder.file("mine.yarvo")), text) << "the extension is added";

  click(toolbarButton(kClear));
  prompts.answer = folder.file("mine.yarvo");
  click(toolbarButton(kLoad));
  EXPECT_EQ(prompts.asked, "open |yarvo");
  EXPECT_EQ(panel->slots(), (Slots{{0, -2, 1}, {-9, 2}}));
  EXPECT_EQ(panel->undoStack().size(), 2u) << "the load can be undone";

  // Unknown words and ids are skipped, a column of nothing known goes, the width goes first.
  const std::string strange = folder.file("strange.yarvo");
  yarvo::test::writeBytes(strange, "# yarvo v1\n[user-tab]\nslot gain nonsense 12345 -9\nslot 99999 other\n");
  Input().Drop(strange.c_str(), overlay(0, 0)->GetRECT().MW(), 100);
  EXPECT_EQ(panel->slots(), (Slots{{-9, 0}}));

  // Save failures are told.
  prompts.answer = folder.file("no/such/folder/x.yarvo");
  click(toolbarButton(kSave));
  EXPECT_EQ(panel->notice(), "layout not saved");
}

TEST_F(UserTabPanelTest, DamagedLayoutFilesAreRefusedAndChangeNothing)
{
  const Slots start{{0, 1}, {2}};
  build(start, true);
  const std::string good = "# yarvo v1\n[user-tab]\nslot gain\n";
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"no header", "[user-tab]\nslot gain\n"},
      {"other section only", "# yarvo v1\n[midi-cc]\nslot gain\n"},
      {"binary", std::string("\x00\x01\xff\xfe# yarvo", 11)},
      {"cut short", good.substr(0, 7)},
      {"more controls than a column can show", "# yarvo v1\n[user-tab]\nslot gain mode switch\n"},
  };
  for (const auto& [what, bytes] : files)
  {
    SCOPED_TRACE(what);
    const std::string path = folder.file(std::string(what) + ".yarvo");
    yarvo::test::writeBytes(path, bytes);
    prompts.answer = path;
    click(toolbarButton(kLoad));
    EXPECT_EQ(panel->slots(), start);
    EXPECT_TRUE(panel->undoStack().empty());
    EXPECT_EQ(panel->notice(), "cannot load this file");
    Input().Advance(UserTabPanel::kNoticeMs);
    EXPECT_EQ(panel->notice(), "");
  }
  prompts.answer = folder.file("missing.yarvo");
  click(toolbarButton(kLoad));
  prompts.answer = folder.path().string(); // a folder
  click(toolbarButton(kLoad));
  EXPECT_EQ(panel->slots(), start);
  EXPECT_TRUE(panel->undoStack().empty());
  EXPECT_EQ(changes.size(), 0u);
}

TEST_F(UserTabPanelTest, CellsStackByTheirSharesAndNeverLeaveTheColumnNorPileUp)
{
  // 200 pixels high: a quarter gap is 50 pixels, the control takes the rest but the 2-pixel gap.
  build({{0, -2}, {-3, -3, -3, 1}, {-1}}, true);
  const auto& cells = panel->cellLists();
  ASSERT_EQ(cells.size(), 3u);
  ASSERT_EQ(cells[0].size(), 2u);
  EXPECT_FLOAT_EQ(cells[0][0].rect.H(), 148.f);
  EXPECT_FLOAT_EQ(cells[0][1].rect.T, cells[0][0].rect.B + 2.f);
  EXPECT_FLOAT_EQ(cells[0][1].rect.H(), 50.f);
  // A column of gaps and a control asking for more than it holds (a layout from a file).
  for (const auto& cell : cells[1])
  {
    EXPECT_GE(cell.rect.H(), 0.f);
    EXPECT_LE(cell.rect.B, 240.f + 1e-3f);
  }
  ASSERT_EQ(cells[2].size(), 1u);
  EXPECT_FLOAT_EQ(cells[2][0].rect.H(), 200.f) << "a column holding only a gap shows it whole";

  // Controls asking for more than the column (a stored layout of an older version): those that fit
  // are shown at their shares, the rest left out and counted in the hint line.
  build({{0, 1, 2, 0}}, true);
  ASSERT_EQ(panel->cellLists()[0].size(), 2u);
  EXPECT_FLOAT_EQ(panel->cellLists()[0][0].rect.H(), 99.f);
  EXPECT_EQ(panel->hintText(), "2 cells do not fit");
  EXPECT_EQ(panel->slots(), (Slots{{0, 1, 2, 0}})) << "the layout stays as stored";
}

TEST_F(UserTabPanelTest, ClipboardButtonsCopyAndPasteTheLayoutText)
{
  build({{0, 1}, {-9, 2}}, true);
  panel->setClipboardButtons(true);
  panel->setCopyGlyph(yarvo::ui::makeGlyphText("c"));
  panel->setPasteGlyph(yarvo::ui::makeGlyphText("p"));
  panel->rebuild();
  const float copy = 72, paste = 90, clear = 117;

  click(toolbarButton(copy));
  click(toolbarButton(clear));
  ASSERT_TRUE(panel->slots().empty());
  click(toolbarButton(paste));
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}, {-9, 2}}));

  // A clipboard without a layout changes nothing.
  G().SetTextInClipboard("slot gain");
  click(toolbarButton(paste));
  EXPECT_EQ(panel->slots(), (Slots{{0, 1}, {-9, 2}}));
  EXPECT_EQ(panel->undoStack().size(), 2u);
}

TEST_F(UserTabPanelTest, ALayoutAtItsColumnLimitTakesNoNewColumnNorANarrowerOne)
{
  // At the 64 columns the state chunk reads back, and where one more column would leave the
  // columns narrower than their controls need (kBoxWidth: 5 columns here).
  for (const size_t n : {yarvo::ui::kMaxUserTabColumns, size_t{5}})
  {
    SCOPED_TRACE(n);
    Slots full(n, UserTabPanel::Slot{2});
    full[0] = {0, 1};
    build(full, true);
    EXPECT_FALSE(panel->roomForAnotherColumn());
    // 64 columns (a layout from a file) do not fit: as many as fit are shown at their need, the
    // rest are left out and counted in the hint line.
    EXPECT_EQ(panel->hiddenColumns(), n == 5 ? 0 : static_cast<int>(n) - 5);
    EXPECT_EQ(panel->columnRects().size(), 5u);
    for (const IRECT& column : panel->columnRects())
      EXPECT_GE(column.W(), kBoxWidth + 18.f);
    EXPECT_EQ(panel->hintText(), n == 5 ? "no room: remove or narrow a column" : "59 columns do not fit");
    dragCell(0, 1, 345, 100);
    EXPECT_EQ(panel->slots(), full) << "no control is lost to the limit";
    EXPECT_TRUE(panel->undoStack().empty());
    dragCell(1, 0, 345, 100);
    EXPECT_EQ(panel->slots().size(), n) << "a lone cell still moves";
    EXPECT_EQ(panel->undoStack().size(), 1u);
  }

  // Six columns, the last a 1/8 one holding a gap: 64.8 px each, just enough.
  const Slots tight{{0}, {2}, {2}, {2}, {2}, {-9, -1}};
  build(tight, true);
  EXPECT_FALSE(panel->roomForAnotherColumn());
  panel->showAddMenu(0, panel->columnRects()[0]);
  const IPopupMenu* spacers = panel->addMenu().GetItem(panel->addMenu().NItems() - 1)->GetSubmenu();
  ASSERT_NE(spacers, nullptr);
  for (int i = 0; i < spacers->NItems(); ++i)
  {
    const int id = spacers->GetItem(i)->GetTag() - UserTabPanel::kMenuTagOffset;
    if (id >= -9 && id <= -5) // the widths below full
    {
      EXPECT_FALSE(spacers->GetItem(i)->GetEnabled())
          << spacers->GetItem(i)->GetText() << " would narrow a column below its controls";
    }
  }
  G().GetPopupMenuControl()->Dismiss(false);
  ASSERT_EQ(panel->widthButtonRects().size(), 1u);
  click(panel->widthButtonRects()[0]);
  EXPECT_EQ(panel->slots(), tight) << "the gap's column at full width would leave the others too narrow";
  dragCell(0, 0, panel->columnRects()[5].MW(), 100);
  EXPECT_EQ(panel->slots(), tight) << "no control is dropped into the narrow column";
  EXPECT_TRUE(panel->undoStack().empty());

  // One column fewer, and the same drag makes a new column.
  Slots four(4, UserTabPanel::Slot{2});
  four[0] = {0, 1};
  build(four, true);
  EXPECT_TRUE(panel->roomForAnotherColumn());
  dragCell(0, 1, 345, 100);
  EXPECT_EQ(panel->slots().size(), 5u);
  EXPECT_EQ(panel->slots().back(), UserTabPanel::Slot{1});
}
