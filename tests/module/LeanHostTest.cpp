// Korvel.clap in hosts that lack what a careful host offers (TimerLoopHost): a scanner's bare probe
// still learns that the editor embeds in an X11 window, a host without timers is told why it gets
// no editor, and a host whose request_callback does nothing still hears of every state change.
#include "core/Korvel.h"
#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPluginWrapper.h"
#include "tests/module/KorvelModuleTest.h"
#include "tests/module/TimerLoopHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
using LeanHost = KorvelModuleTest;

// Asks the plugin for its GUI extension through its own get_extension; the second test calls
// through the result without checking it for null.
const clap_plugin_gui_t* guiOf(const TimerLoopHost& host)
{
  return static_cast<const clap_plugin_gui_t*>(host.plugin->get_extension(host.plugin, CLAP_EXT_GUI));
}
} // namespace

// Each probe is asked of three hosts: one offering no extensions, one without timers, and one full
// host.
TEST_F(LeanHost, TheEditorsWindowApiIsAnsweredWhateverTheHostLacks)
{
  struct Probe
  {
    const char* api;
    bool floating;
    bool supported;
  };
  // Only an embedded X11 window is expected to be supported; a floating X11 window, the other API
  // names and a null API all expect false.
  const Probe probes[] = {{CLAP_WINDOW_API_X11, false, true},
                          {CLAP_WINDOW_API_X11, true, false},
                          {"win32", false, false},
                          {"cocoa", false, false},
                          {"wayland", false, false},
                          {nullptr, false, false}};
  // The designated initializers pick the three hosts that the failure message names: extensions
  // off is the bare host, timers off the host without timers, and defaults the full host.
  for (const TimerLoopHost::Options options :
       {TimerLoopHost::Options{.extensions = false}, TimerLoopHost::Options{.timers = false}, TimerLoopHost::Options{}})
  {
    TimerLoopHost host(options);
    ASSERT_TRUE(host.Start(
        [this](const clap_host_t* h) { return module->Factory().create_plugin(&module->Factory(), h, kId); }));
    const clap_plugin_gui_t* gui = guiOf(host);
    ASSERT_NE(gui, nullptr);
    for (const Probe& probe : probes)
      EXPECT_EQ(gui->is_api_supported(host.plugin, probe.api, probe.floating), probe.supported)
          << (probe.api ? probe.api : "no API") << (probe.floating ? " floating" : " embedded") << " with "
          << (options.extensions ? (options.timers ? "a full host" : "a host without timers") : "a bare host");
  }
}

TEST_F(LeanHost, AHostWithoutTimersIsRefusedTheEditorWithAReason)
{
  struct Refusal
  {
    TimerLoopHost::Options options;
    // When true, exactly one logged line is expected, and it must mention timers.
    bool logs; ///< the host offers a log, which hears why
  };
  for (const Refusal& refusal : {Refusal{{.extensions = false}, false}, Refusal{{.timers = false}, true}})
  {
    TimerLoopHost host(refusal.options);
    ASSERT_TRUE(host.Start(
        [this](const clap_host_t* h) { return module->Factory().create_plugin(&module->Factory(), h, kId); }));
    EXPECT_FALSE(guiOf(host)->create(host.plugin, CLAP_WINDOW_API_X11, false));
    // The bare host offers no log, so nothing can be recorded there even though create is refused
    // for it too.
    ASSERT_EQ(host.logged.size(), refusal.logs ? 1u : 0u);
    if (refusal.logs)
    {
      EXPECT_NE(host.logged[0].find("timer"), std::string::npos) << host.logged[0];
    }
  }
}

// InformHostOfStateChange(false) must mark the host dirty exactly once, and (true) must also cause
// one value rescan, whether or not the host answers request_callback.
TEST(LeanHostNotices, AHostThatNeverAnswersRequestCallbackStillHearsOfEachStateChange)
{
  static constexpr clap_plugin_descriptor_t kLeanDescriptor = {
      CLAP_VERSION_INIT, "test.korvel", "Korvel", "", "", "", "", "1", "", nullptr};
  struct Edit
  {
    const char* name;
    std::function<void(PluginBase&)> run;
    int valueRescans;
  };
  const Edit edits[] = {{"state changed", [](PluginBase& p) { p.InformHostOfStateChange(false); }, 0},
                        {"values reloaded", [](PluginBase& p) { p.InformHostOfStateChange(true); }, 1}};
  for (const bool answers : {true, false})
    for (const Edit& edit : edits)
    {
      SCOPED_TRACE(std::string(edit.name) + (answers ? "" : ", request_callback unanswered"));
      TimerLoopHost host({.answersCallbacks = answers});
      // Set inside the factory lambda to the Korvel that is then moved into the wrapper, so
      // edit.run can reach the hosted instance.
      Korvel* korvel = nullptr;
      ASSERT_TRUE(host.Start([&korvel](const clap_host_t* h) {
        auto owned = std::make_unique<Korvel>(InstanceInfo{});
        korvel = owned.get();
        return (new ClapPluginWrapper(&kLeanDescriptor, h, std::move(owned)))->GetClapPlugin();
      }));
      // Two rounds: the second comes after another 100 idle passes, so a notice must still arrive
      // once the timers have been quiet for a while.
      for (int round = 0; round < 2; ++round) // the second after the timers had long been quiet
      {
        for (int pass = 0; pass < 100; ++pass)
          host.Iterate();
        // Counts are taken as deltas from here, so marks made at start-up or in the previous round
        // are not counted.
        const int dirty = host.dirtyMarks;
        const int rescans = host.valueRescans;
        edit.run(*korvel);
        // Ten passes give the host time to deliver the notice before the counts are compared.
        for (int pass = 0; pass < 10; ++pass)
          host.Iterate();
        EXPECT_EQ(host.dirtyMarks - dirty, 1) << "round " << round;
        EXPECT_EQ(host.valueRescans - rescans, edit.valueRescans) << "round " << round;
      }
    }
}
