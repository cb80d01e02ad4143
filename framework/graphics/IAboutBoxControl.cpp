// IAboutBoxControl: show with fade-in, hide on click or Esc. UI thread only.
#include "framework/graphics/IAboutBoxControl.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

IAboutBoxControl::IAboutBoxControl(const IRECT& bounds, const IColor& bgColor, AttachFunc attachFunc,
                                   ResizeFunc resizeFunc)
  : IContainerBase(bounds, std::move(attachFunc), std::move(resizeFunc)),
    mBGColor(bgColor)
{}

// The fade opacity is multiplied by the control's own blend weight, so with mOpacity 0.5 and
// weight 1 the background draws half opaque.
void IAboutBoxControl::Draw(IGraphics& g)
{
  const IBlend blend(EBlend::Default, mOpacity * mBlend.mWeight);
  g.FillRect(mBGColor, mRECT, &blend);
}

void IAboutBoxControl::OnMouseDown(float, float, const IMouseMod&) { Show(false); }

bool IAboutBoxControl::OnKeyDown(float, float, const IKeyPress& key)
{
  // Esc is taken only while the box shows, so otherwise the key falls through to other handlers.
  if (key.VK == kVK_ESCAPE && !IsHidden())
  {
    Show(false);
    return true;
  }
  return false;
}

void IAboutBoxControl::Show(bool show, bool animate)
{
  IGraphics* g = GetUI();
  if (!show)
  {
    // The running fade is cleared first so that it cannot go on setting opacity on a hidden box.
    SetAnimation(nullptr);
    Hide(true);
    return;
  }
  if (g)
  {
    // The box comes to the front first and each child after it, which leaves the children above
    // the box's background.
    g->BringControlToFront(this);
    ForAllChildrenFunc([g](int, IControl* child) { g->BringControlToFront(child); });
  }
  Hide(false);
  if (!animate || mAnimationTime <= 0)
  {
    mOpacity = 1.f;
    SetDirty(false);
    return;
  }
  // Opacity and every child's blend start at zero, so nothing shows at full strength before the
  // first animation step.
  mOpacity = 0.f;
  ForAllChildrenFunc([](int, IControl* child) { child->SetBlend(IBlend(EBlend::Default, 0.f)); });
  SetAnimation(
      [](IControl* c) {
        auto* box = static_cast<IAboutBoxControl*>(c);
        const double p = c->GetAnimationProgress();
        box->mOpacity = static_cast<float>(std::clamp(p, 0., 1.));
        box->ForAllChildrenFunc([box](int, IControl* child) {
          child->SetBlend(IBlend(EBlend::Default, box->mOpacity));
          child->SetDirty(false);
        });
        // Progress past 1 ends the fade; each earlier step has already clamped opacity into 0 to
        // 1.
        if (p > 1.)
          c->OnEndAnimation();
      },
      mAnimationTime);
  SetDirty(false);
}
