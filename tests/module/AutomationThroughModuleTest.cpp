// What is heard follows the host's events, whatever the main thread does: the morph switch
// (automated, or by a controller bound to it), a note tracker switched off mid-render, a tracker's
// CC channel however it is set, and a controller bound to a parameter, heard from its 16-frame span
// at any block size; through the CLAP module and the VST3 module (no editor). Every block is
// processed on a thread other than the main one; one host never runs the plug-in's timers (CLAP)
// or its run loop (VST3), the other runs them after every block.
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
constexpr int kController = 74;
constexpr int kSpan = 16;

/// One event of a render: a parameter's plain value, or a value (0-127) of controller 74.
struct Event
{
  int64_t frame; ///< from the start of the render; -1: set before processing starts (CLAP only)
  int param; ///< -1 for the controller
  double value;
  int channel = 1; ///< the controller's MIDI channel, 1 to 16
};
using Script = std::vector<Event>;

enum class Module
{
  kClap,
  kVst3
};

/// The host of a render: the module, the host's block size and whether the host ticks after every block.
struct RenderHost
{
  Module kind;
  uint32_t block = kFrames;
  bool ticks = false;
};

const char* nameOf(Module kind) { return kind == Module::kClap ? "CLAP" : "VST3"; }

/// A saw with a slow sweep, so every filter setting is heard.
float input(int64_t frame)
{
  const double t = static_cast<double>(frame) / kRate;
  const double phase = (80.0 + 2000.0 * t) * t;
  return static_cast<float>(0.5 * (2.0 * (phase - std::floor(phase)) - 1.0));
}

/// A parameter's plain value as a normalised one.
double normalized(int param, double plain)
{
  static const Korvel definitions(InstanceInfo{});
  return definitions.GetParam(param)->ToNormalized(plain);
}

/// A saved state with the morph on or off (a new instance's sounds are drawn at random) and, for
/// boundParam, controller 74 bound to it (absolute over the full range, any channel); trackerOn
/// switches the main cutoff's note tracker on, and the main tracker's CC channel parameter says
/// ccChannel while the binding answers every channel (a state saved before the binding followed it).
std::vector<uint8_t> savedState(bool morphOn, int boundParam = -1, bool trackerOn = false, int ccChannel = 0)
{
  Korvel source(InstanceInfo{});
  source.SetParameterValueFromHost(par_morph_active, morphOn ? 1.0 : 0.0, -1);
  source.SetParameterValueFromHost(par_main_midi_note_on, trackerOn ? 1.0 : 0.0, -1);
  source.GetParam(par_main_midi_cc_channel)->Set(ccChannel); // the parameter alone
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

/// The events of script in [from, from + n), with their offsets from `from`.
template <class Add>
void eventsOfBlock(const Script& script, int64_t from, uint32_t n, Add&& add)
{
  for (const Event& e : script)
    if (e.frame >= from && e.frame < from + n)
      add(e, static_cast<uint32_t>(e.frame - from));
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

  /// length frames of the input through the module, in host blocks of run.block frames.
  Rendered render(const RenderHost& run, const std::vector<uint8_t>& state, const Script& script,
                  int64_t length = kBlocks * kFrames)
  {
    return run.kind == Module::kClap ? renderClap(run, state, script, length) : renderVst3(run, state, script, length);
  }

  Rendered renderClap(const RenderHost& run, const std::vector<uint8_t>& state, const Script& script, int64_t length)
  {
    auto plugin = makePlugin();
    if (!plugin)
      return {};
    EXPECT_TRUE(plugin->LoadState(state));
    ClapInputEventList setup;
    eventsOfBlock(script, -1, 1, [&](const Event& e, uint32_t) {
      setup.AddParamValue(0, kParamIds[static_cast<size_t>(e.param)], e.value);
    });
    ClapOutputEventList ignored;
    plugin->Flush(setup, ignored);
    const uint32_t n = run.block;
    EXPECT_TRUE(plugin->Activate(kRate, 1, n));
    Rendered out;
    std::vector<float> l(n), r(n), ol(n), orr(n);
    float* in[] = {l.data(), r.data()};
    float* outs[] = {ol.data(), orr.data()};
    for (int64_t at = 0; at < length; at += n)
    {
      for (uint32_t i = 0; i < n; ++i)
        r[i] = -(l[i] = input(at + i));
      ClapInputEventList events;
      eventsOfBlock(script, at, n, [&](const Event& e, uint32_t offset) {
        if (e.param >= 0)
          events.AddParamValue(offset, kParamIds[static_cast<size_t>(e.param)], e.value);
        else
          events.AddMidi(offset, static_cast<uint8_t>(0xB0 | (e.channel - 1)), kController,
                         static_cast<uint8_t>(e.value));
      });
      ClapOutputEventList outEvents;
      onAudioThread([&] { plugin->Process(in, 2, outs, 2, n, events, outEvents); });
      if (run.ticks)
        plugin->RunTimers();
      out.left.insert(out.left.end(), ol.begin(), ol.end());
    }
    for (const clap_param_info_t& info : plugin->ParamInfos())
      if (info.id == kParamIds[par_main_cutoff_hz])
        out.cutoffAboveMinimum = plugin->ParamValue(info.id).value_or(-1.0) - info.min_value;
    plugin->Deactivate();
    return out;
  }

  Rendered renderVst3(const RenderHost& run, std::vector<uint8_t> state, const Script& script, int64_t length)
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
    const uint32_t n = run.block;
    EXPECT_TRUE(instance->Start(kRate, static_cast<int32_t>(n)));
    Rendered out;
    std::vector<float> l(n), r(n), ol(n), orr(n);
    const float* in[] = {l.data(), r.data()};
    float* outs[] = {ol.data(), orr.data()};
    auto changes = std::make_unique<vst3test::Changes>();
    auto outChanges = std::make_unique<vst3test::Changes>();
    for (int64_t at = 0; at < length; at += n)
    {
      for (uint32_t i = 0; i < n; ++i)
        r[i] = -(l[i] = input(at + i));
      changes->Clear();
      outChanges->Clear();
      eventsOfBlock(script, at, n, [&](const Event& e, uint32_t offset) {
        if (e.param >= 0)
          changes->Add(kParamIds[static_cast<size_t>(e.param)] & 0x7FFFFFFFu, static_cast<int32_t>(offset),
                       normalized(e.param, e.value));
        else
          changes->Add(vst3::kMidiParamBase + static_cast<vst3::ParamId>((e.channel - 1) * 128 + kController),
                       static_cast<int32_t>(offset), e.value / 127.0);
      });
      onAudioThread([&] {
        EXPECT_EQ(instance->Process(in, outs, static_cast<int32_t>(n), changes.get(), nullptr, outChanges.get()),
                  vst3::kOk);
      });
      if (run.ticks)
        context.Fire();
      out.left.insert(out.left.end(), ol.begin(), ol.end());
    }
    out.cutoffAboveMinimum = instance->controller->getParamNormalized(kParamIds[par_main_cutoff_hz] & 0x7FFFFFFFu);
    instance->Stop();
    return out;
  }

  /// The render without ticks, checked equal to the one with a tick after every block.
  Rendered renderBoth(Module kind, uint32_t block, const std::vector<uint8_t>& state, const Script& script,
                      int64_t length = kBlocks * kFrames)
  {
    Rendered idle = render({kind, block, false}, state, script, length);
    EXPECT_EQ(idle.left, render({kind, block, true}, state, script, length).left) << "ticks change the sound";
    return idle;
  }

  /// The first frame in which a and b differ; their length when none does.
  static int64_t firstDifferentFrame(const std::vector<float>& a, const std::vector<float>& b)
  {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
      ++i;
    return static_cast<int64_t>(i);
  }

  std::unique_ptr<vst3test::Module> vst3Module;
};

} // namespace

TEST_F(AutomationThroughModule, AMorphSwitchPointIsHeardAtItsBlockOrSpanWithOrWithoutTheMainThread)
{
  constexpr int64_t kSwitch = 4 * kFrames;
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
    const Script script = {c.byController ? Event{kSwitch, -1, 127.0 * to} : Event{kSwitch, par_morph_active, to}};
    for (const Module kind : {Module::kClap, Module::kVst3})
    {
      SCOPED_TRACE(std::string(nameOf(kind)) + " " + c.name);
      const Rendered unswitched = render({kind}, state, {});
      const Rendered switched = renderBoth(kind, kFrames, state, script);
      ASSERT_EQ(switched.left.size(), kBlocks * kFrames);
      EXPECT_EQ(firstDifferentFrame(switched.left, unswitched.left), kSwitch);
    }
  }
}

TEST_F(AutomationThroughModule, ATrackerSwitchedOffLetsTheNextControllerSetItsCutoffInThatRender)
{
  constexpr int64_t kTrackerOff = 2 * kFrames, kMove = 5 * kFrames;
  const std::vector<uint8_t> state = savedState(false, par_main_cutoff_hz, true);
  const Script switchedOff = {{kTrackerOff, par_main_midi_note_on, 0.0}};
  Script moved = switchedOff;
  moved.push_back({kMove, -1, 0.0});
  for (const Module kind : {Module::kClap, Module::kVst3})
  {
    SCOPED_TRACE(nameOf(kind));
    const Rendered still = render({kind}, state, switchedOff);
    const Rendered idle = renderBoth(kind, kFrames, state, moved);
    EXPECT_GT(still.cutoffAboveMinimum, 0.0);
    EXPECT_EQ(idle.cutoffAboveMinimum, 0.0); // the controller's value, over the binding's full range
    EXPECT_EQ(firstDifferentFrame(idle.left, still.left), kMove);
  }
}

TEST_F(AutomationThroughModule, ATrackersCcChannelIsTheBindingsFromItsSettingHoweverItIsSet)
{
  // The main tracker's CC channel goes from "all" to 5; then controller 74 (bound to the main
  // cutoff on every channel) comes on channel 1 or on channel 5.
  constexpr int kChannel = 5;
  constexpr int64_t kMove = 3 * kFrames + 2 * kSpan;
  const std::vector<uint8_t> anyChannel = savedState(false, par_main_cutoff_hz);
  struct Case
  {
    const char* name;
    std::vector<uint8_t> state;
    Script set;
    bool clapOnly;
  };
  const Case cases[] = {
      {"set before processing", anyChannel, {{-1, par_main_midi_cc_channel, kChannel}}, true},
      {"automated", anyChannel, {{kFrames + 7, par_main_midi_cc_channel, kChannel}}, false},
      {"in the loaded state", savedState(false, par_main_cutoff_hz, false, kChannel), {}, false},
  };
  for (const Case& c : cases)
    for (const Module kind : {Module::kClap, Module::kVst3})
    {
      if (c.clapOnly && kind != Module::kClap)
        continue;
      SCOPED_TRACE(std::string(nameOf(kind)) + " " + c.name);
      Script oldChannel = c.set, newChannel = c.set;
      oldChannel.push_back({kMove, -1, 0.0, 1});
      newChannel.push_back({kMove, -1, 0.0, kChannel});
      const Rendered unmoved = renderBoth(kind, kFrames, c.state, c.set);
      const Rendered onOld = renderBoth(kind, kFrames, c.state, oldChannel);
      const Rendered onNew = renderBoth(kind, kFrames, c.state, newChannel);
      EXPECT_EQ(onOld.left, unmoved.left);
      EXPECT_GT(onOld.cutoffAboveMinimum, 0.0);
      EXPECT_EQ(firstDifferentFrame(onNew.left, unmoved.left), kMove);
      EXPECT_EQ(onNew.cutoffAboveMinimum, 0.0);
    }
}

TEST_F(AutomationThroughModule, AControllerIsHeardFromItsSpanAtEveryBlockSize)
{
  // Controller 74, bound to a parameter, moves in the second host block at offset 0, inside the
  // block and in its last span.
  constexpr int64_t kLength = 3 * 4096;
  const uint32_t blocks[] = {64, 256, 4096};
  struct Case
  {
    const char* name;
    bool morphOn;
    int param;
    double value;
  };
  const Case cases[] = {{"drive", false, par_main_drive, 127.0}, {"the morph switch", true, par_morph_active, 0.0}};
  for (const Case& c : cases)
  {
    const std::vector<uint8_t> state = savedState(c.morphOn, c.param);
    for (const Module kind : {Module::kClap, Module::kVst3})
      for (const uint32_t n : blocks)
      {
        const Rendered still = render({kind, n}, state, {}, kLength);
        for (const uint32_t offset : {0u, n / 2 + 5, n - kSpan})
        {
          SCOPED_TRACE(std::string(nameOf(kind)) + " " + c.name + ", block " + std::to_string(n) + " offset " +
                       std::to_string(offset));
          const int64_t at = n + offset;
          const Rendered moved = renderBoth(kind, n, state, {{at, -1, c.value}}, kLength);
          const int64_t heard = firstDifferentFrame(moved.left, still.left);
          EXPECT_GE(heard, at / kSpan * kSpan);
          EXPECT_LT(heard, at / kSpan * kSpan + kSpan);
        }
      }
  }
}
