// IGraphics: the editor object. It owns the controls (in attach order: later ones are drawn on top
// and hit first), dispatches events given in logical coordinates, runs animations and repaints the
// dirty area of a cairo surface once per frame. It knows no window: a platform
// (IGraphicsPlatform) shows the surface and feeds the events; offscreen, tests drive it directly.
//
// A window drives it like this: create it with the delegate and call OpenEditor; SetPlatform to
// itself; size the window to WindowWidth() x WindowHeight(); call OnFrame() from a timer at FPS()
// and copy the returned area (times GetDrawScale()) of GetSurface() to the screen, or all of it on
// an expose; pass pointer events divided by GetDrawScale() (moves with a button held as
// OnMouseDrag, without as OnMouseOver); pass keys as IKeyPress with Win32 virtual key codes.
//
// Everything here runs on the UI thread.
#pragma once

#include "framework/graphics/IBlend.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/graphics/IInput.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/ISVG.h"
#include "framework/graphics/IText.h"
#include "framework/graphics/IVStyle.h"
#include "framework/plugin/IEditorDelegate.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IBubbleControl;
class ICornerResizerControl;
class IPopupMenuControl;
class ITextEntryControl;
class WDL_String;

enum class EUIResizerMode
{
  Scale, ///< dragging the corner changes the draw scale; the logical size stays
  Size, ///< dragging the corner changes the logical size
};

class IGraphics : public IEditorView
{
public:
  using ClockFunc = std::function<double()>; ///< milliseconds, monotonic

  IGraphics(IEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- opening and the platform ----
  /// Registers with the delegate as its editor view and runs its layout function.
  void OpenEditor();
  /// Ends open gestures and menus and unregisters from the delegate. The destructor calls it.
  void CloseEditor();
  bool IsOpen() const { return mOpen; }
  /// Installs the platform that shows the editor (not owned); null restores the offscreen one.
  void SetPlatform(IGraphicsPlatform* platform);
  IGraphicsPlatform& GetPlatform() const { return *mPlatform; }
  /// Replaces the clock (tests drive animations and double clicks with a fake one).
  void SetClock(ClockFunc clock);
  double GetTimeMs() const { return mClock(); }
  int FPS() const { return mFPS; }

  // ---- size and scale ----
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  IRECT GetBounds() const { return {0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)}; }
  float GetDrawScale() const { return mDrawScale; }
  int WindowWidth() const;
  int WindowHeight() const;
  /// Changes the logical size and/or the draw scale; every control gets OnResize (and OnRescale
  /// when the scale changed); runs the layout function when layoutOnResize was asked for. The
  /// scale is kept within the scale limits and, above the least scale, to what the platform's
  /// room takes at that logical size. When the platform's window keeps its size (a host refused
  /// it), a change of scale alone is taken back.
  void Resize(int w, int h, float scale, bool needsPlatformResize = true);
  /// The largest scale at which a w x h editor fits the platform's room (no more than the scale
  /// limit).
  float GetFittingScale(int w, int h) const;
  /// The largest scale at which a w x h editor fits roomW x roomH pixels (no more than the scale
  /// limit).
  float GetFittingScale(int w, int h, int roomW, int roomH) const;
  /// Resizes to the current size and scale: a scale the platform's room no longer takes shrinks.
  void FitToRoom() { Resize(mWidth, mHeight, mDrawScale); }
  /// The scale the user last chose (by dragging the corner resizer) or the editor was made with.
  /// The draw scale is smaller while the room or the host's window takes no more; fits to them
  /// never change this one.
  float GetUserScale() const { return mUserScale; }
  /// True while the user drags the corner resizer.
  bool IsUserResizing() const { return mUserResizing; }
  void SetUserResizing(bool resizing) { mUserResizing = resizing; }
  void SetScaleLimits(float minScale, float maxScale)
  {
    mMinScale = minScale;
    mMaxScale = maxScale;
  }
  float GetMinScale() const { return mMinScale; }

  // ---- controls ----
  /// Takes ownership; the control is appended (on top), its tag and group registered, its values
  /// taken from the parameters; then OnInit, OnResize and OnAttached run.
  IControl* AttachControl(IControl* control, int tag = kNoTag, const char* group = "");
  /// Adds a bubble; the first one serves ShowBubbleControl. Bubbles are drawn above all controls.
  IBubbleControl* AttachBubbleControl(IBubbleControl* bubble);
  void AttachCornerResizer(float size = 20.f, EUIResizerMode mode = EUIResizerMode::Scale, bool layoutOnResize = false);
  void AttachPanelBackground(const IColor& color);
  /// Removes and deletes a control (and a container's children). Inside an event handler the
  /// deletion waits until the dispatch returns; the editor forgets the control at once.
  void RemoveControl(IControl* control);
  void RemoveControlWithTag(int tag);
  void RemoveControls(int fromIdx);
  void RemoveAllControls();
  /// Moves a control to the end of the list: drawn last among its layer, hit first.
  void BringControlToFront(IControl* control);

  int NControls() const { return static_cast<int>(mControls.size()); }
  /// Counts attachments and removals of controls: a new value means the control list changed.
  uint64_t ControlsGeneration() const { return mControlsGeneration; }
  IControl* GetControl(int idx) const;
  int GetControlIdx(const IControl* control) const;
  IControl* GetControlWithTag(int tag) const;
  /// The first control bound to the parameter, or null.
  IControl* GetControlWithParamIdx(int paramIdx) const;
  void ForAllControlsFunc(const std::function<void(IControl* control)>& func);
  void ForAllControls(const std::function<void(IControl& control)>& func);
  void ForControlInGroup(const char* group, const std::function<void(IControl* control)>& func);
  void ForControlWithParam(int paramIdx, const std::function<void(IControl* control)>& func);
  template <class T>
  void ForMatchingControls(const std::function<void(T* control)>& func)
  {
    ForAllControlsFunc([&func](IControl* c) {
      if (auto* t = dynamic_cast<T*>(c))
        func(t);
    });
  }
  void SetAllControlsDirty() override;
  void SetAllControlsClean();

  IControl* GetMouseOver() const { return mMouseOver; }
  IControl* GetCapturedControl() const { return mCaptured; }
  bool ControlIsCaptured(const IControl* control) const { return control && control == mCaptured; }
  void EnableMouseOver(bool enable);
  /// The editor's own tooltips (off by default): a control's tooltip shows in the first bubble
  /// after the pointer rested on it for kTooltipDelayMs (needs mouse-over). The strings are
  /// stored either way.
  void EnableTooltips(bool enable) { mTooltipsEnabled = enable; }
  static constexpr double kTooltipDelayMs = 600.;
  /// Strict drawing repaints the union of the dirty areas in one pass (which this editor always
  /// does) and marks every control dirty.
  void SetStrictDrawing(bool strict);
  /// Adds an area (logical) to repaint on the next frame.
  void Invalidate(const IRECT& area);

  // ---- bubbles, menus, text entry ----
  int NBubbleControls() const { return static_cast<int>(mBubbles.size()); }
  IBubbleControl* GetBubbleControl(int idx = 0) const;
  /// Shows text in the first bubble next to (x, y) for a control's gesture.
  void ShowBubbleControl(IControl* caller, float x, float y, const char* str, EDirection dir = EDirection::Horizontal,
                         IRECT minimumContentBounds = IRECT(), int touchId = 0);
  /// Opens a menu at the anchor; its closing calls caller.OnPopupMenuSelection(menu or null).
  void CreatePopupMenu(IControl& caller, IPopupMenu& menu, const IRECT& anchor, int valIdx = 0);
  bool IsPopupMenuOpen() const;
  IPopupMenuControl* GetPopupMenuControl() const { return mPopupMenu.get(); }
  /// Opens in-editor text entry over bounds; Return commits (OnTextEntryCompletion), Esc cancels.
  void CreateTextEntry(IControl& caller, const IText& text, const IRECT& bounds, const char* str = "", int valIdx = 0);
  bool IsTextEntryOpen() const;
  ITextEntryControl* GetTextEntryControl() const { return mTextEntry.get(); }

  // ---- platform services ----
  ECursor SetMouseCursor(ECursor cursor = ECursor::ARROW);
  ECursor GetMouseCursor() const { return mCursor; }
  void HideMouseCursor(bool hide = true, bool lock = true);
  bool GetTextFromClipboard(WDL_String& text);
  bool SetTextInClipboard(const char* text);
  bool OpenURL(const char* url);
  using IFileDialogCompletionHandlerFunc = std::function<void(const WDL_String& fileName, const WDL_String& path)>;
  void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action = EFileAction::Open,
                     const char* extensions = "", IFileDialogCompletionHandlerFunc completion = nullptr);
  void PromptForDirectory(WDL_String& dir, IFileDialogCompletionHandlerFunc completion = nullptr);

  // ---- resources ----
  /// Registers a font under an id: an embedded resource font by file name, or a TTF file path.
  /// False when it cannot be loaded (text naming the id then uses RobotoMono).
  bool LoadFont(const char* fontId, const char* fileNameOrPath);
  bool FontIsLoaded(const char* fontId) const;
  /// Parses SVG text; invalid ISVG on failure.
  ISVG LoadSVGFromData(const char* data, size_t size);

  // ---- events, in logical coordinates (a window divides its pixels by the draw scale) ----
  /// A second press inside the double-click time becomes a double click.
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  /// The pointer moved without a button held.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  /// The pointer left the editor.
  void OnMouseOut();
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  void OnDrop(const char* path, float x, float y);
  /// The topmost control that takes the mouse at (x, y), or null.
  IControl* GetMouseControl(float x, float y, bool forMouseOver = false) const;

  // ---- frames and rendering ----
  /// One frame: runs the animations, polls IsDirty and repaints the dirty area. Returns that area
  /// (logical), empty when nothing was painted.
  IRECT OnFrame();
  /// Paints every control now.
  void DrawFullFrame();
  cairo_surface_t* GetSurface() const { return mSurface; }
  /// The colour of the surface at a logical point (after the last frame).
  IColor GetPixel(float x, float y) const;
  /// Renders the whole editor at any scale into a PNG file.
  bool RenderToPNG(const char* path, float scale);
  /// Renders the whole editor at any scale into a new image surface (caller destroys it).
  cairo_surface_t* RenderToSurface(float scale);
  /// The number of frames that painted something.
  int PaintCount() const { return mPaintCount; }
  /// True when no frame would paint or animate without a new event or change: nothing dirty is
  /// waiting, no animation runs, no menu or text entry is open, no control holds the mouse, no
  /// tooltip waits for its delay and no control waits for a time (KeepFramesUntil).
  bool IsResting() const;
  /// Frames go on until the clock reaches timeMs: something shown changes by itself then (a notice
  /// that times out), and a resting editor would not see it.
  void KeepFramesUntil(double timeMs) { mFramesUntilMs = std::max(mFramesUntilMs, timeMs); }

  // ---- drawing (inside Draw; logical coordinates, angles in degrees: 0 up, clockwise) ----
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f, const IBlend* blend = nullptr);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f, const IBlend* blend = nullptr,
                     float thickness = 1.f);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBR, float cRBL,
                     const IBlend* blend = nullptr);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f);
  void DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                      float thickness = 1.f, float dashLen = 2.f);
  void DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                      const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend = nullptr,
               float thickness = 1.f);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr,
                  float thickness = 1.f);
  void FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr);
  void DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr, float thickness = 1.f);
  void FillConvexPolygon(const IColor& color, const float* x, const float* y, int n, const IBlend* blend = nullptr);
  /// Drawing is limited to the rectangle until PathClipRegion() with an empty rectangle.
  void PathClipRegion(const IRECT& r = IRECT());
  void DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend = nullptr);
  /// Draws UTF-8 text aligned in bounds (a zero-size rectangle is an anchor point). Text wider than
  /// bounds is fitted: drawn smaller, down to the readable floor (FittedTextFloor), then cut short
  /// with an ellipsis.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  /// The width DrawText gives the string at the style's own size (without fitting); bounds
  /// becomes the rectangle that covers.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  /// The ink DrawText would lay down for str in bounds at the style's own size (without fitting);
  /// empty when nothing would show.
  IRECT MeasureTextInk(const IText& text, const char* str, const IRECT& bounds) const;
  /// What DrawText draws for str in a rectangle width wide: the size and the (maybe elided) text.
  struct FittedText
  {
    float size = 0.f;
    std::string text;
    float width = 0.f;
  };
  FittedText FitText(const IText& text, const char* str, float width) const;
  /// The smallest size fitting shrinks a style of `size` to: readable, and not below 75 % of the
  /// size unless that is under kMinFittedTextSize.
  static float FittedTextFloor(float size);
  static constexpr float kMinFittedTextSize = 10.f;

  // ---- what the last paint drew as text (for legibility checks) ----
  struct TextInk
  {
    const void* owner = nullptr; ///< the control (or open menu panel) that drew it
    IRECT ownerRect; ///< the area that owner paints
    IRECT ink; ///< the glyphs' ink, logical, within the clip
    std::string text; ///< as drawn, after fitting
    float size = 0.f; ///< the size drawn at, after fitting
    float styleSize = 0.f; ///< the size the style asked for
  };
  /// With recording on, every paint starts an empty list and each DrawText adds its ink to it.
  void SetTextInkRecording(bool on)
  {
    mRecordTextInk = on;
    mTextInks.clear();
  }
  const std::vector<TextInk>& GetTextInks() const { return mTextInks; }
  /// Finishes batched strokes (the layer batches lines of one colour and thickness into one path).
  void FlushStrokes();
  /// Strokes drawn from now until it is turned off again use cairo's fast antialiasing: coarser
  /// edges at a fraction of the cost (for pictures redrawn on every frame of a gesture).
  void SetDraftStrokes(bool draft);

  // ---- IEditorView ----
  void SetControlValuesFromDelegate(int paramIdx, double value, bool normalized) override;

private:
  friend class IControl;
  friend class IContainerBase;

  struct StrokeBatch
  {
    bool active = false;
    IColor color;
    float weight = 1.f;
    EBlend method = EBlend::Default;
    float thickness = 1.f;
    float dash = 0.f;
  };
  /// Counts nested dispatches; removed controls are deleted when the outermost one returns.
  class DispatchScope
  {
  public:
    explicit DispatchScope(IGraphics& g)
      : mG(g)
    {
      ++mG.mDispatchDepth;
    }
    ~DispatchScope()
    {
      if (--mG.mDispatchDepth == 0)
        mG.PurgeRemoved();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

  private:
    IGraphics& mG;
  };

  // control bookkeeping
  void ForgetControl(IControl* control);
  void PurgeRemoved();
  void SyncValuesFromDelegate(IControl& control);
  void UpdatePeers(IControl* caller, int valIdx);
  void StartGesture(IControl* control);
  void EndGesture();
  std::vector<IControl*> Snapshot() const;
  void OnControlHidden(IControl* control);

  // painting
  /// Names what draws next, for the text ink records.
  void SetInkOwner(const void* owner, const IRECT& rect)
  {
    mInkOwner = owner;
    mInkOwnerRect = rect;
  }
  friend class IPopupMenuControl;
  void EnsureSurface();
  void Paint(cairo_t* cr, const IRECT& area, bool full);
  void DrawControls(const IRECT& area, bool full);
  void SetSource(const IColor& color, const IBlend* blend);
  bool BeginStroke(const IColor& color, const IBlend* blend, float thickness, float dash);
  void FinishShape(const IColor& color, const IBlend* blend, bool fill, float thickness = 1.f);
  IRECT CollectDirtyArea();
  void ShowTooltipIfDue();

  IEditorDelegate& mDelegate;
  IGraphicsPlatform mOffscreenPlatform;
  IGraphicsPlatform* mPlatform = &mOffscreenPlatform;
  ClockFunc mClock;
  double mFramesUntilMs = 0.; ///< KeepFramesUntil
  int mWidth, mHeight, mFPS;
  float mDrawScale;
  float mUserScale;
  float mMinScale = 0.5f, mMaxScale = 3.f;
  bool mOpen = false;
  bool mLayoutOnResize = false;
  bool mUserResizing = false;
  bool mMouseOverEnabled = false;
  bool mTooltipsEnabled = false;
  double mMouseOverSinceMs = 0.;
  bool mTooltipShown = false;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::vector<std::unique_ptr<IControl>> mRemoved;
  std::map<int, IControl*> mTags;
  std::vector<IBubbleControl*> mBubbles;
  std::unique_ptr<IPopupMenuControl> mPopupMenu;
  std::unique_ptr<ITextEntryControl> mTextEntry;
  int mDispatchDepth = 0;
  uint64_t mControlsGeneration = 0;

  IControl* mMouseOver = nullptr;
  IControl* mCaptured = nullptr;
  std::vector<int> mGestureParams; ///< parameters whose host gesture the current press began
  double mLastDownMs = -1e9;
  float mLastDownX = 0.f, mLastDownY = 0.f;
  /// True (and nothing dispatched) for the quick second press of a double click whose first
  /// press hid the control it went to.
  bool SecondPressIsSwallowed(IControl* c);
  IControl* mLastDownControl = nullptr;
  double mDoubleClickMs = 400.;
  ECursor mCursor = ECursor::ARROW;

  cairo_surface_t* mSurface = nullptr;
  cairo_t* mCr = nullptr; ///< the context while painting
  IRECT mInvalid; ///< areas to repaint next frame besides dirty controls
  bool mFullRepaint = true;
  int mPaintCount = 0;
  StrokeBatch mStroke;
  bool mDraftStrokes = false;

  bool mRecordTextInk = false;
  std::vector<TextInk> mTextInks;
  const void* mInkOwner = nullptr; ///< what is drawing now, for the ink records
  IRECT mInkOwnerRect;

  std::map<std::string, cairo_font_face_t*> mFonts;
};
