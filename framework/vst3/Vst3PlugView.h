// The VST3 editor view of one plug-in instance, embedded in the host's X11 window
// ("X11EmbedWindowID"). Everything runs on the host's UI thread: the host's run loop (found through
// the view's frame) drives the frame timer and reports the X connection's events. Without a run
// loop there is no editor. When the host context offered the instance no run loop of its own, the
// view also drives the instance's 20 ms idle timer while it is attached. The frame timer pauses
// while the editor rests (see FrameTimerPacer; it stays on the run loop and skips its frames, see
// Vst3RunLoopTimer); the instance's idle tick then draws.
#pragma once

#include "framework/plugin/FrameTimerPacer.h"
#include "framework/plugin/IEditorWindow.h"
#include "framework/vst3/Vst3ControllerAbi.h"
#include "framework/vst3/Vst3RunLoopTimer.h"

#include <atomic>
#include <memory>

class PluginBase;
class Vst3PluginWrapper;

class Vst3PlugView final : public vst3::PlugView, public vst3::TimerHandler, public vst3::FdHandler
{
public:
  /// Builds the editor (graphics factory, layout, OnUIOpen); null when the plug-in has none or it
  /// cannot be built. The view holds a reference to its owner.
  static Vst3PlugView* Create(Vst3PluginWrapper& owner, PluginBase& plugin);
  Vst3PlugView(const Vst3PlugView&) = delete;
  Vst3PlugView& operator=(const Vst3PlugView&) = delete;

  vst3::Result queryInterface(const vst3::Uid iid, void** object) override;
  uint32_t addRef() override;
  uint32_t release() override;

  vst3::Result isPlatformTypeSupported(vst3::IdText type) override;
  vst3::Result attached(void* parent, vst3::IdText type) override;
  vst3::Result removed() override;
  vst3::Result onWheel(float) override { return vst3::kFalse; }
  vst3::Result onKeyDown(vst3::Utf16, int16_t, int16_t) override { return vst3::kFalse; } // keys arrive as X events
  vst3::Result onKeyUp(vst3::Utf16, int16_t, int16_t) override { return vst3::kFalse; }
  vst3::Result getSize(vst3::ViewRect* size) override;
  vst3::Result onSize(vst3::ViewRect* newSize) override;
  vst3::Result onFocus(vst3::Bool8) override { return vst3::kOk; }
  vst3::Result setFrame(vst3::PlugFrame* frame) override;
  vst3::Result canResize() override { return vst3::kFalse; } // the size follows the editor
  vst3::Result checkSizeConstraint(vst3::ViewRect* rect) override;

  /// The frame timer.
  void onTimer() override;
  /// The X connection has events.
  void onFDIsSet(int fd) override;
  /// After the instance's idle tick (while attached): it draws for a paused frame timer.
  void OnIdleTick() { mFrames.OnIdleTick(); }
  /// The frame timer is paused and events on the connection are watched: the idle timer may rest.
  bool Resting() const { return mFrames.Paused() && mRegisteredFd >= 0; }

private:
  Vst3PlugView(Vst3PluginWrapper& owner, PluginBase& plugin, std::unique_ptr<IEditorWindow> window);
  ~Vst3PlugView();
  void ReleaseRunLoop();

  std::atomic<uint32_t> mRefs{1};
  Vst3PluginWrapper& mOwner;
  PluginBase& mPlugin;
  std::unique_ptr<IEditorWindow> mWindow;
  vst3::PlugFrame* mFrame = nullptr; ///< not counted: the host keeps it while the view lives
  vst3::RunLoop* mRunLoop = nullptr;
  bool mAttached = false;
  bool mWasAttached = false;
  bool mDrivesIdle = false;
  int mRegisteredFd = -1;
  Vst3RunLoopTimer mFrameTimer;
  FrameTimerPacer mFrames;
};
