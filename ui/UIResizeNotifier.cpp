// UIResizeNotifier. UI thread only.
#include "ui/UIResizeNotifier.h"

#include "framework/graphics/IGraphics.h"

namespace yarvo::ui
{

UIResizeNotifier::UIResizeNotifier(Callback callback)
  : IControl(IRECT(0.f, 0.f, 2.f, 2.f)),
    mCallback(std::move(callback))
{}

// Counting draws lets OnResize tell the first layout, which comes before any paint, from a real
// resize.
void UIResizeNotifier::Draw(IGraphics&) { ++mDrawCount; }

void UIResizeNotifier::OnResize()
{
  IGraphics* g = GetUI();
  // While nothing has been drawn, or the graphics or callback is missing, the resize is not
  // reported.
  if (mDrawCount == 0 || !g || !mCallback)
    return;
  mCallback(g->Width(), g->Height(), g->GetDrawScale(), g->IsUserResizing());
}

} // namespace yarvo::ui
