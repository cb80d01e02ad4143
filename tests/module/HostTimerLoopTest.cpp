// Korvel.clap in a host whose timer loop cannot bear a timer unregistered from inside its own
// on_timer (TimerLoopHost): the idle timer rests and wakes, the editor's frame timer pauses and
// comes back, and neither changes the host's records from inside the host's callback of that kind.
// Under AddressSanitizer a fault shows as a use after free; elsewhere as the host's note.
#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapModule.h"
#include "tests/module/KorvelModuleTest.h"
#include "tests/module/TimerLoopHost.h"
#include "tests/window/X11TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace
{
constexpr clap_id kMainHzId = 0xD5BA803F;
constexpr int kQuietPasses = 200; ///< loop passes after which an idle instance and its editor rest

struct LoopCase
{
  const char* name;
  bool editor;
  bool answersCallbacks;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class HostTimerLoop : public KorvelModuleTest, public testing::WithParamInterface<LoopCase>
{
protected:
  /// Starts the module's plug-in in host.
  void start(TimerLoopHost& host)
  {
    ASSERT_TRUE(host.Start(
        [this](const clap_host_t* h) { return module->Factory().create_plugin(&module->Factory(), h, kId); }));
  }
};
} // namespace

TEST_P(HostTimerLoop, TimersChangeOnlyOutsideTheHostsTimerCallbacks)
{
  const LoopCase& c = GetParam();
  if (c.editor)
    SKIP_WITHOUT_DISPLAY();
  TimerLoopHost host({.extensions = true, .answersCallbacks = c.answersCallbacks});
  start(host);
  const auto* gui = static_cast<const clap_plugin_gui_t*>(host.plugin->get_extension(host.plugin, CLAP_EXT_GUI));
  ASSERT_NE(gui, nullptr);
  std::unique_ptr<yarvo::test::HostWindow> parent;
  if (c.editor)
  {
    parent = std::make_unique<yarvo::test::HostWindow>();
    ASSERT_TRUE(parent->Ok());
    ASSERT_TRUE(gui->create(host.plugin, CLAP_WINDOW_API_X11, false));
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent->Id();
    ASSERT_TRUE(gui->set_parent(host.plugin, &window));
    ASSERT_TRUE(gui->show(host.plugin));
  }
  const auto* params =
      static_cast<const clap_plugin_params_t*>(host.plugin->get_extension(host.plugin, CLAP_EXT_PARAMS));
  ASSERT_NE(params, nullptr);
  for (const double hz : {0.0, 1000.0, 250.0})
  {
    if (hz > 0.0) // a host edit wakes the resting timers
    {
      ClapInputEventList in;
      in.AddParamValue(0, kMainHzId, hz);
      ClapOutputEventList out;
      params->flush(host.plugin, in.Get(), out.Get());
    }
    for (int pass = 0; pass < kQuietPasses; ++pass)
      host.Iterate();
    // A host that answers request_callback has the resting timers off its loop; one that does
    // not keeps the idle timer, which stands in for the wake it never gives.
    if (c.answersCallbacks)
      EXPECT_EQ(host.Timers(), 0) << "after " << hz << " Hz";
    else
      EXPECT_GT(host.Timers(), 0) << "after " << hz << " Hz";
  }
  if (c.editor)
    gui->destroy(host.plugin);
  EXPECT_TRUE(host.faults.empty()) << host.faults.front();
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostTimerLoop,
                         testing::Values(LoopCase{"NoEditor", false, true}, LoopCase{"Editor", true, true},
                                         LoopCase{"NoEditorNoCallbacks", false, false},
                                         LoopCase{"EditorNoCallbacks", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });
