// What is heard follows the host's events at their block, whatever the main thread does: the morph
// switch (automated, or by a controller bound to it) and a note tracker switched off mid-render,
// through the CLAP module and the VST3 module (no editor). Every block is processed on a thread other than the main one; one host never runs
// the plug-in's timers (CLAP) or its run loop (VST3), the other runs them after every block.
#include "KorvelModuleTest.h"
#include "tests/module/Vst3TestHost.h"

#include "framework/clap/ClapEventLists.h"
#include "framework/vst3/Vst3ParamIds.h"
#include "vocab/Params.h"

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace yarvo;

namespace
{

constexpr uint32_t kFrames = 256;
constexpr int kBlocks = 10;
constexpr double kRate = 48000.0;
constexpr int kController = 74;

/// One event of a render: a parameter's normalised value, or a value (0-127) of controller 74 on
/// channel 1.
struct Event
{
  int block;
  uint32_t offset;
  int param; ///< -1 for the controller
  double value;
};
using Script = std::vector<Event>;

enum class Module
{
  kClap,
  kVst3
};

/// A saw with a slow sweep, so every filter setting is heard.
float input(int block, uint32_t i)
{
  const double t = (block * static_cast<double>(kFrames) + i) / kRate;
  const double phase = (80.0 + 2000.0 * t) * t;
  return static_cast<float>(0.5 * (2.0 * (phase - std::floor(phase)) - 1.0));
}

/// A saved state with the morph on or off (a new instance's sounds are drawn at random) and, for
/// boundParam, controller 74 bound to it (absolute over the full range); trackerOn switches the main
/// cutoff's note tracker on.
std::vector<uint8_t> savedState(bool morphOn, int boundParam = -1, bool trackerOn = false)
{
  Korvel source(InstanceInfo{});
  source.SetParameterValueFromHost(par_morph_active, morphOn ? 1.0 : 0.0, -1);
  source.SetParameterValueFromHost(par_main_midi_note_on, trackerOn ? 1.0 : 0.0, -1);
  if (boundParam >= 0)
  {
    midi_cc::CCBindings bindings;
    bindings[kController].push_back({boundParam, kController, 0.0, 1.0, 0});
    source.ccMediator().map().replace(std::move(bindings));
  }
  IByteChunk chunk;
  EXPECT_TRUE(source.SerializeState(chunk));
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

/// A render's left channel and how far the main cutoff is above its minimum at the end (in its
/// plain unit through CLAP, normalised through VST3).
struct Rendered
{
  std::vector<float> left;
  double cutoffAboveMinimum = -1.0;
};

/// Runs one block on a thread of its own, as a host's audio thread.
template <class Block>
void onAudioThread(Block&& block)
{
  std::thread audio(std::forward<Block>(block));
  audio.join();
}

class AutomationThroughModule : public KorvelModuleTest
{
protected:
  void SetUp() override
  {
    KorvelModuleTest::SetUp();
    std::string error;
    vst3Module = vst3test::Module::Load(KORVEL_VST3_PATH, error);
    ASSERT_TRUE(vst3Module) << error;
  }

  Rendered render(Module kind, const std::vector<uint8_t>& state, const Script& script, bool ticks)
  {
    return kind == Module::kClap ? renderClap(state, script, ticks) : renderVst3(state, script, ticks);
  }

  Rendered renderClap(const std::vector<uint8_t>& state, const Script& script, bool ticks)
  {
    auto plugin = makePlugin();
    if (!plugin)
      return {};
    EXPECT_TRUE(plugin->LoadState(state));
    EXPECT_TRUE(plugin->Activate(kRate, 1, kFrames));
    Rendered out;
    std::vector<float> l(kFrames), r(kFrames), ol(kFrames), orr(kFrames);
    float* in[] = {l.data(), r.data()};
    float* outs[] = {ol.data(), orr.data()};
    for (int block = 0; block < kBlocks; ++block)
    {
      for (uint32_t i = 0; i < kFrames; ++i)
        r[i] = -(l[i] = input(block, i));
      ClapInputEventList events;
      for (const Event& e : script)
        if (e.block == block && e.param >= 0)
          events.AddParamValue(e.offset, kParamIds[static_cast<size_t>(e.param)], e.value);
        else if (e.block == block)
          events.AddMidi(e.offset, 0xB0, kController, static_cast<uint8_t>(e.value));
      ClapOutputEventList outEvents;
      onAudioThread([&] { plugin->Process(in, 2, outs, 2, kFrames, events, outEvents); });
      if (ticks)
        plugin->RunTimers();
      out.left.insert(out.left.end(), ol.begin(), ol.end());
    }
    for (const clap_param_info_t& info : plugin->ParamInfos())
      if (info.id == kParamIds[par_main_cutoff_hz])
        out.cutoffAboveMinimum = plugin->ParamValue(info.id).value_or(-1.0) - info.min_value;
    plugin->Deactivate();
    return out;
  }

  Rendered renderVst3(std::vector<uint8_t> state, const Script& script, bool ticks)
  {
    vst3test::Context context;
    std::string error;
    auto instance = vst3test::Instance::Create(*vst3Module->Factory(), &context, error);
    if (!instance)
    {
      ADD_FAILURE() << error;
      return {};
    }
    state.insert(state.end(), 4, 0); // the bypass flag
    EXPECT_EQ(instance->LoadState(state), vst3::kOk);
    EXPECT_TRUE(instance->Start(kRate, kFrames));
    Rendered out;
    std::vector<float> l(kFrames), r(kFrames), ol(kFrames), orr(kFrames);
    const float* in[] = {l.data(), r.data()};
    float* outs[] = {ol.data(), orr.data()};
    auto changes = std::make_unique<vst3test::Changes>();
    auto outChanges = std::make_unique<vst3test::Changes>();
    for (int block = 0; block < kBlocks; ++block)
    {
      for (uint32_t i = 0; i < kFrames; ++i)
        r[i] = -(l[i] = input(block, i));
      changes->Clear();
      outChanges->Clear();
      for (const Event& e : script)
        if (e.block == block && e.param >= 0)
          changes->Add(kParamIds[static_cast<size_t>(e.param)] & 0x7FFFFFFFu, static_cast<int32_t>(e.offset), e.value);
        else if (e.block == block)
          changes->Add(vst3::kMidiParamBase + kController, static_cast<int32_t>(e.offset), e.value / 127.0);
      onAudioThread([&] {
        EXPECT_EQ(instance->Process(in, outs, kFrames, changes.get(), nullptr, outChanges.get()), vst3::kOk);
      });
      if (ticks)
        context.Fire();
      out.left.insert(out.left.end(), ol.begin(), ol.end());
    }
    out.cutoffAboveMinimum = instance->controller->getParamNormalized(kParamIds[par_main_cutoff_hz] & 0x7FFFFFFFu);
    instance->Stop();
    return out;
  }

  /// The first block in which a and b differ; kBlocks when none does.
  static int firstDifferentBlock(const std::vector<float>& a, const std::vector<float>& b)
  {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i])
        return static_cast<int>(i / kFrames);
    return kBlocks;
  }

  std::unique_ptr<vst3test::Module> vst3Module;
};

} // namespace

TEST_F(AutomationThroughModule, AMorphSwitchPointIsHeardAtItsBlockWithOrWithoutTheMainThread)
{
  constexpr int kSwitch = 4;
  struct Case
  {
    const char* name;
    bool startOn;
    bool byController; ///< a controller bound to the switch; else the host's automation point
  };
  const Case cases[] = {{"on to off", true, false},
                        {"off to on", false, false},
                        {"on to off by a controller", true, true},
                        {"off to on by a controller", false, true}};
  for (const Case& c : cases)
  {
    const std::vector<uint8_t> state = savedState(c.startOn, c.byController ? par_morph_active : -1);
    const double to = c.startOn ? 0.0 : 1.0;
    const Script script = {c.byController ? Event{kSwitch, 0, -1, 127.0 * to}
                                          : Event{kSwitch, 0, par_morph_active, to}};
    for (const Module kind : {Module::kClap, Module::kVst3})
    {
      SCOPED_TRACE(std::string(kind == Module::kClap ? "CLAP " : "VST3 ") + c.name);
      const Rendered unswitched = render(kind, state, {}, false);
      const Rendered idle = render(kind, state, script, false);
      const Rendered ticked = render(kind, state, script, true);
      ASSERT_EQ(idle.left.size(), kBlocks * kFrames);
      // A controller acts from the chunk after the span that carries it.
      const int switched = firstDifferentBlock(idle.left, unswitched.left);
      EXPECT_GE(switched, kSwitch);
      EXPECT_LE(switched, c.byController ? kSwitch + 1 : kSwitch);
      EXPECT_EQ(idle.left, ticked.left);
    }
  }
}

TEST_F(AutomationThroughModule, ATrackerSwitchedOffLetsTheNextControllerSetItsCutoffInThatRender)
{
  constexpr int kTrackerOff = 2, kMove = 5;
  const std::vector<uint8_t> state = savedState(false, par_main_cutoff_hz, true);
  const Script switchedOff = {{kTrackerOff, 0, par_main_midi_note_on, 0.0}};
  Script moved = switchedOff;
  moved.push_back({kMove, 0, -1, 0.0});
  for (const Module kind : {Module::kClap, Module::kVst3})
  {
    SCOPED_TRACE(kind == Module::kClap ? "CLAP" : "VST3");
    const Rendered still = render(kind, state, switchedOff, false);
    const Rendered idle = render(kind, state, moved, false);
    const Rendered ticked = render(kind, state, moved, true);
    EXPECT_GT(still.cutoffAboveMinimum, 0.0);
    EXPECT_EQ(idle.cutoffAboveMinimum, 0.0); // the controller's value, over the binding's full range
    // A controller's value reaches the filter from the chunk after the span that carries it.
    const int moved = firstDifferentBlock(idle.left, still.left);
    EXPECT_GE(moved, kMove);
    EXPECT_LE(moved, kMove + 1);
    EXPECT_EQ(idle.left, ticked.left);
  }
}
