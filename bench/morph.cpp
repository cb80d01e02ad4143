// Audio-thread cost of the morph per block, with all 17 points active: the snapshot read, the
// point widths and weights under each field model (model 4 at its default and at its largest
// sample grid), the blend of every morphed row (kMorphParams), the filter-shape blends, and the
// whole audio side of a block as the plug-in runs it. One 64-frame block at 48 kHz lasts 1333 us.
#include "core/Korvel.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace yarvo;
using namespace yarvo::morph;

namespace
{

/// Every point active at a scattered position, with scattered values (pass types mixed, some user
/// blends), so that no branch is skipped.
void scatter(MorphRig& rig)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (MorphPoint& point : rig.points)
  {
    point.active = true;
    point.x = unit(rng);
    point.y = unit(rng);
    for (double& v : point.values)
      v = unit(rng);
  }
}

MorphRig scatteredRig(int model, int samples = 11)
{
  MorphRig rig;
  scatter(rig);
  rig.model = model;
  rig.nnSamples = samples;
  rig.cutoffContrast = 0.5;
  rig.shapeContrast = 0.5;
  return rig;
}

/// A query position that moves a little each block, away from snap zones most of the time.
struct Wander
{
  double x = 0.41, y = 0.57;
  void step()
  {
    x += 0.0007;
    y -= 0.0005;
    if (x > 0.9)
      x = 0.1;
    if (y < 0.1)
      y = 0.9;
  }
};

void BM_SnapshotRead(benchmark::State& state)
{
  MorphSnapshot snapshot;
  MorphRig rig = scatteredRig(1), out;
  snapshot.write(rig);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(snapshot.tryRead(out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnapshotRead);

/// Widths and weights at a position: what the audio thread computes before the blend.
void BM_Weights(benchmark::State& state)
{
  const MorphRig rig = scatteredRig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Wander at;
  Weights widths{}, weights{};
  for (auto _ : state)
  {
    rig.pointWidths(widths);
    rig.computeWeights(at.x, at.y, weights, widths, true, 1.0);
    benchmark::DoNotOptimize(weights);
    at.step();
  }
  state.SetLabel("model " + std::to_string(state.range(0)) + ", " + std::to_string(state.range(1)) + " samples");
}
BENCHMARK(BM_Weights)->Args({0, 11})->Args({1, 11})->Args({2, 11})->Args({3, 11})->Args({4, 11})->Args({4, 21});

void BM_Blend60Rows(benchmark::State& state)
{
  const MorphRig rig = scatteredRig(1);
  Weights weights{};
  rig.weightsAt(0.41, 0.57, weights);
  Values values{};
  for (auto _ : state)
  {
    rig.blend(weights, values);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_Blend60Rows);

/// The plug-in with a scattered rig in its audio copy and published.
struct MorphPlugin
{
  MorphPlugin(int model, int samples)
  {
    MorphRig rig = scatteredRig(model, samples);
    for (int i = 0; i < kNumPoints; ++i) // a quarter of the points as main-filter user blends
      rig.points[static_cast<size_t>(i)].values[static_cast<size_t>(morphRowOf(par_main_ub_on))] =
          i % 4 == 0 ? 1.0 : 0.0;
    plugin.morph()->takeRig(rig);
    plugin.morph()->prepareAudioCopy();
    plugin.morph()->publish();
  }
  Korvel plugin{InstanceInfo{}};
};

void BM_ShapeBlend(benchmark::State& state)
{
  MorphPlugin p(1, 11);
  MorphController& morph = *p.plugin.morph();
  Weights weights{};
  morph.audioState().rig.weightsAt(0.41, 0.57, weights);
  for (auto _ : state)
  {
    const MainFilterShape main = morph.blendMainFilterShapeAudio(weights, MorphController::kShapeTolerance);
    const PreWeights a = morph.blendPreFilterShapeAudio(kPreFilterGroups[0], weights);
    const PreWeights b = morph.blendPreFilterShapeAudio(kPreFilterGroups[1], weights);
    benchmark::DoNotOptimize(main);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_ShapeBlend);

/// Everything the audio thread does for the morph in one block: snapshot read, widths, weights,
/// blend, shape weights and the three shape blends.
void BM_AudioBlock(benchmark::State& state)
{
  MorphPlugin p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  MorphController& morph = *p.plugin.morph();
  Wander at;
  MorphAudioBlend out;
  for (auto _ : state)
  {
    morph.mirrorPosition(at.x, at.y);
    benchmark::DoNotOptimize(morph.processAudioBlock(out));
    benchmark::DoNotOptimize(out);
    at.step();
  }
  state.SetLabel("model " + std::to_string(state.range(0)) + ", " + std::to_string(state.range(1)) + " samples");
}
BENCHMARK(BM_AudioBlock)->Args({0, 11})->Args({1, 11})->Args({2, 11})->Args({3, 11})->Args({4, 11})->Args({4, 21});

} // namespace
