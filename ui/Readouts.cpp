// StageCoeffsReadout, SectionLabelControl and FreqModDepthReadout. UI thread only.
#include "ui/Readouts.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace korvel::ui
{

// ---- StageCoeffsReadout ----

StageCoeffsReadout::StageCoeffsReadout(const IRECT& bounds)
  : IControl(bounds)
{
  SetIgnoreMouse(true);
}

std::string StageCoeffsReadout::formatValue(double value)
{
  char text[16];
  // The "+" flag always writes a sign and one decimal: 1.26 becomes "+1.3", and -0.04 becomes
  // "-0.0".
  std::snprintf(text, sizeof(text), "%+.1f", value);
  return text;
}

void StageCoeffsReadout::Draw(IGraphics& g)
{
  // An inactive readout fills its whole rectangle with the accent colour and shows only the title;
  // no rows are drawn.
  if (!active)
  {
    g.FillRect(accentColor, mRECT, &mBlend);
    if (!title.empty())
      g.DrawText(titleText, title.c_str(), mRECT, &mBlend);
    return;
  }
  // The clamp keeps the row loop inside rows. The n rows and the header share the height equally:
  // with a height of 120 and 3 rows, each band is 30 px.
  const int n = std::clamp(rowCount, 0, kMaxRows);
  const float e = mRECT.H() / static_cast<float>(n + 1);
  const IRECT header = mRECT.GetFromTop(e);
  g.FillRect(accentColor, header, &mBlend);
  if (!title.empty())
    g.DrawText(titleText, title.c_str(), header, &mBlend);
  for (int i = 0; i < n; ++i)
  {
    const Row& row = rows[static_cast<size_t>(i)];
    const float t = mRECT.T + static_cast<float>(i + 1) * e;
    const IRECT line(mRECT.L, t, mRECT.R, t + e);
    // Labels take the left 40 % of the width and values take the rest: a width of 200 puts the
    // split 80 px from the left edge.
    const float split = mRECT.L + mRECT.W() * 0.4f;
    // A null or empty label skips only the label text; the value is still drawn.
    if (row.label && *row.label)
      g.DrawText(rowLabelText, row.label, IRECT(line.L, line.T, split, line.B), &mBlend);
    g.DrawText(rowValueText, formatValue(row.value).c_str(), IRECT(split, line.T, line.R, line.B), &mBlend);
  }
}

void StageCoeffsReadout::setCoefficients(double lp, double hp, double bp)
{
  const Row next[3] = {{"lp", lp}, {"hp", hp}, {"bp", bp}};
  // A count other than 3 forces a redraw on its own, even when the three rows match. This happens
  // on the first call, because rowCount starts at 5.
  bool changed = rowCount != 3;
  for (size_t i = 0; i < 3; ++i)
  {
    Row& row = rows[i];
    // A value that is not a number never equals anything, so it always counts as a change.
    if (std::strcmp(row.label ? row.label : "", next[i].label) != 0 || !(row.value == next[i].value))
      changed = true;
    // The rows are overwritten whether or not anything changed; only the redraw depends on it.
    // Rows 3 and 4 keep their contents but are not drawn while rowCount is 3.
    row = next[i];
  }
  if (changed)
  {
    rowCount = 3;
    SetDirty(false);
  }
}

void StageCoeffsReadout::clear()
{
  // Only the step from active to inactive redraws, so repeated clears cost nothing.
  if (!active)
    return;
  active = false;
  SetDirty(false);
}

void StageCoeffsReadout::setClickAction(std::function<void()> action)
{
  clickAction = std::move(action);
  // An empty function turns mouse input off again, so passing an empty action removes the click.
  SetIgnoreMouse(!clickAction);
}

void StageCoeffsReadout::OnMouseDown(float, float, const IMouseMod&)
{
  // The check keeps a direct call from invoking an empty std::function, which would throw
  // std::bad_function_call.
  if (clickAction)
    clickAction();
}

// ---- SectionLabelControl ----

SectionLabelControl::SectionLabelControl(const IRECT& bounds, const char* text, const IText& style)
  : ITextControl(bounds, text, style, COLOR_TRANSPARENT)
{
  SetDisabledAlpha(0.6f);
  // A label that is already disabled is marked for a redraw, without its action, so that the faded
  // look shows.
  if (IsDisabled())
    SetDirty(false);
}

} // namespace korvel::ui

namespace yarvo::ui
{

// ---- FreqModDepthReadout ----

FreqModDepthReadout::FreqModDepthReadout(const IRECT& bounds)
  : IControl(bounds)
{
  SetIgnoreMouse(true);
}

void FreqModDepthReadout::setDepth(double d, bool on)
{
  // The exact comparison skips redundant redraws. A NaN depth never compares equal, so it always
  // redraws.
  if (d == depth && on == active)
    return;
  depth = d;
  active = on;
  SetDirty(false);
}

std::array<std::string, 3> FreqModDepthReadout::valueTexts() const
{
  // Dashes are shown for an inactive readout and for an infinite or NaN depth, so such values
  // never reach llround.
  if (!active || !std::isfinite(depth))
    return {"--", "--", "--"};
  // Depths far beyond any modulation range are shown at a bound that still fits an integer.
  const long long cents = std::llround(std::min(std::fabs(depth), 1.0e9) * 1200.0);
  // 1481 cents splits into 1481 / 1200 = 1 octave, 281 / 100 = 2 semitones and 1481 % 100 = 81
  // cents.
  const long long parts[3] = {cents / 1200, (cents % 1200) / 100, cents % 100};
  std::array<std::string, 3> out;
  for (size_t i = 0; i < 3; ++i)
  {
    out[i] = std::to_string(parts[i]);
    // The minus sign goes only on parts that are not zero: -0.5 octaves is 600 cents, which gives
    // "0", "-6" and "0".
    if (depth < 0.0 && parts[i] != 0)
      out[i].insert(out[i].begin(), '-');
  }
  return out;
}

void FreqModDepthReadout::Draw(IGraphics& g)
{
  static constexpr const char* kLabels[3] = {"oct", "semi", "cent"};
  const std::array<std::string, 3> values = valueTexts();
  // There are three equal bands from top to bottom. With the defaults, labels end 5 px before the
  // value column, which starts 55 px from the left edge.
  const float h = mRECT.H() / 3.f;
  for (size_t i = 0; i < 3; ++i)
  {
    const float t = mRECT.T + h * static_cast<float>(i);
    g.DrawText(labelText, kLabels[i], IRECT(mRECT.L, t, mRECT.L + labelWidth - labelGap, t + h), &mBlend);
    g.DrawText(valueText, values[i].c_str(), IRECT(mRECT.L + labelWidth, t, mRECT.R, t + h), &mBlend);
  }
}

} // namespace yarvo::ui
