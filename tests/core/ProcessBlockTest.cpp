#include "core/Korvel.h"
#include "core/audio/MidiQueue.h"
#include "vocab/Params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <numbers>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

using namespace yarvo;

namespace
{

class Driver : public testing::Test
{
protected:
  void SetUp() override { prepare(48000.0, 512, 0); }

  void prepare(double rate, int blockSize, int oversampling)
  {
    plugin = std::make_unique<Korvel>(InstanceInfo{});
    plugin->SetSampleRateAndBlockSize(rate, blockSize);
    plugin->SetChannelConnections(2, 2);
    plugin->GetParam(par_oversampling)->Set(oversampling);
    plugin->ResetAllParams();
    set(par_morph_active, 0.0); // the parameters themselves, not a morph blend, are under test
    plugin->OnActivate(true);
    plugin->OnReset();
  }
  void set(int param, double plain) { plugin->SetParameterValueFromHost(param, plain, 0); }

  /// Runs one block of the given input (both channels) and returns the left output.
  std::vector<double> run(std::vector<double> input)
  {
    const int n = static_cast<int>(input.size());
    left = input;
    right = input;
    outL.assign(input.size(), 7.0);
    outR.assign(input.size(), 7.0);
    double* in[2] = {left.data(), right.data()};
    double* out[2] = {outL.data(), outR.data()};
    plugin->ProcessBlock(in, out, n);
    return outL;
  }
  std::vector<double> silence(int n) { return run(std::vector<double>(static_cast<size_t>(n), 0.0)); }
  std::vector<double> dc(int n, double v = 1.0) { return run(std::vector<double>(static_cast<size_t>(n), v)); }

  /// RMS of the output's second half for a sine of hz, run through blocks of 256 for 0.25 s.
  double sineLevel(double hz)
  {
    const double rate = plugin->GetSampleRate();
    double sum = 0.0;
    int counted = 0;
    const int total = static_cast<int>(rate / 4);
    for (int start = 0; start < total; start += 256)
    {
      std::vector<double> x(256);
      for (int i = 0; i < 256; ++i)
        x[static_cast<size_t>(i)] = 0.25 * std::sin(2.0 * std::numbers::pi * hz * (start + i) / rate);
      const std::vector<double> y = run(x);
      if (start >= total / 2)
        for (double v : y)
        {
          sum += v * v;
          ++counted;
        }
    }
    return std::sqrt(sum / counted);
  }

  std::unique_ptr<Korvel> plugin;
  std::vector<double> left, right, outL, outR;
};

} // namespace

TEST_F(Driver, ShortBlocksCoverTheirShareOfTheRampAndLongBlocksEndOnTheTargets)
{
  silence(64); // first block hands everything over at once
  EXPECT_EQ(plugin->audio().applied().plain[par_main_resonance], plugin->audio().settings().plain[par_main_resonance]);
  const double from = plugin->audio().applied().plain[par_main_resonance];
  set(par_main_resonance, 0.9);
  silence(32); // 2 spans of the 30 in 10 ms at 48 kHz
  EXPECT_NEAR(plugin->audio().applied().plain[par_main_resonance], from + (0.9 - from) * 2.0 / 30.0, 1e-12);
  const double after = plugin->audio().applied().plain[par_main_resonance];
  silence(32); // the next short block covers 2/30 of what is left
  EXPECT_NEAR(plugin->audio().applied().plain[par_main_resonance], after + (0.9 - after) * 2.0 / 30.0, 1e-12);
  silence(1024);
  EXPECT_EQ(plugin->audio().applied().plain[par_main_resonance], 0.9);
}

TEST_F(Driver, RampLengthCountsOversampledSpans)
{
  prepare(48000.0, 512, 2); // 96 kHz inside: 60 spans in 10 ms; a 32-frame block has 4
  silence(64);
  const double from = plugin->audio().applied().plain[par_main_drive];
  set(par_main_drive, 1.0);
  silence(32);
  EXPECT_NEAR(plugin->audio().applied().plain[par_main_drive], from + (1.0 - from) * 4.0 / 60.0, 1e-12);
}

TEST_F(Driver, SaturationTypeTakesTheShortWayAroundTheCycle)
{
  set(par_main_saturation_type, 2.9);
  silence(64);
  set(par_main_saturation_type, 0.1);
  silence(32);
  const double s = plugin->audio().applied().plain[par_main_saturation_type];
  EXPECT_TRUE(s > 2.9 || s < 0.1) << s; // went up through 3, not down through 1.5
  silence(1024);
  EXPECT_NEAR(plugin->audio().applied().plain[par_main_saturation_type], 0.1, 1e-12);
}

TEST_F(Driver, NoteEventsLandInTheSpanOfTheirOffsetAtEveryFactor)
{
  struct Case
  {
    int oversampling, offset;
  };
  for (const Case c : {Case{0, 0}, Case{0, 17}, Case{0, 63}, Case{1, 5}, Case{1, 40}, Case{2, 5}, Case{2, 33},
                       Case{3, 3}, Case{3, 62}})
  {
    prepare(48000.0, 512, c.oversampling);
    const int factor = 1 << c.oversampling;
    set(par_main_cutoff_hz, 440.0); // pitch 69
    set(par_main_midi_note_on, 1.0);
    set(par_main_glide_ms, 100.0);
    set(par_main_glide_always, 1.0);
    silence(64);
    IMidiMsg on;
    on.MakeNoteOnMsg(81, 100, c.offset);
    plugin->ProcessMidiMsg(on);
    silence(64);
    // A linear glide of G spans from 69 to 81 has run one step per span from the note's span on.
    const double spansPerBlock = 64.0 * factor / 16.0;
    const double glideSpans = 0.1 * 48000.0 * factor / 16.0;
    const double stepsDone = (plugin->noteModeController().tracker(0).pitch - 69.0) / 12.0 * glideSpans;
    const double span = spansPerBlock - stepsDone;
    EXPECT_NEAR(span, std::floor(c.offset * factor / 16.0), 1e-6) << "factor " << factor << " offset " << c.offset;
  }
}

TEST_F(Driver, VelocityZeroNoteOnReleasesTheNote)
{
  set(par_main_midi_note_on, 1.0);
  silence(64);
  IMidiMsg msg;
  msg.MakeNoteOnMsg(60, 100, 0);
  plugin->ProcessMidiMsg(msg);
  silence(64);
  EXPECT_TRUE(plugin->noteModeController().tracker(0).sounding);
  msg.MakeNoteOnMsg(60, 0, 10);
  plugin->ProcessMidiMsg(msg);
  silence(64);
  EXPECT_FALSE(plugin->noteModeController().tracker(0).sounding);
  EXPECT_NEAR(plugin->noteModeController().tracker(0).readoutHz, 440.0 * std::pow(2.0, -9.0 / 12.0), 1e-9);
}

TEST_F(Driver, IdleShowsTheTrackedCutoffOnTheKnobOnly)
{
  struct View : IEditorView
  {
    void SetControlValuesFromDelegate(int paramIdx, double value, bool normalized) override
    {
      if (paramIdx == par_main_cutoff_hz && normalized)
        shown = value;
    }
    void SetAllControlsDirty() override {}
    double shown = -1.0;
  } view;
  set(par_main_cutoff_hz, 5000.0);
  set(par_main_midi_note_on, 1.0);
  silence(64);
  IMidiMsg msg;
  msg.MakeNoteOnMsg(57, 100, 0); // 220 Hz
  plugin->ProcessMidiMsg(msg);
  silence(64);
  plugin->OnIdle(); // no editor: nothing moves
  EXPECT_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), 5000.0);
  plugin->SetEditorView(&view);
  plugin->OnIdle();
  plugin->SetEditorView(nullptr);
  EXPECT_NEAR(plugin->GetParam(par_main_cutoff_hz)->Value(), 220.0, 0.01);
  EXPECT_EQ(view.shown, plugin->GetParam(par_main_cutoff_hz)->GetNormalized());
  EXPECT_EQ(plugin->audio().settings().plain[par_main_cutoff_hz], 5000.0); // the settings keep the last change
}

TEST_F(Driver, DryWetMovesAlongARaisedCosineByTheBlocksShare)
{
  set(par_main_pass_type, 1.0); // high-pass: the wet part of a DC input dies away
  set(par_main_cutoff_hz, 2000.0);
  for (int i = 0; i < 40; ++i)
    dc(512);
  ASSERT_NEAR(dc(64).back(), 0.0, 1e-4);
  set(par_dry_wet, 0.0);
  const std::vector<double> y = dc(64); // the dry part rises from 0 towards 64/480
  const double share = 64.0 / 480.0;
  EXPECT_NEAR(y.front(), 0.0, 1e-4);
  EXPECT_NEAR(y[32], share * (1.0 - std::cos(std::numbers::pi * 32.0 / 63.0)) / 2.0, 1e-4);
  EXPECT_NEAR(y.back(), share, 1e-4);
  for (size_t i = 1; i < y.size(); ++i)
    EXPECT_GE(y[i], y[i - 1] - 1e-9);
}

TEST_F(Driver, OutputGainAndGainOnDryRampTowardsTheirValues)
{
  set(par_main_pass_type, 1.0);
  set(par_main_cutoff_hz, 2000.0);
  set(par_dry_wet, 0.0); // only the dry part sounds
  for (int i = 0; i < 40; ++i)
    dc(512);
  ASSERT_NEAR(dc(64).back(), 1.0, 1e-9); // gain on dry 0: the output gain does not reach the dry
  set(par_main_gain, -12.0);
  EXPECT_NEAR(dc(512).back(), 1.0, 1e-9);
  set(par_gain_on_dry, 1.0);
  for (int i = 0; i < 4; ++i)
    dc(512);
  EXPECT_NEAR(dc(512).back(), std::pow(10.0, -12.0 / 20.0), 1e-6);
  set(par_gain_on_dry, 0.5);
  const std::vector<double> y = dc(64);
  const double from = std::pow(10.0, -12.0 / 20.0), to = std::pow(10.0, -6.0 / 20.0);
  EXPECT_NEAR(y.back(), from + (to - from) * 64.0 / 480.0, 1e-6);
}

TEST_F(Driver, AfterASampleRateChangeEverythingJumpsWithoutRamps)
{
  set(par_main_pass_type, 1.0); // the wet part of a DC input dies away
  set(par_main_cutoff_hz, 2000.0);
  for (int i = 0; i < 40; ++i)
    dc(512);
  set(par_dry_wet, 0.0);
  set(par_main_resonance, 0.9);
  plugin->SetSampleRateAndBlockSize(44100.0, 512);
  const std::vector<double> y = dc(32);
  EXPECT_EQ(plugin->audio().applied().plain[par_main_resonance], 0.9); // no 2/28 share of a ramp
  EXPECT_EQ(y.front(), 1.0); // the dry part is there from the first sample
}

TEST_F(Driver, MorphedValuesLandInTheTargetsTrackersAndOutputs)
{
  const auto apply = [this](int param, double plain) {
    plugin->audio().applyMorphedParam(param, plugin->GetParam(param)->ToNormalized(plain));
  };
  apply(par_main_gain, -6.0);
  EXPECT_NEAR(audio::AudioDriver::gainFactor(plugin->audio().blockOutputs().outputGainDb), std::pow(10.0, -6.0 / 20.0),
              1e-9);
  apply(par_dry_wet, 0.25);
  EXPECT_NEAR(plugin->audio().blockOutputs().dryWet, 0.25, 1e-9);
  apply(par_break_character, 5.0);
  EXPECT_NEAR(plugin->audio().targets().plain[par_break_character], 4.0, 1e-9);
  apply(par_preFlt_B_hz, 800.0);
  EXPECT_NEAR(plugin->audio().targets().plain[par_preFlt_B_hz], 800.0, 1e-6);
  apply(par_preA_note_semi_shift, -5.0);
  EXPECT_EQ(plugin->noteModeController().tracker(1).audio.semitoneShift, -5);
  apply(par_preB_glide_always, 1.0);
  EXPECT_FALSE(plugin->noteModeController().tracker(2).audio.legato);
  const double before = plugin->audio().targets().plain[par_main_cutoff_hz];
  apply(par_main_midi_note_on, 1.0); // not morphed
  apply(par_oversampling, 3.0);
  EXPECT_FALSE(plugin->noteModeController().tracker(0).audio.noteModeOn);
  EXPECT_EQ(plugin->audio().targets().plain[par_main_cutoff_hz], before);
}

TEST_F(Driver, ImpulseDelayEqualsTheReportedLatencyAndTheDryPathLinesUp)
{
  // The peak of an impulse through the dry path (mix 0) and through the wet path (mix 1), relative
  // to the input. The wet path adds the filter's own delay, which is measured without oversampling.
  const auto peakDelay = [this](double mix) {
    set(par_dry_wet, mix);
    for (int i = 0; i < 8; ++i)
      silence(512);
    std::vector<double> x(512, 0.0);
    x[100] = 1.0;
    const std::vector<double> y = run(x);
    size_t peak = 0;
    for (size_t i = 0; i < y.size(); ++i)
      if (std::fabs(y[i]) > std::fabs(y[peak]))
        peak = i;
    return static_cast<int>(peak) - 100;
  };
  prepare(48000.0, 512, 0);
  const int filterDelay = peakDelay(1.0);
  constexpr int kReported[] = {0, 6, 7, 8};
  for (const int oversampling : {0, 1, 2, 3})
  {
    prepare(48000.0, 512, oversampling);
    const int latency = plugin->GetLatency();
    EXPECT_EQ(latency, kReported[oversampling]);
    EXPECT_EQ(peakDelay(0.0), latency) << "dry, oversampling " << oversampling;
    EXPECT_EQ(peakDelay(1.0), latency + filterDelay) << "wet, oversampling " << oversampling;
  }
}

TEST_F(Driver, HalfMixHasNoCombNotchWithOversampling)
{
  for (const int oversampling : {1, 2, 3})
  {
    prepare(48000.0, 512, oversampling);
    for (const double hz : {2000.0, 4700.0, 9000.0})
    {
      set(par_dry_wet, 1.0);
      const double wet = sineLevel(hz);
      set(par_dry_wet, 0.5);
      const double half = sineLevel(hz);
      EXPECT_GT(half / wet, std::pow(10.0, -1.0 / 20.0)) << "oversampling " << oversampling << " at " << hz << " Hz";
    }
  }
}

TEST_F(Driver, EveryOutputIsWrittenWhenNoChannelIsConnected)
{
  plugin->SetChannelConnections(0, 2);
  const std::vector<double> y = dc(64);
  for (double v : y)
    EXPECT_EQ(v, 0.0);
  plugin->SetChannelConnections(1, 2); // mono in, stereo out: the second output is silence
  dc(64);
  for (double v : outR)
    EXPECT_EQ(v, 0.0);
}

TEST_F(Driver, BlocksLongerThanPreparedRunInChunksWithTheSameResult)
{
  // One instance gets blocks of 3000 frames (longer than the 512 it prepared), the other blocks of
  // 500; once settled both give the same signal.
  const auto render = [this](int blockSize) {
    prepare(48000.0, 512, 1);
    std::vector<double> all;
    for (int start = 0; start < 12000; start += blockSize)
    {
      std::vector<double> x(static_cast<size_t>(blockSize));
      for (int i = 0; i < blockSize; ++i)
        x[static_cast<size_t>(i)] = 0.3 * std::sin(2.0 * std::numbers::pi * 1000.0 * (start + i) / 48000.0);
      const std::vector<double> y = run(x);
      all.insert(all.end(), y.begin(), y.end());
    }
    return all;
  };
  const std::vector<double> longBlocks = render(3000);
  const std::vector<double> shortBlocks = render(500);
  double peak = 0.0;
  for (size_t i = 6000; i < 12000; ++i)
  {
    ASSERT_NEAR(longBlocks[i], shortBlocks[i], 1e-9) << i;
    peak = std::max(peak, std::fabs(longBlocks[i]));
  }
  EXPECT_GT(peak, 0.05); // the signal gets through
}

#if defined(__x86_64__)
TEST_F(Driver, ControlWordIsRestoredAfterTheBlock)
{
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(0x1F80); // no flush-to-zero
  silence(64);
  EXPECT_EQ(_mm_getcsr(), 0x1F80u);
  plugin->SetChannelConnections(0, 0); // the early way out restores it too
  silence(64);
  EXPECT_EQ(_mm_getcsr(), 0x1F80u);
  _mm_setcsr(saved);
}
#endif

TEST_F(Driver, EditorEditsDuringProcessingKeepTheOutputFinite)
{
  prepare(48000.0, 64, 1);
  std::thread editor([this] {
    for (int i = 0; i < 400; ++i)
    {
      plugin->SendParameterValueFromUI(par_main_cutoff_hz, (i % 37) / 36.0);
      plugin->SendParameterValueFromUI(par_main_pass_type, (i % 6) / 5.0);
      plugin->SendParameterValueFromUI(par_main_ub_on, i % 2);
      plugin->SendParameterValueFromUI(par_main_midi_note_on, (i / 50) % 2);
      plugin->SendParameterValueFromUI(par_oversampling, (i % 4) / 3.0);
    }
  });
  std::vector<double> x(64);
  for (int block = 0; block < 400; ++block)
  {
    for (int i = 0; i < 64; ++i)
      x[static_cast<size_t>(i)] = 0.3 * std::sin(0.05 * (block * 64 + i));
    for (double v : run(x))
      ASSERT_TRUE(std::isfinite(v)) << block;
  }
  editor.join();
}

TEST_F(Driver, NonFiniteInputFramesComeOutAsSilenceOnEveryPath)
{
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (const int oversampling : {0, 2})
    for (const double mix : {0.0, 0.5, 1.0}) // all dry, half, all wet
      for (const double value : bad)
      {
        prepare(48000.0, 64, oversampling);
        set(par_dry_wet, mix);
        for (int block = 0; block < 20; ++block) // the mix has settled
          dc(64, 0.5);
        std::vector<double> x(64, 0.5);
        left = x;
        right = x;
        left[10] = value; // one channel's sample silences the whole frame
        outL.assign(64, 7.0);
        outR.assign(64, 7.0);
        double* in[2] = {left.data(), right.data()};
        double* out[2] = {outL.data(), outR.data()};
        plugin->ProcessBlock(in, out, 64);
        const std::string what = std::to_string(oversampling) + " " + std::to_string(mix) + " " + std::to_string(value);
        EXPECT_EQ(outL[10], 0.0) << what;
        EXPECT_EQ(outR[10], 0.0) << what;
        EXPECT_NE(outR[30], 0.0) << what << ": other frames keep their sound";
        const std::vector<double> after = dc(64, 0.5);
        for (size_t i = 0; i < 64; ++i)
        {
          ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << what << " frame " << i;
          ASSERT_TRUE(std::isfinite(after[i])) << what << " next block frame " << i;
        }
      }
}

// A burst of absurd input, finite or not, enters as silence, so the sound is back at once after it;
// a hot input that is still a signal (+80 dBFS) passes the dry path unchanged.
TEST_F(Driver, AnAbsurdInputBurstIsSilencedAndTheSoundIsBackAtOnce)
{
  constexpr int kBlock = 64, kBurstAt = 4800, kBurst = 100;
  const double inf = std::numeric_limits<double>::infinity();
  /// The left output of a 220 Hz sine with 100 samples of +-peak (alternating) from 0.1 s on.
  const auto render = [&](double peak, double mix) {
    prepare(48000.0, kBlock, 0);
    set(par_dry_wet, mix);
    std::vector<double> out;
    std::vector<double> x(kBlock);
    for (int start = 0; start < 24000; start += kBlock)
    {
      for (int i = 0; i < kBlock; ++i)
      {
        const int t = start + i;
        const bool burst = t >= kBurstAt && t < kBurstAt + kBurst;
        x[static_cast<size_t>(i)] =
            burst ? (t % 2 ? -peak : peak) : 0.25 * std::sin(2.0 * std::numbers::pi * 220.0 * t / 48000.0);
      }
      const std::vector<double> y = run(x);
      out.insert(out.end(), y.begin(), y.end());
    }
    return out;
  };
  const auto rms = [](const std::vector<double>& y, int from, int to) {
    double sum = 0.0;
    for (int i = from; i < to; ++i)
      sum += y[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
    return std::sqrt(sum / (to - from));
  };
  const std::vector<double> gap = render(0.0, 1.0); // a silent gap in place of the burst
  // 20 ms after the burst the sound is what it is after a silent gap.
  const int from = kBurstAt + kBurst + 960, to = from + 4800;
  for (const double peak : {1e8, 1e20, -1e20, 1e30, 3e38, -3e38, std::numeric_limits<double>::max(), inf, -inf,
                            std::numeric_limits<double>::quiet_NaN()})
  {
    const std::vector<double> y = render(peak, 1.0);
    for (int i = kBurstAt; i < kBurstAt + kBurst; ++i)
      ASSERT_EQ(y[static_cast<size_t>(i)], 0.0) << peak << " at " << i;
    EXPECT_NEAR(rms(y, from, to), rms(gap, from, to), 0.01 * rms(gap, from, to)) << peak;
  }
  for (const double peak : {1e4, -1e4})
  {
    const std::vector<double> y = render(peak, 0.0);
    for (int i = kBurstAt; i < kBurstAt + kBurst; ++i)
      ASSERT_EQ(y[static_cast<size_t>(i)], i % 2 ? -peak : peak) << peak << " at " << i;
  }
}

namespace
{
IMidiMsg noteOn(int note, int offset)
{
  IMidiMsg msg;
  msg.MakeNoteOnMsg(note, 100, offset);
  return msg;
}
IMidiMsg controller(int cc, int value, int offset, int channel = 0)
{
  return IMidiMsg(offset, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(cc), static_cast<uint8_t>(value));
}
/// The value of the last queued change of channel/controller, or -1.
int latestValue(const MidiQueue& queue, int cc, int channel = 0)
{
  int value = -1;
  for (const IMidiMsg& msg : queue)
    if (msg.StatusMsg() == IMidiMsg::kControlChange && msg.mData1 == cc && msg.Channel() == channel)
      value = msg.mData2;
  return value;
}
} // namespace

TEST_F(Driver, WhatAStateSoundsLikeAfterActivationDoesNotDependOnANewInstancesPointsDrawn)
{
  // New instances (the morph on), their points drawn with or without a break that can read a table,
  // each activated and then given TIN's state (the morph off): the same sine through each sounds the
  // same bit for bit.
  Korvel source{InstanceInfo{}};
  source.SetParameterValueFromHost(par_morph_active, 0.0, -1);
  ASSERT_TRUE(source.LoadPresetForHost(nullptr, "TIN"));
  IByteChunk state;
  ASSERT_TRUE(source.SerializeState(state));
  const IParam& character = *source.GetParam(par_break_character);
  struct Draw
  {
    const char* what;
    double level; // of the break in the one active point
    double character;
  };
  const Draw draws[] = {{"a ripple", 0.6, 6.0}, {"the square root", 0.6, 1.0}, {"the break off", 0.0, 6.0}};
  std::vector<double> heard[std::size(draws)];
  for (size_t d = 0; d < std::size(draws); ++d)
  {
    SCOPED_TRACE(draws[d].what);
    plugin = std::make_unique<Korvel>(InstanceInfo{});
    plugin->SetSampleRateAndBlockSize(48000.0, 512);
    plugin->SetChannelConnections(2, 2);
    morph::MorphRig rig = plugin->morph()->state().rig;
    for (morph::MorphPoint& point : rig.points)
      point.active = false;
    rig.points[0].active = true;
    rig.points[0].values[static_cast<size_t>(morphRowOf(par_break_intensity))] = draws[d].level;
    rig.points[0].values[static_cast<size_t>(morphRowOf(par_break_character))] =
        character.ToNormalized(draws[d].character);
    plugin->morph()->takeRig(rig);
    plugin->OnActivate(true);
    plugin->OnReset();
    ASSERT_EQ(plugin->UnserializeState(state, 0), state.Size());
    for (int b = 0; b < 40; ++b)
    {
      std::vector<double> in(512);
      for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5 *
            std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(b * 512 + static_cast<int>(i)) / 48000.0);
      const std::vector<double> out = run(in);
      heard[d].insert(heard[d].end(), out.begin(), out.end());
    }
    double largest = 0.0;
    for (size_t i = 0; i < heard[d].size(); ++i)
      largest = std::max(largest, std::fabs(heard[d][i] - heard[0][i]));
    EXPECT_EQ(largest, 0.0);
  }
}

TEST_F(Driver, OnlyAnInstanceWhosePatchCanReadABreakTableAtActivationHoldsOne)
{
  // Break characters (counting from 1) 6, a ripple, worth a table; 1, the square root, cheaper than
  // a read however taken.
  struct Case
  {
    const char* what;
    double level; // the break's own level and character
    double character;
    bool morph;
    double pointLevel; // the same in the morph's one active point
    double pointCharacter;
    bool reserved;
  };
  const Case cases[] = {
      {"break off", 0.0, 6.0, false, 0.0, 6.0, false},
      {"break on", 0.6, 6.0, false, 0.0, 6.0, true},
      {"break on, a shape cheaper than a read", 0.6, 1.0, false, 0.0, 6.0, false},
      {"break on, the quantiser blending into the square (a table where doubled)", 0.6, 2.6, false, 0.0, 6.0, true},
      {"break off, a point with it on, the morph off", 0.0, 6.0, false, 0.6, 6.0, false},
      {"break off, a point with it on, the morph on", 0.0, 6.0, true, 0.6, 6.0, true},
      // The morph on: whatever its points hold (a new instance's are drawn at random).
      {"break off, a point with it on a cheap shape, the morph on", 0.0, 6.0, true, 0.6, 1.0, true},
      {"break off, a point with it off, the morph on", 0.0, 6.0, true, 0.0, 6.0, true},
  };
  const IParam& character = *plugin->GetParam(par_break_character);
  for (const Case& c : cases)
  {
    plugin->OnActivate(false);
    EXPECT_FALSE(plugin->audio().engine().breakTableReserved()) << c.what << ": stopped, no table";
    set(par_break_intensity, c.level);
    set(par_break_character, c.character);
    morph::MorphRig rig = plugin->morph()->state().rig;
    for (morph::MorphPoint& point : rig.points)
      point.active = false;
    rig.points[0].active = true;
    rig.points[0].values[static_cast<size_t>(morphRowOf(par_break_intensity))] = c.pointLevel;
    rig.points[0].values[static_cast<size_t>(morphRowOf(par_break_character))] =
        character.ToNormalized(c.pointCharacter);
    plugin->morph()->takeRig(rig);
    set(par_morph_active, c.morph ? 1.0 : 0.0);
    plugin->OnActivate(true);
    plugin->OnReset();
    EXPECT_EQ(plugin->audio().engine().breakTableReserved(), c.reserved) << c.what;
  }
  // Activated with the break and the morph off, the instance plays the stage itself when the break
  // comes on.
  set(par_morph_active, 0.0);
  set(par_break_intensity, 0.0);
  set(par_break_character, 6.0);
  plugin->OnActivate(false);
  plugin->OnActivate(true);
  plugin->OnReset();
  set(par_break_intensity, 0.6);
  for (int i = 0; i < 400; ++i)
    dc(512, 0.1 * (i % 3));
  EXPECT_FALSE(plugin->audio().engine().breakTableReady());
}

TEST(MidiQueueTest, NotesKeepTheirOrderAndTheNewestAreDroppedPastTheirRoom)
{
  auto queue = std::make_unique<MidiQueue>();
  size_t taken = 0;
  for (size_t i = 0; i < MidiQueue::kNoteCapacity + 10; ++i)
    taken += queue->push(noteOn(60, static_cast<int>(i))) ? 1 : 0;
  EXPECT_GE(MidiQueue::kNoteCapacity, 1024u);
  EXPECT_EQ(taken, MidiQueue::kNoteCapacity);
  ASSERT_EQ(queue->size(), MidiQueue::kNoteCapacity);
  for (size_t i = 0; i < queue->size(); ++i)
    ASSERT_EQ(queue->begin()[i].mOffset, static_cast<int>(i));
  // A controller still finds room.
  EXPECT_TRUE(queue->push(controller(74, 5, 3000)));
  EXPECT_EQ(latestValue(*queue, 74), 5);
}

TEST(MidiQueueTest, EveryChannelAndControllerKeepsItsLatestValueWhateverTheLoad)
{
  auto queue = std::make_unique<MidiQueue>();
  for (size_t i = 0; i < MidiQueue::kNoteCapacity; ++i)
    queue->push(noteOn(60, 0));
  // A dense stream on one controller, then every pair once, then the stream again, twice over.
  for (int round = 0; round < 2; ++round)
  {
    for (int i = 0; i < 10000; ++i)
      ASSERT_TRUE(queue->push(controller(74, 10, 1)));
    for (int channel = 0; channel < 16; ++channel)
      for (int cc = 0; cc < 128; ++cc)
        ASSERT_TRUE(queue->push(controller(cc, (cc + channel + round) % 128, 2, channel)));
    for (int i = 0; i < 10000; ++i)
      ASSERT_TRUE(queue->push(controller(7, i % 128, 3, 5)));
  }
  queue->push(controller(74, 100, 4));
  EXPECT_LE(queue->size(), MidiQueue::kCapacity);
  EXPECT_EQ(latestValue(*queue, 74), 100);
  EXPECT_EQ(latestValue(*queue, 7, 5), 9999 % 128);
  for (int channel = 0; channel < 16; ++channel)
    for (int cc = 0; cc < 128; ++cc)
    {
      if ((cc == 74 && channel == 0) || (cc == 7 && channel == 5))
        continue;
      ASSERT_EQ(latestValue(*queue, cc, channel), (cc + channel + 1) % 128) << channel << " " << cc;
    }
  // The notes are all still there, first and in order.
  for (size_t i = 0; i < MidiQueue::kNoteCapacity; ++i)
    ASSERT_EQ(queue->begin()[i].StatusMsg(), IMidiMsg::kNoteOn);

  // Below the room every change is kept in order; clear empties everything.
  queue->clear();
  EXPECT_EQ(queue->size(), 0u);
  for (int v = 0; v < 3; ++v)
    queue->push(controller(1, v, v));
  ASSERT_EQ(queue->size(), 3u);
  for (int v = 0; v < 3; ++v)
    EXPECT_EQ(queue->begin()[v].mData2, v);
}

TEST_F(Driver, AnOverfullBlockEndsOnTheLatestControllerValue)
{
  using namespace yarvo::midi_cc;
  CCBindings bindings;
  bindings[74].push_back(CCBinding{par_main_resonance, 74, 0.0, 1.0, 0});
  plugin->ccMediator().map().replace(std::move(bindings));
  for (int i = 0; i < 6000; ++i)
    plugin->ProcessMidiMsg(controller(74, 10, i % 64));
  plugin->ProcessMidiMsg(controller(74, 100, 63));
  silence(64);
  EXPECT_NEAR(plugin->GetParam(par_main_resonance)->GetNormalized(), 100.0 / 127.0, 1e-6);
}
