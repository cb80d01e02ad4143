// ITextControl and IURLControl. UI thread only.
#include "framework/graphics/ITextControl.h"

#include "framework/graphics/IGraphics.h"

ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& bgColor,
                           bool setBoundsBasedOnStr)
  : IControl(bounds),
    mStr(str ? str : ""),
    mText(text),
    mBGColor(bgColor),
    mSetBoundsBasedOnStr(setBoundsBasedOnStr)
{
  // Plain text ignores the mouse so presses reach whatever lies beneath it; IURLControl turns this
  // back on.
  SetIgnoreMouse(true);
}

// Sizing to the string needs the UI to measure the text, and the UI is only reached once the
// control is attached, so sizing waits for init.
void ITextControl::OnInit()
{
  if (mSetBoundsBasedOnStr)
    SetBoundsBasedOnStr();
}

void ITextControl::SetStr(const char* str)
{
  const std::string s = str ? str : "";
  // A null pointer has already become an empty string; equal text returns early, so repeated calls
  // with the same string cause no resize or redraw.
  if (s == mStr)
    return;
  mStr = s;
  if (mSetBoundsBasedOnStr)
    SetBoundsBasedOnStr();
  SetDirty(false);
}

void ITextControl::SetBoundsBasedOnStr()
{
  if (IGraphics* g = GetUI())
  {
    IRECT r = mRECT;
    // MeasureText fills r with the area the text takes in this style, and the new bounds are that
    // area grown by 2 on each side. Without a UI nothing changes.
    g->MeasureText(mText, mStr.c_str(), r);
    SetTargetAndDrawRECTs(r.GetPadded(2.f));
  }
}

void ITextControl::Draw(IGraphics& g)
{
  if (!mBGColor.IsTransparent())
    g.FillRect(mBGColor, mRECT, &mBlend);
  if (!mStr.empty())
    g.DrawText(mText, mStr.c_str(), mRECT, &mBlend);
}

IURLControl::IURLControl(const IRECT& bounds, const char* label, const char* url, const IText& text,
                         const IColor& bgColor, const IColor& mouseOverColor, const IColor& clickedColor)
  : ITextControl(bounds, label, text, bgColor),
    mURL(url ? url : ""),
    mOriginalColor(text.mFGColor),
    mMouseOverColor(mouseOverColor),
    mClickedColor(clickedColor)
{
  SetIgnoreMouse(false);
}

void IURLControl::Draw(IGraphics& g)
{
  // Hover wins over the clicked colour, which wins over the text's own colour.
  mText.mFGColor = mMouseIsOver ? mMouseOverColor : mClicked ? mClickedColor : mOriginalColor;
  ITextControl::Draw(g);
  if (mMouseIsOver && !mStr.empty())
  {
    IRECT r = mRECT;
    g.MeasureText(mText, mStr.c_str(), r);
    // The underline runs along the bottom edge of the measured text in the current colour, and
    // only while hovered.
    g.DrawLine(mText.mFGColor, r.L, r.B, r.R, r.B, &mBlend);
  }
}

void IURLControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (IGraphics* g = GetUI())
    g->OpenURL(mURL.c_str());
  mClicked = true;
  SetDirty(false);
}
