// Hosts hear when the saved state changes outside a parameter edit: the VST3 handler's dirty flag
// and the CLAP host's mark_dirty, and after a preset load a request to re-read the values (VST3
// restart, CLAP params rescan). Korvel runs
// in this process behind each wrapper, driven by the test hosts; the notices arrive from the idle
// tick, once per edit, and a state the host itself loads raises none.
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPluginWrapper.h"
#include "framework/vst3/Vst3PluginWrapper.h"
#include "midi_cc/CCMessageTag.h"
#include "presets/PresetManager.h"
#include "tests/module/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace yarvo;

namespace
{
constexpr uint32_t kShortBlock = 64;
constexpr int kLearnedCc = 20;

/// One host with Korvel inside, as the edits below need it.
class HostUnderTest
{
public:
  virtual ~HostUnderTest() = default;
  virtual Korvel& Plugin() = 0;
  /// The host's idle: its timers fire once.
  virtual void Idle() = 0;
  /// One block carrying MIDI controller cc on channel 1, as the host's audio thread sends it.
  virtual void SendCc(int cc, int value) = 0;
  virtual std::vector<uint8_t> SaveState() = 0;
  virtual bool LoadState(const std::vector<uint8_t>& state) = 0;
  virtual int DirtyNotices() const = 0;
  /// Counts from here on.
  virtual void ForgetNotices() = 0;
  /// Requests to re-read every parameter value.
  virtual int ValueReloads() const = 0;
};

class Vst3Host final : public HostUnderTest
{
public:
  Vst3Host()
  {
    auto* wrapper = new Vst3PluginWrapper(std::make_unique<Korvel>(InstanceInfo{}));
    korvel = static_cast<Korvel*>(&wrapper->GetPlugin());
    std::string error;
    instance = vst3test::Instance::Adopt(static_cast<vst3::Component*>(wrapper), &context, error);
    EXPECT_TRUE(instance) << error;
    instance->controller->setComponentHandler(&handler);
    EXPECT_TRUE(instance->Start(48000.0, kShortBlock));
    Idle();
    handler.calls.clear();
  }
  ~Vst3Host() override
  {
    instance->Stop();
    instance->controller->setComponentHandler(nullptr);
  }
  Korvel& Plugin() override { return *korvel; }
  void Idle() override { context.Fire(); }
  void SendCc(int cc, int value) override
  {
    std::vector<float> l(kShortBlock), r(kShortBlock);
    const float* in[] = {l.data(), r.data()};
    float* out[] = {l.data(), r.data()};
    vst3test::Changes changes;
    changes.Add(Vst3PluginWrapper::kMidiParamBase + static_cast<vst3::ParamId>(cc), 0, value / 127.0);
    instance->Process(in, out, kShortBlock, &changes, nullptr, nullptr);
  }
  std::vector<uint8_t> SaveState() override { return instance->SaveState(); }
  bool LoadState(const std::vector<uint8_t>& state) override { return instance->LoadState(state) == vst3::kOk; }
  int DirtyNotices() const override { return static_cast<int>(handler.Count("dirty 1")); }
  void ForgetNotices() override { handler.calls.clear(); }
  int ValueReloads() const override
  {
    return static_cast<int>(handler.Count("restart " + std::to_string(vst3::kRestartParamValuesChanged)));
  }

private:
  vst3test::Context context;
  vst3test::Handler handler;
  Korvel* korvel = nullptr;
  std::unique_ptr<vst3test::Instance> instance;
};

class ClapHost final : public HostUnderTest
{
public:
  ClapHost()
  {
    std::string error;
    hosted = ClapHostedPlugin::CreateWith(
        [this](const clap_host_t* host) {
          auto owned = std::make_unique<Korvel>(InstanceInfo{});
          korvel = owned.get();
          return (new ClapPluginWrapper(&kDescriptor, host, std::move(owned)))->GetClapPlugin();
        },
        error);
    EXPECT_TRUE(hosted) << error;
    EXPECT_TRUE(hosted->Activate(48000.0, 1, kShortBlock));
    EXPECT_TRUE(hosted->StartProcessing());
    Idle();
    ForgetNotices();
  }
  Korvel& Plugin() override { return *korvel; }
  void Idle() override { hosted->RunTimers(); }
  void SendCc(int cc, int value) override
  {
    std::vector<float> l(kShortBlock), r(kShortBlock);
    float* in[] = {l.data(), r.data()};
    float* out[] = {l.data(), r.data()};
    ClapInputEventList events;
    events.AddMidi(0, 0xB0, static_cast<uint8_t>(cc), static_cast<uint8_t>(value));
    ClapOutputEventList outEvents;
    hosted->Process(in, 2, out, 2, kShortBlock, events, outEvents);
  }
  std::vector<uint8_t> SaveState() override { return hosted->SaveState().value_or(std::vector<uint8_t>{}); }
  bool LoadState(const std::vector<uint8_t>& state) override { return hosted->LoadState(state); }
  int DirtyNotices() const override { return hosted->GetRequests().stateDirty - baseline; }
  void ForgetNotices() override
  {
    baseline = hosted->GetRequests().stateDirty;
    rescanBaseline = hosted->GetRequests().paramsRescanValues;
  }
  int ValueReloads() const override { return hosted->GetRequests().paramsRescanValues - rescanBaseline; }

private:
  static constexpr clap_plugin_descriptor_t kDescriptor = {
      CLAP_VERSION_INIT, "test.korvel", "Korvel", "", "", "", "", "1", "", nullptr};
  Korvel* korvel = nullptr;
  std::unique_ptr<ClapHostedPlugin> hosted;
  int baseline = 0;
  int rescanBaseline = 0;
};

struct Edit
{
  const char* name;
  std::function<void(HostUnderTest&)> prepare; ///< before the edit; its notices are not counted
  std::function<void(HostUnderTest&)> run;
  int valueReloads; ///< expected requests to re-read the values
};

void learnCutoff(HostUnderTest& host)
{
  const int32_t param = par_main_cutoff_hz;
  host.Plugin().SendArbitraryMsgFromUI(midi_cc::kCCLearn, -1, sizeof param, &param);
}

void nothing(HostUnderTest&) {}

const std::vector<Edit>& edits()
{
  static const std::vector<Edit> all = {
      {"CC learned", nothing,
       [](HostUnderTest& host) {
         learnCutoff(host);
         host.SendCc(kLearnedCc, 64);
       },
       0},
      {"morph point written", nothing,
       [](HostUnderTest& host) {
         morph::Values values{};
         values.fill(0.25);
         host.Plugin().morph()->writePoints(1u, values, std::nullopt, {});
       },
       0},
      {"user tab rearranged", nothing,
       [](HostUnderTest& host) {
         std::vector<ui::UserTabSlot> slots = host.Plugin().editor().state().userTabSlots;
         ASSERT_FALSE(slots.empty());
         slots.pop_back();
         host.Plugin().editor().userTabChanged(slots, false);
       },
       0},
      // A new instance plays the morph, which refuses presets: the user switches it off first.
      {"preset loaded", [](HostUnderTest& host) { host.Plugin().SendParameterValueFromUI(par_morph_active, 0.0); },
       [](HostUnderTest& host) { host.Plugin().presetManager()->loadIndex(2); }, 1},
      // A point chosen alone in a period the editor began pushed its sound into the parameters:
      // switched off by the host, the period ends at the tick with the sound from before it.
      {"morph period ended",
       [](HostUnderTest& host) {
         host.Plugin().SendParameterValueFromUI(par_morph_active, 0.0);
         host.Idle();
         host.Plugin().SendParameterValueFromUI(par_morph_active, 1.0);
         host.Plugin().morph()->selectPoint(2);
       },
       [](HostUnderTest& host) { host.Plugin().SetParameterValueFromHost(par_morph_active, 0.0, -1); }, 1},
  };
  return all;
}

std::vector<std::unique_ptr<HostUnderTest>> bothHosts()
{
  std::vector<std::unique_ptr<HostUnderTest>> hosts;
  hosts.push_back(std::make_unique<Vst3Host>());
  hosts.push_back(std::make_unique<ClapHost>());
  return hosts;
}
} // namespace

TEST(StateChangeNotice, EachEditOutsideAParameterGestureMarksTheHostsSessionOnceFromTheIdleTick)
{
  for (const Edit& edit : edits())
    for (auto& host : bothHosts())
    {
      SCOPED_TRACE(std::string(edit.name) + (dynamic_cast<Vst3Host*>(host.get()) ? " (VST3)" : " (CLAP)"));
      edit.prepare(*host);
      host->Idle();
      host->ForgetNotices();
      const std::vector<uint8_t> before = host->SaveState();
      edit.run(*host);
      host->Idle();
      host->Idle();
      EXPECT_NE(host->SaveState(), before); // the edit is one the saved state holds
      EXPECT_EQ(host->DirtyNotices(), 1);
      EXPECT_EQ(host->ValueReloads(), edit.valueReloads);
    }
}

TEST(StateChangeNotice, AControllerThatCompletesALearnOnTheAudioThreadIsPassedOnFromTheIdleTick)
{
  for (auto& host : bothHosts())
  {
    learnCutoff(*host); // arming records an undo step of the mapping: the host hears of it
    host->Idle();
    ASSERT_EQ(host->DirtyNotices(), 1);
    host->SendCc(kLearnedCc, 64); // the audio thread: nothing is called from here
    EXPECT_EQ(host->DirtyNotices(), 1);
    host->Idle();
    EXPECT_EQ(host->Plugin().ccMediator().map().ccForParam(par_main_cutoff_hz), kLearnedCc);
    EXPECT_EQ(host->DirtyNotices(), 2);
  }
}

TEST(StateChangeNotice, AStateSavedInTheBlockAfterALearnHoldsTheLearnedBinding)
{
  for (size_t kind = 0; kind < 2; ++kind)
  {
    auto sources = bothHosts();
    auto targets = bothHosts();
    learnCutoff(*sources[kind]);
    sources[kind]->SendCc(kLearnedCc, 64); // bound on the audio thread; no idle tick has merged it
    ASSERT_TRUE(targets[kind]->LoadState(sources[kind]->SaveState()));
    targets[kind]->SendCc(kLearnedCc, 0);
    EXPECT_EQ(targets[kind]->Plugin().GetParam(par_main_cutoff_hz)->GetNormalized(), 0.0) << kind;
  }
}

TEST(StateChangeNotice, AStateTheHostLoadsMarksNothing)
{
  for (size_t kind = 0; kind < 2; ++kind)
  {
    auto sources = bothHosts();
    auto targets = bothHosts();
    learnCutoff(*sources[kind]);
    ASSERT_TRUE(targets[kind]->LoadState(sources[kind]->SaveState()));
    targets[kind]->Idle();
    EXPECT_EQ(targets[kind]->DirtyNotices(), 0) << kind;
  }
}
