// IContainerBase: a control that holds child controls. The children are real controls of the
// editor: attached like any other (drawn in attach order, hit, found by tag, group and parameter,
// reached by ForAllControls), with the container as parent. Hiding or disabling the container
// carries to its children; removing it removes them. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"

#include <functional>
#include <memory>
#include <vector>

class IContainerBase : public IControl
{
public:
  using AttachFunc = std::function<void(IContainerBase* container, const IRECT& bounds)>;
  using ResizeFunc = std::function<void(IContainerBase* container, const IRECT& bounds)>;

  explicit IContainerBase(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr);
  IContainerBase(const IRECT& bounds, AttachFunc attachFunc, ResizeFunc resizeFunc = nullptr);
  ~IContainerBase() override;

  /// Draws nothing itself; the children draw themselves.
  void Draw(IGraphics&) override {}
  void OnAttached() override;
  void OnResize() override;
  void Hide(bool hide) override;
  void SetDisabled(bool disable) override;

  /// Adds a child: attached to the editor at once (or when the container is attached), with the
  /// parameter's current value. Returns the child.
  IControl* AddChildControl(IControl* child, int tag = kNoTag, const char* group = "");
  /// Removes and deletes one child.
  void RemoveChildControl(IControl* child);
  /// Removes and deletes every child (nested containers empty themselves first).
  void RemoveAllChildControls();
  int NChildren() const { return static_cast<int>(mChildren.size()); }
  IControl* GetChild(int idx) const;
  void ForAllChildrenFunc(const std::function<void(int childIdx, IControl* child)>& func);

private:
  friend class IGraphics;
  /// The editor forgets a child it removed.
  void ForgetChild(IControl* child);

  struct Pending
  {
    std::unique_ptr<IControl> control;
    int tag;
    std::string group;
  };
  std::vector<IControl*> mChildren;
  std::vector<Pending> mPending; ///< children added before the container was attached
  AttachFunc mAttachFunc;
  ResizeFunc mResizeFunc;
};
