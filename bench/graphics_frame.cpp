// Frame cost of the editor layer: a full redraw of a 940 x 620 editor with about 150 controls, and
// a frame in which one knob moved. Offscreen, on the UI thread.
#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IParam.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Supplies the parameters the controls bind to, with no host behind it: a value sent from the UI
// is stored straight into the owned IParam, and the host-notification and message hooks do
// nothing.
class BenchDelegate : public IEditorDelegate
{
public:
  explicit BenchDelegate(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      auto p = std::make_unique<IParam>();
      // Every third parameter (indices 2, 5, 8 and so on) becomes a three-value enum and the rest
      // are continuous; the switches below bind to 2 + 3 * i, so each of them lands on an enum.
      if (i % 3 == 2)
        p->InitEnum("Mode", 0, {"lo", "mid", "hi"});
      else
        p->InitDouble("Cutoff", 440., 20., 20000., 1., "Hz", 0, "", IParam::ShapePowCurve(3.));
      p->SetToDefault();
      mParams.push_back(std::move(p));
    }
  }
  int NParams() const override { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int i) override { return mParams[static_cast<size_t>(i)].get(); }
  const IParam* GetParam(int i) const override { return mParams[static_cast<size_t>(i)].get(); }
  void SendParameterValueFromUI(int i, double v) override { mParams[static_cast<size_t>(i)]->SetNormalized(v); }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendArbitraryMsgFromUI(int, int, int, const void*) override {}
  void SendCurrentParamValuesFromDelegate() override {}

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

/// A 940 x 620 editor: background, 84 knobs, 24 switches, 12 toggles, 6 tab switches, 18 texts,
/// 6 buttons and a bubble: 152 controls.
struct Editor
{
  // With 120 parameters and 84 knobs, the knobs' param++ % 120 never wraps, so they take indices 0
  // to 83.
  BenchDelegate delegate{120};
  // Must stay declared after delegate: members are built in declaration order, so the graphics is
  // constructed with a delegate that already holds its parameters.
  IGraphics graphics{delegate, 940, 620};
  // Holds the first knob attached, the one at the top-left corner, for BM_OneKnobFrame to move.
  IVKnobControl* knob = nullptr;

  Editor()
  {
    // Loaded before the text and style below name this font.
    graphics.LoadFont("RobotoMono-Regular", "RobotoMono-Regular.ttf");
    const IText text(12.f, COLOR_WHITE, "RobotoMono-Regular");
    const IVStyle style = DEFAULT_STYLE.WithLabelText(text).WithValueText(text.WithSize(11.f));
    graphics.AttachPanelBackground(IColor(255, 60, 60, 60));
    int param = 0;
    // 7 rows of 12 knobs on a 76 x 66 pitch; the last row spans y 406 to 468, just above the
    // switches at 475.
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 12; ++col)
      {
        auto* k = new IVKnobControl(IRECT::MakeXYWH(10.f + col * 76.f, 10.f + row * 66.f, 70.f, 62.f), param++ % 120,
                                    "", style);
        graphics.AttachControl(k);
        knob = knob ? knob : k;
      }
    // Two rows of 12, at y 475 and 505.
    for (int i = 0; i < 24; ++i)
      graphics.AttachControl(
          new IVSwitchControl(IRECT::MakeXYWH(10.f + (i % 12) * 76.f, 475.f + (i / 12) * 30.f, 70.f, 26.f),
                              2 + 3 * (i % 30), "", style.WithShowLabel(false)));
    for (int i = 0; i < 12; ++i)
      graphics.AttachControl(new IVToggleControl(IRECT::MakeXYWH(10.f + i * 76.f, 535.f, 70.f, 24.f), kNoParameter, "",
                                                 style.WithShowLabel(false)));
    for (int i = 0; i < 6; ++i)
      graphics.AttachControl(new IVTabSwitchControl(IRECT::MakeXYWH(10.f + i * 152.f, 565.f, 146.f, 22.f), kNoParameter,
                                                    {"ALL ", "FREQS ", "USER "}, "", style.WithShowLabel(false)));
    // Two rows of nine labels, at y 592 and 605.
    for (int i = 0; i < 18; ++i)
      graphics.AttachControl(new ITextControl(
          IRECT::MakeXYWH(10.f + (i % 9) * 101.f, 592.f + (i / 9) * 13.f, 96.f, 12.f), "section label", text));
    // A column at x 920; 18 px wide, so they end at 938, inside the 940 px width.
    for (int i = 0; i < 6; ++i)
      graphics.AttachControl(
          new IVButtonControl(IRECT::MakeXYWH(920.f, 10.f + i * 30.f, 18.f, 26.f), nullptr, "i", style));
    graphics.AttachBubbleControl(new IBubbleControl(text));
    // A first full draw here, so every benchmark starts from an already drawn surface.
    graphics.DrawFullFrame();
  }
};
} // namespace

static void BM_FullFrame(benchmark::State& state)
{
  Editor editor;
  for (auto _ : state)
  {
    editor.graphics.DrawFullFrame();
    benchmark::DoNotOptimize(editor.graphics.GetSurface());
  }
  state.counters["controls"] = editor.graphics.NControls();
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

static void BM_OneKnobFrame(benchmark::State& state)
{
  Editor editor;
  double v = 0.;
  for (auto _ : state)
  {
    // Steps by 0.01 and wraps to 0 once past 0.99, so each iteration sets a value different from
    // the last.
    v = v > 0.99 ? 0. : v + 0.01;
    editor.knob->SetValue(v);
    // Marks the knob dirty, so the OnFrame call below has one changed control to draw.
    editor.knob->SetDirty(false);
    benchmark::DoNotOptimize(editor.graphics.OnFrame());
  }
}
BENCHMARK(BM_OneKnobFrame)->Unit(benchmark::kMicrosecond);

static void BM_IdleFrame(benchmark::State& state)
{
  Editor editor;
  // Nothing is set between calls, so after the constructor's draw this times OnFrame with no
  // control changed.
  for (auto _ : state)
    benchmark::DoNotOptimize(editor.graphics.OnFrame());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

static void BM_FullFrameAtScale2(benchmark::State& state)
{
  Editor editor;
  // Same logical size at scale 2, so four times the pixels are drawn.
  editor.graphics.Resize(940, 620, 2.f);
  for (auto _ : state)
    editor.graphics.DrawFullFrame();
}
BENCHMARK(BM_FullFrameAtScale2)->Unit(benchmark::kMillisecond);

static void BM_MeasureText(benchmark::State& state)
{
  Editor editor;
  const IText text(12.f, COLOR_WHITE, "RobotoMono-Regular");
  for (auto _ : state)
  {
    // Rebuilt on each pass, so every call starts from the same 100 x 20 rectangle.
    IRECT r{0, 0, 100, 20};
    benchmark::DoNotOptimize(editor.graphics.MeasureText(text, "cutoff 1234.5 Hz", r));
  }
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);
