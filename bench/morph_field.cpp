// UI cost of the morph field picture on the default 908 x 404 pad: a full recomputation of the
// geometry with all 17 points active under each field model (the picture at rest), a frame of a
// point drag under each model (the coarser drag sampling, the point moved on every frame: the
// redraw must stay within 16 ms), and a frame whose inputs did not change (the cached geometry
// drawn into the editor).
#include "morph/pad/MorphFieldRenderer.h"
#include "morph/MorphState.h"
#include "tests/common/FieldControl.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace yarvo::morph;

namespace
{

const IRECT kPad{16.f, 200.f, 924.f, 604.f};

/// Every point active, scattered over the field away from its edges.
void scatter(MorphState& state, int model)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.08, 0.92);
  for (MorphPoint& point : state.rig.points)
  {
    point.active = true;
    point.x = unit(rng);
    point.y = unit(rng);
  }
  state.rig.model = model;
  state.rig.aspect = kPad.W() / kPad.H();
}

void BM_FieldRecompute(benchmark::State& bench)
{
  MorphState state;
  scatter(state, static_cast<int>(bench.range(0)));
  state.rig.sigma = bench.range(1) / 100.0;
  MorphFieldRenderer renderer;
  for (auto _ : bench)
  {
    renderer.setIsoLevels(6); // forces the next update to recompute
    renderer.update(state, kPad);
    benchmark::DoNotOptimize(renderer.contourSegments().data());
  }
  bench.counters["contours"] = static_cast<double>(renderer.contourSegments().size());
  bench.counters["flows"] = static_cast<double>(renderer.flowSegments().size());
  bench.counters["borders"] = static_cast<double>(renderer.borderSegments().size());
  bench.counters["labels"] = static_cast<double>(renderer.labels().size());
}
// Models 0 to 4 at the default field width; models 0 and 1 also narrow enough for owner borders.
BENCHMARK(BM_FieldRecompute)
    ->ArgNames({"model", "sigma%"})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({2, 100})
    ->Args({3, 100})
    ->Args({4, 100})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Unit(benchmark::kMillisecond);

/// A frame of a point drag: the point moves a little on every frame, so the geometry is computed
/// again at the drag spacing of the model, then drawn with the rest of the editor.
void BM_FieldDragFrame(benchmark::State& bench)
{
  MorphState state;
  const int model = static_cast<int>(bench.range(0));
  scatter(state, model);
  NoParamsDelegate delegate;
  IGraphics graphics(delegate, 940, 620);
  auto* control = new FieldControl(kPad, state, IColor(255, 45, 45, 45));
  control->renderer.sampleSpacing = MorphFieldRenderer::dragSampleSpacing(model);
  control->renderer.dragging = true;
  graphics.AttachControl(control);
  graphics.DrawFullFrame();
  MorphPoint& dragged = state.rig.points[3];
  const double x0 = dragged.x;
  int frame = 0;
  for (auto _ : bench)
  {
    dragged.x = x0 + 0.002 * (frame++ % 20);
    graphics.DrawFullFrame();
    benchmark::DoNotOptimize(graphics.GetSurface());
  }
  bench.counters["recomputes"] = static_cast<double>(control->renderer.recomputeCount());
  bench.counters["spacing"] = static_cast<double>(control->renderer.sampleSpacing);
  bench.counters["contours"] = static_cast<double>(control->renderer.contourSegments().size());
  bench.counters["flows"] = static_cast<double>(control->renderer.flowSegments().size());
}
BENCHMARK(BM_FieldDragFrame)->ArgName("model")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

/// A full frame of the editor with the pad whose inputs did not change since the last frame.
void BM_FieldFrameUnchanged(benchmark::State& bench)
{
  MorphState state;
  scatter(state, static_cast<int>(yarvo::morph::FieldModel::AdaptiveGaussian));
  NoParamsDelegate delegate;
  IGraphics graphics(delegate, 940, 620);
  auto* control = new FieldControl(kPad, state, IColor(255, 45, 45, 45));
  control->renderer.lineBrightness = static_cast<float>(bench.range(0)) / 100.f;
  graphics.AttachControl(control);
  graphics.DrawFullFrame();
  for (auto _ : bench)
  {
    graphics.DrawFullFrame();
    benchmark::DoNotOptimize(graphics.GetSurface());
  }
  bench.counters["recomputes"] = static_cast<double>(control->renderer.recomputeCount());
  bench.counters["segments"] =
      static_cast<double>(control->renderer.contourSegments().size() + control->renderer.flowSegments().size() +
                          control->renderer.linkSegments().size());
}
// Brightness 0 shows the cost of the frame without the field.
BENCHMARK(BM_FieldFrameUnchanged)->ArgName("brightness%")->Arg(42)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
