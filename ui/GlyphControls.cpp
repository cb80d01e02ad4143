// Glyph button and glyph label. UI thread only.
#include "ui/GlyphControls.h"

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IVButtonControls.h"

namespace yarvo::ui
{

namespace
{
// Only a colour with alpha above 0 is filled, so a style with no background draws nothing under
// the pressed or hover fill.
void fillIfVisible(IGraphics& g, const IColor& color, const IRECT& r, const IBlend* blend)
{
  if (color.A > 0)
    g.FillRect(color, r, blend);
}
} // namespace

GlyphButtonControl::GlyphButtonControl(const IRECT& bounds, GlyphText glyphs, std::function<void(IControl*)> action,
                                       const IVStyle& style)
  : IControl(bounds),
    IVectorBase(style),
    mGlyphs(std::move(glyphs)),
    mAction(std::move(action))
{
  // Links the vector base to this control with an empty label text.
  AttachIControl(this, "");
}

void GlyphButtonControl::Draw(IGraphics& g)
{
  // The query is asked again at each paint, and the answer is cached in mEnabled; IsDirty compares
  // a fresh answer with this cached one to decide when to repaint.
  if (enabledQuery)
    mEnabled = enabledQuery();

  fillIfVisible(g, GetColor(kBG), mRECT, &mBlend);
  // A disabled button shows neither the pressed nor the hover fill, and the pressed fill takes
  // precedence over the hover fill.
  if (mEnabled)
  {
    if (mPressed)
      g.FillRect(GetColor(kPR), mRECT, &mBlend);
    else if (mMouseIsOver)
      g.FillRect(GetColor(kHL), mRECT, &mBlend);
  }
  if (GetColor(kFR).A > 0)
    g.DrawRect(GetColor(kFR), mRECT, &mBlend, 1.f);

  IText text = mStyle.valueText;
  // The hover colour replaces the style's text colour only on an enabled button.
  if (mMouseIsOver && useHoverTextColor && mEnabled)
    text.mFGColor = hoverTextColor;
  if (!mEnabled)
    text.mFGColor = text.mFGColor.WithAlpha(kDisabledTextAlpha);
  drawGlyphText(g, mGlyphs, mRECT, text, &mBlend, gap);
}

void GlyphButtonControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (enabledQuery)
    mEnabled = enabledQuery(); // a press may come before the first paint
  // A press on a disabled button is ignored, so mPressed stays false.
  if (!mEnabled)
    return;
  mPressed = true;
  SetDirty(false);
}

void GlyphButtonControl::OnMouseUp(float x, float y, const IMouseMod&)
{
  // The press is cleared on every release, but the action runs only when the release lands inside
  // the bounds, so dragging out before releasing cancels the click.
  mPressed = false;
  SetDirty(false);
  if (mEnabled && mAction && mRECT.Contains(x, y))
    mAction(this);
}

bool GlyphButtonControl::IsDirty() { return (enabledQuery && enabledQuery() != mEnabled) || IControl::IsDirty(); }

GlyphLabelControl::GlyphLabelControl(const IRECT& bounds, GlyphText glyphs, const IVStyle& style)
  : IControl(bounds),
    IVectorBase(style),
    mGlyphs(std::move(glyphs))
{
  AttachIControl(this, "");
  // The label takes no mouse events.
  SetIgnoreMouse(true);
}

void GlyphLabelControl::Draw(IGraphics& g)
{
  fillIfVisible(g, GetColor(kBG), mRECT, &mBlend);
  drawGlyphText(g, mGlyphs, mRECT, mStyle.valueText, &mBlend, gap);
}

IControl* makeGlyphOrTextButton(const IRECT& bounds, const GlyphText& glyphs, const char* text,
                                std::function<void(IControl*)> action, const IVStyle& style, float gap)
{
  // An empty glyph list gives the framework's text button with text as its label, so a caller can
  // pass an empty GlyphText to get a plain text button.
  if (glyphs.empty())
    return new IVButtonControl(bounds, std::move(action), text, style, true, true);
  auto* button = new GlyphButtonControl(bounds, glyphs, std::move(action), style);
  button->gap = gap;
  return button;
}

} // namespace yarvo::ui
