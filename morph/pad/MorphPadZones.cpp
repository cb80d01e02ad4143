// See MorphPadZones.h.
#include "morph/pad/MorphPadZones.h"

#include "framework/graphics/IGraphics.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace yarvo::morph
{
namespace
{

// Both top button kinds span 6 to 26 below the pad's top, 20 px tall, in line with the settings
// button that runs 6 to 58 from the left.
constexpr float kTopButtonsTop = 6.f;
constexpr float kTopButtonsBottom = 26.f;
// Lock buttons start at 64 and 116 and are 46 wide, giving 64..110 and 116..162, with 6 px between
// them and after the settings button's right edge at 58.
constexpr float kLockLeft = 64.f;
constexpr float kLockStride = 52.f;
constexpr float kLockWidth = 46.f;
constexpr float kLabelCell = 26.f;
/// Height of everything in the settings column but its gaps: the toolbar gap shares the rest.
constexpr float kColumnContent = 273.f;
constexpr float kToolbarTop = 141.f;

/// 0..1; a value that is not finite shows as 0 (infinities as the end they point to).
float unit(float v)
{
  // The negated test sends NaN, zero, negatives and -inf to 0; +inf fails v < 1 and becomes 1.
  if (!(v > 0.f))
    return 0.f;
  return v < 1.f ? v : 1.f;
}

// Iso levels map linearly over 0..14, so 7 levels shows 0.5.
constexpr float kMaxIsoLevels = 14.f;
constexpr float kMinGridCells = 1.f;
// The grid position is (cells - 1) / 49: a gridStep of 0.02 gives 50 cells and position 1, and a
// gridStep of 1 gives 0.
constexpr float kGridCellSpan = 49.f; ///< 1 to 50 cells per width

} // namespace

MorphPadZones::MorphPadZones(const IRECT& pad)
  : mPad(pad)
{
  const float l = pad.L, t = pad.T, b = pad.B;
  // A height of 400 gives (400 - 273) / 6 ≈ 21.2. A height of 300 gives 4.5, which is raised to 6,
  // after which the lower blocks may no longer fit and fit drops them.
  mGap = std::max((pad.H() - kColumnContent) / 6.f, kGap);

  // The top buttons are always there.
  mSettingsButton = {l + 6.f, t + kTopButtonsTop, l + 58.f, t + kTopButtonsBottom};
  for (int i = 0; i < 2; ++i)
  {
    const float x = l + kLockLeft + kLockStride * static_cast<float>(i);
    mLockButtons[static_cast<size_t>(i)] = {x, t + kTopButtonsTop, x + kLockWidth, t + kTopButtonsBottom};
  }
  // The top buttons are recorded as placed without going through fit, so they are never dropped,
  // while any settings zone that overlaps them is. mPlaced has 16 slots against at most 11 zones:
  // 3 top buttons, the contrast slider, 4 rows and 3 look sliders.
  for (const IRECT& r : {mSettingsButton, mLockButtons[0], mLockButtons[1]})
    mPlaced[static_cast<size_t>(mPlacedCount++)] = r;

  // The settings column, in order of importance: the sound's contrast, the toolbar, the look.
  mContrastSlider = fit({l + 6.f, t + 32.f, l + kRight, t + 52.f});
  for (int r = 0; r < kToolbarRows; ++r)
  {
    const float fr = static_cast<float>(r);
    // Two gaps sit above row 0 and three between rows. The last row ends at 221 + 5g and look
    // slider 0 starts at H - 52, leaving H - 273 - 5g, which equals g, so six gaps share the
    // column.
    const float top = t + kToolbarTop + (fr + 2.f) * mGap + kRowHeight * fr;
    // The row is fitted as a whole and its buttons are not checked one by one. A dropped row
    // leaves its actions' rectangles empty.
    const IRECT row = fit({l + 6.f, top, l + kRight, top + kRowHeight});
    mRows[static_cast<size_t>(r)] = row;
    if (row.Empty())
      continue;
    const RowLayout& layout = kRows[static_cast<size_t>(r)];
    // Rows 0 to 2 begin after the 26 px label cell and a gap, at 38 from the left. Row 3 has no
    // label cell and begins at 6.
    const float x0 = r < 3 ? l + 6.f + kLabelCell + kGap : l + 6.f;
    const float n = static_cast<float>(layout.count);
    // Row 0 gets (174 - 38 - 3·6) / 4 = 29.5 px per button, rows 1 and 2 get 65, and row 3 gets
    // (174 - 6 - 6) / 2 = 81.
    const float w = (l + kRight - x0 - kGap * (n - 1.f)) / n;
    for (int k = 0; k < layout.count; ++k)
    {
      const float x = x0 + static_cast<float>(k) * (w + kGap);
      // Buttons are stored by action rather than by position. The -1 fillers in kRows are never
      // read because k stays below count.
      mButtons[static_cast<size_t>(layout.actions[static_cast<size_t>(k)])] = {x, top, x + w, top + kRowHeight};
    }
  }
  // The look sliders are fitted last, so on a short pad where the rows reach down they are the
  // zones that vanish. Sliders 1 and 2 share the bottom line, at 6..87 and 93..174.
  mLookSliders[0] = fit({l + 6.f, b - 52.f, l + kRight, b - 32.f});
  mLookSliders[1] = fit({l + 6.f, b - 26.f, l + 87.f, b - 6.f});
  mLookSliders[2] = fit({l + 93.f, b - 26.f, l + kRight, b - 6.f});
}

IRECT MorphPadZones::fit(const IRECT& r)
{
  // A rectangle reaching outside the pad is dropped whole, not clipped.
  if (r.L < mPad.L || r.T < mPad.T || r.R > mPad.R || r.B > mPad.B)
    return {};
  for (int i = 0; i < mPlacedCount; ++i)
    if (r.Intersects(mPlaced[static_cast<size_t>(i)]))
      return {};
  // Only accepted rectangles join the placed list, so a dropped zone never blocks a later one.
  mPlaced[static_cast<size_t>(mPlacedCount++)] = r;
  return r;
}

IRECT MorphPadZones::lockButtonRect(int i) const
{
  return i == 0 || i == 1 ? mLockButtons[static_cast<size_t>(i)] : IRECT{};
}

IRECT MorphPadZones::lookSliderRect(int i) const
{
  return i >= 0 && i < kLookSliders ? mLookSliders[static_cast<size_t>(i)] : IRECT{};
}

IRECT MorphPadZones::toolbarButtonRect(int action) const
{
  return action >= 0 && action < kNumToolbarActions ? mButtons[static_cast<size_t>(action)] : IRECT{};
}

IRECT MorphPadZones::toolbarRowRect(int row) const
{
  return row >= 0 && row < kToolbarRows ? mRows[static_cast<size_t>(row)] : IRECT{};
}

IRECT MorphPadZones::toolbarLabelRect(int row) const
{
  const IRECT r = toolbarRowRect(row);
  // Row 3 starts at the left edge without a label cell, so there is none to return.
  if (r.Empty() || row == kToolbarRows - 1)
    return {};
  return r.GetFromLeft(kLabelCell);
}

PadZoneHit MorphPadZones::zoneAt(float x, float y, bool settingsMode) const
{
  // The top buttons are tested first and in every mode, so they win over the field beneath them.
  if (mSettingsButton.Contains(x, y))
    return {PadZone::SettingsButton, 0};
  for (int i = 0; i < 2; ++i)
    if (mLockButtons[static_cast<size_t>(i)].Contains(x, y))
      return {PadZone::LockButton, i};
  // Outside settings mode the settings zones are ignored, even though their rectangles stay set.
  if (!settingsMode)
    return {};
  if (mContrastSlider.Contains(x, y))
    return {PadZone::ContrastSlider, 0};
  for (int i = 0; i < kLookSliders; ++i)
    if (mLookSliders[static_cast<size_t>(i)].Contains(x, y))
      return {PadZone::LookSlider, i};
  // Iterating kToolbarButtons skips CopyRig and PasteRig, whose rectangles are empty anyway.
  for (const int action : kToolbarButtons)
    if (mButtons[static_cast<size_t>(action)].Contains(x, y))
      return {PadZone::ToolbarButton, action};
  return {};
}

// ---- slider positions ----

float contrastSliderPosition(double sigma) { return unit((2.f - static_cast<float>(sigma)) / 1.98f); }

float lookSliderPosition(int i, float lineBrightness, int isoLevels, float gridStep)
{
  switch (i)
  {
    case 0: return unit(lineBrightness);
    case 1: return unit(static_cast<float>(isoLevels) / kMaxIsoLevels);
    // A gridStep of 0 yields infinite cells and shows as 1, while NaN shows as 0.
    case 2: return unit((1.f / gridStep - kMinGridCells) / kGridCellSpan);
    default: return 0.f;
  }
}

// ---- settings bars ----

std::array<SettingsBar, 4> settingsBars(const MorphPadZones& zones, double sigma, float lineBrightness, int isoLevels,
                                        int levelCount, float gridStep)
{
  // A sigma of 2 gives 0, 0.02 gives 1, and 1.01 gives 0.5. The contrast bar prints this position,
  // e.g. " 0.50", not sigma itself.
  const float contrast = contrastSliderPosition(sigma);
  // The leading space in the icon bars' texts separates them from the icon. The iso bar prints
  // levelCount while its fill follows isoLevels, and the grid bar prints cells per width, e.g.
  // "grid 50.0" for a step of 0.02.
  return {{
      {zones.contrastSliderRect(), contrast, BarIcon::Contrast, fmt::format(" {:.2f}", contrast)},
      {zones.lookSliderRect(0), lookSliderPosition(0, lineBrightness, isoLevels, gridStep), BarIcon::Lines,
       fmt::format(" {:.0f}%", lineBrightness * 100.f)},
      {zones.lookSliderRect(1), lookSliderPosition(1, lineBrightness, isoLevels, gridStep), BarIcon::None,
       fmt::format("iso {}", levelCount)},
      {zones.lookSliderRect(2), lookSliderPosition(2, lineBrightness, isoLevels, gridStep), BarIcon::None,
       fmt::format("grid {:.1f}", 1.f / gridStep)},
  }};
}

yarvo::ui::FillBar applyBarLook(const IRECT& rect, const IText& textStyle, const SettingsBarLook& look)
{
  yarvo::ui::FillBar bar;
  // Hover counts only while hoverValid is set, so stale coordinates never light a bar.
  const bool hovered = look.hoverValid && rect.Contains(look.hoverX, look.hoverY);
  bar.fill = hovered ? look.hoverFill : look.fill;
  bar.background = look.background;
  bar.text = textStyle;
  // Alignment is set on the bar's own copy of the style, so the caller's IText keeps its
  // alignment.
  bar.text.mAlign = EAlign::Center;
  bar.text.mVAlign = EVAlign::Middle;
  return bar;
}

void drawFieldSettings(IGraphics& g, const std::array<SettingsBar, 4>& bars, const IText& textStyle,
                       const SettingsBarLook& look, const BarIconDrawer& drawIcon, const IBlend* blend)
{
  for (const SettingsBar& bar : bars)
  {
    // Zones dropped by fit have empty rectangles and draw nothing.
    if (bar.rect.Empty())
      continue;
    const yarvo::ui::FillBar fill = applyBarLook(bar.rect, textStyle, look);
    if (bar.icon == BarIcon::None)
    {
      fill.draw(g, bar.rect, bar.value, bar.text, blend);
      continue;
    }
    // The bar is drawn with no text so that the icon drawer can place the icon and its text
    // together.
    fill.draw(g, bar.rect, bar.value, {}, blend);
    if (drawIcon)
      drawIcon(g, bar.icon, bar.text, bar.rect, fill.text);
    else
    {
      // Without a drawer the leading spaces meant for the icon are trimmed so the text alone sits
      // centred. An empty or all-space text draws nothing.
      const size_t first = bar.text.find_first_not_of(' ');
      if (first != std::string::npos)
        g.DrawText(fill.text, bar.text.c_str() + first, bar.rect, blend);
    }
  }
}

} // namespace yarvo::morph
