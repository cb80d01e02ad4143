// The plug-in's readouts in an offscreen editor: the stage readouts, enable states and selections
// follow the filter shapes (the morph's blend included), the cutoff knobs show notes, the CC depth
// readouts follow the CC state, and a click on a user blend snaps it to the nearest pass type or
// pulses the morph pad while the morph drives the sound.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "dsp/StageCoeffs.h"
#include "framework/graphics/IGraphics.h"
#include "morph/pad/PadPulse.h"
#include "tests/graphics/PixelProbe.h"
#include "vocab/ControlTags.h"
#include "ui/KnobControls.h"
#include "ui/ParamControls.h"
#include "ui/Readouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

using namespace yarvo;
using korvel::ui::FreqKnobControl;
using korvel::ui::StageCoeffsReadout;

namespace
{

// Stands in for the morph pad and records each requested pulse as a (kind, duration) pair instead
// of drawing, so the tests can check which pulse a snap asked for.
class FakePad : public IControl, public morph::IPadPulse
{
public:
  FakePad()
    : IControl({0, 0, 10, 10})
  {}
  void Draw(IGraphics&) override {}
  void startPulse(int kind, int durationMs) override { pulses.push_back({kind, durationMs}); }
  std::vector<std::pair<int, int>> pulses;
};

// Returns the control it attached, so a test can store it in a typed pointer in the same
// expression; a tag of -1 attaches it untagged.
template <class T>
T* attach(IGraphics& g, T* control, int tag = -1)
{
  g.AttachControl(control, tag);
  return control;
}

class Readouts : public ::testing::Test
{
protected:
  // The morph is switched off and the first tab chosen before the editor opens, so the layout is
  // built for that state; the test controls are attached only after OpenEditor because building
  // the layout removes them.
  void SetUp() override
  {
    plugin.SetParameterValueFromHost(par_morph_active, 0.0, -1);
    plugin.OnIdle();
    yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) { v.currentTab = 0; });
    graphics.reset(plugin.mMakeGraphicsFunc());
    graphics->OpenEditor();
    attachControls();
  }
  void TearDown() override { graphics->CloseEditor(); }

  /// The controls under test (the editor's layout removes them when it is built again).
  void attachControls()
  {
    IGraphics& g = *graphics;
    // Only the tagged readout is hidden or shown by the plugin; the untagged copy beside it stays
    // visible, so its rows can be read in every state.
    mainBlend = attach(g, new StageCoeffsReadout({0, 0, 60, 60}), korvel::ui::kTagMainStageReadout);
    mainCopy = attach(g, new StageCoeffsReadout({60, 0, 120, 60})); // a user-tab copy, always shown
    preABlend = attach(g, new StageCoeffsReadout({120, 0, 180, 60}), korvel::ui::kTagPreAStageReadout);
    preABlend->shapeKind = StageCoeffsReadout::kPreA;
    preB = attach(g, new StageCoeffsReadout({180, 0, 240, 60}));
    preB->shapeKind = StageCoeffsReadout::kPreB;
    mainPassType = attach(g, new ui::SelectControl({0, 60, 240, 80}, par_main_pass_type));
    preAPassType = attach(g, new ui::SelectControl({0, 80, 240, 100}, par_preFlt_A_pt));
    depth = attach(g, new korvel::ui::ControlValueKnobControl({0, 100, 50, 150}, par_main_pt_depth));
    tilt = attach(g, new korvel::ui::ControlValueKnobControl({50, 100, 100, 150}, par_main_pt_tilt));
    cutoff = attach(g, new FreqKnobControl({100, 100, 150, 150}, par_main_cutoff_hz, par_main_cutoff_note_anchored));
    modDepth = attach(g, new ui::FreqModDepthReadout({150, 100, 200, 150}));
    modDepth->modParam = par_main_cutoff_hz;
    pad = attach(g, new FakePad, korvel::ui::kTagMorphPad);
    // One idle tick pushes the current parameter state into the freshly attached controls before
    // any test reads them.
    plugin.OnIdle();
  }

  double value(int param) const { return plugin.GetParam(param)->Value(); }
  // SendParameterValueFromUI takes a normalized value, so the plain value is converted through the
  // parameter's own range first.
  void fromUI(int param, double plain)
  {
    plugin.SendParameterValueFromUI(param, plugin.GetParam(param)->ToNormalized(plain));
  }
  // Writes the five weights to the consecutive parameters starting at par_main_ub_u, in u, y1, y2,
  // y3, y4 order. The user-blend switch is turned on last, so it is on only once all five weights
  // hold the new values.
  void setUserBlend(const std::array<double, 5>& w)
  {
    for (int i = 0; i < 5; ++i)
      fromUI(par_main_ub_u + i, w[static_cast<size_t>(i)]);
    fromUI(par_main_ub_on, 1.0);
  }
  std::array<double, 5> rowsOf(const StageCoeffsReadout& r) const
  {
    return {r.rows[0].value, r.rows[1].value, r.rows[2].value, r.rows[3].value, r.rows[4].value};
  }
  // With the default depth 1 and tilt 0 this gives a pass type's plain stage weights; a snap is
  // expected to restore exactly these two values.
  static std::array<double, 5> stageOf(int passType, double d = 1.0, double t = 0.0)
  {
    const StageCoeffs s = computeStageCoeffs(passType, d, t);
    return {s.u, s.y1, s.y2, s.y3, s.y4};
  }

  /// The morph on with only points 1 and 2 playing, the position half way between them.
  void morphBetweenTwoPoints()
  {
    plugin.SetParameterValueFromHost(par_morph_active, 1.0, -1);
    plugin.OnIdle(); // the editor grows for the morph and is laid out again
    ASSERT_TRUE(morphCtl.isActive());
    // The layout was rebuilt for the morph, which removed the test controls, so they are attached
    // again.
    attachControls();
    // Deactivating every point and then reactivating points 1 and 2 leaves exactly two points
    // playing, whatever the rig held before.
    yarvo::test::changeRig(morphCtl, [](morph::MorphRig& r) {
      for (morph::MorphPoint& p : r.points)
        p.active = false;
      r.points[1].active = r.points[2].active = true;
    });
    // The rig edits reach the plugin only once they are published.
    morphCtl.publish();
    // The position is the midpoint of the two points; for example, points at x 0.2 and 0.6 put the
    // morph at x 0.4, so both points weigh equally.
    fromUI(par_morph_x, 0.5 * (rig().points[1].x + rig().points[2].x));
    fromUI(par_morph_y, 0.5 * (rig().points[1].y + rig().points[2].y));
  }
  const morph::MorphRig& rig() { return morphCtl.state().rig; }
  // Stores the plain value, normalized by the parameter's range, into the point's slot for that
  // parameter's morph row; the caller must publish the rig afterwards.
  void setPointValue(int point, int param, double plain)
  {
    const double normalized = plugin.GetParam(param)->ToNormalized(plain);
    yarvo::test::changeRig(morphCtl, [&](morph::MorphRig& r) {
      r.points[static_cast<size_t>(point)].values[static_cast<size_t>(morphRowOf(param))] = normalized;
    });
  }

  Korvel plugin{InstanceInfo{}};
  // Bound through the plugin, so it must be declared after the plugin member, which is constructed
  // first.
  morph::MorphController& morphCtl = *plugin.morph();
  std::unique_ptr<IGraphics> graphics;
  StageCoeffsReadout *mainBlend = nullptr, *mainCopy = nullptr, *preABlend = nullptr, *preB = nullptr;
  ui::SelectControl *mainPassType = nullptr, *preAPassType = nullptr;
  IControl *depth = nullptr, *tilt = nullptr;
  FreqKnobControl* cutoff = nullptr;
  ui::FreqModDepthReadout* modDepth = nullptr;
  FakePad* pad = nullptr;
};

} // namespace

// Each case gives a pass type and whether depth and tilt should be enabled with it; the all-pass
// enables neither, and only band-pass and band-reject enable tilt.
TEST_F(Readouts, MainReadoutsEnableStatesAndSelectionFollowThePassType)
{
  struct Case
  {
    int passType;
    bool depthOn, tiltOn;
  };
  for (const Case c : {Case{kPassLP, true, false}, Case{kPassHP, true, false}, Case{kPassAP, false, false},
                       Case{kPassBP, true, true}, Case{kPassBR, true, true}, Case{kPassP, true, false}})
  {
    // The pass type's index is its plain value.
    fromUI(par_main_pass_type, c.passType);
    plugin.OnIdle();
    EXPECT_EQ(rowsOf(*mainCopy), stageOf(c.passType)) << c.passType;
    EXPECT_EQ(mainCopy->rowCount, 5);
    EXPECT_STREQ(mainCopy->rows[1].label, "y1");
    EXPECT_EQ(depth->IsDisabled(), !c.depthOn) << c.passType;
    EXPECT_EQ(tilt->IsDisabled(), !c.tiltOn) << c.passType;
    // With no user blend on the first tab, the tagged readout hides and the selector shows its
    // selection.
    EXPECT_TRUE(mainBlend->IsHidden());
    EXPECT_TRUE(mainPassType->selectionShown);
  }

  const std::array<double, 5> blend = {0.5, -1.0, 2.0, 0.0, 1.5};
  setUserBlend(blend);
  plugin.OnIdle();
  EXPECT_EQ(rowsOf(*mainCopy), blend);
  EXPECT_FALSE(mainBlend->IsHidden());
  EXPECT_FALSE(mainPassType->selectionShown);
  // A user blend disables both depth and tilt, since neither shapes a free blend.
  EXPECT_TRUE(depth->IsDisabled());
  EXPECT_TRUE(tilt->IsDisabled());

  // Away from the first tab the user-blend readout is left to its page's group.
  fromUI(par_main_ub_on, 0.0);
  yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) { v.currentTab = 2; });
  plugin.OnIdle();
  EXPECT_FALSE(mainBlend->IsHidden());
  EXPECT_TRUE(mainPassType->selectionShown);

  // A tick that changes nothing redraws nothing (the morph's dimming does not fight the tilt's).
  fromUI(par_main_pass_type, kPassLP);
  plugin.OnIdle();
  // The frame draws the pending changes, so after the following tick nothing may be dirty again
  // unless that tick changed something.
  graphics->OnFrame();
  plugin.OnIdle();
  EXPECT_TRUE(tilt->IsDisabled());
  EXPECT_FALSE(tilt->IsDirty());
  EXPECT_FALSE(mainCopy->IsDirty());
}

TEST_F(Readouts, PreFilterReadoutsFollowTheirShapes)
{
  fromUI(par_preFlt_A_pt, 4); // P: (1, -1, 0)
  plugin.OnIdle();
  // A pre-filter shape has three rows, not the main stage's five.
  EXPECT_EQ(preABlend->rowCount, 3);
  EXPECT_EQ(preABlend->rows[1].value, -1.0);
  EXPECT_TRUE(preABlend->IsHidden());
  EXPECT_TRUE(preAPassType->selectionShown);
  // Pre-filter B was never changed, so this reads its starting shape.
  EXPECT_EQ(preB->rows[1].value, 1.0) << "pre-filter B starts as a high-pass";

  // The pre-filter's low-, high- and band-pass weights fill rows 0, 1 and 2.
  fromUI(par_preFlt_A_ub_lp, 0.25);
  fromUI(par_preFlt_A_ub_hp, 0.5);
  fromUI(par_preFlt_A_ub_bp, -2.0);
  fromUI(par_preFlt_A_ub_on, 1.0);
  plugin.OnIdle();
  EXPECT_EQ(preABlend->rows[0].value, 0.25);
  EXPECT_EQ(preABlend->rows[2].value, -2.0);
  EXPECT_FALSE(preABlend->IsHidden());
  EXPECT_FALSE(preAPassType->selectionShown);
}

TEST_F(Readouts, ASnapPicksThePassTypeWhoseResponseMatchesTheBlend)
{
  // Each round starts from the pass type after t, wrapping at the end, so a snap that left the
  // selection unchanged would fail.
  for (int t = 0; t < kNumMainPassTypes; ++t)
  {
    fromUI(par_main_pass_type, (t + 1) % kNumMainPassTypes);
    setUserBlend(stageOf(t));
    fromUI(par_main_ub_fb, t % 2 ? 0.0 : 1.0); // the feedback weight plays no part
    plugin.snapMainPassType();
    // The blend is exactly pass type t's weights at depth 1 and tilt 0, so the snap must land on
    // t, turn the user blend off and reset depth and tilt to those values.
    EXPECT_EQ(value(par_main_pass_type), t);
    EXPECT_EQ(value(par_main_ub_on), 0.0);
    EXPECT_EQ(value(par_main_pt_depth), 1.0);
    EXPECT_EQ(value(par_main_pt_tilt), 0.0);
    EXPECT_EQ(mainPassType->GetValue(), plugin.GetParam(par_main_pass_type)->GetNormalized()) << "the selector follows";
  }

  // The blend of the pass type that is still selected leaves the user blend as well.
  fromUI(par_main_pass_type, kPassBP);
  setUserBlend(stageOf(kPassBP));
  plugin.snapMainPassType();
  EXPECT_EQ(value(par_main_pass_type), kPassBP);
  EXPECT_EQ(value(par_main_ub_on), 0.0);

  // A pass type that is not a user blend stays as it is.
  fromUI(par_main_pass_type, kPassHP);
  plugin.snapMainPassType();
  EXPECT_EQ(value(par_main_pass_type), kPassHP);

  // Degenerate blends still snap to some pass type and leave no number that is not one.
  setUserBlend({0.0, 0.0, 0.0, 0.0, 0.0});
  plugin.snapMainPassType();
  EXPECT_EQ(value(par_main_ub_on), 0.0);
  // Large alternating weights check that an extreme blend also snaps and leaves the readout
  // finite.
  setUserBlend({36.0, -36.0, 36.0, -36.0, 36.0});
  plugin.snapMainPassType();
  EXPECT_EQ(value(par_main_ub_on), 0.0);
  // The readout updates only on a tick, so its rows are checked after one.
  plugin.OnIdle();
  for (const double v : rowsOf(*mainCopy))
    EXPECT_TRUE(std::isfinite(v));

  // Pre-filters: a blend of (1, 1, 0) is the band-reject.
  fromUI(par_preFlt_A_ub_lp, 1.0);
  fromUI(par_preFlt_A_ub_hp, 1.0);
  fromUI(par_preFlt_A_ub_bp, 0.0);
  fromUI(par_preFlt_A_ub_on, 1.0);
  plugin.snapPreFilterPassType(par_preFlt_A_pt);
  // Index 3 is the pre-filter's band-reject.
  EXPECT_EQ(value(par_preFlt_A_pt), 3);
  EXPECT_EQ(value(par_preFlt_A_ub_on), 0.0);
  plugin.snapPreFilterPassType(par_main_drive); // not a pre-filter: nothing
  // With the morph off, no snap above may pulse the pad.
  EXPECT_TRUE(pad->pulses.empty());
}

TEST_F(Readouts, WithTheMorphMixingBandPassAndBandRejectASnapChoosesBetweenThem)
{
  morphBetweenTwoPoints();
  // Point 1 plays a band-pass and point 2 a band-reject, each with its own depth and tilt.
  for (const auto& [point, passType, d, t] : {std::tuple{1, kPassBP, 0.4, 0.5}, std::tuple{2, kPassBR, 0.8, -0.25}})
  {
    setPointValue(point, par_main_ub_on, 0.0);
    setPointValue(point, par_main_pass_type, passType);
    setPointValue(point, par_main_pt_depth, d);
    setPointValue(point, par_main_pt_tilt, t);
  }
  morphCtl.publish();
  // Both points selected and sounds editable: the morph plays the blend but does not drive it.
  morphCtl.setSelection((1u << 1) | (1u << 2));
  ASSERT_FALSE(plugin.editor().morphDrivesSound());

  // Filled by the call below with a weight, depth and tilt for each main pass type.
  Korvel::PassTypeMix entries{};
  const Korvel::MainShapeInfo s = plugin.blendedMainStageCoeffs(entries);
  ASSERT_TRUE(s.userBlend);
  for (int c = 0; c < kNumMainPassTypes; ++c)
    EXPECT_EQ(entries[static_cast<size_t>(c)].weight > 0.0, c == kPassBP || c == kPassBR) << c;
  // The band-reject's depth comes from point 2 alone, 0.8.
  EXPECT_NEAR(entries[kPassBR].depth, 0.8, 1e-3);

  plugin.OnIdle();
  EXPECT_EQ(rowsOf(*mainCopy), s.stage) << "the readout shows the blend";
  EXPECT_FALSE(mainBlend->IsHidden());

  plugin.snapMainPassType();
  const int chosen = static_cast<int>(value(par_main_pass_type));
  ASSERT_TRUE(chosen == kPassBP || chosen == kPassBR) << chosen;
  // The snap keeps the chosen pass type's own depth and tilt from the mix, not the defaults of 1
  // and 0.
  EXPECT_NEAR(value(par_main_pt_depth), entries[static_cast<size_t>(chosen)].depth, 1e-3);
  EXPECT_NEAR(value(par_main_pt_tilt), entries[static_cast<size_t>(chosen)].tilt, 1e-3);
  EXPECT_TRUE(pad->pulses.empty());
}

TEST_F(Readouts, WhileTheMorphDrivesTheSoundASnapPulsesThePadInstead)
{
  morphBetweenTwoPoints();
  for (const int point : {1, 2})
  {
    // Both points play user blends that differ in y2 (2 and 4), so the blend they play comes from
    // the morph.
    setPointValue(point, par_main_ub_on, 1.0);
    setPointValue(point, par_main_ub_y2, 2.0 * point);
  }
  morphCtl.publish();
  ASSERT_TRUE(plugin.editor().morphDrivesSound());
  // Kept to show that the snap below leaves the pass type alone.
  const double passType = value(par_main_pass_type);

  plugin.snapMainPassType();
  EXPECT_EQ(value(par_main_pass_type), passType);
  ASSERT_EQ(pad->pulses.size(), 1u);
  // With no point selected, the snap only pulses the pad, with the no-selection kind and the pad's
  // pulse length.
  EXPECT_EQ(pad->pulses[0], std::make_pair(int{morph::kPulseNoSelection}, morph::kPadPulseMs));

  // Now one point is selected, but the sound is locked, so the pulse reports the lock instead.
  morphCtl.setLockSound(true);
  morphCtl.setSelection(1u << 1);
  plugin.snapMainPassType();
  ASSERT_EQ(pad->pulses.size(), 2u);
  EXPECT_EQ(pad->pulses[1].first, morph::kPulseSoundLocked);

  plugin.OnIdle();
  EXPECT_TRUE(depth->IsDisabled());
  EXPECT_TRUE(tilt->IsDisabled());
  // Only a morphed parameter pulses the pad, so the count stays at two.
  plugin.pulseMorphPadForParam(par_oversampling); // not morphed: no pulse
  EXPECT_EQ(pad->pulses.size(), 2u);
}

TEST_F(Readouts, CutoffKnobsShowTheTrackedNoteAndTheBlendsAnchoring)
{
  NoteTracker& tracker = plugin.noteModeController().tracker(0);
  fromUI(par_main_midi_note_on, 1.0);
  // A sounding tracker at 440 Hz turns the knob's text into the note name, A4.
  tracker.readoutHz = 440.0;
  tracker.sounding = true;
  plugin.OnIdle();
  EXPECT_TRUE(cutoff->noteTrackingMark);
  EXPECT_EQ(cutoff->displayMode, FreqKnobControl::kCustomText);
  EXPECT_EQ(cutoff->customText, "A4");

  tracker.sounding = false; // released: its own value text again
  plugin.OnIdle();
  EXPECT_EQ(cutoff->displayMode, FreqKnobControl::kNormal);
  fromUI(par_main_midi_note_on, 0.0);
  plugin.OnIdle();
  EXPECT_FALSE(cutoff->noteTrackingMark);

  // The morph plays a blend whose points anchor the cutoff to the same note.
  morphBetweenTwoPoints();
  for (const int point : {1, 2})
  {
    // Both points anchor the cutoff at 220 Hz, so the blend shows the note A3.
    setPointValue(point, par_main_cutoff_hz, 220.0);
    yarvo::test::changeRig(morphCtl, [point](morph::MorphRig& r) {
      r.points[static_cast<size_t>(point)].anchorMask |= morph::anchorBit(par_main_cutoff_hz);
    });
  }
  morphCtl.publish();
  plugin.OnIdle();
  EXPECT_EQ(cutoff->displayMode, FreqKnobControl::kCustomText);
  EXPECT_EQ(cutoff->customText, "A3");
  for (const int point : {1, 2})
    yarvo::test::changeRig(morphCtl,
                           [point](morph::MorphRig& r) { r.points[static_cast<size_t>(point)].anchorMask = 0; });
  morphCtl.publish();
  plugin.OnIdle();
  // With no anchors left, the knob falls back to its plain display mode, not the normal one it had
  // before the morph.
  EXPECT_EQ(cutoff->displayMode, FreqKnobControl::kPlainDisplay);
}

// On the ALL page with the main note tracker on, the main cutoff's value is drawn on its plate at a
// contrast of at least 4.5:1 (the knob itself is greyed: the tracker drives it), and it shares no
// line with the damping caption beside it.
TEST(NoteTrackedReadout, ReadsOnItsPlateBesideItsOwnLabelAtEitherScale)
{
  // Each scale builds its own plugin and editor, so the layout is rebuilt at that scale.
  for (const float scale : {1.f, 1.5f})
  {
    SCOPED_TRACE(scale);
    Korvel plugin{InstanceInfo{}};
    plugin.SetParameterValueFromHost(par_morph_active, 0.0, -1);
    plugin.SetParameterValueFromHost(par_main_midi_note_on, 1.0, -1);
    plugin.OnIdle();
    yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) {
      v.currentTab = 0;
      v.uiScale = scale;
    });
    std::unique_ptr<IGraphics> graphics(plugin.mMakeGraphicsFunc());
    graphics->OpenEditor();
    plugin.OnIdle();
    FreqKnobControl* knob = nullptr;
    // The visible knob bound to the main cutoff is the one drawn on the ALL page.
    graphics->ForAllControls([&](IControl& c) {
      if (auto* k = dynamic_cast<FreqKnobControl*>(&c); k && !k->IsHidden() && k->GetParamIdx() == par_main_cutoff_hz)
        knob = k;
    });
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(knob->noteTrackingMark);
    EXPECT_TRUE(knob->IsDisabled());

    // Recording text ink during a full frame gives each drawn string's owner and the rectangle it
    // covers.
    graphics->SetTextInkRecording(true);
    graphics->DrawFullFrame();
    IRECT value, damping;
    for (const IGraphics::TextInk& t : graphics->GetTextInks())
    {
      // The knob also draws its own label, which is skipped so that only the value text is kept.
      if (t.owner == static_cast<const IControl*>(knob) && t.text != "Main hz")
        value = t.ink;
      if (t.text == "damping")
        damping = t.ink;
    }
    ASSERT_FALSE(value.Empty());
    ASSERT_FALSE(damping.Empty());

    IColor plate;
    // Returns the lowest contrast found between the ink and the plate behind it, and reports the
    // plate's colour for the failure message.
    const double best = InkContrast(*graphics, value, &plate);
    EXPECT_GE(best, 4.5) << "at most " << best << " on the plate " << int(plate.R) << "," << int(plate.G) << ","
                         << int(plate.B);

    // The two texts' vertical overlap. For example, value T 10 to B 22 and damping T 18 to B 30
    // give 4, which must stay below half the smaller height of 12, so below 6.
    const float shared = std::min(value.B, damping.B) - std::max(value.T, damping.T);
    EXPECT_LT(shared, 0.5f * std::min(value.H(), damping.H())) << "the value reads on the damping caption's line";
    graphics->CloseEditor();
  }
}

TEST_F(Readouts, TheDepthReadoutShowsAModulatingCcsDepth)
{
  // The row in the CC state that holds the cutoff's modulation depth.
  const int row = midi_cc::ccModRow(par_main_cutoff_hz);
  plugin.ccState().setModDepth(row, 1.25);
  // Mode 1 is the one in which a CC modulates the value; mode 0, set below, lets it set the value
  // directly.
  plugin.ccState().setCcMode(par_main_cutoff_hz, 1);
  plugin.OnIdle();
  EXPECT_FALSE(modDepth->active) << "no CC bound";

  midi_cc::CCBindings bindings;
  // Binds CC 20 to the cutoff; only once a CC is bound does the readout show a depth.
  bindings[20].push_back(midi_cc::CCBinding{par_main_cutoff_hz, 20});
  plugin.ccMediator().map().replace(std::move(bindings));
  plugin.OnIdle();
  EXPECT_TRUE(modDepth->active);
  EXPECT_EQ(modDepth->depth, 1.25);
  plugin.ccState().setModDepth(row, -0.5);
  plugin.OnIdle();
  EXPECT_EQ(modDepth->depth, -0.5);

  // A NaN depth must show as "--" rather than as a number.
  plugin.ccState().setModDepth(row, std::numeric_limits<double>::quiet_NaN());
  plugin.OnIdle();
  EXPECT_EQ(modDepth->valueTexts()[0], "--") << "a depth that is no number shows as none";

  plugin.ccState().setCcMode(par_main_cutoff_hz, 0); // the CC sets the value instead
  plugin.OnIdle();
  EXPECT_FALSE(modDepth->active);
  // Out of modulation mode the readout turns inactive and its depth reads zero.
  EXPECT_EQ(modDepth->depth, 0.0);
}
