// The state's extras piece driven through a stand-in of its seam, without a whole plug-in: the
// editor's state record and the morph's look and locks are written in the piece's layout and read
// back; with an editor open a read leaves the editor's values alone and keeps the columns for a file
// load.
#include "tests/common/MorphHostStandIn.h"
#include "tests/core/StateChunkBuilder.h"
#include "core/HoverHelp.h"
#include "core/editor/EditorState.h"
#include "core/state/IExtrasHost.h"
#include "core/state/StateExtras.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace yarvo;
using namespace yarvo::test;

namespace
{

/// The plug-in as the extras piece sees it: an editor's state record, restored as the editor's
/// controller restores its own, the morph stand-in's morph and an editor view the test may open.
class ExtrasHostStandIn : public state::IExtrasHost
{
public:
  editor::EditorState editor;
  MorphHostStandIn morphHost;
  IEditorView* view = nullptr;

  const editor::EditorState& editorState() const override { return editor; }
  void restoreEditorView(const editor::StoredView& stored) override { editor::restoreView(editor, stored); }
  void restoreUserTabColumns(std::optional<std::vector<ui::UserTabSlot>> columns, bool editorOpen) override
  {
    editor::restoreUserTabColumns(editor, std::move(columns), editorOpen);
  }
  IEditorView* editorView() const override { return view; }
  morph::MorphController& morphController() override { return morphHost.morphController(); }
  morph::MorphController& morph() { return morphHost.morphController(); }
};

/// An open editor that draws nothing.
struct OpenView : IEditorView
{
  void SetControlValuesFromDelegate(int, double, bool) override {}
  void SetAllControlsDirty() override {}
};

} // namespace

TEST(StateExtrasSeam, TheRecordAndTheMorphsLookAreWrittenInThePiecesLayoutAndReadBackWhole)
{
  ExtrasHostStandIn source;
  source.restoreEditorView({1.5f, 1, true, true});
  source.restoreUserTabColumns(std::vector<ui::UserTabSlot>{{par_main_drive, 10003}, {}}, false);
  source.morph().setLook({0.25f, 9, 0.125f});
  source.morph().setFieldContrast(0.5f);
  source.morph().setLockPosition(true);
  IByteChunk piece;
  ASSERT_TRUE(StateExtras(source).writeStateExtras(piece));
  const double hoverHelp = hoverHelpEnabled ? 1.0 : 0.0;
  EXPECT_EQ(piece,
            extrasPiece({1.5, 1.0, 1.0, 0.25, 9.0, 0.125, 1.0, 0.0, 1.0, -1.0, hoverHelp, 0.5},
                        {{{0, static_cast<int32_t>(kParamIds[par_main_drive])}, {1, 10003}}, {}}));

  ExtrasHostStandIn reader;
  reader.restoreUserTabColumns(std::vector<ui::UserTabSlot>{{par_main_gain}}, true);
  ASSERT_EQ(StateExtras(reader).readStateExtras(piece, 0), piece.Size());
  EXPECT_EQ(reader.editor.uiScale, 1.5f);
  EXPECT_TRUE(reader.editor.uiScalePending) << "the scale serves the next opening";
  EXPECT_TRUE(reader.editor.syncRequest.load());
  EXPECT_EQ(reader.editor.currentTab, 1);
  EXPECT_TRUE(reader.editor.userTabEditing);
  EXPECT_TRUE(reader.editor.stripCollapsed);
  EXPECT_EQ(reader.editor.userTabSlots, source.editor.userTabSlots);
  EXPECT_EQ(reader.editor.stateUserTabSlots, std::nullopt) << "columns waiting from an earlier read are dropped";
  EXPECT_EQ(reader.morph().look().lineBrightness, 0.25f);
  EXPECT_EQ(reader.morph().look().isoLevels, 9);
  EXPECT_EQ(reader.morph().look().gridStep, 0.125f);
  EXPECT_EQ(reader.morph().fieldContrast(), 0.5f);
  EXPECT_TRUE(reader.morph().state().lockPosition);
  EXPECT_FALSE(reader.morph().state().lockSound);
}

TEST(StateExtrasSeam, WithAnEditorOpenOnlyTheColumnsAreTakenAndTheyWaitForAFileLoad)
{
  ExtrasHostStandIn host;
  OpenView view;
  host.view = &view;
  const std::vector<ui::UserTabSlot> arranged = {{par_main_gain}};
  host.restoreUserTabColumns(arranged, false);
  std::vector<double> values = defaultExtras();
  values[0] = 2.0; // scale
  values[1] = 0.0; // tab
  values[4] = 3.0; // iso levels
  const IByteChunk piece = extrasPiece(values, {{{1, 10001}}});
  ASSERT_EQ(StateExtras(host).readStateExtras(piece, 0), piece.Size());
  EXPECT_EQ(host.editor.uiScale, 1.0f);
  EXPECT_FALSE(host.editor.uiScalePending);
  EXPECT_FALSE(host.editor.syncRequest.load());
  EXPECT_EQ(host.editor.currentTab, 2);
  EXPECT_EQ(host.morph().look().isoLevels, 6);
  EXPECT_EQ(host.editor.userTabSlots, arranged) << "the user tab stays as the user arranged it";
  EXPECT_EQ(host.editor.stateUserTabSlots, (std::vector<ui::UserTabSlot>{{10001}}));

  // An older piece that ends before its columns leaves nothing waiting.
  const IByteChunk older = Bytes().i32(1).f64(1.0).get();
  ASSERT_EQ(StateExtras(host).readStateExtras(older, 0), older.Size());
  EXPECT_EQ(host.editor.stateUserTabSlots, std::nullopt);
  EXPECT_EQ(host.editor.userTabSlots, arranged);
}
