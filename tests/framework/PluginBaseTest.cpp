/*
 * Tests PluginBase through a three-parameter plug-in that records each OnParamChange as
 * "index@source" and a host that records each notification as text. It covers how UI, host and
 * reset changes reach OnParamChange and the host, and channel configurations. It also covers state
 * and preset round trips, and editor updates that wait for the next idle tick.
 */
#include "framework/plugin/PluginBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
PluginConfig threeParamConfig()
{
  PluginConfig config;
  config.nParams = 3;
  config.nPresets = 2;
  // "1-1 2-2" is read back as the input/output pairs {1,1} and {2,2}.
  config.channelIOStr = "1-1 2-2";
  return config;
}

struct RecordingHost : IPluginHost
{
  std::vector<std::string> calls;
  void InformHostOfParamChange(int idx, double v) override
  {
    calls.push_back("set " + std::to_string(idx) + " " + std::to_string(v));
  }
  void BeginInformHostOfParamChange(int idx) override { calls.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChange(int idx) override { calls.push_back("end " + std::to_string(idx)); }
  void InformHostOfLatencyChange(int latency) override { calls.push_back("latency " + std::to_string(latency)); }
  void InformHostOfStateChange(bool) override {}
};

struct TestPlugin : PluginBase
{
  std::vector<std::string> changes;
  TestPlugin()
    : PluginBase(threeParamConfig())
  {
    GetParam(0)->InitDouble("a", 0, 0, 10, 0.1);
    GetParam(1)->InitBool("b", false);
    GetParam(2)->InitInt("c", 0, -5, 5);
  }
  // Sources print as numbers: 3 for kUI, 1 for a host change, 0 for a reset, as the expected
  // strings show.
  void OnParamChange(int idx, EParamSource source, int) override
  {
    changes.push_back(std::to_string(idx) + "@" + std::to_string(source));
    // a UI change of 0 switches 1 off again through the UI path (re-entrant)
    if (idx == 0 && source == kUI && GetParam(1)->Bool())
      SendParameterValueFromUI(1, 0.0);
  }
};
} // namespace

TEST(PluginBase, SendParameterValueFromUIStoresInformsAndReentersSynchronously)
{
  TestPlugin plugin;
  RecordingHost host;
  plugin.SetHost(&host);
  plugin.GetParam(1)->Set(1.0);
  // Normalised 0.5 on 0..10 stores 5, and the host gets the plain 5; the callback for 0 sends
  // parameter 1 from the UI, so its change and host call follow before this call returns.
  plugin.SendParameterValueFromUI(0, 0.5);
  EXPECT_EQ(plugin.GetParam(0)->Value(), 5.0);
  EXPECT_EQ(plugin.GetParam(1)->Value(), 0.0);
  EXPECT_EQ(plugin.changes, (std::vector<std::string>{"0@3", "1@3"}));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"set 0 5.000000", "set 1 0.000000"}));

  plugin.BeginInformHostOfParamChangeFromUI(2);
  plugin.EndInformHostOfParamChangeFromUI(2);
  plugin.SetLatency(6);
  plugin.SetLatency(6); // unchanged: not reported again
  // Five calls: two sets, begin and end for 2, and one latency report; the repeated SetLatency(6)
  // adds nothing.
  EXPECT_EQ(host.calls.size(), 5u);
  EXPECT_EQ(host.calls.back(), "latency 6");
}

TEST(PluginBase, ChannelConfigurationsAndPassThrough)
{
  TestPlugin plugin;
  EXPECT_EQ(plugin.GetChannelIOConfigs(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
  EXPECT_EQ(plugin.NChannelsConnected(kOutput), 2);
  double inL[3] = {1, 2, 3}, inR[3] = {4, 5, 6}, outL[3] = {}, outR[3] = {};
  double* in[] = {inL, inR};
  double* out[] = {outL, outR};
  // With no processing override, ProcessBlock copies each input channel to its output.
  plugin.ProcessBlock(in, out, 3);
  EXPECT_EQ(outR[2], 6.0);
  EXPECT_EQ(outL[0], 1.0);
}

TEST(PluginBase, ParamStateRoundTripsAndRefusesShortChunksWithoutApplyingAnything)
{
  TestPlugin plugin;
  plugin.GetParam(0)->Set(7.5);
  plugin.GetParam(2)->Set(-4);
  IByteChunk chunk;
  ASSERT_TRUE(plugin.SerializeState(chunk));

  TestPlugin other;
  // UnserializeState returns the position after the last value, here the whole chunk, and calls
  // OnParamChange once per parameter.
  EXPECT_EQ(other.UnserializeState(chunk, 0), chunk.Size());
  EXPECT_EQ(other.GetParam(0)->Value(), 7.5);
  EXPECT_EQ(other.GetParam(2)->Value(), -4.0);
  EXPECT_EQ(other.changes.size(), 3u);

  TestPlugin untouched;
  IByteChunk shortChunk = chunk;
  shortChunk.Resize(chunk.Size() - 1);
  // Even parameters whose bytes are all present in the short chunk are left unchanged.
  EXPECT_EQ(untouched.UnserializeState(shortChunk, 0), -1);
  EXPECT_EQ(untouched.GetParam(0)->Value(), 0.0);
  EXPECT_TRUE(untouched.changes.empty());
}

TEST(PluginBase, PresetSlotsStartEmptyAndRestoreTheirChunk)
{
  TestPlugin plugin;
  ASSERT_EQ(plugin.NPresets(), 2);
  EXPECT_EQ(plugin.GetPreset(0)->mName, "empty");
  // Slots start uninitialized and named "empty", so restoring one fails; index 2 is past the two
  // slots.
  EXPECT_FALSE(plugin.RestorePreset(0));
  EXPECT_EQ(plugin.GetPreset(2), nullptr);

  plugin.GetParam(0)->Set(3.0);
  IPreset* slot = plugin.GetPreset(1);
  slot->mInitialized = true;
  slot->mName = "three";
  plugin.SerializeState(slot->mChunk);
  plugin.GetParam(0)->Set(9.0);
  EXPECT_TRUE(plugin.RestorePreset(1));
  EXPECT_EQ(plugin.GetParam(0)->Value(), 3.0);
}

TEST(PluginBase, HostChangesReachOnParamChangeAndTheEditorOnIdle)
{
  struct View : IEditorView
  {
    std::vector<int> updated;
    void SetControlValuesFromDelegate(int idx, double, bool) override { updated.push_back(idx); }
    void SetAllControlsDirty() override {}
  } view;
  TestPlugin plugin;
  plugin.SetEditorView(&view);
  for (int i = 0; i < 5000; ++i) // dense automation between two idle ticks
    plugin.SetParameterValueFromHost(2, 3.4, 5);
  EXPECT_EQ(plugin.GetParam(2)->Value(), 3.0);
  EXPECT_EQ(plugin.changes.size(), 5000u);
  EXPECT_EQ(plugin.changes.front(), "2@1");
  EXPECT_TRUE(view.updated.empty());
  plugin.RunIdleTick();
  // The editor hears of a parameter once per idle tick, with its latest value, and a tick with
  // nothing new tells it nothing.
  EXPECT_EQ(view.updated, (std::vector<int>{2})); // once, with the latest value
  plugin.RunIdleTick();
  EXPECT_EQ(view.updated.size(), 1u);
  plugin.ResetAllParams();
  // ResetAllParams reports with source 0, parameter 2 last.
  EXPECT_EQ(plugin.changes.back(), "2@0");
}
