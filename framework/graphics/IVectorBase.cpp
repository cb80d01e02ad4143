// IVectorBase: label/value/widget layout and the shared vector drawing. UI thread only.
#include "framework/graphics/IVectorBase.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

// The label and value default to rows outside the widget; passing true makes MakeRects give them
// the widget's own rectangle instead.
IVectorBase::IVectorBase(const IVStyle& style, bool labelInWidget, bool valueInWidget)
  : mStyle(style),
    mLabelInWidget(labelInWidget),
    mValueInWidget(valueInWidget)
{}

void IVectorBase::AttachIControl(IControl* control, const char* label)
{
  mControl = control;
  // A null label is stored as an empty string, which MakeRects and DrawLabel treat as having no
  // label, so it takes no row and is not drawn.
  mLabelStr = label ? label : "";
}

void IVectorBase::SetStyle(const IVStyle& style)
{
  mStyle = style;
  // Without an attached control, only the style is stored; nothing is resized or redrawn.
  if (mControl)
    mControl->OnResize();
  SetControlDirty();
}

void IVectorBase::SetLabelStr(const char* str)
{
  const std::string s = str ? str : "";
  // Redraws only on a real change; null and "" compare equal, so switching between them does
  // nothing.
  if (s != mLabelStr)
  {
    mLabelStr = s;
    SetControlDirty();
  }
}

namespace
{
float LineHeight(const IControl* control, const IText& text)
{
  IGraphics* g = control ? control->GetUI() : nullptr;
  // Without graphics the height is estimated as 1.2 times the font size, e.g. size 10 gives 12.
  if (!g)
    return text.mSize * 1.2f;
  IRECT r;
  // Measuring "Ag" takes in both a tall letter and a descender, so the row fits a full line of
  // text.
  g->MeasureText(text, "Ag", r);
  return r.H();
}
} // namespace

// For example, a 100x100 parent with 12-pixel label and value rows leaves a 100x76 rest; with a
// handle and widgetFrac 0.5 the widget is a centred 38x38 square.
IRECT IVectorBase::MakeRects(const IRECT& parent, bool hasHandle)
{
  IRECT rest = parent;
  // Cleared first so that a hidden label or value keeps empty bounds, which DrawLabel and
  // DrawValue then skip.
  mLabelBounds = {};
  mValueBounds = {};
  if (mStyle.showLabel && !mLabelStr.empty() && !mLabelInWidget)
  {
    const float h = LineHeight(mControl, mStyle.labelText);
    mLabelBounds = rest.GetFromTop(h);
    rest = rest.GetReducedFromTop(h);
  }
  if (mStyle.showValue && !mValueInWidget)
  {
    const float h = LineHeight(mControl, mStyle.valueText);
    mValueBounds = rest.GetFromBottom(h);
    rest = rest.GetReducedFromBottom(h);
  }
  if (hasHandle)
  {
    const float side = std::min(rest.W(), rest.H()) * mStyle.widgetFrac;
    mWidgetBounds = rest.GetCentredInside(side, side);
  }
  else
  {
    mWidgetBounds = rest.GetCentredInside(rest.W() * mStyle.widgetFrac, rest.H() * mStyle.widgetFrac);
  }
  if (mLabelInWidget)
    mLabelBounds = mWidgetBounds;
  if (mValueInWidget)
    mValueBounds = mWidgetBounds;
  return mWidgetBounds;
}

void IVectorBase::DrawBackground(IGraphics& g, const IRECT& r)
{
  const IColor& bg = GetColor(kBG);
  // A fully transparent background is not filled at all.
  if (!bg.IsTransparent())
    g.FillRect(bg, r, Blend());
}

void IVectorBase::DrawLabel(IGraphics& g)
{
  if (mStyle.showLabel && !mLabelStr.empty() && !mLabelBounds.Empty())
    g.DrawText(mStyle.labelText, mLabelStr.c_str(), mLabelBounds, Blend());
}

void IVectorBase::DrawValue(IGraphics& g, bool mouseOver)
{
  if (!mStyle.showValue || mValueBounds.Empty())
    return;
  if (mouseOver)
    g.FillRect(IColor(10, 0, 0, 0), mValueBounds, Blend());
  if (!mValueStr.empty())
    g.DrawText(mStyle.valueText, mValueStr.c_str(), mValueBounds, Blend());
}

float IVectorBase::GetRoundedCornerRadius(const IRECT& bounds) const
{
  // With roundness 1, a 40x20 rectangle gets radius 10, half its shorter side.
  return mStyle.roundness * 0.5f * std::min(bounds.W(), bounds.H());
}

IRECT IVectorBase::DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                                      bool disabled)
{
  switch (shape)
  {
    case EVShape::Ellipse: return DrawPressableEllipse(g, bounds, pressed, mouseOver, disabled);
    case EVShape::Triangle: return DrawPressableTriangle(g, bounds, pressed, mouseOver, mStyle.angle, disabled);
    // Every shape other than Ellipse and Triangle, EndsRounded included, is drawn as a rounded
    // rectangle.
    default: return DrawPressableRectangle(g, bounds, pressed, mouseOver, disabled);
  }
}

IRECT IVectorBase::DrawPressableRectangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool)
{
  const IBlend* blend = Blend();
  // EndsRounded ignores roundness and always uses half the shorter side, giving fully rounded
  // ends; the radius comes from bounds, not the shrunken face.
  const float radius =
      mShape == EVShape::EndsRounded ? 0.5f * std::min(bounds.W(), bounds.H()) : GetRoundedCornerRadius(bounds);
  IRECT face = bounds;
  if (mStyle.drawShadows && !pressed)
  {
    // The face loses shadowOffset on its right and bottom, and the shadow is that face shifted by
    // the offset: bounds 0,0,50,50 with offset 3 give face 0,0,47,47 and shadow 3,3,50,50.
    face = bounds.GetPadded(0.f, 0.f, -mStyle.shadowOffset, -mStyle.shadowOffset);
    g.FillRoundRect(GetColor(kSH), face.GetTranslated(mStyle.shadowOffset, mStyle.shadowOffset), radius, blend);
  }
  else if (mStyle.drawShadows)
  {
    // Pressed in: the face moves onto its shadow.
    face = bounds.GetPadded(0.f, 0.f, -mStyle.shadowOffset, -mStyle.shadowOffset)
               .GetTranslated(mStyle.shadowOffset, mStyle.shadowOffset);
  }
  g.FillRoundRect(pressed ? GetColor(kPR) : GetColor(kFG), face, radius, blend);
  if (mouseOver)
    g.FillRoundRect(GetColor(kHL), face, radius, blend);
  if (mStyle.drawFrame)
    g.DrawRoundRect(GetColor(kFR), face, radius, blend, mStyle.frameThickness);
  return face;
}

IRECT IVectorBase::DrawPressableEllipse(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool)
{
  const IBlend* blend = Blend();
  IRECT face = bounds;
  // There is no pressed branch here, so a pressed ellipse keeps the whole bounds as its face.
  if (mStyle.drawShadows && !pressed)
  {
    face = bounds.GetPadded(0.f, 0.f, -mStyle.shadowOffset, -mStyle.shadowOffset);
    g.FillEllipse(GetColor(kSH), face.GetTranslated(mStyle.shadowOffset, mStyle.shadowOffset), blend);
  }
  g.FillEllipse(pressed ? GetColor(kPR) : GetColor(kFG), face, blend);
  if (mouseOver)
    g.FillEllipse(GetColor(kHL), face, blend);
  if (mStyle.drawFrame)
    g.DrawEllipse(GetColor(kFR), face, blend, mStyle.frameThickness);
  return face;
}

IRECT IVectorBase::DrawPressableTriangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, float angle,
                                         bool)
{
  const IBlend* blend = Blend();
  const float cx = bounds.MW(), cy = bounds.MH(), r = 0.5f * std::min(bounds.W(), bounds.H());
  float x[3], y[3];
  for (int i = 0; i < 3; ++i)
  {
    // Vertices sit on a circle of half the shorter side; angle 0 puts the first one straight above
    // the centre, the others follow 120 degrees apart, clockwise on screen.
    const float a = (angle + 120.f * static_cast<float>(i)) * 3.14159265f / 180.f;
    x[i] = cx + std::sin(a) * r;
    y[i] = cy - std::cos(a) * r;
  }
  g.FillTriangle(pressed ? GetColor(kPR) : GetColor(kFG), x[0], y[0], x[1], y[1], x[2], y[2], blend);
  if (mouseOver)
    g.FillTriangle(GetColor(kHL), x[0], y[0], x[1], y[1], x[2], y[2], blend);
  if (mStyle.drawFrame)
    g.DrawTriangle(GetColor(kFR), x[0], y[0], x[1], y[1], x[2], y[2], blend, mStyle.frameThickness);
  // No shadow is drawn, so the face returned is the whole bounds.
  return bounds;
}
