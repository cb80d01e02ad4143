// The editor's controller driven through a stand-in of its seam, without a whole plug-in and with no
// editor open: the editor's state record it keeps (scale, user tab, strip) and the host's state mark
// it raises only for a real change.
#include "tests/common/MorphHostStandIn.h"
#include "core/HostInfo.h"
#include "core/editor/EditorController.h"
#include "core/editor/IEditorHost.h"
#include "midi_cc/CCFileOrchestrator.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CcModState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace yarvo;

namespace
{

/// A call the controller must not make in these tests.
[[noreturn]] void unexpected(const char* what)
{
  std::fprintf(stderr, "the editor controller called %s\n", what);
  std::abort();
}

/// The plug-in as the editor's controller sees it, with no editor open, no morph and no presets.
class EditorHostStandIn : public editor::IEditorHost
{
public:
  int stateMarks = 0;
  HostInfo info;
  std::function<void(IGraphics*)> layout;
  midi_cc::CCMap map;
  midi_cc::CcModState cc;
  test::MorphHostStandIn morphStandIn;

  void requestEditorSync() override {}
  HostInfo::Reading takeHostInfo() override { return info.take(); }

  IEditorView* editorView() const override { return nullptr; }
  void setLayoutFunction(std::function<void(IGraphics*)> f) override { layout = std::move(f); }
  void runLayout(IGraphics* graphics) override
  {
    if (layout)
      layout(graphics);
  }
  void sendValuesToEditor() override {}
  void sendValueToEditor(int, double, bool) override {}

  IParam* param(int param) override { return morphStandIn.param(param); }
  const IParam* param(int param) const override { return morphStandIn.param(param); }
  void sendEditorValue(int param, double normalized) override { morphStandIn.sendEditorValue(param, normalized); }
  uint64_t paramValuesGeneration() const override { return 0; }
  void markStateChanged() override { ++stateMarks; }

  const NoteModeController& noteTrackers() const override { unexpected("noteTrackers"); }

  midi_cc::ICCMediator& ccMediator() override { unexpected("ccMediator"); }
  const midi_cc::CCMap& ccMap() const override { return map; }
  void refreshCcDisplays() override {}
  const midi_cc::CcModState& ccState() const override { return cc; }
  void syncCcState() override {}
  void refreshTrackerCcRecords() override {}
  void clearCcMapFromEditor() override { unexpected("clearCcMapFromEditor"); }

  bool ccFilesReady() const override { return false; }
  std::string ccFileName() const override { return {}; }
  std::string ccFileFolder() const override { return {}; }
  bool saveCcFile(const std::string&) override { unexpected("saveCcFile"); }
  midi_cc::CCFileLoadResult loadCcFile(const std::string&, std::string&) override { unexpected("loadCcFile"); }

  morph::MorphController* morph() override { return nullptr; }
  bool morphIsActive() const override { return false; }
  bool morphDrives(int) const override { return false; }
  morph::IMorphHost& morphHost() override { return morphStandIn; }

  PresetManager* presets() const override { return nullptr; }
  void randomizeSound() override {}
  void mutateSound() override {}
};

class EditorControllerSeam : public testing::Test
{
protected:
  EditorHostStandIn host;
  editor::EditorController controller{host};
};

TEST_F(EditorControllerSeam, TheScaleIsKeptAndOnlyAScaleTheEditorCanOpenWith)
{
  for (const float step : {1.25f, 1.5f}) // the steps of a drag
    controller.editorScaleChanged(step);
  EXPECT_EQ(controller.state().uiScale, 1.5f);
  EXPECT_EQ(host.stateMarks, 0) << "the host hears of it when the drag ends";
  EXPECT_TRUE(controller.preferencesPending());
  controller.saveEditorPreferences(); // no editor: no drag goes on
  EXPECT_EQ(host.stateMarks, 1);

  controller.editorScaleChanged(1.5f); // no change: no news for the host
  controller.saveEditorPreferences();
  EXPECT_EQ(host.stateMarks, 1);

  for (const float refused : {0.f, -1.f, 20.5f, std::numeric_limits<float>::quiet_NaN()})
  {
    SCOPED_TRACE(refused);
    controller.editorScaleChanged(refused);
    EXPECT_EQ(controller.state().uiScale, 1.5f);
    EXPECT_EQ(host.stateMarks, 1);
  }

  controller.saveEditorPreferences(); // no editor: the save waits for one
  EXPECT_TRUE(controller.preferencesPending());
}

TEST_F(EditorControllerSeam, TheUserTabAndStripAreKeptAndMarkTheHostsStateOnlyWhenTheyChange)
{
  const std::vector<ui::UserTabSlot> slots = {{1, 2}, {3}};
  controller.userTabChanged(slots, false);
  EXPECT_EQ(controller.state().userTabSlots, slots);
  EXPECT_EQ(host.stateMarks, 1);
  controller.userTabChanged(slots, false);
  EXPECT_EQ(host.stateMarks, 1);

  controller.userTabChanged(slots, true);
  EXPECT_TRUE(controller.state().userTabEditing);
  EXPECT_EQ(host.stateMarks, 2);
  EXPECT_FALSE(controller.state().stripCollapsed); // without an editor the strip is left as it is

  controller.stripCollapseChanged(true);
  EXPECT_TRUE(controller.state().stripCollapsed);
  EXPECT_EQ(host.stateMarks, 3);
  controller.stripCollapseChanged(true);
  EXPECT_EQ(host.stateMarks, 3);
}

TEST_F(EditorControllerSeam, WithoutAMorphTheReadoutsFollowTheHostsParameters)
{
  EXPECT_EQ(controller.morphLockedHint(), "");
  EXPECT_FALSE(controller.updateHostInfo()); // the changes wait for an editor
  for (const double on : {0.0, 1.0})
  {
    host.morphStandIn.paramAt(par_main_ub_on).Set(on);
    editor::EditorController::PassTypeMix entries;
    EXPECT_EQ(controller.blendedMainStageCoeffs(entries).userBlend, on > 0.5);
    for (const auto& entry : entries)
      EXPECT_EQ(entry.weight, 0.0);
  }
}

} // namespace
