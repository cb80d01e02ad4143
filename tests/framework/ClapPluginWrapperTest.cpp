// Drives a small plug-in through the CLAP wrapper with our host side, as a host would.
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPluginWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr clap_id kIdBase = 1000; // host ids differ from indices, as in the product

// Mono or stereo, with MIDI input.
PluginConfig loggingConfig()
{
  PluginConfig config;
  config.nParams = 2;
  config.channelIOStr = "1-1 2-2";
  config.plugDoesMidiIn = true;
  return config;
}

// Appends one line per callback to a log owned by the fixture, so tests compare the exact order of
// calls.
struct LoggingPlugin : PluginBase
{
  std::vector<std::string>& log;
  bool editFromAudio = false;
  bool editOnHostChange = false; ///< a host change of parameter 0 sets parameter 1 too

  explicit LoggingPlugin(std::vector<std::string>& sharedLog)
    : PluginBase(loggingConfig()),
      log(sharedLog)
  {
    GetParam(0)->InitDouble("gain", 0, -10, 10, 0.1);
    GetParam(1)->InitEnum("mode", 0, {"a", "b", "c"});
  }
  // Host ids are the index plus `kIdBase`, and any id outside those two maps to -1.
  uint32_t GetParamHostId(int idx) const override { return kIdBase + static_cast<uint32_t>(idx); }
  int GetParamIdxFromHostId(uint32_t id) const override
  {
    return id >= kIdBase && id < kIdBase + 2 ? static_cast<int>(id - kIdBase) : -1;
  }
  void OnParamChange(int idx, EParamSource source, int offset) override
  {
    // The source is logged as its number, and an offset of -1 marks a change that came with no
    // block.
    log.push_back("param " + std::to_string(idx) + " src " + std::to_string(source) + " at " + std::to_string(offset));
    if (editOnHostChange && source == kHost && idx == 0)
      editParamOne();
  }
  // Sends a full gesture for parameter 1: begin, the value 1.0, then end.
  void editParamOne()
  {
    BeginInformHostOfParamChange(1);
    InformHostOfParamChange(1, 1.0);
    EndInformHostOfParamChange(1);
  }
  void ProcessMidiMsg(const IMidiMsg& msg) override
  {
    log.push_back("midi " + std::to_string(msg.StatusMsg()) + " " + std::to_string(msg.mData1) + " " +
                  std::to_string(msg.mData2) + " at " + std::to_string(msg.mOffset));
  }
  void OnReset() override { log.push_back("reset " + std::to_string(static_cast<int>(GetSampleRate()))); }
  void OnActivate(bool active) override { log.push_back(active ? "activate" : "deactivate"); }
  // Doubles each input into the output. For the fixture's stereo block, 0.25 becomes 0.5 and -0.5
  // becomes -1.0.
  void ProcessBlock(sample** in, sample** out, int n) override
  {
    for (int c = 0; c < NChannelsConnected(kOutput); ++c)
      for (int i = 0; i < n; ++i)
      {
        in[c][i] *= 2.0; // processing in place in the inputs must not reach the host's buffers
        out[c][i] = in[c][i];
      }
    if (editFromAudio) // for example a bound MIDI controller setting a parameter
      editParamOne();
  }
};

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT, "test.plugin", "test", "", "", "", "", "1.0", "", nullptr};

class ClapPluginWrapperTest : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    hosted = ClapHostedPlugin::CreateWith(
        [this](const clap_host_t* host) {
          auto owned = std::make_unique<LoggingPlugin>(log);
          plugin = owned.get();
          return (new ClapPluginWrapper(&kDescriptor, host, std::move(owned)))->GetClapPlugin();
        },
        error);
    ASSERT_TRUE(hosted) << error;
  }

  // Runs one block of n frames, 16 by default, with left inputs at 0.25 and right inputs at -0.5.
  clap_process_status process(const ClapInputEventList& events, ClapOutputEventList& out, uint32_t n = 16)
  {
    std::vector<float> l(n, 0.25f), r(n, -0.5f), ol(n), orr(n);
    float* in[] = {l.data(), r.data()};
    float* outs[] = {ol.data(), orr.data()};
    return hosted->Process(in, 2, outs, 2, n, events, out);
  }

  std::vector<std::string> log;
  LoggingPlugin* plugin = nullptr;
  std::unique_ptr<ClapHostedPlugin> hosted;
};
} // namespace

TEST_F(ClapPluginWrapperTest, ActivationRunsTheResetPassThenOnReset)
{
  ASSERT_TRUE(hosted->Activate(44100, 1, 32));
  // Activation logs "activate", then a change of each parameter with no offset, then the reset
  // with the sample rate as a whole number.
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "param 0 src 0 at -1", "param 1 src 0 at -1", "reset 44100"}));
  EXPECT_FALSE(hosted->Activate(48000, 1, 32)); // already active
  hosted->Deactivate();
  EXPECT_EQ(log.back(), "deactivate");
}

TEST_F(ClapPluginWrapperTest, ParameterEventsComeBeforeMidiAndKeepTheirOffsets)
{
  ASSERT_TRUE(hosted->Activate(48000, 1, 16));
  log.clear();
  ClapInputEventList events;
  events.AddNoteOn(2, 3, 60, 1.0);
  events.AddMidi(4, 0xB1, 7, 100);
  events.AddParamValue(9, kIdBase + 1, 2.0);
  events.AddNoteOff(40, 3, 60); // past the block: delivered at its last sample
  events.AddParamValue(5, 77, 1.0); // no such parameter
  ClapOutputEventList out;
  EXPECT_EQ(process(events, out), CLAP_PROCESS_CONTINUE);
  // Traced: the parameter event at frame 9 comes first, before earlier MIDI. A velocity of 1.0
  // becomes 127. Status 0xB1 is logged as 11. The note off at frame 40, past the 16-frame block,
  // arrives at 15, and id 77 names no parameter and is skipped.
  EXPECT_EQ(log,
            (std::vector<std::string>{"param 1 src 1 at 9", "midi 9 60 127 at 2", "midi 11 7 100 at 4",
                                      "midi 8 60 0 at 15"}));

  log.clear();
  events.Clear();
  events.AddNoteOn(0, 0, 61, std::nan(""));
  events.AddNoteOn(1, 0, 62, -HUGE_VAL);
  events.AddNoteOn(2, 0, 63, 0.5);
  process(events, out);
  // A NaN velocity becomes 127, minus infinity becomes 1, and 0.5 becomes 64.
  EXPECT_EQ(log, (std::vector<std::string>{"midi 9 61 127 at 0", "midi 9 62 1 at 1", "midi 9 63 64 at 2"}));
  EXPECT_EQ(plugin->GetParam(1)->Value(), 2.0);
}

TEST_F(ClapPluginWrapperTest, ProcessingWorksOnCopiesOfTheHostInputs)
{
  ASSERT_TRUE(hosted->Activate(48000, 1, 8));
  std::vector<float> l(8, 0.25f), r(8, -0.5f), ol(8), orr(8);
  float* in[] = {l.data(), r.data()};
  float* outs[] = {ol.data(), orr.data()};
  ClapOutputEventList out;
  hosted->Process(in, 2, outs, 2, 8, ClapInputEventList(), out);
  EXPECT_EQ(ol, std::vector<float>(8, 0.5f));
  EXPECT_EQ(orr, std::vector<float>(8, -1.0f));
  // The host's left input keeps its values, even though `ProcessBlock` doubled its inputs in
  // place.
  EXPECT_EQ(l, std::vector<float>(8, 0.25f));
}

TEST_F(ClapPluginWrapperTest, EditorEditsReachTheHostOnFlushUnderStableIds)
{
  plugin->BeginInformHostOfParamChangeFromUI(0);
  plugin->SendParameterValueFromUI(0, 0.75);
  plugin->EndInformHostOfParamChangeFromUI(0);
  // An edit from the editor asks the host for a flush rather than waiting for a block.
  EXPECT_GE(hosted->GetRequests().flush, 1);

  ClapOutputEventList out;
  hosted->Flush(ClapInputEventList(), out);
  const auto events = out.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(events[1]->type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(events[2]->type, CLAP_EVENT_PARAM_GESTURE_END);
  const auto& value = *reinterpret_cast<const clap_event_param_value_t*>(events[1]);
  EXPECT_EQ(value.param_id, kIdBase);
  // The normalized 0.75 maps onto the range -10 to 10 as -10 + 0.75 × 20 = 5.
  EXPECT_DOUBLE_EQ(value.value, 5.0); // plain value
  out.Clear();
  hosted->Flush(ClapInputEventList(), out);
  EXPECT_TRUE(out.Events().empty()); // sent once
}

TEST_F(ClapPluginWrapperTest, EditsMadeOnTheAudioThreadGoOutWithTheirBlock)
{
  ASSERT_TRUE(hosted->Activate(48000, 1, 16));
  plugin->editFromAudio = true;
  ClapOutputEventList out;
  process(ClapInputEventList(), out);
  const auto events = out.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1]->type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(reinterpret_cast<const clap_event_param_value_t*>(events[1])->param_id, kIdBase + 1);
  // The edit from the audio thread went straight into this block's output events.
  EXPECT_EQ(hosted->GetRequests().flush, 0); // nothing was queued for a later flush
}

TEST_F(ClapPluginWrapperTest, LatencyChangesWhileActiveAskForARestart)
{
  ASSERT_TRUE(hosted->Activate(48000, 1, 16));
  plugin->SetLatency(7);
  // While active, a latency change asks for a restart instead of reporting the new latency. The
  // report comes with the next activation.
  EXPECT_EQ(hosted->GetRequests().restart, 1);
  EXPECT_EQ(hosted->GetRequests().latencyChanged, 0);
  hosted->Deactivate();
  ASSERT_TRUE(hosted->Activate(48000, 1, 16));
  EXPECT_EQ(hosted->GetRequests().latencyChanged, 1);
  EXPECT_EQ(hosted->LatencySamples(), 7u);
}

TEST_F(ClapPluginWrapperTest, HostChangesReachTheEditorOnTheIdleTimer)
{
  struct View : IEditorView
  {
    std::vector<std::pair<int, double>> values;
    void SetControlValuesFromDelegate(int idx, double value, bool) override { values.emplace_back(idx, value); }
    void SetAllControlsDirty() override {}
  } view;
  plugin->SetEditorView(&view);
  ASSERT_TRUE(hosted->Activate(48000, 1, 16));
  ClapInputEventList events;
  events.AddParamValue(0, kIdBase, -3.0);
  ClapOutputEventList out;
  process(events, out);
  // The view receives the change only when the idle timers run.
  EXPECT_TRUE(view.values.empty()); // never from the audio thread
  hosted->RunTimers();
  EXPECT_EQ(view.values, (std::vector<std::pair<int, double>>{{0, -3.0}}));
  plugin->SetEditorView(nullptr);
}

TEST_F(ClapPluginWrapperTest, MalformedOrForeignEventsAreSkipped)
{
  ASSERT_TRUE(hosted->Activate(48000, 1, 16));
  log.clear();
  // The header's size covers only the header, so this event is truncated. The next one uses event
  // space 7, and the third carries a NaN value.
  clap_event_param_value_t truncated{};
  truncated.header = {sizeof(clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  truncated.param_id = kIdBase;
  truncated.value = 1.0;
  clap_event_midi_t foreign{};
  foreign.header = {sizeof(foreign), 0, 7, CLAP_EVENT_MIDI, 0};
  foreign.data[0] = 0x90;
  foreign.data[1] = 60;
  foreign.data[2] = 1;
  clap_event_param_value_t notANumber{};
  notANumber.header = {sizeof(notANumber), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  notANumber.param_id = kIdBase;
  notANumber.value = std::nan("");
  // The list claims four events, and the fourth entry is null.
  const clap_event_header_t* raw[] = {&truncated.header, &foreign.header, &notANumber.header, nullptr};
  clap_input_events_t in{raw, [](const clap_input_events_t*) { return 4u; },
                         [](const clap_input_events_t* list, uint32_t i) {
                           return static_cast<const clap_event_header_t* const*>(list->ctx)[i];
                         }};
  std::vector<float> l(16), r(16);
  float* buffers[] = {l.data(), r.data()};
  ClapOutputEventList out;
  clap_audio_buffer_t audio{buffers, nullptr, 2, 0, 0};
  clap_audio_buffer_t audioOut{buffers, nullptr, 2, 0, 0};
  clap_process_t process{-1, 16, nullptr, &audio, &audioOut, 1, 1, &in, out.Get()};
  ASSERT_TRUE(hosted->StartProcessing());
  EXPECT_EQ(hosted->Plugin().process(&hosted->Plugin(), &process), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(log.empty());
  // Nothing was logged and parameter 0 kept its value, so every event was skipped.
  EXPECT_EQ(plugin->GetParam(0)->Value(), 0.0);
}

namespace
{
/// One raw block of 16 frames as a host hands it over: stereo in, stereo out (NaN until written),
/// optional event lists.
struct RawBlock
{
  // The outputs start as NaN, so `Silent` is true only when the plug-in wrote zeros.
  std::vector<float> l = std::vector<float>(16, 0.25f), r = std::vector<float>(16, 0.25f);
  std::vector<float> ol = std::vector<float>(16, std::nanf("")), orr = std::vector<float>(16, std::nanf(""));
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {ol.data(), orr.data()};
  clap_audio_buffer_t audioIn{in, nullptr, 2, 0, 0};
  clap_audio_buffer_t audioOut{out, nullptr, 2, 0, 0};
  clap_process_t process{-1, 16, nullptr, &audioIn, &audioOut, 1, 1, nullptr, nullptr};

  clap_process_status Run(const clap_plugin_t& p)
  {
    // Refills the left output with NaN before each call, so a stale result cannot pass.
    std::fill(ol.begin(), ol.end(), std::nanf(""));
    return p.process(&p, &process);
  }
  bool Silent() const
  {
    return std::all_of(ol.begin(), ol.end(), [](float x) { return x == 0.0f; }) &&
        std::all_of(orr.begin(), orr.end(), [](float x) { return x == 0.0f; });
  }
};
} // namespace

TEST_F(ClapPluginWrapperTest, CallsOutOfOrderAreRefusedOrHarmless)
{
  // Raw calls, as a careless host may make them.
  const clap_plugin_t& p = hosted->Plugin();
  RawBlock block;
  p.deactivate(&p); // without activate
  p.stop_processing(&p);
  p.reset(&p); // nothing to reset while inactive
  EXPECT_FALSE(p.start_processing(&p));
  // Before activation, processing fails, the plug-in writes silence, and none of the calls above
  // reached it.
  EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(block.Silent());
  EXPECT_TRUE(log.empty());

  // Sample rates of zero, below zero, NaN or infinity are refused.
  for (double rate : {0.0, -48000.0, std::nan(""), HUGE_VAL})
    EXPECT_FALSE(p.activate(&p, rate, 1, 16)) << rate;
  ASSERT_TRUE(p.activate(&p, 48000, 1, 16));
  EXPECT_FALSE(p.activate(&p, 44100, 1, 16)); // twice: refused, the first activation stands
  EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR); // active but not processing
  EXPECT_TRUE(block.Silent());
  ASSERT_TRUE(p.start_processing(&p));
  EXPECT_EQ(block.Run(p), CLAP_PROCESS_CONTINUE);
  // 0.25 doubled, so this block really was processed.
  EXPECT_EQ(block.ol[0], 0.5f);
  p.stop_processing(&p);
  EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR);

  ASSERT_TRUE(p.start_processing(&p));
  p.deactivate(&p); // without stop_processing: processing ends with the activation
  p.deactivate(&p);
  EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR);
  // A single activate, deactivate and reset in the log shows that the refused and repeated calls
  // logged nothing.
  EXPECT_EQ(std::count(log.begin(), log.end(), "activate"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "deactivate"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "reset 48000"), 1);

  const int timers = hosted->NTimers();
  EXPECT_TRUE(p.init(&p)); // a second init registers no second idle timer
  EXPECT_EQ(hosted->NTimers(), timers);
}

TEST(ClapPluginWrapperLifetime, DestroyingAnActivePluginDeactivatesItFirst)
{
  // A minimal host with no extensions and callbacks that do nothing, used without the host side.
  clap_host_t host{};
  host.clap_version = CLAP_VERSION_INIT;
  host.name = host.vendor = host.url = host.version = "";
  host.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
  host.request_restart = host.request_process = host.request_callback = [](const clap_host_t*) {};
  std::vector<std::string> log;
  const clap_plugin_t* p =
      (new ClapPluginWrapper(&kDescriptor, &host, std::make_unique<LoggingPlugin>(log)))->GetClapPlugin();
  ASSERT_TRUE(p->init(p));
  ASSERT_TRUE(p->activate(p, 48000, 1, 16));
  ASSERT_TRUE(p->start_processing(p));
  // The plug-in is destroyed while it is still processing.
  p->destroy(p);
  EXPECT_EQ(log.back(), "deactivate");
}

TEST_F(ClapPluginWrapperTest, EditsMadeWhileTheHostFlushesGoToThatFlushsEvents)
{
  ASSERT_TRUE(hosted->Activate(48000, 1, 16));
  plugin->editOnHostChange = true;
  ClapInputEventList events;
  events.AddParamValue(0, kIdBase, 1.0);
  ClapOutputEventList out;
  // The host change of parameter 0 makes the plug-in edit parameter 1 during the flush, and that
  // edit goes into this flush's output.
  hosted->Flush(events, out);
  ASSERT_EQ(out.Events().size(), 3u); // gesture begin, value, gesture end of parameter 1
  EXPECT_EQ(reinterpret_cast<const clap_event_param_value_t*>(out.Events()[1])->param_id, kIdBase + 1);
  EXPECT_EQ(hosted->GetRequests().flush, 0); // nothing waits in the queue the editor's thread feeds
}

TEST_F(ClapPluginWrapperTest, ParameterQueriesRefuseWhatNamesNoParameterOrValue)
{
  const clap_plugin_params_t& params = *hosted->Params();
  const clap_plugin_t& p = hosted->Plugin();
  clap_param_info_t info{};
  // Only indices 0 and 1 name parameters.
  for (uint32_t index : {2u, 1000u, 0x80000000u, UINT32_MAX})
    EXPECT_FALSE(params.get_info(&p, index, &info)) << index;
  char text[32] = "untouched";
  for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    EXPECT_FALSE(params.value_to_text(&p, kIdBase, value, text, sizeof(text))) << value;
  // Non-finite numbers, text with a unit, an overflowing exponent and empty text all fail.
  for (const char* bad : {"nan", "inf", "-inf dB", "1e999", ""})
    EXPECT_EQ(hosted->TextToValue(kIdBase, bad), std::nullopt) << bad;
  // 1e300 is a finite number above the range, so it is clamped to the upper bound of 10.
  EXPECT_EQ(hosted->TextToValue(kIdBase, "1e300"), 10.0); // a real number out of range: the bound
}
