// Audio-thread cost of MIDI CC: one controller message through the CC map (with and without
// bindings, which shows the lookup's own cost), an absolute set through the mediator of the real
// plug-in, and CC modulation of a cutoff value against the unmodulated read. The worst case: a map
// file of 200,000 lines (kept to the map's bounds) with 128 CCs in a 256-frame block on its most
// bound controller, and one learn click on that map (UI thread).
#include "core/Korvel.h"
#include "midi_cc/CCMessageTag.h"

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{

IMidiMsg ccMessage(int cc, int value)
{
  return IMidiMsg(0, 0xB0, static_cast<uint8_t>(cc), static_cast<uint8_t>(value));
}

void runLookups(benchmark::State& state, CCMap& map)
{
  double sum = 0.0;
  int v = 0;
  for (auto _ : state)
  {
    map.onControlChange(7, (v++ & 127) / 127.0, 1, [&](const CCTarget& t) { sum += t.value; });
    benchmark::DoNotOptimize(sum);
  }
}

void BM_MapLookupUnbound(benchmark::State& state)
{
  CCMap map;
  runLookups(state, map);
}
BENCHMARK(BM_MapLookupUnbound);

void BM_MapLookupFourBindings(benchmark::State& state)
{
  CCMap map;
  CCBindings bindings;
  for (int p : {11, 13, 14, 20})
    bindings[7].push_back({p, 7, 0.0, 1.0, 0});
  map.replace(std::move(bindings));
  runLookups(state, map);
}
BENCHMARK(BM_MapLookupFourBindings);

void BM_AbsoluteSetThroughMediator(benchmark::State& state)
{
  Korvel plugin{InstanceInfo{}};
  CCBindings bindings;
  bindings[7].push_back({par_main_drive, 7, 0.0, 1.0, 0});
  plugin.ccMediator().map().replace(std::move(bindings));
  int v = 0;
  for (auto _ : state)
  {
    plugin.ccMediator().applyMidiCC(ccMessage(7, v++ & 127));
    if ((v & 255) == 0)
    {
      state.PauseTiming();
      plugin.ccMediator().onIdle(); // the UI thread drains the editor queue
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AbsoluteSetThroughMediator);

void BM_CutoffRead(benchmark::State& state, bool modulated)
{
  Korvel plugin{InstanceInfo{}};
  plugin.ccState().setCcMode(par_main_cutoff_hz, modulated ? 1 : 0);
  plugin.ccState().setModDepth(0, 1.0);
  plugin.ccState().setModAmount(0, 0.5);
  double x = 1000.0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(x = plugin.ccModulatedValue(par_main_cutoff_hz, x) * 0.5 + 500.0);
  }
}
BENCHMARK_CAPTURE(BM_CutoffRead, unmodulated, false);
BENCHMARK_CAPTURE(BM_CutoffRead, modulated, true);

/// A plug-in whose map was loaded from 200,000 lines spread over every parameter, controller and
/// channel; controller 0 holds as many bindings as a controller may.
std::unique_ptr<Korvel> pluginWithHugeMap()
{
  auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  CCBindings bindings;
  for (int i = 0; i < 200000; ++i)
  {
    const int cc = i < 400 ? 0 : (i / 79) % 128;
    bindings[cc].push_back({i % kNumParams, cc, (i % 997) / 997.0, 1.0, i % 17});
  }
  plugin->ccMediator().map().replace(std::move(bindings));
  return plugin;
}

void BM_BlockWith128CcsOnTheFullestController(benchmark::State& state)
{
  constexpr int kFrames = 256;
  auto plugin = pluginWithHugeMap();
  plugin->SetParameterValueFromHost(par_morph_active, 0.0, 0);
  plugin->SetSampleRateAndBlockSize(48000.0, kFrames);
  plugin->SetChannelConnections(2, 2);
  plugin->OnActivate(true);
  plugin->OnReset();
  std::vector<double> l(kFrames, 0.1), r(kFrames, 0.1), outL(kFrames), outR(kFrames);
  double* in[2] = {l.data(), r.data()};
  double* out[2] = {outL.data(), outR.data()};
  int v = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < 128; ++i)
      plugin->ProcessMidiMsg(IMidiMsg(i * 2, 0xB0, 0, static_cast<uint8_t>(v++ & 127)));
    plugin->ProcessBlock(in, out, kFrames);
    benchmark::DoNotOptimize(outL.data());
    state.PauseTiming();
    plugin->ccMediator().onIdle(); // the UI thread drains the editor queue
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BlockWith128CcsOnTheFullestController)->Unit(benchmark::kMicrosecond);

void BM_LearnClickOnTheFullMap(benchmark::State& state)
{
  auto plugin = pluginWithHugeMap();
  int32_t param = 0;
  for (auto _ : state)
  {
    plugin->OnMessage(kCCLearn, -1, 4, &param);
    plugin->ccMediator().map().cancelLearn();
    param = (param + 1) % kNumParams;
  }
}
BENCHMARK(BM_LearnClickOnTheFullMap)->Unit(benchmark::kMicrosecond);

} // namespace
