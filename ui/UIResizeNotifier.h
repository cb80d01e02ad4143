// UIResizeNotifier: an invisible control that reports the editor's size and draw scale after the
// user resized the window. The first layout of a new editor (before anything was drawn) does not
// count as a resize. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"

#include <cstdint>
#include <functional>

namespace yarvo::ui
{

class UIResizeNotifier : public IControl
{
public:
  /// (width, height, draw scale, the user is dragging the corner resizer)
  using Callback = std::function<void(int width, int height, float scale, bool userResizing)>;

  explicit UIResizeNotifier(Callback callback);

  /// Draws nothing; counts the draws.
  void Draw(IGraphics& g) override;
  /// Calls the callback once the control has been drawn (an empty callback is skipped: this runs
  /// inside the window's event handling, where nothing may throw).
  void OnResize() override;

private:
  Callback mCallback;
  uint64_t mDrawCount = 0;
};

} // namespace yarvo::ui
