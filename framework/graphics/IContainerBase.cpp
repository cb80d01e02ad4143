// IContainerBase: children attached to the editor as ordinary controls. UI thread only.
#include "framework/graphics/IContainerBase.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

IContainerBase::IContainerBase(const IRECT& bounds, int paramIdx, IActionFunction action)
  : IControl(bounds, paramIdx, std::move(action))
{}

IContainerBase::IContainerBase(const IRECT& bounds, AttachFunc attachFunc, ResizeFunc resizeFunc)
  : IControl(bounds),
    mAttachFunc(std::move(attachFunc)),
    mResizeFunc(std::move(resizeFunc))
{}

IContainerBase::~IContainerBase() = default;

void IContainerBase::OnAttached()
{
  // The pending list is moved out and then cleared, because a moved-from vector's state is
  // unspecified. Children are attached in the order they were added.
  std::vector<Pending> pending = std::move(mPending);
  mPending.clear();
  for (Pending& p : pending)
    AddChildControl(p.control.release(), p.tag, p.group.c_str());
  if (mAttachFunc)
    mAttachFunc(this, mRECT);
  // The resize function sees the bounds right after the attach function has run.
  OnResize();
}

void IContainerBase::OnResize()
{
  if (mResizeFunc && GetUI())
    mResizeFunc(this, mRECT);
}

void IContainerBase::Hide(bool hide)
{
  // Looping over a copy keeps the loop valid if a child's call changes mChildren.
  for (IControl* child : std::vector<IControl*>(mChildren))
    child->Hide(hide);
  IControl::Hide(hide);
}

void IContainerBase::SetDisabled(bool disable)
{
  for (IControl* child : std::vector<IControl*>(mChildren))
    child->SetDisabled(disable);
  IControl::SetDisabled(disable);
}

IControl* IContainerBase::AddChildControl(IControl* child, int tag, const char* group)
{
  child->mParent = this;
  IGraphics* ui = GetUI();
  if (!ui)
  {
    // Without an editor, the container owns the child through a unique_ptr until OnAttached. A
    // null group is stored as an empty string.
    mPending.push_back({std::unique_ptr<IControl>(child), tag, group ? group : ""});
    return child;
  }
  mChildren.push_back(child);
  ui->AttachControl(child, tag, group);
  // A child added to a hidden or disabled container takes on that state at once.
  if (IsHidden())
    child->Hide(true);
  if (IsDisabled())
    child->SetDisabled(true);
  return child;
}

void IContainerBase::RemoveChildControl(IControl* child)
{
  // A child that is not in mChildren is ignored, and that includes children still pending.
  if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end())
    return;
  if (IGraphics* ui = GetUI())
    ui->RemoveControl(child); // calls ForgetChild
  else
    ForgetChild(child);
}

void IContainerBase::RemoveAllChildControls()
{
  for (IControl* child : std::vector<IControl*>(mChildren))
    RemoveChildControl(child);
  // Clearing mPending destroys, through their unique_ptrs, any children that were never attached.
  mPending.clear();
}

IControl* IContainerBase::GetChild(int idx) const
{
  // An index out of range gives null.
  return idx >= 0 && idx < NChildren() ? mChildren[static_cast<size_t>(idx)] : nullptr;
}

void IContainerBase::ForAllChildrenFunc(const std::function<void(int, IControl*)>& func)
{
  const std::vector<IControl*> children = mChildren;
  for (size_t i = 0; i < children.size(); ++i)
    func(static_cast<int>(i), children[i]);
}

void IContainerBase::ForgetChild(IControl* child)
{
  std::erase(mChildren, child);
  child->mParent = nullptr;
}
