// The audio driver driven through a stand-in of its seam, without a whole plug-in: what it asks of
// the plug-in in a block (the host's setup, the morph's part per chunk, the control changes), the
// morph's blend in its targets, activation, and the quiet flag it hands back.
#include "core/HostInfo.h"
#include "core/ParamDefinitions.h"
#include "core/audio/AudioDriver.h"
#include "core/audio/IAudioHost.h"
#include "dsp/NoteModeController.h"
#include "midi_cc/CcModState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace yarvo;

namespace
{

/// The plug-in as the audio driver sees it: a stereo host at 48 kHz, no oversampling, parameters
/// that run from 0 to 1 without CC modulation, a morph that plays blend (when set) and shapes, and
/// a record of the morph blocks, control changes and latency asked for.
class AudioHostStandIn : public audio::IAudioHost, public INoteTrackingHost
{
public:
  bool quiet = false;
  bool playing = false;
  int morphBlocks = 0;
  int morphCopies = 0;
  bool breakSounds = false;
  int latency = -1;
  std::vector<IMidiMsg> controlChanges;
  HostInfo info;
  std::atomic<bool> infoChanged{false};
  const morph::Values* blend = nullptr;
  morph::MorphAudioBlend shapes;
  IParam unit;

  AudioHostStandIn() { unit.InitDouble("unit", 0.0, 0.0, 1.0, 0.001); }

  double sampleRate() const override { return 48000.0; }
  int blockSize() const override { return 256; }
  int maxChannels(ERoute) const override { return 2; }
  int channelsConnected(ERoute) const override { return 2; }
  double samplePos() const override { return 0.0; }
  int64_t steadyFrame() const override { return -1; }
  bool outputQuiet() const override { return quiet; }
  void setOutputQuiet(bool q) override { quiet = q; }
  void setLatency(int samples) override { latency = samples; }
  HostInfo& hostInfo() override { return info; }
  std::atomic<bool>& hostInfoChanged() override { return infoChanged; }
  bool morphPlaying() const override { return playing; }
  void prepareMorphAudio() override { ++morphCopies; }
  bool breakMayTakeTable() const override { return breakSounds; }
  const morph::Values* morphBlock(morph::MorphAudioBlend& out) override
  {
    ++morphBlocks;
    out = shapes;
    return blend;
  }
  void controlChange(const IMidiMsg& msg) override { controlChanges.push_back(msg); }
  bool controlChangeSetsParam(const IMidiMsg&) override { return false; }
  double ccModulated(int, double plainValue) const override { return plainValue; }
  const IParam* param(int) const override { return &unit; }

  void forceCcModulate(int) override {}
  void releaseCcModulate(int) override {}
  void setCutoffCcChannel(int, int) override {}
};

class AudioDriverSeam : public testing::Test
{
protected:
  void SetUp() override
  {
    for (int i = 0; i < kNumParams; ++i)
      driver.writeSetting(i, paramDefinition(i).def.defaultValue);
    driver.reset();
  }

  /// One block of frames, a sine or silence, in place; true when every output sample is finite.
  bool block(int frames, double amplitude)
  {
    for (auto& channel : io)
    {
      channel.resize(static_cast<size_t>(frames));
      for (int i = 0; i < frames; ++i)
        channel[static_cast<size_t>(i)] = amplitude * std::sin(0.05 * (mFrame + i));
    }
    mFrame += frames;
    sample* channels[2] = {io[0].data(), io[1].data()};
    driver.processBlock(channels, channels, frames);
    for (const auto& channel : io)
      for (double v : channel)
        if (!std::isfinite(v))
          return false;
    return true;
  }

  AudioHostStandIn host;
  NoteModeController notes{host};
  midi_cc::CcModState cc;
  audio::AudioDriver driver{host, notes, cc};
  std::vector<double> io[2];

private:
  long mFrame = 0;
};

TEST_F(AudioDriverSeam, ABlockAsksTheHostForTheMorphPerChunkAndHandsItItsControlChanges)
{
  IMidiMsg cc7;
  cc7.MakeControlChangeMsg(7, 0.5, 0, 10);
  IMidiMsg programChange(20, 0xC0, 3, 0);
  driver.processMidiMsg(cc7);
  driver.processMidiMsg(programChange); // not the driver's business
  host.playing = true;

  ASSERT_TRUE(block(1200, 0.5)); // longer than the buffers: three chunks
  EXPECT_EQ(host.morphBlocks, 3);
  ASSERT_EQ(host.controlChanges.size(), 1u);
  EXPECT_EQ(host.controlChanges[0].ControlChangeIdx(), 7);
  EXPECT_TRUE(host.infoChanged.load());

  host.playing = false;
  ASSERT_TRUE(block(256, 0.5));
  EXPECT_EQ(host.morphBlocks, 3);
  EXPECT_EQ(host.controlChanges.size(), 1u); // the queue went with its block
}

TEST_F(AudioDriverSeam, SilenceLetsTheHostStopCallingAndSoundWakesIt)
{
  ASSERT_TRUE(block(256, 0.5));
  EXPECT_FALSE(host.quiet);
  for (int i = 0; i < 1000 && !host.quiet; ++i) // the damping multiplier falls for some 35 releases
    ASSERT_TRUE(block(256, 0.0));
  ASSERT_TRUE(host.quiet);
  for (const auto& channel : io)
    for (double v : channel)
      ASSERT_EQ(v, 0.0);

  ASSERT_TRUE(block(256, 0.5));
  EXPECT_FALSE(host.quiet);
}

TEST_F(AudioDriverSeam, TheMorphsBlendTakesTheTargetsExceptWhatAnAbsoluteCcBindingOwns)
{
  morph::Values values{};
  values.fill(0.375);
  host.shapes.mainStage = {0.1, 0.2, 0.3, 0.4, 0.5};
  host.shapes.mainFb = 0.6;
  host.shapes.pre = {PreWeights{0.7, 0.8, 0.9}, PreWeights{0.15, 0.35, 0.55}};
  host.playing = true;
  // An owned parameter keeps its own value; an owned parameter of a filter shape keeps that shape.
  struct Case
  {
    int owned;
    bool resonance, main, preA, preB; // taken from the morph
  };
  const Case cases[] = {
      {-1, true, true, true, true},
      {par_main_resonance, false, true, true, true},
      {par_main_ub_y2, true, false, true, true},
      {par_main_pt_tilt, true, false, true, true},
      {par_preFlt_A_ub_hp, true, true, false, true},
      {par_preFlt_B_pt, true, true, true, false},
  };
  const auto preShape = [](const std::array<double, 3>& t, const PreWeights& w) {
    return t == std::array<double, 3>{w.lp, w.hp, w.bp};
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.owned);
    if (c.owned >= 0)
      cc.setCcAbsolute(c.owned, true);
    host.blend = nullptr; // no point sounds: the parameters play
    ASSERT_TRUE(block(256, 0.5));
    const DspTargets& t = driver.targets();
    EXPECT_NE(t.plain[par_main_drive], 0.375);
    EXPECT_NE(t.stageWeights, host.shapes.mainStage);

    host.blend = &values;
    ASSERT_TRUE(block(256, 0.5));
    EXPECT_EQ(t.plain[par_main_drive], 0.375);
    EXPECT_EQ(t.plain[par_main_resonance] == 0.375, c.resonance);
    EXPECT_EQ(t.stageWeights == host.shapes.mainStage && t.feedbackWeight == 0.6, c.main);
    EXPECT_EQ(preShape(t.preAShape, host.shapes.pre[0]), c.preA);
    EXPECT_EQ(preShape(t.preBShape, host.shapes.pre[1]), c.preB);
    if (c.owned >= 0)
      cc.setCcAbsolute(c.owned, false);
  }
}

TEST_F(AudioDriverSeam, ActivationPreparesTheMorphsAudioCopyAndReportsTheLatency)
{
  driver.activate(false);
  EXPECT_EQ(host.morphCopies, 0);
  EXPECT_EQ(host.latency, -1);
  driver.activate(true);
  EXPECT_EQ(host.morphCopies, 1);
  EXPECT_EQ(host.latency, Oversampler::reportedLatency(1)); // the unit parameter at 0: no oversampling
  ASSERT_TRUE(block(4096, 0.5)); // the host's block size grew past the buffers: chunks, no fault
}

TEST_F(AudioDriverSeam, OnlyAnEngineWhosePatchMayTakeATableAtActivationHoldsOne)
{
  for (const bool sounds : {false, true})
  {
    host.breakSounds = sounds;
    driver.activate(true);
    EXPECT_EQ(driver.engine().breakTableReserved(), sounds);
    driver.activate(false);
    EXPECT_FALSE(driver.engine().breakTableReserved()) << "stopped, it gives its table up";
  }
}

TEST_F(AudioDriverSeam, ALoadWhileActiveReservesATableThatTheNextBlockTakes)
{
  struct Case
  {
    const char* name;
    bool active;
    bool soundsAtActivation;
    bool soundsAtLoad;
    bool reserved;
  };
  const Case cases[] = {
      {"active, the loaded patch may read a table", true, false, true, true},
      {"active, the loaded patch may not", true, false, false, false},
      {"stopped", false, false, true, false},
      {"active, reserved at activation", true, true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    host.breakSounds = c.soundsAtActivation;
    driver.activate(c.active);
    host.breakSounds = c.soundsAtLoad;
    driver.valuesLoaded();
    EXPECT_EQ(driver.engine().breakTableReserved(), c.active && c.soundsAtActivation) << "before a block";
    ASSERT_TRUE(block(64, 0.5));
    EXPECT_EQ(driver.engine().breakTableReserved(), c.reserved) << "after the block";
    driver.valuesLoaded(); // a second load adds nothing
    driver.activate(false);
    EXPECT_FALSE(driver.engine().breakTableReserved()) << "stopped, it gives its table up";
  }
}

} // namespace
