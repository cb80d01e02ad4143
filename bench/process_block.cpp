// The whole processing driver (Korvel::ProcessBlock: smoothing, MIDI, oversampling, engine, dry
// path and output stage) against the bare sound path (oversampler and engine in 16-sample spans)
// on the same stereo 48 kHz signal. Both report the time per host frame and the real-time factor
// (seconds of audio per second of processing); their ratio is the driver's overhead.
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "dsp/FilterEngine.h"
#include "dsp/MultiChannelBuffer.h"
#include "dsp/Oversampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace yarvo;

namespace
{

// The sample rate shared by both benches: the test signal is built for it and the real-time factor
// counts audio seconds at it.
constexpr double kRate = 48000.0;

// A 110 Hz sawtooth at half amplitude, from -0.5 up to just below 0.5; offset shifts its phase in
// samples. Example: at offset 0, i = 0 gives fmod(0, 1) = 0, so 0.5 * (0 - 1) = -0.5. The ramp
// wraps every 48000 / 110 ≈ 436.4 samples. Both benches call it with offset 0, so every iteration
// is fed the same block.
std::vector<double> sawBlock(int frames, int offset)
{
  std::vector<double> x(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    x[static_cast<size_t>(i)] = 0.5 * (std::fmod((offset + i) * 110.0 / kRate, 1.0) * 2.0 - 1.0);
  return x;
}

// total is frames times iterations. kIsRate divides it by the elapsed time and kInvert turns that
// into seconds per frame. rtf divides seconds of audio by elapsed seconds. Example: 512 frames
// over 1000 iterations is 512000 frames, about 10.67 s of audio; a 0.1 s run gives an rtf of about
// 107.
void setCounters(benchmark::State& state, int frames)
{
  const double total = static_cast<double>(frames) * static_cast<double>(state.iterations());
  state.counters["per_frame"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["rtf"] = benchmark::Counter(total / kRate, benchmark::Counter::kIsRate);
}

/// args: block size, oversampling parameter (0..3 for 1x..8x).
void ProcessBlockWithAutomationAndNotes(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  plugin->SetSampleRateAndBlockSize(kRate, frames);
  plugin->SetChannelConnections(2, 2);
  plugin->GetParam(par_oversampling)->Set(static_cast<double>(state.range(1)));
  plugin->ResetAllParams();
  // Activation and reset come before any block, as a host would call them; OnReset prepares the
  // buffers for the block size set above.
  plugin->OnActivate(true);
  plugin->OnReset();
  // Fixed settings given once before timing, so they are not part of the per-iteration cost.
  plugin->SetParameterValueFromHost(par_main_midi_note_on, 1.0, 0);
  plugin->SetParameterValueFromHost(par_main_glide_ms, 30.0, 0);
  plugin->SetParameterValueFromHost(par_main_resonance, 0.7, 0);
  plugin->SetParameterValueFromHost(par_dry_wet, 0.8, 0);

  const std::vector<double> source = sawBlock(frames, 0);
  std::vector<double> l(source), r(source), outL(source.size()), outR(source.size());
  double* in[2] = {l.data(), r.data()};
  double* out[2] = {outL.data(), outR.data()};
  long block = 0;
  for (auto _ : state)
  {
    // Automation every block and a note change every fourth block.
    plugin->SetParameterValueFromHost(par_main_drive, 0.2 + 0.1 * static_cast<double>(block % 5), 0);
    // This change comes at half the block (sample 256 of a 512 block), not at its start.
    plugin->SetParameterValueFromHost(par_preFlt_B_hz, 50.0 + 10.0 * static_cast<double>(block % 7), frames / 2);
    // On every fourth block, a note on at a third of the block and a note off at half of it, both
    // cycling through notes 40 to 51. Example: block 4 turns 44 on and 43 off.
    if (block % 4 == 0)
    {
      IMidiMsg msg;
      msg.MakeNoteOnMsg(40 + static_cast<int>(block % 12), 100, frames / 3);
      plugin->ProcessMidiMsg(msg);
      msg.MakeNoteOffMsg(40 + static_cast<int>((block + 11) % 12), frames / 2);
      plugin->ProcessMidiMsg(msg);
    }
    // Both benches time this copy, so it cancels out of their ratio.
    std::copy(source.begin(), source.end(), l.begin());
    std::copy(source.begin(), source.end(), r.begin());
    plugin->ProcessBlock(in, out, frames);
    benchmark::DoNotOptimize(outL.data());
    ++block;
  }
  setCounters(state, frames);
}

/// The same sound path without the driver: upsample, engine over 16-sample spans, downsample.
void BareEngine(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  // The oversampling argument 0 to 3 becomes a factor of 1, 2, 4 or 8, and the engine runs at that
  // multiple of the rate (os 2 gives 192000 Hz).
  const auto factor = static_cast<uint64_t>(1) << state.range(1);
  auto engine = std::make_unique<FilterEngine>();
  auto oversampler = std::make_unique<Oversampler>();
  oversampler->setFactor(factor);
  engine->setSampleRate(kRate * static_cast<double>(factor));
  engine->setMainCutoff(800.0, 0.0);
  engine->setMainResonance(0.7);

  const std::vector<double> source = sawBlock(frames, 0);
  std::vector<double> l(source), r(source);
  double* channels[2] = {l.data(), r.data()};
  MultiChannelBuffer io = MultiChannelBuffer::view(channels, 2, static_cast<size_t>(frames));
  // Sized for the oversampled block; for example, 512 frames at 8x need 4096 frames.
  MultiChannelBuffer work(2, static_cast<size_t>(frames) * factor);
  for (auto _ : state)
  {
    std::copy(source.begin(), source.end(), l.begin());
    std::copy(source.begin(), source.end(), r.begin());
    // At factor 1 the engine works on io directly, with no resampling.
    MultiChannelBuffer* target = &io;
    if (factor > 1)
    {
      oversampler->upsample(io, work);
      target = &work;
    }
    // Each benched size times each factor is a multiple of 16, so every span is full. A last,
    // shorter span only appears for other sizes.
    for (size_t pos = 0; pos < target->numFrames(); pos += 16)
    {
      MultiChannelBuffer span = target->span(pos, std::min<size_t>(16, target->numFrames() - pos));
      engine->processBlock(span);
    }
    if (factor > 1)
      oversampler->downsample(work, io);
    benchmark::DoNotOptimize(l.data());
  }
  setCounters(state, frames);
}

// Two block sizes times four factors: eight cases per bench, named block and os.
void blockAndFactorArgs(benchmark::internal::Benchmark* b)
{
  b->ArgNames({"block", "os"});
  for (int block : {64, 512})
    for (int os = 0; os < 4; ++os)
      b->Args({block, os});
}

} // namespace

// Both benches use the same grid, so each case pairs with its counterpart.
BENCHMARK(ProcessBlockWithAutomationAndNotes)->Apply(blockAndFactorArgs);
BENCHMARK(BareEngine)->Apply(blockAndFactorArgs);
