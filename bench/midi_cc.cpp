// Audio-thread cost of MIDI CC: one controller message through the CC map (with and without
// bindings, which shows the lookup's own cost), an absolute set through the mediator of the real
// plug-in, and CC modulation of a cutoff value against the unmodulated read.
#include "core/Korvel.h"

#include <benchmark/benchmark.h>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{

IMidiMsg ccMessage(int cc, int value) { return IMidiMsg(0, 0xB0, static_cast<uint8_t>(cc), static_cast<uint8_t>(value)); }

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
  plugin.mCCMediator.map().replace(std::move(bindings));
  int v = 0;
  for (auto _ : state)
  {
    plugin.mCCMediator.applyMidiCC(ccMessage(7, v++ & 127));
    if ((v & 255) == 0)
    {
      state.PauseTiming();
      plugin.mCCMediator.onIdle(); // the UI thread drains the editor queue
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AbsoluteSetThroughMediator);

void BM_CutoffRead(benchmark::State& state, bool modulated)
{
  Korvel plugin{InstanceInfo{}};
  plugin.setCcMode(par_main_cutoff_hz, modulated ? 1 : 0);
  plugin.setModDepth(0, 1.0);
  plugin.setModAmount(0, 0.5);
  double x = 1000.0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(x = plugin.ccModulatedValue(par_main_cutoff_hz, x) * 0.5 + 500.0);
  }
}
BENCHMARK_CAPTURE(BM_CutoffRead, unmodulated, false);
BENCHMARK_CAPTURE(BM_CutoffRead, modulated, true);

} // namespace
