// The cost of the sound in one program, so that every ratio comes from one run on one machine
// state: stereo at 48 kHz, each benchmark reporting ns per host frame ("per_frame", printed with
// an SI prefix: "95n" reads 95 ns) and the real-time factor ("rtf": seconds of audio processed per
// second of work).
//
//   Floor                  the reference floor: four one-pole stages with one rational tanh each,
//                          two chains side by side in the lanes of one register, built as the
//                          engine's stereo pass is (its AVX and FMA, or AVX-512, build where the
//                          engine runs it)
//   Engine/P/xF            the engine alone (oversampler and engine over 16-frame spans) on the
//                          patch of factory preset P at oversampling factor F
//   ProcessBlock/P/N/xF    the whole driver (smoothing, MIDI, oversampling, engine, dry path and
//                          output stage) on the same patch, N-frame blocks with automation, notes
//                          and controller messages in every block
//   TableBuild/P           building the break stage's table for the break settings of P from the
//                          start, as after a break gesture (ns per build in per_frame's place;
//                          bytes_read: what a signal sweeping the table reads)
//   BreakShape/K           the engine at 1x with break character K at full intensity
//   Held/P/xF              the whole driver on preset P held still (no automation, notes or
//                          controller messages), 512-frame blocks, one instance, in runs that take
//                          turns with runs of an instance of CLEAN MOOG ("reference"; the ratio in
//                          "against_reference")
//   Group/P/xF             eight instances of P held still, each processing a 512-frame block in
//                          turn as a host's audio thread runs eight tracks (ns per instance frame),
//                          paired with runs of the first of them alone ("alone")
//   Silent/P/xF            as Held, the instance fed silence after its bass line (a host that keeps
//                          calling through a pause), timed once its sound has died away; beside
//                          Held/P/xF, what a silent block costs against a playing one
//   Picked/P/xF            as Held, the preset picked in an instance activated with the break off
//                          that has played a block (a host's insert, then choose): loaded by name
//                          as a host's preset browser does, which is the preset strip's load (and
//                          undo's read of a step) from the preset manager on
//   PickedFile/P/x1        as Picked, the preset saved to a user's preset file and that file
//                          loaded (the editor's or a host's file load: its morph state taken)
//   Restored/P/x1          as Picked, the saved state of an instance holding the preset set by the
//                          host (no preset manager in the way)
//   Mix/P/xF               P held still among seven instances of other costly presets, in turn (ns
//                          per frame of P's instance alone), in turns with CLEAN MOOG in its place
//                          among the same seven (as for Held)
//   Memory/P               the resident memory one instance of P adds ("bytes_per_instance"):
//                          sixteen instances made as for Held (activated, a second of the bass
//                          line, the break table complete) and kept side by side (CLEAN MOOG:
//                          the break off; ARK: on, on a shape cheaper than a table read);
//                          "costly mix" takes the mixed round's eight costly presets in turn;
//                          "TRANSISTOR TEARS picked" each instance as for Picked. BEADS and
//                          ANGER MANAGEMENT (steep loops) and RUST: settings that read no table,
//                          to hold beside CLEAN MOOG.
//                          Run each in a process of its own (--benchmark_filter='^Memory/P/'),
//                          so that no memory freed by other benchmarks is taken again unseen
//   EveryPreset/P/xF       with KORVEL_BENCH_EVERY_PRESET=F (1, 2, 4 or 8) set: the whole driver on
//                          each factory preset at factor F, 512-frame blocks (slow: 73 presets),
//                          with automation, and Held, Picked, PickedFile, Restored, Group and Mix
//                          (at 1x) for each of them
//
// KORVEL_BENCH_KERNEL=sse2 or avx keeps the stereo pass (and the floor) to a narrower build than the
// widest the processor has, to compare the builds on one machine. KORVEL_BENCH_PREFETCH=0 keeps the
// stereo pass from asking for a large break table's lines ahead, the reference for what that saves.
// KORVEL_BENCH_ZERO_KEPT=0 takes the break stage at every sample at rest instead of keeping its
// value at 0, the reference for what that saves (Silent).
// KORVEL_BENCH_STILL_REPEAT=0 works out every pass over silence again instead of writing one that
// can only repeat the pass before it, the reference for what that saves (Silent).
// KORVEL_BENCH_CURVE_COPY=0 reads the saturation curves from their tables instead of the copy whose
// equal pages share memory (Saturation.h), the reference for what that saves.
//
// Every patch is pinned: a preset is loaded with the morph off, so each run measures the same
// sound, and its break settings hold still (where its break stage is worth a table, the stereo
// pass reads it from the table the warm-up built). The engine runs with flush-to-zero set, as the
// driver runs it. After the run the ratios whole/engine, engine/floor, costliest/cheapest preset
// and 8x/1x are printed from the medians (or single runs without --benchmark_repetitions), the
// costliest/cheapest held presets also from each preset's ratio to the reference run beside it.
// Held, Group and Mix time each instance's blocks on the thread's processor clock, so that a
// group's other instances do not count. On a shared machine run it as
//   bench_audio_speed --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
// so that a change of load spreads over every benchmark instead of skewing a ratio.
#include "core/audio/DenormalGuard.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "dsp/BreakShapes.h"
#include "dsp/BreakTable.h"
#include "dsp/LadderFilter.h"
#include "dsp/FilterEngine.h"
#include "dsp/MultiChannelBuffer.h"
#include "dsp/Oversampler.h"
#include "dsp/Saturation.h"
#include "bench/EngineRig.h"

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace yarvo;

namespace
{

constexpr double kRate = 48000.0;
constexpr int kEngineFrames = 512;

// The cheapest, a typical and the costliest factory presets: those whose break shapes are built on
// sines, some doubled or blended, and the costliest by the whole driver over every preset
// (KORVEL_BENCH_EVERY_PRESET=1: ZIPPER, ROSIN and LAUNCH cost as much as TRANSISTOR TEARS or more),
// and SLAG, which rings at full resonance and was the costliest held still among eight.
const char* const kPresets[] = {"CLEAN MOOG",       "ACID SPIT", "BEADS", "ANGER MANAGEMENT", "TRANSISTOR TEARS",
                                "ELECTROLYTE os4x", "ZIPPER",    "ROSIN", "LAUNCH",           "SLAG"};

// The costly presets that the mixed round runs beside the preset it measures.
const char* const kMixPresets[] = {"TRANSISTOR TEARS", "ZIPPER", "LAUNCH", "SLAG", "STEEL",
                                   "ELECTROLYTE os4x", "ROSIN",  "BEADS"};
constexpr int kGroupSize = 8;

void setCounters(benchmark::State& state, int frames)
{
  const double total = static_cast<double>(frames) * static_cast<double>(state.iterations());
  state.counters["per_frame"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["rtf"] = benchmark::Counter(total / kRate, benchmark::Counter::kIsRate);
}

// A bass line: a saw whose note moves every 1/8 s, stereo; about a second, read cyclically.
constexpr long kLineFrames = 96 * 512;
const std::vector<double>& bassLine(int channel)
{
  static const auto line = [] {
    static constexpr double kNotes[] = {55.0, 55.0, 82.4, 65.4, 55.0, 98.0, 73.4, 61.7};
    std::vector<std::vector<double>> v(2, std::vector<double>(kLineFrames));
    for (long t = 0; t < kLineFrames; ++t)
    {
      const double hz = kNotes[(t / 6000) % 8];
      const double phase = std::fmod(static_cast<double>(t) * hz / kRate, 1.0);
      v[0][static_cast<std::size_t>(t)] = 0.5 * (2.0 * phase - 1.0);
      v[1][static_cast<std::size_t>(t)] = 0.5 * (1.0 - 2.0 * std::fmod(phase + 0.25, 1.0));
    }
    return v;
  }();
  return line[static_cast<std::size_t>(channel)];
}

// Copies frames of the bass line from frame offset (frames divides the line's length).
void bassLine(double* left, double* right, int frames, long offset)
{
  const auto at = static_cast<std::size_t>(offset % kLineFrames);
  std::copy_n(bassLine(0).data() + at, frames, left);
  std::copy_n(bassLine(1).data() + at, frames, right);
}

// How the preset reaches the instance: before activation, or after it (picked) by the host's
// load by name, a user's preset file or the host setting a saved state.
enum class Load
{
  Before,
  Picked,
  PickedFile,
  Restored
};

// Loads factory preset name into plugin the way load says (the morph off).
bool loadPreset(Korvel& plugin, const char* name, Load load)
{
  if (load == Load::Before || load == Load::Picked)
    return plugin.LoadPresetForHost(nullptr, name);
  Korvel source{InstanceInfo{}};
  source.SetParameterValueFromHost(par_morph_active, 0.0, 0);
  if (!source.LoadPresetForHost(nullptr, name))
    return false;
  if (load == Load::Restored)
  {
    IByteChunk chunk;
    return source.SerializeState(chunk) && plugin.RestoreStateChunk(chunk, 0) >= 0;
  }
  const std::string file = "/tmp/korvel-bench-" + std::to_string(getpid()) + ".fxp";
  const bool loaded = source.SavePresetAsFXP(file.c_str()) && plugin.LoadPresetForHost(file.c_str(), nullptr);
  std::remove(file.c_str());
  return loaded;
}

// A plug-in instance holding factory preset name (the morph off), oversampling 2^os, run through
// a few blocks so that the smoothing has reached the preset. Picked, PickedFile and Restored: loaded
// after activation with the break off and a block of silence, instead of before.
std::unique_ptr<Korvel> makePlugin(const char* name, int os, int frames, benchmark::State& state,
                                   Load load = Load::Before)
{
  const bool picked = load != Load::Before;
  auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  plugin->SetSampleRateAndBlockSize(kRate, frames);
  plugin->SetChannelConnections(2, 2);
  plugin->SetParameterValueFromHost(par_morph_active, 0.0, 0);
  std::vector<double> l(static_cast<std::size_t>(frames)), r(l.size()), outL(l.size()), outR(l.size());
  double* in[2] = {l.data(), r.data()};
  double* out[2] = {outL.data(), outR.data()};
  if (picked)
  {
    plugin->SetParameterValueFromHost(par_break_intensity, 0.0, 0);
    plugin->OnActivate(true);
    plugin->OnReset();
    plugin->ProcessBlock(in, out, frames);
  }
  if (!loadPreset(*plugin, name, load))
  {
    state.SkipWithError("no such factory preset");
    return nullptr;
  }
  plugin->SetParameterValueFromHost(par_oversampling, static_cast<double>(os), 0);
  if (!picked)
  {
    plugin->OnActivate(true);
    plugin->OnReset();
  }
  for (long block = 0; block < 48000 / frames; ++block)
  {
    bassLine(l.data(), r.data(), frames, block * frames);
    plugin->ProcessBlock(in, out, frames);
  }
  // Held still: the break stage's table is complete (the passes build it over up to 1.5 s of audio;
  // the run must not pay for the rest of the build).
  plugin->audio().settleBreakTable();
  return plugin;
}

// Runs rig over the bass line, block after block.
void runEngine(benchmark::State& state, EngineRig& rig)
{
  MultiChannelBuffer io(2, kEngineFrames);
  long offset = 0;
  for (auto _ : state)
  {
    bassLine(io.channel(0), io.channel(1), kEngineFrames, offset);
    offset += kEngineFrames;
    const DenormalGuard denormals; // as the driver runs the engine
    rig.process(io);
    benchmark::DoNotOptimize(io.channel(0)[0]);
  }
  setCounters(state, kEngineFrames);
}

void engineOfPreset(benchmark::State& state, const char* name, int os)
{
  const auto plugin = makePlugin(name, os, kEngineFrames, state);
  if (!plugin)
    return;
  EngineRig rig(std::make_unique<FilterEngine>(plugin->audio().engine()), std::uint64_t{1} << os, kEngineFrames);
  runEngine(state, rig);
}

void processBlockOfPreset(benchmark::State& state, const char* name, int frames, int os)
{
  const auto plugin = makePlugin(name, os, frames, state);
  if (!plugin)
    return;
  std::vector<double> l(static_cast<std::size_t>(frames)), r(l.size()), outL(l.size()), outR(l.size());
  double* in[2] = {l.data(), r.data()};
  double* out[2] = {outL.data(), outR.data()};
  long block = 0;
  for (auto _ : state)
  {
    bassLine(l.data(), r.data(), frames, block * frames);
    // Automation every block, a note change every fourth block and a controller message every
    // second one (the preset's values return every 16 blocks).
    plugin->SetParameterValueFromHost(par_main_drive, 0.2 + 0.05 * static_cast<double>(block % 16), 0);
    plugin->SetParameterValueFromHost(par_preFlt_B_hz, 50.0 + 10.0 * static_cast<double>(block % 7), frames / 2);
    if (block % 4 == 0)
    {
      IMidiMsg msg;
      msg.MakeNoteOnMsg(40 + static_cast<int>(block % 12), 100, frames / 3);
      plugin->ProcessMidiMsg(msg);
      msg.MakeNoteOffMsg(40 + static_cast<int>((block + 11) % 12), frames / 2);
      plugin->ProcessMidiMsg(msg);
    }
    if (block % 2 == 0)
    {
      IMidiMsg msg;
      msg.MakeControlChangeMsg(1, static_cast<double>(block % 128) / 127.0, 0, frames / 4);
      plugin->ProcessMidiMsg(msg);
    }
    plugin->ProcessBlock(in, out, frames);
    benchmark::DoNotOptimize(outL.data());
    ++block;
  }
  setCounters(state, frames);
}

// The processor time of the calling thread, in seconds: on a busy machine the time the thread waits
// for a core does not count.
double threadSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One plug-in instance on a held patch, its blocks of the bass line timed one by one.
class HeldInstance
{
public:
  /// silent: fed silence after the bass line of makePlugin, from 10 s of it on (its sound died).
  HeldInstance(const char* name, int os, int frames, benchmark::State& state, Load load = Load::Before,
               bool silent = false)
    : mPlugin(makePlugin(name, os, frames, state, load)),
      mFrames(frames),
      mSilent(silent),
      mL(static_cast<std::size_t>(frames)),
      mR(mL.size()),
      mOutL(mL.size()),
      mOutR(mL.size())
  {
    for (long block = 0; mPlugin && silent && block < 480000 / frames; ++block)
      this->block();
  }

  bool ok() const { return mPlugin != nullptr; }

  /// Processes the next block; the seconds it took.
  double block()
  {
    // The driver works in place: a silent block's input is written again each time.
    if (mSilent)
    {
      std::fill(mL.begin(), mL.end(), 0.0);
      std::fill(mR.begin(), mR.end(), 0.0);
    }
    else
      bassLine(mL.data(), mR.data(), mFrames, mBlock * mFrames);
    ++mBlock;
    double* in[2] = {mL.data(), mR.data()};
    double* out[2] = {mOutL.data(), mOutR.data()};
    const double start = threadSeconds();
    mPlugin->ProcessBlock(in, out, mFrames);
    const double end = threadSeconds();
    benchmark::DoNotOptimize(mOutL.data());
    return end - start;
  }

private:
  std::unique_ptr<Korvel> mPlugin;
  int mFrames;
  bool mSilent;
  long mBlock = 0;
  std::vector<double> mL, mR, mOutL, mOutR;
};

// Held and Mix measure each preset beside an instance of this one, the cheapest to run (its break
// stage off), in the same stretch of time: a shared machine's speed drifts by more over a run than
// the presets differ, and the ratio to the reference run beside it leaves the drift out.
const char* const kReference = "CLEAN MOOG";

// Runs instance measured and an instance of kReference in turns of `rounds` rounds each, a round
// being the instance's block followed by a block of each of others; the first `warm` rounds of a
// turn are not counted, as they fetch again what the other turn evicted. Sets per_frame (and rtf)
// of the instance measured, "reference" of the reference's instance and "against_reference", the
// ratio of the two.
void runBesideReference(benchmark::State& state, const std::string& name, int os,
                        const std::vector<std::unique_ptr<HeldInstance>>& others, int rounds, int warm,
                        Load load = Load::Before, bool silent = false)
{
  HeldInstance measured(name.c_str(), os, 512, state, load, silent);
  HeldInstance reference(kReference, os, 512, state);
  if (!measured.ok() || !reference.ok())
    return;
  for (const auto& other : others)
    if (!other->ok())
      return;
  double seconds = 0.0, referenceSeconds = 0.0;
  for (auto _ : state)
    for (int r = 0; r < 2 * rounds; ++r)
    {
      const bool own = r < rounds;
      const double t = own ? measured.block() : reference.block();
      if (r % rounds >= warm)
        (own ? seconds : referenceSeconds) += t;
      for (const auto& other : others)
        other->block();
    }
  const double frames = static_cast<double>(state.iterations()) * (rounds - warm) * 512.0;
  state.counters["per_frame"] = benchmark::Counter(seconds / frames);
  state.counters["rtf"] = benchmark::Counter(frames / kRate / seconds);
  state.counters["reference"] = benchmark::Counter(referenceSeconds / frames);
  state.counters["against_reference"] = benchmark::Counter(seconds / referenceSeconds);
}

// One instance of preset name held still, in turns of 16 blocks with the reference (4 of them to
// fetch again what the other turn evicted).
void heldAlone(benchmark::State& state, const std::string& name, int os, Load load = Load::Before, bool silent = false)
{
  runBesideReference(state, name, os, {}, 16, 4, load, silent);
}

// Eight instances of preset name held still, the first of them alone for a run of blocks and then
// all eight in turn, over and over, so that both ways see the same load of the machine: ns per
// instance frame of the eight (per_frame) and of the one ("alone"; the first blocks of each lone
// run not counted, as they fetch again what the eight evicted).
void pairedGroup(benchmark::State& state, const char* name, int os)
{
  constexpr int kAloneBlocks = 16, kAloneWarm = 4, kGroupRounds = 4;
  std::vector<std::unique_ptr<HeldInstance>> instances;
  for (int k = 0; k < kGroupSize; ++k)
    instances.push_back(std::make_unique<HeldInstance>(name, os, 512, state));
  for (const auto& instance : instances)
    if (!instance->ok())
      return;
  double alone = 0.0, group = 0.0;
  for (auto _ : state)
  {
    for (int b = 0; b < kAloneBlocks; ++b)
    {
      const double t = instances[0]->block();
      if (b >= kAloneWarm)
        alone += t;
    }
    for (int r = 0; r < kGroupRounds; ++r)
      for (const auto& instance : instances)
        group += instance->block();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["per_frame"] = benchmark::Counter(group / (iterations * kGroupRounds * kGroupSize * 512));
  state.counters["alone"] = benchmark::Counter(alone / (iterations * (kAloneBlocks - kAloneWarm) * 512));
}

// Preset name held still among the first seven other presets of kMixPresets, in turn, in turns of
// 12 rounds with the reference in its place among the same seven. A turn's first 4 rounds are not
// counted: the instance last ran a turn ago, and takes a few rounds among the seven to come back
// to the cost it keeps there (with one round not counted, ZIPPER and ELECTROLYTE os4x measured 4
// to 8 % dearer than when they never give up their place).
void heldInMix(benchmark::State& state, const std::string& name, int os)
{
  std::vector<std::unique_ptr<HeldInstance>> others;
  for (const char* other : kMixPresets)
    if (others.size() + 1 < kGroupSize && name != other)
      others.push_back(std::make_unique<HeldInstance>(other, os, 512, state));
  runBesideReference(state, name, os, others, 12, 4);
}

// Builds the break stage's table for preset name's break settings from the start, again and again.
void tableBuild(benchmark::State& state, const char* name)
{
  const auto plugin = makePlugin(name, 0, kEngineFrames, state);
  if (!plugin)
    return;
  const LadderFilter ladder = plugin->audio().engine().ladder(0);
  if (!BreakTable::worthTabulating(ladder.breakSettings()))
  {
    state.SkipWithError("no table for this preset");
    return;
  }
  const auto table = std::make_unique<BreakTable>();
  double seconds = 0.0;
  for (auto _ : state)
  {
    const double start = threadSeconds();
    table->start(ladder);
    table->advance(ladder, static_cast<std::size_t>(-1));
    seconds += threadSeconds() - start;
    benchmark::DoNotOptimize(table->records());
  }
  state.counters["per_frame"] = benchmark::Counter(seconds / static_cast<double>(state.iterations()));
  state.counters["bytes_read"] = benchmark::Counter(static_cast<double>(table->bytesRead()));
}

// The engine of a moderate patch at 1x with break shape character at full intensity.
void breakShape(benchmark::State& state, int character)
{
  FilterEngine patch;
  patch.reserveBreakTable(true);
  patch.setSampleRate(kRate);
  patch.setMainCutoff(1200.0, 8.0);
  patch.setMainResonance(0.6);
  patch.setMainDrive(0.5);
  patch.setSaturationType(0.0);
  patch.setMainStageCoeffs(computeStageCoeffs(kPassLP, 1.0, 0.0), mainFeedbackHighpass(kPassLP));
  patch.setBreakIntensity(1.0);
  patch.setBreakCharacter(static_cast<double>(character));
  patch.setBreakVariation(0.6);
  patch.settleBreakTable(); // held still, as the presets' patches are after their warm-up
  EngineRig rig(std::make_unique<FilterEngine>(patch), 1, kEngineFrames);
  runEngine(state, rig);
}

// The reference floor: per channel a ladder of four one-pole stages with global feedback, each
// stage saturating its input with a rational tanh (one division), both channels in the lanes. The
// chain's states stay in registers through a block and are handed back after it.
struct FloorState
{
  __m128d s[4];
  __m128d y4;
};

[[gnu::always_inline]] inline void floorBlock(double* left, double* right, int n, FloorState& state)
{
  const __m128d g = _mm_set1_pd(0.07);
  const __m128d k = _mm_set1_pd(2.5);
  const __m128d c27 = _mm_set1_pd(27.0);
  const __m128d c9 = _mm_set1_pd(9.0);
  __m128d s0 = state.s[0], s1 = state.s[1], s2 = state.s[2], s3 = state.s[3];
  __m128d y4 = state.y4;
  const auto stage = [&](__m128d u, __m128d& st) {
    const __m128d u2 = _mm_mul_pd(u, u);
    const __m128d t = _mm_div_pd(_mm_mul_pd(u, _mm_add_pd(c27, u2)), _mm_add_pd(c27, _mm_mul_pd(c9, u2)));
    const __m128d v = _mm_mul_pd(g, _mm_sub_pd(t, st));
    const __m128d y = _mm_add_pd(st, v);
    st = _mm_add_pd(y, v);
    return y;
  };
  for (int i = 0; i < n; ++i)
  {
    const __m128d u = _mm_sub_pd(_mm_set_pd(right[i], left[i]), _mm_mul_pd(k, y4));
    y4 = stage(stage(stage(stage(u, s0), s1), s2), s3);
    _mm_storel_pd(&left[i], y4);
    _mm_storeh_pd(&right[i], y4);
  }
  state = {{s0, s1, s2, s3}, y4};
}

// The floor built as the engine's stereo pass is: for SSE2, for processors with AVX and FMA with
// products and sums fused (this file is compiled with -ffp-contract=fast, as the engine's is), and
// for those with AVX-512 F and VL as well.
[[gnu::noinline]] void floorBlockBase(double* left, double* right, int n, FloorState& state)
{
  floorBlock(left, right, n, state);
}
[[gnu::noinline, gnu::target("avx,fma")]] void floorBlockWide(double* left, double* right, int n, FloorState& state)
{
  floorBlock(left, right, n, state);
}
[[gnu::noinline, gnu::target("avx,fma,avx512f,avx512vl")]] void floorBlockWide512(double* left, double* right, int n,
                                                                                  FloorState& state)
{
  floorBlock(left, right, n, state);
}

void floorChains(benchmark::State& state)
{
  MultiChannelBuffer io(2, kEngineFrames);
  FloorState chains{{_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()}, _mm_setzero_pd()};
  const FilterEngine::LaneKernel kernel = FilterEngine::laneKernel();
  const auto block = kernel == FilterEngine::LaneKernel::Avx512 ? &floorBlockWide512
      : kernel == FilterEngine::LaneKernel::AvxFma              ? &floorBlockWide
                                                                : &floorBlockBase;
  long offset = 0;
  for (auto _ : state)
  {
    bassLine(io.channel(0), io.channel(1), kEngineFrames, offset);
    offset += kEngineFrames;
    const DenormalGuard denormals;
    block(io.channel(0), io.channel(1), kEngineFrames, chains);
    benchmark::DoNotOptimize(io.channel(0)[0]);
  }
  setCounters(state, kEngineFrames);
}

std::string engineName(const char* preset, int os)
{
  return std::string("Engine/") + preset + "/x" + std::to_string(1 << os);
}
std::string heldName(const std::string& preset) { return "Held/" + preset + "/x1"; }
std::string groupName(const std::string& preset) { return "Group/" + preset + "/x1"; }
std::string pickedName(const std::string& preset, const char* row = "Picked")
{
  return std::string(row) + "/" + preset + "/x1";
}
std::string silentName(const std::string& preset) { return "Silent/" + preset + "/x1"; }
std::string mixName(const std::string& preset) { return "Mix/" + preset + "/x1"; }
std::string wholeName(const char* preset, int frames, int os)
{
  return std::string("ProcessBlock/") + preset + "/" + std::to_string(frames) + "/x" + std::to_string(1 << os);
}

// The console report, keeping each benchmark's median ns per frame (its only run when there are
// no repetitions) for the ratios.
template <class Base>
class RatioReporter : public Base
{
public:
  using Run = typename Base::Run;

  /// The ratios go to out (stderr where the runs are written as JSON).
  explicit RatioReporter(FILE* out)
    : mOut(out)
  {}

  void ReportRuns(const std::vector<Run>& runs) override
  {
    Base::ReportRuns(runs);
    for (const Run& run : runs)
    {
      if (run.error_occurred)
        continue;
      const auto it = run.counters.find("per_frame");
      if (it == run.counters.end())
        continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const std::string name = run.run_name.str();
      if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
      {
        mPerFrame[name] = it->second.value * 1e9;
        if (const auto alone = run.counters.find("alone"); alone != run.counters.end())
          mAlone[name] = alone->second.value * 1e9;
        if (const auto against = run.counters.find("against_reference"); against != run.counters.end())
          mAgainstReference[name] = against->second.value;
        if (const auto bytes = run.counters.find("bytes_read"); bytes != run.counters.end())
          mBytesRead[name] = bytes->second.value;
      }
    }
  }

  // ns per frame of name, or NaN when it did not run.
  double ns(const std::string& name) const
  {
    const auto it = mPerFrame.find(name);
    return it == mPerFrame.end() ? std::nan("") : it->second;
  }

  void printRatios() const
  {
    std::fprintf(mOut, "\nRatios (ns per host frame; medians where repeated):\n");
    const double floor = ns("Floor");
    for (int os = 0; os < 4; ++os)
    {
      double cheapest = 1e300, costliest = 0.0;
      const char* cheapName = "";
      const char* costName = "";
      for (const char* p : kPresets)
      {
        const double engine = ns(engineName(p, os));
        const double whole512 = ns(wholeName(p, 512, os));
        const double whole64 = ns(wholeName(p, 64, os));
        std::fprintf(mOut, "  %-17s x%d  engine %8.1f  whole/engine %5.3f (512)  %5.3f (64)", p, 1 << os, engine,
                     whole512 / engine, whole64 / engine);
        if (os == 0)
          std::fprintf(mOut, "  engine/floor %5.3f", engine / floor);
        else
          std::fprintf(mOut, "  engine x%d/x1 %5.3f", 1 << os, engine / ns(engineName(p, 0)));
        std::fprintf(mOut, "\n");
        if (whole512 < cheapest)
        {
          cheapest = whole512;
          cheapName = p;
        }
        if (whole512 > costliest)
        {
          costliest = whole512;
          costName = p;
        }
      }
      std::fprintf(mOut, "  x%d costliest/cheapest preset (whole, 512): %5.3f (%s / %s)\n", 1 << os,
                   costliest / cheapest, costName, cheapName);
      // The engine alone on each patch as the preset holds it (the whole driver above moves the
      // drive every block, which carries the stage input to other parts of the break stage).
      double engineCheapest = 1e300, engineCostliest = 0.0;
      for (const char* p : kPresets)
      {
        engineCheapest = std::min(engineCheapest, ns(engineName(p, os)));
        engineCostliest = std::max(engineCostliest, ns(engineName(p, os)));
      }
      std::fprintf(mOut, "  x%d costliest/cheapest preset (engine, held still): %5.3f; costliest engine/floor %5.3f\n",
                   1 << os, engineCostliest / engineCheapest, engineCostliest / floor);
    }
    double fastest = 1e300, slowest = 0.0;
    for (int k = 0; k < breakshape::kNumBreakShapes; ++k)
    {
      const double v = ns("BreakShape/" + std::to_string(k));
      fastest = std::min(fastest, v);
      slowest = std::max(slowest, v);
    }
    const FilterEngine::LaneKernel kernel = FilterEngine::laneKernel();
    std::fprintf(
        mOut, "  break shapes: costliest/cheapest %5.3f\n  floor %.1f ns per frame (engine and floor built for %s)\n",
        slowest / fastest, floor,
        kernel == FilterEngine::LaneKernel::Avx512       ? "AVX-512 F and VL"
            : kernel == FilterEngine::LaneKernel::AvxFma ? "AVX and FMA"
                                                         : "SSE2");
    // Held still, alone, eight of a kind and among seven other costly presets (512-frame blocks).
    for (const char* p : kPresets)
    {
      const double held = ns(heldName(p)), group = ns(groupName(p)), mix = ns(mixName(p));
      const auto alone = mAlone.find(groupName(p));
      std::fprintf(mOut, "  %-17s x1  held %8.1f  8 instances/1 %5.3f  in the mix %8.1f (%5.3f of alone)\n", p, held,
                   alone == mAlone.end() ? std::nan("") : group / alone->second, mix, mix / held);
    }
    for (const char* p : kPresets)
    {
      const double build = ns("TableBuild/" + std::string(p));
      const auto bytes = mBytesRead.find("TableBuild/" + std::string(p));
      if (build == build && bytes != mBytesRead.end())
        std::fprintf(mOut, "  %-17s table build %.3f ms, %.0f KB read by a sweep\n", p, build * 1e-6,
                     bytes->second / 1024.0);
    }
    std::fprintf(mOut, "  a break table takes %zu bytes (one per instance whose patch can read one when activated)\n",
                 sizeof(BreakTable));
    const auto extremes = [&](const std::map<std::string, double>& values, const char* prefix, const char* what) {
      double cheapest = 1e300, costliest = 0.0;
      std::string cheapName, costName;
      for (const auto& [name, v] : values)
      {
        if (name.rfind(prefix, 0) != 0)
          continue;
        if (v < cheapest)
          cheapest = v, cheapName = name;
        if (v > costliest)
          costliest = v, costName = name;
      }
      if (costliest > 0.0)
        std::fprintf(mOut, "  costliest/cheapest preset, %-26s %5.3f (%s / %s)\n", what, costliest / cheapest,
                     costName.c_str(), cheapName.c_str());
    };
    extremes(mPerFrame, "EveryPreset/", "automated:");
    extremes(mPerFrame, "Held/", "held still, alone:");
    extremes(mPerFrame, "Mix/", "held still, among eight:");
    // The same from each preset's ratio to the reference run beside it: the figures above divide
    // runs made minutes apart, which a shared machine's drift moves.
    std::fprintf(mOut, "  the same, each preset against %s run beside it:\n", kReference);
    extremes(mAgainstReference, "Held/", "held still, alone:");
    extremes(mAgainstReference, "Mix/", "held still, among eight:");
  }

private:
  FILE* mOut;
  std::map<std::string, double> mPerFrame;
  // Of the paired groups: ns per frame of the instance alone.
  std::map<std::string, double> mAlone;
  // Of Held and Mix: ns per frame over that of the reference run beside it.
  std::map<std::string, double> mAgainstReference;
  // Of the table builds: the bytes a sweep reads.
  std::map<std::string, double> mBytesRead;
};

// The process's resident bytes.
double residentBytes()
{
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r"))
  {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Memory/P: the resident bytes each of sixteen instances of names (in turn) adds, beyond the
// memory the first instance of the process takes once (its tables of curves and shapes).
void instanceMemory(benchmark::State& state, std::vector<const char*> names, Load load = Load::Before)
{
  constexpr int kInstances = 16;
  const auto first = makePlugin(names[0], 0, kEngineFrames, state, load);
  for (auto _ : state)
  {
    std::vector<std::unique_ptr<Korvel>> instances;
    const double before = residentBytes();
    for (int i = 0; i < kInstances && !state.error_occurred(); ++i)
      instances.push_back(makePlugin(names[static_cast<std::size_t>(i) % names.size()], 0, kEngineFrames, state, load));
    state.counters["bytes_per_instance"] = (residentBytes() - before) / kInstances;
  }
}

// Picked/P/x1, PickedFile/P/x1 and Restored/P/x1 (the name is copied into the benchmarks).
void registerPicked(const std::string& name)
{
  for (const auto& [row, load] : {std::pair{"Picked", Load::Picked}, std::pair{"PickedFile", Load::PickedFile},
                                  std::pair{"Restored", Load::Restored}})
    benchmark::RegisterBenchmark(pickedName(name, row).c_str(),
                                 [name, load](benchmark::State& state) { heldAlone(state, name, 0, load); });
}

void registerAll()
{
  benchmark::RegisterBenchmark("Floor", floorChains);
  for (const char* p : kPresets)
    for (int os = 0; os < 4; ++os)
    {
      benchmark::RegisterBenchmark(engineName(p, os).c_str(),
                                   [p, os](benchmark::State& state) { engineOfPreset(state, p, os); });
      for (int frames : {64, 512})
        benchmark::RegisterBenchmark(wholeName(p, frames, os).c_str(), [p, frames, os](benchmark::State& state) {
          processBlockOfPreset(state, p, frames, os);
        });
    }
  for (const char* p : kPresets)
  {
    benchmark::RegisterBenchmark(heldName(p).c_str(), [p](benchmark::State& state) { heldAlone(state, p, 0); });
    registerPicked(p);
    benchmark::RegisterBenchmark(silentName(p).c_str(),
                                 [p](benchmark::State& state) { heldAlone(state, p, 0, Load::Before, true); });
    benchmark::RegisterBenchmark(groupName(p).c_str(), [p](benchmark::State& state) { pairedGroup(state, p, 0); });
    benchmark::RegisterBenchmark(mixName(p).c_str(), [p](benchmark::State& state) { heldInMix(state, p, 0); });
    benchmark::RegisterBenchmark(("TableBuild/" + std::string(p)).c_str(),
                                 [p](benchmark::State& state) { tableBuild(state, p); });
  }
  // Presets whose silence took the stage at every sample (the cells at 0 take it), played and silent.
  for (const char* p : {"TIN", "SNOW", "RUST"})
  {
    if (!std::getenv("KORVEL_BENCH_EVERY_PRESET"))
      benchmark::RegisterBenchmark(heldName(p).c_str(), [p](benchmark::State& state) { heldAlone(state, p, 0); });
    benchmark::RegisterBenchmark(silentName(p).c_str(),
                                 [p](benchmark::State& state) { heldAlone(state, p, 0, Load::Before, true); });
  }
  for (const char* p : {"CLEAN MOOG", "ARK", "TRANSISTOR TEARS", "BEADS", "ANGER MANAGEMENT", "RUST"})
    benchmark::RegisterBenchmark(("Memory/" + std::string(p)).c_str(), [p](benchmark::State& state) {
      instanceMemory(state, {p});
    })->Iterations(1);
  benchmark::RegisterBenchmark("Memory/TRANSISTOR TEARS picked", [](benchmark::State& state) {
    instanceMemory(state, {"TRANSISTOR TEARS"}, Load::Picked);
  })->Iterations(1);
  benchmark::RegisterBenchmark("Memory/costly mix", [](benchmark::State& state) {
    instanceMemory(state, {std::begin(kMixPresets), std::end(kMixPresets)});
  })->Iterations(1);
  for (int k = 0; k < breakshape::kNumBreakShapes; ++k)
    benchmark::RegisterBenchmark(("BreakShape/" + std::to_string(k)).c_str(),
                                 [k](benchmark::State& state) { breakShape(state, k); });
  if (const char* every = std::getenv("KORVEL_BENCH_EVERY_PRESET"))
  {
    const int factor = std::atoi(every);
    const int os = factor == 8 ? 3 : factor == 4 ? 2 : factor == 2 ? 1 : 0;
    // Names outlive the benchmarks: the lambdas keep their own copies.
    for (const auto& preset : Korvel(InstanceInfo{}).PresetsForHost())
      if (preset.path.empty())
        benchmark::RegisterBenchmark(
            ("EveryPreset/" + preset.name + "/x" + std::to_string(1 << os)).c_str(),
            [name = preset.name, os](benchmark::State& state) { processBlockOfPreset(state, name.c_str(), 512, os); });
    // Held still, alone, eight of a kind and in the mix, at 1x: those of kPresets are registered
    // above.
    for (const auto& preset : Korvel(InstanceInfo{}).PresetsForHost())
      if (preset.path.empty() && std::find(std::begin(kPresets), std::end(kPresets), preset.name) == std::end(kPresets))
      {
        benchmark::RegisterBenchmark(heldName(preset.name).c_str(),
                                     [name = preset.name](benchmark::State& state) { heldAlone(state, name, 0); });
        registerPicked(preset.name);
        benchmark::RegisterBenchmark(mixName(preset.name).c_str(),
                                     [name = preset.name](benchmark::State& state) { heldInMix(state, name, 0); });
        benchmark::RegisterBenchmark(groupName(preset.name).c_str(), [name = preset.name](benchmark::State& state) {
          pairedGroup(state, name.c_str(), 0);
        });
      }
  }
}

} // namespace

// Runs every registered benchmark through a reporter of the format asked for, then prints the ratios.
template <class Base>
void runAndPrintRatios(FILE* ratiosOut)
{
  RatioReporter<Base> reporter(ratiosOut);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
}

int main(int argc, char** argv)
{
  // --benchmark_format=json writes the runs as JSON on stdout and the ratios on stderr.
  std::string format = "console";
  for (int i = 1; i < argc; ++i)
    if (const std::string arg = argv[i]; arg.rfind("--benchmark_format=", 0) == 0)
      format = arg.substr(std::strlen("--benchmark_format="));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  if (const char* kernel = std::getenv("KORVEL_BENCH_KERNEL"))
  {
    const std::string k = kernel;
    FilterEngine::limitLaneKernel(k == "sse2"      ? FilterEngine::LaneKernel::Sse2
                                      : k == "avx" ? FilterEngine::LaneKernel::AvxFma
                                                   : FilterEngine::LaneKernel::Avx512);
  }
  if (const char* copy = std::getenv("KORVEL_BENCH_CURVE_COPY"))
    readSaturationCopy(std::string(copy) != "0");
  if (const char* prefetch = std::getenv("KORVEL_BENCH_PREFETCH"))
    FilterEngine::allowTablePrefetch(std::string(prefetch) != "0");
  if (const char* kept = std::getenv("KORVEL_BENCH_ZERO_KEPT"))
    FilterEngine::allowStageAtZeroKept(std::string(kept) != "0");
  if (const char* still = std::getenv("KORVEL_BENCH_STILL_REPEAT"))
    FilterEngine::allowStillPassRepeat(std::string(still) != "0");
  registerAll();
  if (format == "json")
    runAndPrintRatios<benchmark::JSONReporter>(stderr);
  else
    runAndPrintRatios<benchmark::ConsoleReporter>(stdout);
  benchmark::Shutdown();
  return 0;
}
