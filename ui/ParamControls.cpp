// IntDragControl, SelectControl, FillBar and FillSliderControl. UI thread only.
#include "ui/ParamControls.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IParam.h"
#include "framework/plugin/WDL_String.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace yarvo::ui
{

// ---- IntDragControl ----

IntDragControl::IntDragControl(const IRECT& bounds, int paramIdx, const IVStyle& style)
  : IKnobControlBase(bounds, paramIdx, EDirection::Vertical, DEFAULT_GEARING),
    IVectorBase(style)
{
  // Ties the vector base to this control with an empty label, so its style and colours (GetColor,
  // mStyle) can be used in Draw.
  AttachIControl(this, "");
  // Whether the cursor hides during a drag follows the style.
  mHideCursorOnDrag = style.hideCursor;
}

std::string IntDragControl::valueText() const
{
  const IParam* param = GetParam();
  // Without a parameter there is nothing to show, so the text is empty.
  if (!param)
    return {};
  // The control's normalized value is mapped to the parameter's plain range and constrained, so
  // the text shows a value the parameter can hold.
  const double plain = param->Constrain(param->FromNormalized(GetValue()));
  WDL_String display;
  // GetDisplay gets false because plain is already un-normalized. When the display comes back
  // empty, the rounded number is used instead: 2.6 shows as 3.
  param->GetDisplay(plain, false, display);
  if (display.GetLength() > 0)
    return display.Get();
  return fmt::format("{}", static_cast<long long>(std::round(plain)));
}

void IntDragControl::Draw(IGraphics& g)
{
  // The background is filled even without a parameter. Hovering switches the fill from kBG to kHL
  // and the text from kFG to kX1.
  g.FillRect(GetColor(mMouseIsOver ? kHL : kBG), mRECT, &mBlend);
  if (!GetParam())
    return;
  const std::string text = valueText();
  g.DrawText(mStyle.valueText.WithFGColor(GetColor(mMouseIsOver ? kX1 : kFG)), text.c_str(), mRECT, &mBlend);
}

// ---- SelectControl ----

namespace
{
// Collects the labels' c_str pointers in order, in the form the tab switch's constructor takes.
std::vector<const char*> pointersTo(const std::vector<std::string>& texts)
{
  std::vector<const char*> out;
  out.reserve(texts.size());
  for (const std::string& t : texts)
    out.push_back(t.c_str());
  return out;
}

/// A 0..1 factor as an 8-bit alpha, cut like the framework's colours.
int alphaOf(double factor) { return static_cast<int>(std::min(factor, 1.0) * 255.0); }
} // namespace

SelectControl::SelectControl(const IRECT& bounds, int paramIdx, const std::vector<std::string>& buttonLabels,
                             const char* label, const IVStyle& style, EDirection direction)
  : IVTabSwitchControl(bounds, paramIdx, pointersTo(buttonLabels), label, style, EVShape::Rectangle, direction)
{
  // A disabled select draws its own faded buttons and texts; the framework's dimming would fade
  // them twice.
  SetDisabledAlpha(1.f);
}

// The buttons' rectangles depend on mRECT, so every resize lays them out again.
void SelectControl::OnResize() { layoutButtons(); }

void SelectControl::setGrid(int columns, int rows)
{
  gridColumns = columns;
  gridRows = rows;
  layoutButtons();
}

void SelectControl::setSelectionShown(bool shown)
{
  // An unchanged setting causes no redraw.
  if (shown == selectionShown)
    return;
  selectionShown = shown;
  SetDirty(false);
}

void SelectControl::layoutButtons()
{
  // MakeRects recomputes the widget and label bounds from mRECT, and its result becomes the target
  // rectangle. mWidgetBounds is read below, so this step must come first.
  SetTargetRECT(MakeRects(mRECT));
  // The hovered index is dropped because the old buttons are replaced and the index may no longer
  // point to a button.
  mMouseOverButton = -1;
  mButtons.clear();
  // At least one button is laid out, even for a parameter with no states.
  const int n = std::max(mNumStates, 1);
  const IRECT& w = mWidgetBounds;
  for (int i = 0; i < n; ++i)
  {
    if (gridColumns <= 0 || gridRows <= 0)
    {
      mButtons.push_back(mDirection == EDirection::Horizontal ? w.SubRectHorizontal(n, i) : w.SubRectVertical(n, i));
      continue;
    }
    // Rows past the grid are clamped to its last row. Example: with five states in a 2 by 2 grid,
    // state 4 gets row min(2, 1) = 1 and column 0, the same cell as state 2.
    const int row = std::min(i / gridColumns, gridRows - 1);
    const int column = i % gridColumns;
    const float cw = w.W() / static_cast<float>(gridColumns), ch = w.H() / static_cast<float>(gridRows);
    const float l = w.L + cw * static_cast<float>(column), t = w.T + ch * static_cast<float>(row);
    mButtons.emplace_back(l, t, l + cw, t + ch);
  }
  // Asks for a redraw only; no value changes.
  SetDirty(false);
}

void SelectControl::DrawWidget(IGraphics& g)
{
  // As the tab switch draws its buttons, but a disabled select fades its texts itself: it is not
  // dimmed by the framework's blend, which would fade the faded buttons a second time.
  const int n = NButtons();
  // The pressed button is the value scaled to the button count and rounded: with 4 buttons, a
  // value of 0.5 gives lround(1.5) = 2. With a single button, that button is the one pressed.
  int selected = n > 1 ? std::clamp(static_cast<int>(std::lround(GetValue() * (n - 1))), 0, n - 1) : 0;
  // With the selection hidden, -1 matches no button, so none is drawn pressed.
  if (!selectionShown)
    selected = -1;
  const IText text = faded(mStyle.valueText);
  for (int i = 0; i < n; ++i)
  {
    const IRECT& r = mButtons[static_cast<size_t>(i)];
    DrawButton(g, r, i == selected, i == mMouseOverButton, IsDisabled());
    const char* str = GetTabLabel(i);
    // A button with an empty label gets no text but is still drawn.
    if (*str)
      g.DrawText(text, str, r, &mBlend);
  }
}

void SelectControl::DrawLabel(IGraphics& g)
{
  // The label is drawn only when the style shows labels, a label exists and the layout gave it
  // room. While disabled, it fades like the buttons' texts.
  if (mStyle.showLabel && !mLabelStr.empty() && !mLabelBounds.Empty())
    g.DrawText(faded(mStyle.labelText), mLabelStr.c_str(), mLabelBounds, &mBlend);
}

IText SelectControl::faded(const IText& text) const
{
  // Alpha 89 is about 0.35 of 255, the factor DrawButton applies to disabled fills, so texts and
  // buttons fade alike.
  return IsDisabled() ? text.WithFGColor(text.mFGColor.WithAlpha(89)) : text;
}

void SelectControl::DrawButton(IGraphics& g, const IRECT& r, bool pressed, bool mouseOver, bool disabled)
{
  // a is the opacity factor for the whole button: 0.35 when disabled, otherwise full.
  const double a = disabled ? 0.35 : 1.0;
  // The pressed fill wins over the hover fill. A button that is neither pressed nor hovered gets
  // no fill, only its frame.
  if (pressed)
    g.FillRect(GetColor(kPR).WithAlpha(alphaOf(a)), r);
  else if (mouseOver)
    g.FillRect(GetColor(kHL).WithAlpha(alphaOf(a)), r);
  const IColor& frame = GetColor(kX1);
  // A fully transparent frame colour draws nothing. Otherwise the frame keeps 60% of its own
  // alpha, times a: an opaque frame on a disabled select gets int(0.35 × 0.6 × 255) = 53.
  if (frame.A >= 1)
    g.DrawRect(frame.WithAlpha(alphaOf(frame.A / 255.0 * a * 0.6)), r, nullptr, buttonFrameThickness);
}

// ---- FillBar ----

void FillBar::draw(IGraphics& g, const IRECT& rect, float value, const std::string& str, const IBlend* blend) const
{
  // The bar keeps kSideGap clear at its left and right: bars side by side (controls of
  // neighbouring columns) never run together into one.
  const IRECT body = rect.W() > 4.f * kSideGap ? rect.GetHPadded(-kSideGap) : rect;
  g.FillRect(background, body, blend);
  // A non-finite value draws as empty; any other value is kept within 0..1.
  const float v = std::clamp(std::isfinite(value) ? value : 0.f, 0.f, 1.f);
  // The fill runs between the origin and the value, on whichever side the value lies. With origin
  // 0.5 and value 0.2 it covers 0.2..0.5; a value at the origin fills nothing.
  const float hi = std::max(v, origin), lo = std::min(v, origin);
  if (hi > lo)
  {
    // Horizontal bars are measured from the left edge; vertical ones are measured up from the
    // bottom.
    if (direction == 1)
      g.FillRect(fill, IRECT(body.L + body.W() * lo, body.T, body.L + body.W() * hi, body.B), blend);
    else
      g.FillRect(fill, IRECT(body.L, body.B - body.H() * hi, body.R, body.B - body.H() * lo), blend);
  }
  if (outline.A > 0)
    g.DrawRect(outline, body.GetPadded(-0.5f), blend, 1.f); // inside the body, clear of the gap
  if (str.empty())
    return;
  if (textPlate.A > 0)
  {
    // The ink is measured in the full rect, where the text itself is drawn below.
    const IRECT ink = g.MeasureTextInk(text, str.c_str(), rect);
    if (!ink.Empty())
    {
      // The plate's margin scales with the text: a size-16 text gets 4 pixels.
      const float pad = 0.25f * text.mSize;
      // Across the bar the plate ends just past the text's ink: the strip beyond it keeps the
      // fill's edge, so how full the bar is shows wherever the text stands.
      const IRECT plate = direction == 1 ? IRECT{ink.L - pad, rect.T, ink.R + pad, ink.B + 0.5f * pad}
                                         : IRECT{ink.L - 0.5f * pad, ink.T - pad, rect.R, ink.B + pad};
      // Only where an edge of the fill (not one at the bar's own end) would run through the text.
      const auto edgeAt = [&](float at) {
        if (hi <= lo || at <= 0.f || at >= 1.f)
          return false;
        return direction == 1 ? plate.L < body.L + body.W() * at && body.L + body.W() * at < plate.R
                              : plate.T < body.B - body.H() * at && body.B - body.H() * at < plate.B;
      };
      // The plate is clipped to the body, so it never covers the side gaps.
      if (edgeAt(lo) || edgeAt(hi))
        g.FillRect(textPlate, plate.Intersect(body), blend);
    }
  }
  // The text is centred on the whole rect, not on the inset body.
  g.DrawText(text, str.c_str(), rect, blend);
}

// ---- FillSliderControl ----

FillSliderControl::FillSliderControl(const IRECT& bounds, int paramIdx, const IColor& barBackground_,
                                     const IColor& barFill_, const IColor& barHoverFill_, const IText& valueText_,
                                     const std::string& label_, double gearing, EDirection direction)
  : ISliderControlBase(bounds, paramIdx, direction, gearing),
    barBackground(barBackground_),
    barFill(barFill_),
    barHoverFill(barHoverFill_),
    valueText(valueText_),
    label(label_)
{}

// Each setter stores its value and asks for a redraw; barText reads the new setting at the next
// draw.
void FillSliderControl::setShowDisplayText(bool show)
{
  showDisplayText = show;
  SetDirty(false);
}
void FillSliderControl::setShowValue(bool show)
{
  showValue = show;
  SetDirty(false);
}
void FillSliderControl::setDecimals(int d)
{
  decimals = d;
  SetDirty(false);
}
void FillSliderControl::setSuffix(std::string s)
{
  suffix = std::move(s);
  SetDirty(false);
}

void FillSliderControl::setCaption(std::string c, const IText& text)
{
  caption = std::move(c);
  captionText = text;
  SetDirty(false);
}

void FillSliderControl::setOrigin(float o)
{
  // A non-finite origin becomes 0.
  origin = std::clamp(std::isfinite(o) ? o : 0.f, 0.f, 1.f);
  SetDirty(false);
}

std::string FillSliderControl::barText() const
{
  const IParam* param = GetParam();
  // Without a parameter, only the label is shown.
  if (!param)
    return label;
  // The display text takes precedence over the value and label settings. GetDisplay gets true here
  // because GetValue is normalized.
  if (showDisplayText)
  {
    WDL_String display;
    param->GetDisplay(GetValue(), true, display);
    return display.Get();
  }
  if (!showValue)
    return label;
  // Example: label "gain", decimals 1 and plain 3.14 give "gain 3.1". With suffix "dB" the result
  // is "3.1 dB" and the label is left out. With decimals 0 the value is rounded to "3".
  const double plain = param->FromNormalized(GetValue());
  const std::string value = decimals >= 1 ? fmt::format("{:.{}f}", plain, decimals)
                                          : fmt::format("{}", static_cast<long long>(std::round(plain)));
  if (!suffix.empty())
    return value + " " + suffix;
  return label.empty() ? value : label + " " + value;
}

IRECT FillSliderControl::barRect() const { return caption.empty() ? mRECT : mRECT.GetReducedFromTop(mRECT.H() * 0.5f); }

void FillSliderControl::Draw(IGraphics& g)
{
  // While hovered or pressed, each colour moves up one step: the fill colour becomes the
  // background and the hover fill becomes the fill.
  const bool hot = mMouseDown || mMouseIsOver;
  bar.background = hot ? barFill : barBackground;
  bar.fill = hot ? barHoverFill : barFill;
  bar.text = valueText.WithAlign(EAlign::Center).WithVAlign(EVAlign::Middle);
  // origin is a public field that can be set without setOrigin, so it is clamped again here.
  bar.origin = std::clamp(origin, 0.f, 1.f);
  bar.direction = mDirection == EDirection::Horizontal ? 1 : 0;
  bar.outline = barOutline;
  bar.textPlate = textPlate;
  if (!caption.empty())
    g.DrawText(captionText, caption.c_str(), mRECT.GetFromTop(mRECT.H() * 0.5f), &mBlend);
  std::string text = barText();
  // Only a "label value" text can be shortened. With a suffix the label is absent, and a text no
  // longer than the label holds no value. When the text does not fit with 4 pixels to spare, the
  // label and its following space are erased.
  if (labelWhenRoom && showValue && !label.empty() && suffix.empty() && text.size() > label.size())
  {
    IRECT measured;
    if (g.MeasureText(bar.text, text.c_str(), measured) > barRect().W() - 4.f)
      text.erase(0, label.size() + 1); // "label value": the value alone
  }
  // A text cut short to an ellipsis says nothing: the bar stays bare and its text goes elsewhere.
  mTextHidden = !text.empty() && g.FitText(bar.text, text.c_str(), barRect().W()).text != text;
  bar.draw(g, barRect(), static_cast<float>(GetValue()), mTextHidden ? std::string() : text, &mBlend);
}

void FillSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // The press point and the value at that moment anchor the drag. OnMouseDrag measures the total
  // travel from them instead of adding up steps.
  mAnchorX = x;
  mAnchorY = y;
  mFineDrag = mod.S || mod.C;
  mMouseDragValue = GetValue();
  mMouseDown = true;
  IControl::OnMouseDown(x, y, mod);
  // Redraws in the hot colours and, when the text is hidden, shows it in the bubble at once.
  SetDirty(false);
  showHiddenText();
}

void FillSliderControl::showHiddenText()
{
  // The bubble is centred on the control and shows the full barText.
  if (IGraphics* ui = GetUI(); ui && mTextHidden)
    ui->ShowBubbleControl(this, mRECT.MW(), mRECT.MH(), barText().c_str());
}

void FillSliderControl::OnMouseDrag(float x, float y, float, float, const IMouseMod& mod)
{
  const float length = mDirection == EDirection::Horizontal ? mTrackBounds.W() : mTrackBounds.H();
  // An empty or inverted track (a cell squeezed below nothing) has no travel to map a drag onto.
  if (!(length > 0.f))
    return;
  const bool fine = mod.S || mod.C;
  // When shift or control changes mid-drag, the anchor and the start value move to the current
  // point. The new gearing then applies only to travel from here, so the value does not jump.
  if (fine != mFineDrag)
  {
    mAnchorX = x;
    mAnchorY = y;
    mMouseDragValue = GetValue();
    mFineDrag = fine;
  }
  const double gearing = mGearing * (mFineDrag ? 10.0 : 1.0);
  // Horizontal travel counts at 0.75 and upward travel in full, both over the track's length.
  // Example: on a track 200 long, dragging 40 right and 20 up gives (30 + 20) / 200 = 0.25 before
  // the gearing divides it; fine mode divides by ten times as much.
  const double travel = (static_cast<double>(x - mAnchorX) * 0.75 + static_cast<double>(mAnchorY - y)) / length;
  // The value is always the start value plus the total travel, clamped to 0..1.
  SetValue(std::clamp(mMouseDragValue + travel / gearing, 0.0, 1.0));
  // SetDirty(true) asks the framework to act on the change as well as redraw it, unlike the
  // redraw-only SetDirty(false) calls elsewhere.
  SetDirty(true);
  showHiddenText();
}

void FillSliderControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  SetValueToDefault(kNoValIdx);
  // The drag start value is updated too, so a drag right after the double click starts from the
  // default.
  mMouseDragValue = GetValue();
}

} // namespace yarvo::ui
