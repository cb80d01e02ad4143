// CCDisplayControl: the CC number of a note-tracked cutoff as text. UI thread only.
#include "midi_cc/CCDisplayControl.h"

#include "framework/graphics/IGraphics.h"

namespace yarvo::midi_cc
{

CCDisplayControl::CCDisplayControl(const IRECT& bounds, int paramIdx, const IText& style)
  : IControl(bounds, paramIdx), textStyle(style)
{
}

CCDisplayControl::CCDisplayControl(const IRECT& bounds, int paramIdx, const char* initialText, const IText& style)
  : IControl(bounds, paramIdx), textStyle(style), text(initialText ? initialText : "")
{
}

void CCDisplayControl::Draw(IGraphics& g)
{
  if (!text.empty())
    g.DrawText(textStyle, text.c_str(), mRECT, &mBlend);
}

} // namespace yarvo::midi_cc
