// The morph pad's zones, the positions of its sliders and the settings bars.
#include "morph/pad/MorphFieldRenderer.h"
#include "morph/pad/MorphPadZones.h"
#include "tests/common/FieldControl.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace yarvo::morph;
using namespace yarvo::test;

namespace
{

/// Every zone with its name.
std::vector<std::pair<std::string, IRECT>> allZones(const MorphPadZones& z)
{
  // The order matters: the overlap test skips the first three entries (settings, lock 0, lock 1)
  // as a checked zone, but compares every later zone against them, so these must stay at the
  // front.
  std::vector<std::pair<std::string, IRECT>> zones = {
      {"settings", z.settingsButtonRect()},
      {"lock 0", z.lockButtonRect(0)},
      {"lock 1", z.lockButtonRect(1)},
      {"contrast", z.contrastSliderRect()},
  };
  for (int i = 0; i < MorphPadZones::kLookSliders; ++i)
    zones.push_back({"look " + std::to_string(i), z.lookSliderRect(i)});
  for (int r = 0; r < MorphPadZones::kToolbarRows - 1; ++r) // the undo row has no label
    zones.push_back({"label " + std::to_string(r), z.toolbarLabelRect(r)});
  // Actions are named by their numeric id, not their position in the list, so a "leftOut" entry
  // such as "action 10" names an action id.
  for (const int a : kToolbarButtons)
    zones.push_back({"action " + std::to_string(a), z.toolbarButtonRect(a)});
  return zones;
}

TEST(MorphPadZones, TheEditorsPadHasEveryZoneInItsPlace)
{
  const MorphPadZones z(kPad);
  const float l = kPad.L, t = kPad.T, b = kPad.B;
  // The toolbar gap expected for kPad; it is not a whole number, so the toolbar checks below use a
  // tolerance instead of exact IRECT equality.
  const float g = 131.f / 6.f;
  EXPECT_NEAR(z.toolbarGap(), g, 1e-4f);
  EXPECT_EQ(z.settingsButtonRect(), IRECT(l + 6, t + 6, l + 58, t + 26));
  EXPECT_EQ(z.lockButtonRect(1), IRECT(l + 116, t + 6, l + 162, t + 26));
  EXPECT_EQ(z.contrastSliderRect(), IRECT(l + 6, t + 32, l + 174, t + 52));
  // Look slider 0 fills the whole row above the bottom one, while sliders 1 and 2 split the bottom
  // row, slider 2 starting at l + 93.
  EXPECT_EQ(z.lookSliderRect(0), IRECT(l + 6, b - 52, l + 174, b - 32));
  EXPECT_EQ(z.lookSliderRect(2), IRECT(l + 93, b - 26, l + 174, b - 6));

  // row is the toolbar row, k the button's index within that row, x0 the left offset of the row's
  // first button and w the button width.
  struct Case
  {
    int action;
    int row, k;
    float x0, w;
  };
  for (const Case c :
       {Case{CopySound, 0, 0, 38, 29.5f}, Case{SavePoint, 0, 3, 38, 29.5f}, Case{SaveBlend, 1, 1, 38, 65},
        Case{ImportRig, 2, 0, 38, 65}, Case{ExportRig, 2, 1, 38, 65}, Case{Redo, 3, 1, 6, 81}})
  {
    // Each row is 20 tall and the rows are separated by gaps g, with two gaps before row 0. For
    // example, row 0 starts at t + 141 + 2g ≈ t + 184.67, and row 3 starts at t + 141 + 5g + 60 ≈
    // t + 310.17.
    const float top = t + 141.f + (static_cast<float>(c.row) + 2.f) * g + 20.f * static_cast<float>(c.row);
    // Buttons sit 6 apart. For example, SavePoint (k 3, w 29.5) gives L = l + 38 + 3 * 35.5 = l +
    // 144.5 and R = l + 174, the contrast slider's right edge. Redo (k 1, w 81) starts at l + 93,
    // level with look slider 2.
    const float x = l + c.x0 + static_cast<float>(c.k) * (c.w + 6.f);
    const IRECT r = z.toolbarButtonRect(c.action);
    EXPECT_NEAR(r.L, x, 1e-3f) << c.action;
    EXPECT_NEAR(r.R, x + c.w, 1e-3f) << c.action;
    EXPECT_NEAR(r.T, top, 1e-3f) << c.action;
    EXPECT_NEAR(r.B, top + 20.f, 1e-3f) << c.action;
  }
  // Hidden actions and ids out of range (-1, 12) both yield an empty rect rather than failing.
  for (const int hidden : {int{CopyRig}, int{PasteRig}, -1, 12})
    EXPECT_TRUE(z.toolbarButtonRect(hidden).Empty()) << hidden;
  EXPECT_TRUE(z.toolbarLabelRect(3).Empty());
  for (const auto& [name, r] : allZones(z))
    EXPECT_FALSE(r.Empty()) << name;
}

// For each pad size, exactly the listed zones are empty. Every other zone after the first three
// lies inside the pad and touches no earlier zone.
TEST(MorphPadZones, ZonesNeverOverlapAndSettingsZonesStayOnThePad)
{
  struct Case
  {
    IRECT pad;
    std::vector<std::string> leftOut;
  };
  for (const Case& c : std::vector<Case>{
           {kPad, {}},
           {{0, 0, 2000, 1000}, {}},
           {{10, 10, 610, 420}, {}},
           {{0, 0, 400, 303}, {}},
           // Lower, the smallest toolbar gap puts the undo row onto the brightness slider, which yields.
           {{10, 10, 610, 310}, {"look 0"}},
           {{0, 0, 400, 250}, {"action 10", "action 11", "look 0", "look 1", "look 2"}},
           {{0, 0, 150, 404},
            {"contrast", "look 0", "look 2", "label 0", "label 1", "label 2", "action 0", "action 1", "action 2",
             "action 3", "action 4", "action 5", "action 8", "action 9", "action 10", "action 11"}},
       })
  {
    const MorphPadZones z(c.pad);
    const auto zones = allZones(z);
    const std::string size = std::to_string(c.pad.W()) + " x " + std::to_string(c.pad.H());
    for (size_t i = 0; i < zones.size(); ++i)
    {
      const auto& [name, r] = zones[i];
      const bool out = std::find(c.leftOut.begin(), c.leftOut.end(), name) != c.leftOut.end();
      // This is checked both ways: a zone that vanishes unexpectedly fails, and so does one that
      // should have yielded but did not.
      EXPECT_EQ(r.Empty(), out) << size << ": " << name;
      if (r.Empty() || i < 3)
        continue;
      EXPECT_TRUE(c.pad.Contains(r)) << size << ": " << name;
      // Each zone is compared only with earlier entries, so each pair is checked once.
      for (size_t j = 0; j < i; ++j)
        EXPECT_FALSE(r.Intersects(zones[j].second)) << size << ": " << name << " and " << zones[j].first;
    }
  }
}

TEST(MorphPadZones, ZoneAtFindsButtonsAlwaysAndSettingsZonesOnlyInSettingsMode)
{
  const MorphPadZones z(kPad);
  const float l = kPad.L, t = kPad.T, b = kPad.B;
  const IRECT undo = z.toolbarButtonRect(Undo);
  struct Case
  {
    float x, y;
    PadZoneHit settings, normal;
  };
  // A default hit means no zone, that is, the field itself.
  const PadZoneHit field{};
  for (const Case c : {
           // The buttons answer in both modes. The sliders and toolbar buttons answer only when
           // the third argument of zoneAt is true. Left and top edges count as inside.
           Case{l + 6, t + 6, {PadZone::SettingsButton, 0}, {PadZone::SettingsButton, 0}},
           Case{l + 58, t + 6, field, field}, // right edges are outside
           Case{l + 116, t + 25, {PadZone::LockButton, 1}, {PadZone::LockButton, 1}},
           Case{l + 100, t + 40, {PadZone::ContrastSlider, 0}, field},
           Case{l + 86, b - 10, {PadZone::LookSlider, 1}, field},
           Case{l + 90, b - 10, field, field}, // between the two small look sliders
           Case{l + 93, b - 10, {PadZone::LookSlider, 2}, field},
           Case{undo.L + 1, undo.T + 1, {PadZone::ToolbarButton, Undo}, field},
           Case{l + 20, z.toolbarRowRect(0).T + 5, field, field}, // a row label is no button
           Case{l + 400, t + 200, field, field},
       })
  {
    EXPECT_EQ(z.zoneAt(c.x, c.y, true), c.settings) << c.x - l << ", " << c.y - t;
    EXPECT_EQ(z.zoneAt(c.x, c.y, false), c.normal) << c.x - l << ", " << c.y - t;
  }
}

TEST(MorphPadZones, SliderPositions)
{
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Contrast
  {
    double sigma;
    float position;
  };
  // The cases fit position = (2 - sigma) / 1.98 clamped to [0, 1]: sigma 1 gives 1/1.98, 5 clamps
  // to 0, -1 clamps to 1, and NaN maps to 0.
  for (const Contrast c : {Contrast{2.0, 0.f}, Contrast{0.02, 1.f}, Contrast{1.0, 1.f / 1.98f}, Contrast{5.0, 0.f},
                           Contrast{-1.0, 1.f}, Contrast{kNaN, 0.f}})
    EXPECT_NEAR(contrastSliderPosition(c.sigma), c.position, 1e-6f) << c.sigma;

  struct Look
  {
    int slider;
    float brightness;
    int iso;
    float grid;
    float position;
  };
  // Slider 0 is brightness clamped to 1, and slider 1 maps iso 6 to 6/14. Slider 2 fits (1/grid -
  // 1) / 49: grid 1/11 gives 10/49, grid 1 gives 0, grid 0.02 gives 1, and grid 0 clamps to 1.
  // Slider 3 gives 0.
  for (const Look c :
       {Look{0, 0.42f, 6, 1.f / 11.f, 0.42f}, Look{1, 0.42f, 6, 1.f / 11.f, 6.f / 14.f},
        Look{2, 0.42f, 6, 1.f / 11.f, 10.f / 49.f}, Look{2, 0.42f, 6, 1.f, 0.f}, Look{2, 0.42f, 6, 0.02f, 1.f},
        Look{2, 0.42f, 6, 0.f, 1.f}, Look{0, 3.f, 6, 1.f, 1.f}, Look{3, 0.42f, 6, 1.f, 0.f}})
    EXPECT_NEAR(lookSliderPosition(c.slider, c.brightness, c.iso, c.grid), c.position, 1e-6f) << c.slider;
}

TEST(MorphPadZones, SettingsBarsShowTheFieldContrastAndTheLook)
{
  const MorphPadZones z(kPad);
  const auto bars = settingsBars(z, 1.0, 0.42f, 6, levelCountFor(6), 1.f / 11.f);
  EXPECT_EQ(bars[0].rect, z.contrastSliderRect());
  EXPECT_EQ(bars[0].icon, BarIcon::Contrast);
  // 1/1.98 ≈ 0.505, shown to two places.
  EXPECT_EQ(bars[0].text, " 0.51"); // the slider's position, not sigma
  EXPECT_EQ(bars[1].icon, BarIcon::Lines);
  EXPECT_EQ(bars[1].text, " 42%");
  // The text shows iso 6 as 7.
  EXPECT_EQ(bars[2].text, "iso 7");
  // The text shows 1/grid, while the bar's value is the slider position.
  EXPECT_EQ(bars[3].text, "grid 11.0");
  EXPECT_NEAR(bars[3].value, 10.f / 49.f, 1e-6f);
}

/// A control that draws the settings bars over a black pad, the mouse over look slider 1.
class BarsControl : public IControl
{
public:
  explicit BarsControl(const IRECT& r)
    : IControl(r)
  {}
  void Draw(IGraphics& g) override
  {
    g.FillRect(COLOR_BLACK, GetRECT());
    const MorphPadZones zones(GetRECT());
    const IRECT hovered = zones.lookSliderRect(1);
    look.hoverValid = true;
    look.hoverX = hovered.L + 2.f;
    look.hoverY = hovered.MH();
    // With sigma 0.02, brightness 1, iso 14 and grid 0.02, every slider position is 1, so every
    // bar is drawn full.
    drawFieldSettings(g, settingsBars(zones, 0.02, 1.f, 14, 14, 0.02f), IText(14.f), look, {}, nullptr);
  }
  // The fill and hover-fill colours must differ for the pixel checks below to tell the hovered bar
  // apart.
  SettingsBarLook look{{255, 60, 60, 60}, {255, 100, 100, 100}, {255, 200, 95, 55}};
};

TEST(MorphPadZones, TheBarUnderTheMouseIsFilledInTheAccentColour)
{
  NoParamsDelegate delegate;
  IGraphics graphics{delegate, 940, 620};
  auto* control = new BarsControl(kPad);
  graphics.AttachControl(control);
  graphics.DrawFullFrame();
  const MorphPadZones z(kPad);
  // Every bar is full here; its left end shows the fill.
  const auto fillAt = [&](const IRECT& r) { return graphics.GetPixel(r.L + 2.f, r.T + 2.f); };
  // The hover point lies 2 px inside look slider 1, so only that bar takes the accent colour.
  EXPECT_EQ(fillAt(z.lookSliderRect(1)), control->look.hoverFill);
  for (const IRECT& r : {z.contrastSliderRect(), z.lookSliderRect(0), z.lookSliderRect(2)})
    EXPECT_EQ(fillAt(r), control->look.fill);
}

} // namespace
