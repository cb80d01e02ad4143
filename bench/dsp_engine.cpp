// Cost of the filter engine on the benchmark's thread (standing in for the audio thread): stereo,
// 48 kHz, 512-frame blocks, a typical patch (resonance 0.7, drive 0.5, break 0.3, both
// pre-filters in use). Reports ns per stereo frame and the real-time factor (seconds of audio
// processed per second of work). No flush-to-zero is set here, so subnormal costs would show.
#include "dsp/FilterEngine.h"
#include "dsp/Oversampler.h"
#include "bench/EngineRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{

constexpr double kHostRate = 48000.0;
constexpr std::size_t kBlock = 512;
constexpr std::size_t kSpan = EngineRig::kSpan;

void setCounters(benchmark::State& state)
{
  // Seconds per stereo frame (printed with an SI prefix, so "95n" reads 95 ns).
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(kBlock) / kHostRate, benchmark::Counter::kIsIterationInvariantRate);
}

// A block of music-like input: two tones and some noise, stereo.
MultiChannelBuffer makeInput(double gain)
{
  MultiChannelBuffer in(2, kBlock);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < kBlock; ++i)
    {
      const double t = static_cast<double>(i) / kHostRate;
      in.channel(c)[i] = gain *
          (0.4 * std::sin(2 * std::numbers::pi * 110.0 * t) + 0.2 * std::sin(2 * std::numbers::pi * 1375.0 * t + c) +
           noise(rng));
    }
  return in;
}

void applyTypicalPatch(FilterEngine& engine, double rate)
{
  engine.setSampleRate(rate);
  engine.setMainCutoff(1200.0, 8.0);
  engine.setMainResonance(0.7);
  engine.setMainDrive(0.5);
  engine.setSaturationType(2.0);
  engine.setMainStageCoeffs(computeStageCoeffs(kPassLP, 1.0, 0.0), mainFeedbackHighpass(kPassLP));
  engine.setBreakIntensity(0.3);
  engine.setBreakCharacter(4.0);
  engine.setBreakVariation(0.5);
  engine.setPreFilterCutoff(6000.0, 0.0, 0);
  engine.setPreFilterResonance(0.5, 0);
  engine.setPreFilterShape(0, preFilterShapeForPassType(0));
  engine.setPreFilterCutoff(80.0, 0.0, 1);
  engine.setPreFilterResonance(0.5, 1);
  engine.setPreFilterShape(1, preFilterShapeForPassType(1));
  engine.setProcessingOrder(1.0);
  engine.setBandMode(1.0);
  engine.setDampingRelease(100.0);
  engine.setDampingThreshold(-80.0);
  engine.setDampingHold(2.0);
}

// The typical patch behind the rig, at the rig's rate.
EngineRig typicalRig(std::uint64_t factor)
{
  EngineRig rig(std::make_unique<FilterEngine>(), factor, kBlock);
  rig.engine->reserveBreakTable(true);
  applyTypicalPatch(*rig.engine, kHostRate * static_cast<double>(factor));
  return rig;
}

void BM_Engine(benchmark::State& state)
{
  EngineRig rig = typicalRig(static_cast<std::uint64_t>(state.range(0)));
  const MultiChannelBuffer input = makeInput(1.0);
  MultiChannelBuffer io(2, kBlock);
  for (auto _ : state)
  {
    io.copyFrom(input);
    rig.process(io);
    benchmark::DoNotOptimize(io.channel(0)[0]);
  }
  setCounters(state);
}
BENCHMARK(BM_Engine)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->MinTime(0.3);

// The cutoff and resonance move every span, as under a ramp or modulation.
void BM_EngineModulated(benchmark::State& state)
{
  EngineRig rig = typicalRig(1);
  const MultiChannelBuffer input = makeInput(1.0);
  MultiChannelBuffer io(2, kBlock);
  double phase = 0.0;
  for (auto _ : state)
  {
    io.copyFrom(input);
    for (std::size_t pos = 0; pos < kBlock; pos += kSpan)
    {
      phase += 0.01;
      rig.engine->setMainCutoff(1000.0 + 800.0 * std::sin(phase), 8.0);
      rig.engine->setMainResonance(0.7 + 0.2 * std::sin(phase * 0.7));
      MultiChannelBuffer span = io.span(pos, kSpan);
      rig.engine->processBlock(span);
    }
    benchmark::DoNotOptimize(io.channel(0)[0]);
  }
  setCounters(state);
}
BENCHMARK(BM_EngineModulated)->MinTime(0.3);

// Silence after a loud passage: states decay towards zero, where subnormal numbers would make
// every operation slow. Compare with BM_Engine/1.
void BM_EngineSilenceAfterLoud(benchmark::State& state)
{
  EngineRig rig = typicalRig(1);
  const MultiChannelBuffer loud = makeInput(4.0);
  MultiChannelBuffer io(2, kBlock);
  for (int i = 0; i < 100; ++i)
  {
    io.copyFrom(loud);
    rig.process(io);
  }
  for (auto _ : state)
  {
    io.clear();
    rig.process(io);
    benchmark::DoNotOptimize(io.channel(0)[0]);
  }
  setCounters(state);
}
BENCHMARK(BM_EngineSilenceAfterLoud)->MinTime(0.3);

// The ladder of the typical patch.
void setUpLadder(LadderFilter& ladder)
{
  ladder.setSampleRate(kHostRate);
  ladder.setCutoff(1200.0);
  ladder.setResonance(0.7);
  ladder.setDrive(0.5);
  ladder.setSaturationType(2.0);
  ladder.setStageMix(computeStageCoeffs(kPassLP, 1.0, 0.0));
  ladder.setBreakIntensity(0.3);
  ladder.setBreakCharacter(4.0);
  ladder.setBreakVariation(0.5);
}

// One ladder, one channel (per_frame is then per mono sample).
void BM_Ladder(benchmark::State& state)
{
  LadderFilter ladder;
  setUpLadder(ladder);
  const MultiChannelBuffer input = makeInput(1.0);
  std::vector<double> out(kBlock);
  for (auto _ : state)
  {
    ladder.processBuffer(input.channel(0), out.data(), kBlock, nullptr);
    benchmark::DoNotOptimize(out[0]);
  }
  setCounters(state);
}
BENCHMARK(BM_Ladder)->MinTime(0.3);

// Two ladders stepped together, as the engine runs them (per stereo frame).
void BM_LadderStereo(benchmark::State& state)
{
  LadderFilter left;
  LadderFilter right;
  setUpLadder(left);
  setUpLadder(right);
  const MultiChannelBuffer input = makeInput(1.0);
  MultiChannelBuffer out(2, kBlock);
  for (auto _ : state)
  {
    LadderFilter::processStereo(left, right, input.channel(0), input.channel(1), out.channel(0), out.channel(1), kBlock,
                                nullptr, nullptr);
    benchmark::DoNotOptimize(out.channel(0)[0]);
  }
  setCounters(state);
}
BENCHMARK(BM_LadderStereo)->MinTime(0.3);

// The two pre-filters of both channels, stepped side by side as the engine runs them.
void BM_PreFilters(benchmark::State& state)
{
  StateVariableFilter filters[2][2];
  for (auto& channel : filters)
  {
    channel[0].setSampleRate(kHostRate);
    channel[0].setCutoff(6000.0);
    channel[1].setSampleRate(kHostRate);
    channel[1].setCutoff(80.0);
    channel[1].setShape(preFilterShapeForPassType(1));
  }
  const MultiChannelBuffer input = makeInput(1.0);
  MultiChannelBuffer io(2, kBlock);
  for (auto _ : state)
  {
    io.copyFrom(input);
    StateVariableFilter::processStereo(filters[0][0], filters[1][0], io.channel(0), io.channel(1), kBlock, nullptr,
                                       nullptr);
    StateVariableFilter::processStereo(filters[0][1], filters[1][1], io.channel(0), io.channel(1), kBlock, nullptr,
                                       nullptr);
    benchmark::DoNotOptimize(io.channel(0)[0]);
  }
  setCounters(state);
}
BENCHMARK(BM_PreFilters)->MinTime(0.3);

// Upsampling and downsampling one stereo block, nothing in between.
void BM_OversamplerRoundTrip(benchmark::State& state)
{
  const auto factor = static_cast<std::uint64_t>(state.range(0));
  Oversampler oversampler;
  oversampler.setFactor(factor);
  const MultiChannelBuffer input = makeInput(1.0);
  MultiChannelBuffer io(2, kBlock);
  MultiChannelBuffer high(2, kBlock * factor);
  for (auto _ : state)
  {
    io.copyFrom(input);
    oversampler.upsample(io, high);
    oversampler.downsample(high, io);
    benchmark::DoNotOptimize(io.channel(0)[0]);
  }
  setCounters(state);
}
BENCHMARK(BM_OversamplerRoundTrip)->Arg(2)->Arg(4)->Arg(8)->MinTime(0.3);

} // namespace
