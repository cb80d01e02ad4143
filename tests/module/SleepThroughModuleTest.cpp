// The built modules let a host sleep: once the input is silent and the output has decayed below
// audibility, the CLAP module answers CONTINUE_IF_NOT_QUIET with constant (exact zero) outputs and
// the VST3 module sets the outputs' silence flags. A CLAP host that honours the answer stops
// calling until its input sounds again; the block that brings the sound back is what a host that
// never stopped gets, note tracking and controller state included. A patch that may ring on its
// own (the coupled ladder at high resonance, a break in the feedback) never sleeps and reports an
// infinite tail.
#include "core/Korvel.h"
#include "core/audio/QuietDetector.h"
#include "vocab/Params.h"
#include "tests/common/RealTimeProbe.h"
#include "tests/module/KorvelModuleTest.h"
#include "tests/module/SleepingHost.h"
#include "tests/module/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr uint32_t kSleepBlock = 256;
constexpr uint32_t kTailLimit = 0x7FFFFFFFu; // CLAP: a tail at or above it is infinite

uint32_t sleepBlocksOf(double seconds) { return static_cast<uint32_t>(seconds * kRate / kSleepBlock); }

/// A 220 Hz sine at half scale, continuous across blocks; silence while off.
struct SineSource
{
  uint64_t frame = 0;
  void fill(std::vector<float>& block, bool on)
  {
    for (float& x : block)
    {
      x = on ? static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(frame) / kRate))
             : 0.0f;
      ++frame;
    }
  }
};

float peak(const std::vector<float>& a)
{
  float p = 0.0f;
  for (float x : a)
    p = std::max(p, std::fabs(x));
  return p;
}

float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
  float d = 0.0f;
  for (size_t i = 0; i < a.size(); ++i)
    d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

/// One instance as a host drives it, in blocks of kSleepBlock.
struct HostedInstance : SleepingHost
{
  HostedInstance()
    : SleepingHost(kSleepBlock)
  {}
};

struct Patch
{
  const char* name;
  double oversampling = 0.0; ///< 0 (1x) to 3 (8x)
  double resonance = 0.5;
  double cutoffHz = 1000.0;
  bool trackedNoteAndCc = false; ///< the main cutoff follows a held note; CC 20 sets the drive
  double filterModel = 0.0; ///< 1: the coupled ladder
  double breakIntensity = 0.0;
  bool dampingOff = false; ///< damping would stop a ringing feedback once the input is silent
  /// Silent input after the sound: quiet waits for the damping's multiplier to reach where
  /// silence holds it, some 35 releases.
  double silenceSeconds = 6.0;
};

void PrintTo(const Patch& p, std::ostream* os) { *os << p.name; }

class SleepThroughModule : public KorvelModuleTest, public testing::WithParamInterface<Patch>
{
protected:
  /// A module instance with the patch, activated; the state (with the morph off and CC 20 bound to
  /// the drive) goes in first.
  HostedInstance make(const Patch& patch, bool honours)
  {
    HostedInstance h;
    h.plugin = makePlugin();
    h.honours = honours;
    EXPECT_TRUE(h.plugin->LoadState(StateWithCcBinding(yarvo::par_main_drive, 20)));
    ClapInputEventList setup;
    const auto set = [&setup](int param, double plain) {
      setup.AddParamValue(0, yarvo::kParamIds[static_cast<size_t>(param)], plain);
    };
    set(yarvo::par_oversampling, patch.oversampling);
    set(yarvo::par_main_resonance, patch.resonance);
    set(yarvo::par_main_cutoff_hz, patch.cutoffHz);
    set(yarvo::par_main_midi_note_on, patch.trackedNoteAndCc ? 1.0 : 0.0);
    set(yarvo::par_main_filter_model, patch.filterModel);
    set(yarvo::par_break_intensity, patch.breakIntensity);
    if (patch.dampingOff)
      set(yarvo::par_damping_release, 2000.0);
    ClapOutputEventList out;
    h.plugin->Flush(setup, out);
    EXPECT_TRUE(h.plugin->Activate(kRate, 1, kSleepBlock));
    return h;
  }
};

TEST_P(SleepThroughModule, AHonouringHostSleepsThroughSilenceAndWakesToTheRightBlock)
{
  const Patch patch = GetParam();
  HostedInstance sleeper = make(patch, true);
  HostedInstance reference = make(patch, false); // a host that never stops calling
  SineSource source;
  std::vector<float> in(kSleepBlock);

  ClapInputEventList first;
  if (patch.trackedNoteAndCc)
  {
    first.AddNoteOn(0, 0, 57, 0.8); // 220 Hz: the main cutoff follows it
    first.AddMidi(0, 0xB0, 20, 90); // the drive, through its binding
  }
  // Sound, then silence long enough for any finite decay of these patches.
  for (uint32_t b = 0; b < sleepBlocksOf(0.5); ++b)
  {
    source.fill(in, true);
    sleeper.block(in, b == 0 ? first : ClapInputEventList());
    reference.block(in, b == 0 ? first : ClapInputEventList());
  }
  int callsBeforeSleep = -1;
  int loudBlocks = 0; // silent-input blocks up to the last the other host hears at the threshold
  float missed = 0.0f; // the largest output the sleeper did not give while asleep
  const uint32_t silentBlocks = sleepBlocksOf(patch.silenceSeconds);
  for (uint32_t b = 0; b < silentBlocks; ++b)
  {
    source.fill(in, false);
    const int skippedBefore = sleeper.skipped;
    sleeper.block(in, ClapInputEventList());
    reference.block(in, ClapInputEventList());
    if (sleeper.skipped > skippedBefore)
      missed = std::max({missed, peak(reference.outL), peak(reference.outR)});
    if (!(std::max(peak(reference.outL), peak(reference.outR)) < yarvo::QuietDetector::kThreshold))
      loudBlocks = static_cast<int>(b) + 1;
    if (callsBeforeSleep < 0 && sleeper.asleep)
      callsBeforeSleep = static_cast<int>(b) + 1;
  }
  ASSERT_GT(callsBeforeSleep, 0) << "never went quiet";
  EXPECT_EQ(sleeper.skipped, static_cast<int>(silentBlocks) - callsBeforeSleep) << "the host kept calling";
  EXPECT_LT(missed, yarvo::QuietDetector::kThreshold);
  const uint32_t tail = sleeper.plugin->TailSamples();
  EXPECT_LT(tail, kTailLimit) << "a decaying patch has a finite tail";
  EXPECT_GE(tail, loudBlocks * kSleepBlock - kSleepBlock) << "the tail is shorter than the sound";
  std::printf("[ sleep    ] %s: quiet after %.1f ms of silent input (tail %u samples); %d of %u silent blocks "
              "skipped\n",
              patch.name, 1000.0 * callsBeforeSleep * kSleepBlock / kRate, tail, sleeper.skipped, silentBlocks);

  // The sound comes back: the first block, and those after it, are what the other host hears.
  float worst = 0.0f;
  for (uint32_t b = 0; b < sleepBlocksOf(0.1); ++b)
  {
    source.fill(in, true);
    sleeper.block(in, ClapInputEventList());
    reference.block(in, ClapInputEventList());
    worst = std::max({worst, maxDifference(sleeper.outL, reference.outL), maxDifference(sleeper.outR, reference.outR)});
    if (b == 0)
    {
      EXPECT_GT(peak(sleeper.outL), 1e-3f) << "the first block after waking sounds";
    }
  }
  EXPECT_LT(worst, 1e-5f) << "waking changed the sound (-100 dB)";
  std::printf("[ sleep    ] %s: after waking at most %.2g from a host that never stopped calling\n", patch.name,
              static_cast<double>(worst));
  EXPECT_FALSE(sleeper.asleep);
}

INSTANTIATE_TEST_SUITE_P(Patches, SleepThroughModule,
                         testing::Values(Patch{"Plain"}, Patch{"Oversampled4x", 2.0},
                                         Patch{"ResonantLowCutoff", 0.0, 0.85, 120.0},
                                         Patch{"FullResonance", 0.0, 1.0, 2000.0},
                                         Patch{"UndampedResonance", 0.0, 0.85, 120.0, false, 0.0, 0.0, true},
                                         Patch{"TrackedNoteAndCc", 0.0, 0.6, 1000.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class RingingPatch : public SleepThroughModule
{};

TEST_P(RingingPatch, NeverSleepsAndHasAnInfiniteTail)
{
  HostedInstance h = make(GetParam(), true);
  SineSource source;
  std::vector<float> in(kSleepBlock);
  for (uint32_t b = 0; b < sleepBlocksOf(0.2); ++b)
  {
    source.fill(in, true);
    h.block(in, ClapInputEventList());
  }
  for (uint32_t b = 0; b < sleepBlocksOf(2.0); ++b)
  {
    source.fill(in, false);
    h.block(in, ClapInputEventList());
  }
  EXPECT_EQ(h.skipped, 0);
  EXPECT_GT(peak(h.outL), 1e-3f) << "it rings on with silent input";
  EXPECT_GE(h.plugin->TailSamples(), kTailLimit);
}

INSTANTIATE_TEST_SUITE_P(Patches, RingingPatch,
                         testing::Values(Patch{"CoupledLadder", 0.0, 1.0, 2000.0, false, 1.0, 0.0, true},
                                         Patch{"BreakInTheFeedback", 0.0, 0.5, 1000.0, false, 0.0, 0.3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SleepThroughModule, GoingQuietAndWakingNeitherAllocateNorLock)
{
  HostedInstance h = make(Patch{"Plain"}, false);
  SineSource source;
  std::vector<float> in(kSleepBlock);
  source.fill(in, true);
  h.block(in, ClapInputEventList()); // the first block may set things up
  RealTimeProbe probe;
  for (uint32_t b = 0; b < sleepBlocksOf(1.0); ++b)
  {
    source.fill(in, b >= sleepBlocksOf(0.9));
    h.block(in, ClapInputEventList());
  }
  EXPECT_EQ(probe.Allocations(), 0);
  EXPECT_EQ(probe.Locks(), 0);
}

class SleepThroughVst3 : public KorvelModuleTest
{
protected:
  void SetUp() override
  {
    KorvelModuleTest::SetUp();
    std::string error;
    vst3 = vst3test::Module::Load(KORVEL_VST3_PATH, error);
    ASSERT_TRUE(vst3) << error;
  }
  vst3test::Context context;
  std::unique_ptr<vst3test::Module> vst3;
};

TEST_F(SleepThroughVst3, QuietOutputsCarryTheSilenceFlagsUntilTheSoundComesBack)
{
  const auto idOf = [](int param) { return yarvo::kParamIds[static_cast<size_t>(param)] & 0x7FFFFFFFu; };
  for (const bool ringing : {false, true})
  {
    SCOPED_TRACE(ringing);
    std::string error;
    auto instance = vst3test::Instance::Create(*vst3->Factory(), &context, error);
    ASSERT_TRUE(instance) << error;
    ASSERT_TRUE(instance->Start(kRate, kSleepBlock));
    vst3test::Changes setup;
    setup.Add(idOf(yarvo::par_morph_active), 0, 0.0);
    setup.Add(idOf(yarvo::par_main_resonance), 0, ringing ? 1.0 : 0.5); // normalised
    setup.Add(idOf(yarvo::par_main_filter_model), 0, ringing ? 1.0 : 0.0); // the coupled ladder
    // 2 kHz, where the coupled ladder at full resonance sounds on by itself.
    const double ringingCutoff = Korvel(InstanceInfo{}).GetParam(yarvo::par_main_cutoff_hz)->ToNormalized(2000.0);
    setup.Add(idOf(yarvo::par_main_cutoff_hz), 0, ringing ? ringingCutoff : 0.8);
    setup.Add(idOf(yarvo::par_damping_release), 0, ringing ? 1.0 : 0.0); // 1: damping off
    SineSource source;
    std::vector<float> in(kSleepBlock), outL(kSleepBlock), outR(kSleepBlock);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {outL.data(), outR.data()};
    int flaggedBlocks = 0;
    const uint32_t soundBlocks = sleepBlocksOf(0.2), silentBlocks = sleepBlocksOf(3.0);
    for (uint32_t b = 0; b < soundBlocks + silentBlocks + 1; ++b)
    {
      source.fill(in, b < soundBlocks || b == soundBlocks + silentBlocks);
      ASSERT_EQ(instance->Process(inputs, outputs, kSleepBlock, b == 0 ? &setup : nullptr, nullptr, nullptr),
                vst3::kOk);
      if (instance->lastSilenceFlags != 0)
      {
        ++flaggedBlocks;
        EXPECT_EQ(instance->lastSilenceFlags, 3u);
        EXPECT_EQ(peak(outL) + peak(outR), 0.0f) << "flagged silent but not";
      }
    }
    EXPECT_EQ(instance->lastSilenceFlags, 0u) << "the block with sound again is not flagged";
    if (!ringing)
    {
      EXPECT_GT(flaggedBlocks, static_cast<int>(sleepBlocksOf(2.0)));
      EXPECT_LT(instance->processor->getTailSamples(), kTailLimit);
    }
    else
    {
      EXPECT_EQ(flaggedBlocks, 0);
      EXPECT_EQ(instance->processor->getTailSamples(), 0xFFFFFFFFu);
    }
    instance->Stop();
  }
}

} // namespace

TEST_F(SleepThroughVst3, ACutoffMovedInAZeroFrameBlockWhileSilentWakesAsAfterSilentBlocks)
{
  // One host stops calling on the silence flags and passes the move in a 0-frame block; the other
  // passes it in a silent block and goes on calling. Their blocks with sound again are the same
  // (within -200 dB).
  const auto idOf = [](int param) { return yarvo::kParamIds[static_cast<size_t>(param)] & 0x7FFFFFFFu; };
  std::string error;
  auto sleeper = vst3test::Instance::Create(*vst3->Factory(), &context, error);
  auto caller = vst3test::Instance::Create(*vst3->Factory(), &context, error);
  ASSERT_TRUE(sleeper && caller) << error;
  ASSERT_TRUE(sleeper->Start(kRate, kSleepBlock) && caller->Start(kRate, kSleepBlock));
  SineSource s1, s2;
  std::vector<float> in1(kSleepBlock), in2(kSleepBlock), out1L(kSleepBlock), out1R(kSleepBlock), out2L(kSleepBlock),
      out2R(kSleepBlock);
  const float* inputs1[] = {in1.data(), in1.data()};
  const float* inputs2[] = {in2.data(), in2.data()};
  float* outputs1[] = {out1L.data(), out1R.data()};
  float* outputs2[] = {out2L.data(), out2R.data()};
  const auto changes = [&](double cutoff) {
    vst3test::Changes c;
    c.Add(idOf(yarvo::par_morph_active), 0, 0.0);
    c.Add(idOf(yarvo::par_main_cutoff_hz), 0, cutoff); // normalised
    return c;
  };
  vst3test::Changes setup1 = changes(0.3), setup2 = changes(0.3), move1 = changes(0.9), move2 = changes(0.9);
  bool asleep = false;
  float worst = 0.0f;
  for (uint32_t b = 0; b < sleepBlocksOf(5.2); ++b)
  {
    const bool sound = b < sleepBlocksOf(0.3) || b >= sleepBlocksOf(5.0);
    s1.fill(in1, sound);
    s2.fill(in2, sound);
    if (b == sleepBlocksOf(4.5))
    {
      ASSERT_TRUE(asleep) << "never went quiet";
      ASSERT_EQ(sleeper->Process(inputs1, outputs1, 0, &move1, nullptr, nullptr), vst3::kOk);
    }
    if (!(asleep && !sound))
    {
      ASSERT_EQ(sleeper->Process(inputs1, outputs1, kSleepBlock, b == 0 ? &setup1 : nullptr, nullptr, nullptr),
                vst3::kOk);
      asleep = sleeper->lastSilenceFlags == 3u;
    }
    vst3test::Changes* c2 = b == 0 ? &setup2 : b == sleepBlocksOf(4.5) ? &move2 : nullptr;
    ASSERT_EQ(caller->Process(inputs2, outputs2, kSleepBlock, c2, nullptr, nullptr), vst3::kOk);
    if (sound && b >= sleepBlocksOf(5.0))
      worst = std::max({worst, maxDifference(out1L, out2L), maxDifference(out1R, out2R)});
  }
  // The sleeper's move applies at once, the caller's is smoothed through the silence: they meet
  // in the last bits of the cutoff.
  EXPECT_LT(worst, 1e-10f) << "waking differs from a host that went on calling";
  sleeper->Stop();
  caller->Stop();
}

namespace
{

/// A VST3 host driving one instance in blocks of kSleepBlock. One that honours the silence flags
/// stops calling once a call (a 0-frame one too) leaves every output flagged, until its input
/// sounds or it has values or events to send. Its process context carries a continuous time as
/// clock says.
struct Vst3Sleeper
{
  enum Clock
  {
    kNoClock, ///< the continuous time's flag unset (its field counts on regardless)
    kSteady, ///< the frames of every block, called or skipped
    kBackwards, ///< as kSteady, but back to 0 after 3 s
    kNegative,
    kNearItsEnd, ///< a count whose next block's start would not fit in 64 bits
    kForward, ///< as kSteady, but 10 s on from 1.6 s (the playhead moved)
    kStill, ///< the same time in every block (the transport stopped)
    kLoop ///< as kSteady, but back to 0 every 1.25 s (a cycle)
  };
  std::unique_ptr<vst3test::Instance> instance;
  bool honours = false;
  Clock clock = kNoClock;
  bool asleep = false;
  int64_t frame = 0;
  int blocks = 0; ///< blocks played, called or skipped
  int firstAsleep = -1; ///< the block after which it first slept
  vst3::TransportInfo transport{};
  std::vector<float> outL = std::vector<float>(kSleepBlock), outR = std::vector<float>(kSleepBlock);

  void block(std::vector<float>& in, vst3test::Changes* changes = nullptr, vst3test::Events* events = nullptr)
  {
    const int64_t start = frame;
    frame += kSleepBlock;
    ++blocks;
    if (honours && asleep && !changes && !events &&
        std::all_of(in.begin(), in.end(), [](float x) { return x == 0.0f; }))
    {
      std::fill(outL.begin(), outL.end(), 0.0f);
      std::fill(outR.begin(), outR.end(), 0.0f);
      return;
    }
    call(in, static_cast<int32_t>(kSleepBlock), changes, events, start);
  }

  /// A parameter flush: a 0-frame call with values (or events), while its frame count stands still.
  void flush(vst3test::Changes& changes, vst3test::Events* events = nullptr)
  {
    std::vector<float> none(1);
    call(none, 0, &changes, events, frame);
  }

  void call(std::vector<float>& in, int32_t frames, vst3test::Changes* changes, vst3test::Events* events, int64_t start)
  {
    const int64_t back = static_cast<int64_t>(3.0 * kRate), jumpAt = static_cast<int64_t>(1.6 * kRate),
                  loop = static_cast<int64_t>(1.25 * kRate);
    const int64_t counts[] = {start,
                              start,
                              start < back ? start : start - back,
                              -start - 1,
                              std::numeric_limits<int64_t>::max() - frames / 2,
                              start < jumpAt ? start : start + static_cast<int64_t>(10.0 * kRate),
                              static_cast<int64_t>(kRate),
                              start % loop};
    transport.state = clock == kNoClock ? 0u : vst3::kTransportContinuousTimeValid;
    transport.continuousTimeSamples = counts[clock];
    instance->transport = &transport;
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {outL.data(), outR.data()};
    ASSERT_EQ(instance->Process(inputs, outputs, frames, changes, events, nullptr), vst3::kOk);
    asleep = instance->lastSilenceFlags == 3u;
    if (asleep && firstAsleep < 0)
      firstAsleep = blocks;
  }
};

/// TIN, its morph off, as a CLAP state (defaults: an instance with it).
std::vector<uint8_t> tinState(Korvel& defaults)
{
  defaults.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
  EXPECT_TRUE(defaults.LoadPresetForHost(nullptr, "TIN"));
  IByteChunk chunk;
  EXPECT_TRUE(defaults.SerializeState(chunk));
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

/// The VST3 state of a CLAP state: the same with the bypass flag after it.
std::vector<uint8_t> vst3StateOf(std::vector<uint8_t> state)
{
  state.insert(state.end(), 4, 0);
  return state;
}

} // namespace

TEST_F(SleepThroughVst3, AHostSleepsAsThroughClapWithoutSteadyTimeWhateverItsClockAndHearsWhatACallerHears)
{
  // TIN, its morph off: the VST3 module reads no frame count from the host's time (a project time
  // that may jump or stand), so quiet waits for the damping's multiplier to fall where silence holds
  // it. 1 s of sine, 12 s of silence with values moved 8 s into it (in a block, or in a 0-frame call
  // the host sleeps on), then the sine again. Against a host that goes on calling, and (for the
  // wait) the CLAP module with the same state and steady time or none.
  const auto idOf = [](int param) { return yarvo::kParamIds[static_cast<size_t>(param)] & 0x7FFFFFFFu; };
  Korvel defaults{InstanceInfo{}};
  const std::vector<uint8_t> state = tinState(defaults);
  const std::vector<uint8_t> vst3State = vst3StateOf(state);
  using Values = std::vector<std::pair<int, double>>;
  const auto changesOf = [&](const Values& values) {
    vst3test::Changes c;
    for (const auto& [param, plain] : values)
      c.Add(idOf(param), 0, defaults.GetParam(param)->ToNormalized(plain));
    return c;
  };
  struct Row
  {
    const char* name;
    Vst3Sleeper::Clock clock;
    bool honours;
    enum Way
    {
      kInABlock,
      kByFlush, ///< in a 0-frame call
      kByController ///< set through the edit controller, then a 0-frame call without values
    } way;
    Values during;
  };
  const Values ringOn = {{yarvo::par_main_resonance, 1.0}, {yarvo::par_damping_release, 2000.0}};
  const Values fasterDamping = {{yarvo::par_damping_release, 50.0}};
  const Row rows[] = {
      {"steady, resonance and damping in a block", Vst3Sleeper::kSteady, true, Row::kInABlock, ringOn},
      {"steady, damping in a block", Vst3Sleeper::kSteady, true, Row::kInABlock, fasterDamping},
      {"steady, resonance and damping by flush", Vst3Sleeper::kSteady, true, Row::kByFlush, ringOn},
      {"no clock, resonance and damping in a block", Vst3Sleeper::kNoClock, true, Row::kInABlock, ringOn},
      {"no clock, resonance and damping by flush", Vst3Sleeper::kNoClock, true, Row::kByFlush, ringOn},
      {"no clock, resonance and damping by controller", Vst3Sleeper::kNoClock, true, Row::kByController, ringOn},
      // A host that goes on calling hears the same whatever its clock does.
      {"calling, clock going back", Vst3Sleeper::kBackwards, false, Row::kInABlock, fasterDamping},
      {"calling, clock below 0", Vst3Sleeper::kNegative, false, Row::kInABlock, fasterDamping},
      {"calling, clock at its end", Vst3Sleeper::kNearItsEnd, false, Row::kInABlock, fasterDamping},
  };
  // The CLAP module's first quiet block after the input stops, with steady time and without.
  int clapQuiet[2] = {-1, -1};
  for (const bool steady : {false, true})
  {
    SleepingHost clap(kSleepBlock);
    clap.plugin = makePlugin();
    clap.honours = true;
    clap.steady = steady;
    ASSERT_TRUE(clap.plugin->LoadState(state));
    ASSERT_TRUE(clap.plugin->Activate(kRate, 1, kSleepBlock));
    SineSource source;
    std::vector<float> in(kSleepBlock);
    for (uint32_t b = 0; b < sleepBlocksOf(13.0) && clapQuiet[steady] < 0; ++b)
    {
      source.fill(in, b < sleepBlocksOf(1.0));
      clap.block(in);
      if (clap.asleep)
        clapQuiet[steady] = static_cast<int>(b) + 1;
    }
  }
  std::printf("[ sleep    ] CLAP: quiet after %.2f s of silence with steady time, %.2f s without\n",
              (clapQuiet[1] - static_cast<int>(sleepBlocksOf(1.0))) * kSleepBlock / kRate,
              (clapQuiet[0] - static_cast<int>(sleepBlocksOf(1.0))) * kSleepBlock / kRate);
  ASSERT_GT(clapQuiet[1], 0);
  ASSERT_GT(clapQuiet[0], clapQuiet[1] + static_cast<int>(sleepBlocksOf(2.0))) << "without a count quiet waits";

  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::string error;
    Vst3Sleeper sleeper, caller;
    sleeper.instance = vst3test::Instance::Create(*vst3->Factory(), &context, error);
    caller.instance = vst3test::Instance::Create(*vst3->Factory(), &context, error);
    ASSERT_TRUE(sleeper.instance && caller.instance) << error;
    ASSERT_TRUE(sleeper.instance->Start(kRate, kSleepBlock) && caller.instance->Start(kRate, kSleepBlock));
    ASSERT_EQ(sleeper.instance->LoadState(vst3State), vst3::kOk);
    ASSERT_EQ(caller.instance->LoadState(vst3State), vst3::kOk);
    sleeper.honours = row.honours;
    sleeper.clock = row.clock;
    vst3test::Changes during1 = changesOf(row.during), during2 = changesOf(row.during);
    SineSource s1, s2;
    std::vector<float> in1(kSleepBlock), in2(kSleepBlock);
    float worst = 0.0f;
    for (uint32_t b = 0; b < sleepBlocksOf(14.0); ++b)
    {
      const bool on = b < sleepBlocksOf(1.0) || b >= sleepBlocksOf(13.0);
      const bool change = b == sleepBlocksOf(9.0);
      s1.fill(in1, on);
      s2.fill(in2, on);
      if (change)
      {
        ASSERT_TRUE(!row.honours || sleeper.asleep) << "asleep when the values come";
        for (Vst3Sleeper* host : {&sleeper, &caller})
          if (row.way == Row::kByController)
          {
            for (const auto& [param, plain] : row.during)
              host->instance->controller->setParamNormalized(idOf(param),
                                                             defaults.GetParam(param)->ToNormalized(plain));
            vst3test::Changes none;
            host->flush(none);
          }
          else if (row.way == Row::kByFlush)
            host->flush(host == &sleeper ? during1 : during2);
      }
      const bool inABlock = change && row.way == Row::kInABlock;
      sleeper.block(in1, inABlock ? &during1 : nullptr);
      caller.block(in2, inABlock ? &during2 : nullptr);
      worst = std::max({worst, maxDifference(sleeper.outL, caller.outL), maxDifference(sleeper.outR, caller.outR)});
    }
    EXPECT_LT(worst, yarvo::QuietDetector::kThreshold) << "heard another sound than a host that went on calling";
    if (row.honours)
    {
      EXPECT_EQ(sleeper.firstAsleep, clapQuiet[0]) << "slept otherwise than through CLAP without steady time";
    }
    sleeper.instance->Stop();
    caller.instance->Stop();
  }
}

TEST_F(SleepThroughVst3, AHostWhoseTimeJumpsStandsOrLoopsHearsWhatAHostWithoutTimeHears)
{
  // TIN, its morph off: 1 s of sine, 1 s of silence, 0.5 s of sine, where the damping's multiplier
  // is still falling when the sine comes back. The continuous time moves as the row says; the
  // reference goes on calling without one.
  struct Row
  {
    const char* name;
    Vst3Sleeper::Clock clock;
    bool honours;
  };
  const Row rows[] = {
      {"calling, time jumping forward", Vst3Sleeper::kForward, false},
      {"calling, time going back", Vst3Sleeper::kBackwards, false},
      {"calling, time looping", Vst3Sleeper::kLoop, false},
      {"calling, time standing", Vst3Sleeper::kStill, false},
      {"sleeping, time jumping forward", Vst3Sleeper::kForward, true},
      {"sleeping, time standing", Vst3Sleeper::kStill, true},
      {"sleeping, steady time", Vst3Sleeper::kSteady, true},
  };
  Korvel defaults{InstanceInfo{}};
  const std::vector<uint8_t> state = vst3StateOf(tinState(defaults));
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::string error;
    Vst3Sleeper host, reference;
    host.instance = vst3test::Instance::Create(*vst3->Factory(), &context, error);
    reference.instance = vst3test::Instance::Create(*vst3->Factory(), &context, error);
    ASSERT_TRUE(host.instance && reference.instance) << error;
    for (Vst3Sleeper* h : {&host, &reference})
    {
      ASSERT_TRUE(h->instance->Start(kRate, kSleepBlock));
      ASSERT_EQ(h->instance->LoadState(state), vst3::kOk);
    }
    host.honours = row.honours;
    host.clock = row.clock;
    SineSource s1, s2;
    std::vector<float> in1(kSleepBlock), in2(kSleepBlock);
    float worst = 0.0f;
    for (uint32_t b = 0; b < sleepBlocksOf(2.5); ++b)
    {
      const bool on = b < sleepBlocksOf(1.0) || b >= sleepBlocksOf(2.0);
      s1.fill(in1, on);
      s2.fill(in2, on);
      host.block(in1);
      reference.block(in2);
      worst = std::max({worst, maxDifference(host.outL, reference.outL), maxDifference(host.outR, reference.outR)});
    }
    EXPECT_LT(worst, yarvo::QuietDetector::kThreshold) << "heard another sound than a host without time";
    host.instance->Stop();
    reference.instance->Stop();
  }
}

TEST_F(SleepThroughVst3, AnEventInAZeroFrameCallWhileQuietClearsTheSilenceFlags)
{
  // A host that sleeps on the flags learns from the 0-frame call's that the next block may sound.
  const auto idOf = [](int param) { return yarvo::kParamIds[static_cast<size_t>(param)] & 0x7FFFFFFFu; };
  struct Row
  {
    const char* name;
    bool note;
    int param; ///< moved to 0.9 (normalised) unless negative
  };
  const Row rows[] = {
      {"a note", true, -1},
      {"a cutoff", false, yarvo::par_main_cutoff_hz},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::string error;
    Vst3Sleeper host;
    host.instance = vst3test::Instance::Create(*vst3->Factory(), &context, error);
    ASSERT_TRUE(host.instance) << error;
    ASSERT_TRUE(host.instance->Start(kRate, kSleepBlock));
    vst3test::Changes setup;
    setup.Add(idOf(yarvo::par_morph_active), 0, 0.0);
    setup.Add(idOf(yarvo::par_main_midi_note_on), 0, 1.0); // the main cutoff follows a held note
    SineSource source;
    std::vector<float> in(kSleepBlock);
    host.honours = true;
    for (uint32_t b = 0; b < sleepBlocksOf(5.0); ++b)
    {
      source.fill(in, b < sleepBlocksOf(0.3));
      host.block(in, b == 0 ? &setup : nullptr);
    }
    ASSERT_TRUE(host.asleep) << "never went quiet";
    vst3test::Changes values;
    vst3test::Events events;
    if (row.param >= 0)
      values.Add(idOf(row.param), 0, 0.9);
    if (row.note)
      events.NoteOn(0, 57, 0.8f);
    host.flush(values, &events);
    EXPECT_FALSE(host.asleep) << "the flags stayed set";
    host.instance->Stop();
  }
}

TEST_F(SleepThroughModule, AFlushFedSleeperThatIsNotCalledWakesToWhatACallerHears)
{
  // Factory presets whose break reads a table, their morph off: 1 s of sine, a silent gap with
  // values sent by params.flush 9 s into it, then the sine again. The sleeper does not answer the
  // request to process that the flush brings, so it is called again only when its input returns;
  // the other host calls through the gap. With steady time and without.
  using Values = std::vector<std::pair<int, double>>;
  struct Row
  {
    const char* preset;
    Values during;
  };
  const Row rows[] = {
      {"TRANSISTOR TEARS", {{yarvo::par_main_resonance, 1.0}}},
      {"LAUNCH", {{yarvo::par_break_intensity, 0.7}}},
      {"TIN", {{yarvo::par_main_resonance, 1.0}, {yarvo::par_damping_release, 2000.0}}},
  };
  for (const Row& row : rows)
    for (const bool steady : {false, true})
    {
      SCOPED_TRACE(testing::Message() << row.preset << (steady ? ", steady time" : ", no steady time"));
      Korvel defaults{InstanceInfo{}};
      defaults.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
      ASSERT_TRUE(defaults.LoadPresetForHost(nullptr, row.preset));
      IByteChunk chunk;
      ASSERT_TRUE(defaults.SerializeState(chunk));
      const std::vector<uint8_t> state(chunk.GetData(), chunk.GetData() + chunk.Size());
      HostedInstance sleeper, caller;
      for (HostedInstance* h : {&sleeper, &caller})
      {
        h->plugin = makePlugin();
        h->steady = steady;
        ASSERT_TRUE(h->plugin->LoadState(state));
        ASSERT_TRUE(h->plugin->Activate(kRate, 1, kSleepBlock));
      }
      sleeper.honours = true;
      sleeper.answersRequests = false;
      ClapInputEventList during;
      for (const auto& [param, plain] : row.during)
        during.AddParamValue(0, yarvo::kParamIds[static_cast<size_t>(param)], plain);
      SineSource s1, s2;
      std::vector<float> in1(kSleepBlock), in2(kSleepBlock);
      double worst = 0.0, loudest = 0.0;
      int skippedBeforeWake = 0;
      for (uint32_t b = 0; b < sleepBlocksOf(14.0); ++b)
      {
        const bool on = b < sleepBlocksOf(1.0) || b >= sleepBlocksOf(12.0);
        if (b == sleepBlocksOf(10.0))
        {
          ASSERT_TRUE(sleeper.asleep) << "asleep when the values come";
          sleeper.flush(during);
          caller.flush(during);
          skippedBeforeWake = sleeper.skipped;
        }
        s1.fill(in1, on);
        s2.fill(in2, on);
        sleeper.block(in1);
        caller.block(in2);
        for (size_t i = 0; i < kSleepBlock; ++i)
        {
          loudest = std::max({loudest, std::fabs(double{caller.outL[i]}), std::fabs(double{caller.outR[i]})});
          worst = std::max({worst, std::fabs(double{sleeper.outL[i]} - caller.outL[i]),
                            std::fabs(double{sleeper.outR[i]} - caller.outR[i])});
        }
      }
      EXPECT_GT(sleeper.skipped, skippedBeforeWake) << "the sleeper was called after the flush";
      EXPECT_LT(worst, loudest * 1e-6) << "the sleeper woke to another sound (-120 dB)";
      std::printf("[ sleep    ] %s, %s: the sleeper at most %.2g from a caller (peak %.2g)\n", row.preset,
                  steady ? "steady time" : "no steady time", worst, loudest);
    }
}
