// The UI thread edits the CC map while an audio thread runs controller messages through the
// mediator. Meant for ThreadSanitizer and AddressSanitizer; in a plain build it checks that the
// two threads finish with a consistent map.
#include "CcTestSupport.h"

#include "core/Korvel.h"
#include "midi_cc/CCMessageTag.h"

#include "framework/plugin/EParamSource.h"
#include "framework/plugin/IByteChunk.h"
#include "framework/plugin/IParam.h"
#include "midi_cc/CCMediator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{

// A plug-in whose calls only count, safe on both threads.
struct QuietPlug : CcModState, cc_test::LinearParams
{
  void OnParamChange(int, EParamSource, int) { handlerCalls.fetch_add(1, std::memory_order_relaxed); }
  void OnParamChangeUI(int, EParamSource) {}
  void BeginInformHostOfParamChange(int) { hostCalls.fetch_add(1, std::memory_order_relaxed); }
  void EndInformHostOfParamChange(int) { hostCalls.fetch_add(1, std::memory_order_relaxed); }
  void InformHostOfParamChange(int, double) { hostCalls.fetch_add(1, std::memory_order_relaxed); }
  void SendParameterValueFromDelegate(int, double, bool) { ++editorCalls; }
  CcModState& ccState() { return *this; }
  const CcModState& ccState() const { return *this; }
  bool cutoffTracked(int p) const { return p == par_main_cutoff_hz && GetTracking(); }
  bool paramChangeNeedsUiThread(int p) const { return p == par_morph_x; }
  bool GetTracking() const { return tracking.load(std::memory_order_relaxed); }

  std::atomic<int> handlerCalls{0}, hostCalls{0};
  std::atomic<bool> tracking{false};
  int editorCalls = 0; // UI thread only
};

} // namespace

TEST(CCMapThreads, UiEditsWhileTheAudioThreadAppliesControllers)
{
  QuietPlug plug;
  CCMediator<QuietPlug> mediator(plug);
  CCMap& map = mediator.map();
  std::atomic<bool> done{false};
  std::atomic<int> processed{0};
  // Lets the audio thread run some messages, so that the two threads really overlap.
  const auto waitForAudio = [&] {
    const int seen = processed.load(std::memory_order_acquire);
    while (processed.load(std::memory_order_acquire) < seen + 8)
      std::this_thread::yield();
  };

  std::thread audio([&] {
    int i = 0;
    while (!done.load(std::memory_order_acquire))
    {
      const IMidiMsg msg = cc_test::ccMsg(i % 8, (i * 37) % 128, 1 + i % 3);
      mediator.setTrackerCcChannel(i % 3, i % 4); // host automation of a tracker's CC channel
      (void)mediator.setsParameter(msg);
      if (map.learnArmedForAudio())
        mediator.applyMidiCCWhileLearning(msg);
      else
        mediator.applyMidiCC(msg);
      (void)plug.modulatedValue(par_main_cutoff_hz, 1000.0, *plug.GetParam(par_main_cutoff_hz));
      ++i;
      processed.store(i, std::memory_order_release);
    }
  });

  for (int round = 0; round < 3000; ++round)
  {
    const int param = 10 + round % 20;
    switch (round % 9)
    {
      case 0: map.startLearn(param, static_cast<uint8_t>(round % 2)); break;
      case 1: map.cancelLearn(); break;
      case 2: cc_test::fill(map, {{param, round % 8, 0.1, 0.9, 0}, {param + 1, (round + 3) % 8, 0.0, 1.0, 2}}); break;
      case 3: map.removeParam(param); break;
      case 4:
        map.setEntryRange(map.bindings().empty() ? 0 : map.bindings().begin()->second.front().param, 0.3, 0.6);
        break;
      case 5: map.swapParams(57, 58); break;
      case 6: {
        IByteChunk chunk;
        map.serialize(chunk);
        map.unserialize(chunk, 0, 66304);
        break;
      }
      case 7: map.clearAll(); break;
      case 8:
        plug.setCcMode(param, round % 2);
        plug.setModDepth(ccModRow(par_main_cutoff_hz), (round % 5) * 0.25);
        plug.tracking.store(round % 4 == 0, std::memory_order_relaxed);
        break;
    }
    mediator.onIdle();
    if (round % 16 == 0)
      waitForAudio();
  }
  done.store(true, std::memory_order_release);
  audio.join();
  mediator.onIdle();

  for (const auto& [cc, list] : map.bindings())
    for (const CCBinding& b : list)
    {
      EXPECT_TRUE(isSoundBinding(b));
      EXPECT_GE(b.param, 0);
    }
  EXPECT_GT(plug.hostCalls.load() + plug.handlerCalls.load(), 0);
}

// The same with the whole plug-in: blocks with controller messages on an audio thread while the
// UI thread sends the controls' CC messages, reads the mapping and runs the idle tick.
TEST(CCMapThreads, ThePlugInsAudioThreadAgainstItsControlsAndIdleTick)
{
  Korvel plugin{InstanceInfo{}};
  constexpr int kBlock = 128;
  plugin.SetSampleRateAndBlockSize(48000.0, kBlock);
  plugin.SetChannelConnections(2, 2);
  plugin.ResetAllParams();
  plugin.OnActivate(true);
  plugin.OnReset();
  midi_cc::CCBindings bindings;
  bindings[1].push_back({par_main_cutoff_hz, 1, 0.0, 1.0, 0});
  bindings[2].push_back({par_main_drive, 2, 0.0, 1.0, 0});
  plugin.ccMediator().map().replace(std::move(bindings));
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};

  std::thread audio([&] {
    std::vector<double> l(kBlock, 0.1), r(kBlock, 0.1), ol(kBlock), orr(kBlock);
    double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), orr.data()};
    for (int i = 0; !done.load(std::memory_order_acquire); ++i)
    {
      plugin.ProcessMidiMsg(cc_test::ccMsg(1 + i % 3, (i * 13) % 128));
      plugin.ProcessBlock(in, out, kBlock);
      blocks.store(i + 1, std::memory_order_release);
    }
  });

  const auto send = [&](int tag, int32_t param) {
    const int32_t payload[2] = {param, 0};
    plugin.OnMessage(tag, -1, 8, payload);
  };
  for (int round = 0; round < 300; ++round)
  {
    const int param = round % 2 ? par_main_cutoff_hz : par_main_drive;
    switch (round % 6)
    {
      case 0: send(midi_cc::kCCLearn, par_main_resonance); break;
      case 1: send(midi_cc::kCCModulate, param); break;
      case 2: send(midi_cc::kCCAbsolute, param); break;
      case 3: send(midi_cc::kCCCancelLearn, par_main_resonance); break;
      case 4: {
        IByteChunk mapping;
        plugin.stateCodec().writeMappingPart(mapping);
        plugin.stateCodec().readMappingPart(mapping);
        break;
      }
      case 5: send(midi_cc::kCCToggleBipolar, param); break;
    }
    plugin.OnIdle();
    const int seen = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < seen + 1)
      std::this_thread::yield();
  }
  done.store(true, std::memory_order_release);
  audio.join();
  EXPECT_GT(blocks.load(), 300);
}

// A tracker's channel set on the audio thread decides the controller messages that follow it,
// however the idle tick's publishing interleaves: each message on the channel just set acts, and
// none on the channel before does. Counted over many blocks in a plain build; the interleavings
// are what ThreadSanitizer looks at.
TEST(CCMapThreads, ATrackerChannelSetOnTheAudioThreadDecidesTheNextControllerExactly)
{
  CCMap map;
  cc_test::fill(map, {{kTrackedCutoffs[0], 7, 0.0, 1.0, 0}, {par_main_drive, 7, 0.0, 1.0, 0}});
  constexpr int kBlocks = 200000;
  std::atomic<bool> done{false};
  int wrong = 0;
  std::thread audio([&] {
    for (int block = 0; block < kBlocks; ++block)
    {
      const int32_t channel = 1 + block % 2;
      map.setCutoffChannel(0, channel);
      // The cutoff answers the channel just set; the other binding answers every channel.
      for (const int32_t sent : {channel, 3 - channel})
      {
        bool cutoff = false;
        map.onControlChange(7, 0.5, sent, [&](const CCTarget& t) { cutoff |= t.param == kTrackedCutoffs[0]; });
        wrong += cutoff != (sent == channel);
      }
    }
    done.store(true, std::memory_order_release);
  });
  while (!done.load(std::memory_order_acquire))
  {
    map.applyCutoffChannels(); // the idle tick
    (void)map.takeChanged();
  }
  audio.join();
  EXPECT_EQ(wrong, 0);
}
