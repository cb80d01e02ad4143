// IGraphics: control list, lookups, deferred removal, values and peers, size and scale, frames.
// UI thread only.
#include "framework/graphics/IGraphics.h"

#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/IContainerBase.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IPanelControl.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "framework/graphics/ITextEntryControl.h"
#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/IParam.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>

IGraphics::IGraphics(IEditorDelegate& dlg, int w, int h, int fps, float scale)
  : mDelegate(dlg),
    mWidth(w),
    mHeight(h),
    mFPS(fps),
    mDrawScale(scale > 0.f ? scale : 1.f),
    mUserScale(mDrawScale)
{
  // The default clock counts milliseconds on the steady clock since construction, so it never runs
  // backwards.
  const auto start = std::chrono::steady_clock::now();
  mClock = [start] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  mPopupMenu = std::make_unique<IPopupMenuControl>(*this);
  mTextEntry = std::make_unique<ITextEntryControl>(*this);
}

IGraphics::~IGraphics()
{
  // CloseEditor runs while the controls still exist, so open gestures end and menus close before
  // anything is deleted; the menu and text entry go last because forgetting a control calls into
  // both.
  CloseEditor();
  RemoveAllControls();
  PurgeRemoved();
  mPopupMenu.reset();
  mTextEntry.reset();
  // The surface exists only after a frame has painted, so it may still be null here.
  if (mSurface)
    cairo_surface_destroy(mSurface);
  for (auto& [id, face] : mFonts)
    cairo_font_face_destroy(face);
}

// ---- opening and platform ----

void IGraphics::OpenEditor()
{
  // A second open does nothing.
  if (mOpen)
    return;
  mOpen = true;
  mDelegate.SetEditorView(this);
  // The layout runs only on an empty editor, so reopening after a close does not build the
  // controls twice.
  if (NControls() == 0 && mDelegate.mLayoutFunc)
  {
    // Controls that the layout removes are deleted only after it returns.
    DispatchScope scope(*this);
    mDelegate.mLayoutFunc(this);
  }
}

void IGraphics::CloseEditor()
{
  if (!mOpen)
    return;
  mPopupMenu->Dismiss(false);
  mTextEntry->Cancel();
  // The host hears the end of any gesture still in progress before the capture is dropped.
  EndGesture();
  mCaptured = nullptr;
  // The delegate is unregistered only if it still names this view.
  if (mDelegate.GetEditorView() == this)
    mDelegate.SetEditorView(nullptr);
  mOpen = false;
}

// Null restores the offscreen platform, so mPlatform is never null.
void IGraphics::SetPlatform(IGraphicsPlatform* platform) { mPlatform = platform ? platform : &mOffscreenPlatform; }

void IGraphics::SetClock(ClockFunc clock) { mClock = std::move(clock); }

// ---- size and scale ----

int IGraphics::WindowWidth() const { return static_cast<int>(std::ceil(static_cast<float>(mWidth) * mDrawScale)); }
int IGraphics::WindowHeight() const { return static_cast<int>(std::ceil(static_cast<float>(mHeight) * mDrawScale)); }

float IGraphics::GetFittingScale(int w, int h) const
{
  int roomW = 0, roomH = 0;
  // When the platform reports no room, nothing limits the scale but the maximum.
  if (!mPlatform->GetRoomInPixels(roomW, roomH))
    return mMaxScale;
  return GetFittingScale(w, h, roomW, roomH);
}

float IGraphics::GetFittingScale(int w, int h, int roomW, int roomH) const
{
  // Sizes of zero or below give the maximum scale instead of dividing by zero.
  if (w <= 0 || h <= 0 || roomW <= 0 || roomH <= 0)
    return mMaxScale;
  // For a 400 x 300 editor in 1000 x 600 pixels with a maximum of 3: min(2.5, 2, 3) = 2.
  float fit = std::min({static_cast<float>(roomW) / static_cast<float>(w),
                        static_cast<float>(roomH) / static_cast<float>(h), mMaxScale});
  // The window's size is rounded up: the scale steps down until the rounded size fits.
  while (fit > 0.f &&
         (std::ceil(static_cast<float>(w) * fit) > static_cast<float>(roomW) ||
          std::ceil(static_cast<float>(h) * fit) > static_cast<float>(roomH)))
    fit = std::nextafter(fit, 0.f);
  return fit;
}

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize)
{
  // The requested scale is cut to the maximum and to what fits, then raised to the minimum, so the
  // minimum wins: with a fit of 1.2 a request of 2 gives 1.2, with a fit of 0.3 it gives 0.5.
  scale = std::max(std::min({scale, mMaxScale, GetFittingScale(w, h)}), mMinScale);
  const bool scaleChanged = scale != mDrawScale;
  const bool sizeChanged = w != mWidth || h != mHeight;
  if (!scaleChanged && !sizeChanged)
    return;
  // Controls removed by OnRescale, OnResize or the layout are deleted only when the resize
  // returns.
  DispatchScope scope(*this);
  // Kept so the scale can be taken back when the platform refuses the new pixel size.
  const float oldScale = mDrawScale;
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  // EnsureSurface makes a new surface at the new window size on the next frame.
  if (mSurface)
  {
    cairo_surface_destroy(mSurface);
    mSurface = nullptr;
  }
  mFullRepaint = true;
  // The last check is false only when the platform call has itself changed the scale meanwhile; in
  // that case its scale stands.
  if (needsPlatformResize && !mPlatform->OnEditorPixelSizeChanged(WindowWidth(), WindowHeight()) && !sizeChanged &&
      mDrawScale == scale)
  {
    // The window keeps its size (its host would not resize it), so the editor keeps its scale (unless
    // the host gave it another size meanwhile).
    mDrawScale = oldScale;
    return;
  }
  // The user scale follows only changes made while the corner resizer is dragged; fits to the room
  // leave it alone.
  if (scaleChanged && mUserResizing)
    mUserScale = mDrawScale;
  // The layout function takes over and the per-control notifications below are skipped.
  if (sizeChanged && mLayoutOnResize && mDelegate.mLayoutFunc)
  {
    mDelegate.mLayoutFunc(this);
    return;
  }
  // A copy of the list is walked because OnRescale and OnResize may attach or remove controls;
  // removed ones are skipped.
  for (IControl* c : Snapshot())
  {
    if (c->mRemoved)
      continue;
    if (scaleChanged)
      c->OnRescale();
    c->NotifyResize();
    c->mDirty = true;
  }
}

// ---- controls ----

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  DispatchScope scope(*this);
  // Every field is set before any callback runs, so OnInit already sees its editor, tag and group.
  control->mGraphics = this;
  control->mDelegate = &mDelegate;
  control->mTag = tag;
  control->mGroup = group ? group : "";
  control->mRemoved = false;
  control->mDirty = true;
  // kNoTag is never registered; a repeated tag points the map at the newer control, while the
  // older one stays in the list.
  if (tag != kNoTag)
    mTags[tag] = control; // one control per tag: the one attached last
  mControls.emplace_back(control);
  ++mControlsGeneration;
  // Values come from the parameters before OnInit, so OnInit sees them.
  SyncValuesFromDelegate(*control);
  control->OnInit();
  control->NotifyResize();
  control->OnAttached();
  return control;
}

IBubbleControl* IGraphics::AttachBubbleControl(IBubbleControl* bubble)
{
  // Overlay is set before attaching, so the bubble is drawn in the second layer from its first
  // frame.
  bubble->mOverlay = true;
  AttachControl(bubble);
  mBubbles.push_back(bubble);
  return bubble;
}

void IGraphics::AttachCornerResizer(float size, EUIResizerMode mode, bool layoutOnResize)
{
  mLayoutOnResize = layoutOnResize;
  auto* resizer = new ICornerResizerControl(GetBounds(), size, mode);
  resizer->mOverlay = true;
  AttachControl(resizer);
}

void IGraphics::AttachPanelBackground(const IColor& color)
{
  auto* panel = new IPanelControl(GetBounds(), color);
  // The background never takes the mouse, so clicks on empty areas reach no control.
  panel->SetIgnoreMouse(true);
  AttachControl(panel);
}

void IGraphics::ForgetControl(IControl* c)
{
  if (c->mTag != kNoTag)
    if (auto it = mTags.find(c->mTag); it != mTags.end() && it->second == c)
      mTags.erase(it);
  if (mMouseOver == c)
    mMouseOver = nullptr;
  if (mCaptured == c)
    mCaptured = nullptr; // the gesture still ends when the button is released
  if (mLastDownControl == c)
    mLastDownControl = nullptr;
  std::erase(mBubbles, c);
  mPopupMenu->ForgetCaller(c);
  mTextEntry->ForgetCaller(c);
  // The area last painted is repainted next frame, so the removed control disappears.
  if (c->mPainted)
    Invalidate(c->mPaintedRECT);
}

void IGraphics::RemoveControl(IControl* control)
{
  // Null, already removed or foreign controls are ignored, so removing twice is harmless.
  if (!control || control->mRemoved || control->mGraphics != this)
    return;
  DispatchScope scope(*this);
  // A container's children are removed before the container.
  if (auto* container = dynamic_cast<IContainerBase*>(control))
    container->RemoveAllChildControls();
  if (IContainerBase* parent = control->mParent)
    parent->ForgetChild(control);
  auto it = std::find_if(mControls.begin(), mControls.end(), [control](const auto& p) { return p.get() == control; });
  if (it == mControls.end())
    return;
  control->mRemoved = true;
  ++mControlsGeneration;
  ForgetControl(control);
  // The control moves to mRemoved instead of being deleted: a handler that removes its own control
  // keeps running on a live object until the outermost DispatchScope ends.
  mRemoved.push_back(std::move(*it));
  mControls.erase(it);
}

void IGraphics::RemoveControlWithTag(int tag) { RemoveControl(GetControlWithTag(tag)); }

void IGraphics::RemoveControls(int fromIdx)
{
  DispatchScope scope(*this);
  // Removes from the back down to fromIdx: with 5 controls and fromIdx 2, indices 4, 3 and 2 go; a
  // negative fromIdx removes all.
  while (NControls() > std::max(fromIdx, 0))
    RemoveControl(mControls.back().get());
}

void IGraphics::RemoveAllControls()
{
  DispatchScope scope(*this);
  RemoveControls(0);
  mTags.clear();
  mBubbles.clear();
  mMouseOver = nullptr;
  mCaptured = nullptr;
  mFullRepaint = true;
}

void IGraphics::PurgeRemoved()
{
  while (!mRemoved.empty())
  {
    // Destructors may remove more controls, which land in the emptied mRemoved; the loop repeats
    // until none are left.
    std::vector<std::unique_ptr<IControl>> dead = std::move(mRemoved);
    mRemoved.clear();
    dead.clear(); // destructors may remove more
  }
}

void IGraphics::BringControlToFront(IControl* control)
{
  auto it = std::find_if(mControls.begin(), mControls.end(), [control](const auto& p) { return p.get() == control; });
  if (it == mControls.end())
    return;
  // Only the order changes; an overlay control still draws in the overlay layer.
  std::unique_ptr<IControl> owned = std::move(*it);
  mControls.erase(it);
  mControls.push_back(std::move(owned));
  control->mDirty = true;
}

IControl* IGraphics::GetControl(int idx) const
{
  // Out-of-range indices give null.
  return idx >= 0 && idx < NControls() ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

int IGraphics::GetControlIdx(const IControl* control) const
{
  for (int i = 0; i < NControls(); ++i)
    if (mControls[static_cast<size_t>(i)].get() == control)
      return i;
  return -1;
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  auto it = mTags.find(tag);
  return it == mTags.end() ? nullptr : it->second;
}

IControl* IGraphics::GetControlWithParamIdx(int paramIdx) const
{
  // The first in attach order wins.
  for (const auto& c : mControls)
    if (c->LinkedToParam(paramIdx))
      return c.get();
  return nullptr;
}

std::vector<IControl*> IGraphics::Snapshot() const
{
  std::vector<IControl*> list;
  list.reserve(mControls.size());
  for (const auto& c : mControls)
    list.push_back(c.get());
  return list;
}

void IGraphics::ForAllControlsFunc(const std::function<void(IControl*)>& func)
{
  DispatchScope scope(*this);
  // The scope keeps controls that func removes alive until the walk ends; removed ones are
  // skipped.
  for (IControl* c : Snapshot())
    if (!c->mRemoved)
      func(c);
}

void IGraphics::ForAllControls(const std::function<void(IControl&)>& func)
{
  ForAllControlsFunc([&func](IControl* c) { func(*c); });
}

void IGraphics::ForControlInGroup(const char* group, const std::function<void(IControl*)>& func)
{
  const std::string name = group ? group : "";
  ForAllControlsFunc([&](IControl* c) {
    if (c->mGroup == name)
      func(c);
  });
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl*)>& func)
{
  ForAllControlsFunc([&](IControl* c) {
    if (c->LinkedToParam(paramIdx))
      func(c);
  });
}

void IGraphics::SetAllControlsDirty()
{
  ForAllControlsFunc([](IControl* c) { c->SetDirty(false); });
}

void IGraphics::SetAllControlsClean()
{
  // Sets the flag directly, without calling any control.
  for (const auto& c : mControls)
    c->mDirty = false;
}

void IGraphics::EnableMouseOver(bool enable)
{
  mMouseOverEnabled = enable;
  if (!enable && mMouseOver)
  {
    // The pointer is cleared before OnMouseOut, so the handler already sees no mouse-over control.
    IControl* over = mMouseOver;
    mMouseOver = nullptr;
    over->OnMouseOut();
  }
}

void IGraphics::SetStrictDrawing(bool) { SetAllControlsDirty(); }

// All invalid areas merge into one bounding rectangle.
void IGraphics::Invalidate(const IRECT& area) { mInvalid = mInvalid.Union(area); }

void IGraphics::OnControlHidden(IControl* control)
{
  if (control->mHide && mMouseOver == control)
    mMouseOver = nullptr;
  if (control->mPainted)
    Invalidate(control->mPaintedRECT);
}

// ---- values ----

void IGraphics::SyncValuesFromDelegate(IControl& control)
{
  // Values with no parameter keep the value they have.
  for (int v = 0; v < control.NVals(); ++v)
    if (const IParam* param = control.GetParam(v))
      control.SetValue(param->GetNormalized(), v);
}

void IGraphics::UpdatePeers(IControl* caller, int valIdx)
{
  const int paramIdx = caller->GetParamIdx(valIdx);
  const double value = caller->GetValue(valIdx);
  ForAllControlsFunc([&](IControl* c) {
    if (c == caller)
      return;
    for (int v = 0; v < c->NVals(); ++v)
      if (c->GetParamIdx(v) == paramIdx)
        c->SetValueFromUserInput(value, v);
  });
}

void IGraphics::SetControlValuesFromDelegate(int paramIdx, double value, bool normalized)
{
  // A normalized value is passed on as given; a plain one needs a valid parameter to convert it,
  // otherwise it is dropped.
  double norm = value;
  if (!normalized)
  {
    if (paramIdx < 0 || paramIdx >= mDelegate.NParams() || !mDelegate.GetParam(paramIdx))
      return;
    norm = mDelegate.GetParam(paramIdx)->ToNormalized(value);
  }
  ForAllControlsFunc([&](IControl* c) {
    for (int v = 0; v < c->NVals(); ++v)
      if (c->GetParamIdx(v) == paramIdx)
        c->SetValueFromDelegate(norm, v);
  });
}

// ---- gestures ----

void IGraphics::StartGesture(IControl* control)
{
  // Any earlier gesture ends first, so at most one set of host gestures is open.
  EndGesture();
  if (control->IsDisabled())
    return; // a disabled control that takes the mouse (a learn click) edits no parameter
  for (int v = 0; v < control->NVals(); ++v)
  {
    const int paramIdx = control->GetParamIdx(v);
    // A parameter bound to several values of the control begins its host gesture once;
    // out-of-range indices are skipped.
    if (paramIdx != kNoParameter && paramIdx < mDelegate.NParams() &&
        std::find(mGestureParams.begin(), mGestureParams.end(), paramIdx) == mGestureParams.end())
    {
      mGestureParams.push_back(paramIdx);
      mDelegate.BeginInformHostOfParamChangeFromUI(paramIdx);
    }
  }
}

void IGraphics::EndGesture()
{
  // The list is emptied before the delegate is called, so a nested EndGesture finds nothing to end
  // again.
  const std::vector<int> params = std::move(mGestureParams);
  mGestureParams.clear();
  for (int paramIdx : params)
    mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

// ---- bubbles, menus, text entry ----

IBubbleControl* IGraphics::GetBubbleControl(int idx) const
{
  return idx >= 0 && idx < NBubbleControls() ? mBubbles[static_cast<size_t>(idx)] : nullptr;
}

void IGraphics::ShowBubbleControl(IControl* caller, float x, float y, const char* str, EDirection dir,
                                  IRECT minimumContentBounds, int touchId)
{
  // Without a bubble control nothing is shown.
  if (IBubbleControl* bubble = GetBubbleControl(0))
    bubble->ShowBubble(caller, x, y, str ? str : "", dir, minimumContentBounds, touchId);
}

void IGraphics::CreatePopupMenu(IControl& caller, IPopupMenu& menu, const IRECT& anchor, int valIdx)
{
  // Text being entered is committed before a menu opens; the reverse happens in CreateTextEntry.
  mTextEntry->Commit();
  mPopupMenu->Open(&caller, menu, anchor, valIdx, false);
}

bool IGraphics::IsPopupMenuOpen() const { return mPopupMenu->IsOpen(); }

void IGraphics::CreateTextEntry(IControl& caller, const IText& text, const IRECT& bounds, const char* str, int valIdx)
{
  mPopupMenu->Dismiss(true);
  mTextEntry->Open(&caller, text, bounds, str ? str : "", valIdx);
}

bool IGraphics::IsTextEntryOpen() const { return mTextEntry->IsOpen(); }

// ---- platform services ----

ECursor IGraphics::SetMouseCursor(ECursor cursor)
{
  const ECursor previous = mCursor;
  mCursor = cursor;
  mPlatform->SetMouseCursor(cursor);
  return previous;
}

void IGraphics::HideMouseCursor(bool hide, bool lock) { mPlatform->HideMouseCursor(hide, lock); }

// A null URL returns false without reaching the platform.
bool IGraphics::OpenURL(const char* url) { return url && mPlatform->OpenURL(url); }

// ---- frames ----

void IGraphics::ShowTooltipIfDue()
{
  // With the pointer resting on a control since 1000 ms, the first frame at or after 1600 ms shows
  // its tooltip, once, and only while nothing holds the mouse.
  if (!mTooltipsEnabled || mTooltipShown || !mMouseOver || mCaptured || !*mMouseOver->GetTooltip() ||
      mClock() - mMouseOverSinceMs < kTooltipDelayMs)
    return;
  mTooltipShown = true;
  const IRECT& r = mMouseOver->GetTargetRECT();
  // The bubble is anchored at the middle of the control's bottom edge.
  ShowBubbleControl(mMouseOver, r.MW(), r.B, mMouseOver->GetTooltip(), EDirection::Vertical);
}

IRECT IGraphics::CollectDirtyArea()
{
  // A full repaint covers the whole editor and leaves the per-control flags to DrawControls.
  if (mFullRepaint)
    return GetBounds();
  IRECT area = mInvalid;
  for (const auto& c : mControls)
  {
    if (!c->IsDirty())
      continue;
    if (!c->mHide)
      area = area.Union(c->GetPaintRECT());
    if (c->mPainted)
      area = area.Union(c->mPaintedRECT);
    // A hidden dirty control has only its old area to clear, so it is marked clean here.
    if (c->mHide)
    {
      c->mDirty = false; // nothing to draw; its old area is already in
      c->mPainted = false;
    }
  }
  if (mPopupMenu->IsDirty())
    area = area.Union(mPopupMenu->TakePaintArea());
  if (mTextEntry->IsDirty())
    area = area.Union(mTextEntry->TakePaintArea());
  // Areas outside the editor are cut off.
  return area.Intersect(GetBounds());
}

IRECT IGraphics::OnFrame()
{
  DispatchScope scope(*this);
  ShowTooltipIfDue();
  // The list is copied (an animation may add or remove controls) only when something animates:
  // a resting frame allocates nothing.
  if (std::any_of(mControls.begin(), mControls.end(),
                  [](const auto& c) { return c->GetAnimationFunction() != nullptr; }))
    for (IControl* c : Snapshot())
      if (!c->mRemoved && c->GetAnimationFunction())
        c->Animate();
  if (mPopupMenu->IsOpen())
    mPopupMenu->OnFrame(GetTimeMs());
  const IRECT area = CollectDirtyArea();
  // Nothing to paint: no surface is created and the paint count stays.
  if (area.Empty() || area.HasNoArea())
    return {};
  EnsureSurface();
  cairo_t* cr = cairo_create(mSurface);
  Paint(cr, area, mFullRepaint);
  cairo_destroy(cr);
  mFullRepaint = false;
  // The pending areas are spent only after a paint, so an empty frame keeps them.
  mInvalid = {};
  ++mPaintCount;
  // The platform learns which logical area to copy to the screen.
  mPlatform->OnAreaRepainted(area);
  return area;
}

bool IGraphics::IsResting() const
{
  // mFramesUntilMs keeps frames running until the clock reaches the time asked for with
  // KeepFramesUntil.
  if (mFullRepaint || !mInvalid.Empty() || mCaptured || IsPopupMenuOpen() || IsTextEntryOpen() ||
      (mTooltipsEnabled && mMouseOver && !mTooltipShown) || mClock() < mFramesUntilMs)
    return false;
  return std::none_of(mControls.begin(), mControls.end(),
                      [](const auto& c) { return c->GetAnimationFunction() != nullptr; });
}

void IGraphics::DrawFullFrame()
{
  mFullRepaint = true;
  OnFrame();
}

void IGraphics::EnsureSurface()
{
  if (!mSurface)
  {
    // The surface has the window's pixel size, the logical size times the draw scale rounded up.
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WindowWidth(), WindowHeight());
    mFullRepaint = true;
  }
}

void IGraphics::Paint(cairo_t* cr, const IRECT& area, bool full)
{
  DispatchScope scope(*this);
  // The previous context is restored at the end, so a paint nested in another leaves the outer one
  // intact.
  cairo_t* previous = mCr;
  mCr = cr;
  mTextInks.clear();
  mDraftStrokes = false;
  // Clip to the area grown to whole device pixels, so edges antialias against fresh background.
  const IRECT px = area.GetScaled(mDrawScale).GetPixelAligned();
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, px.L, px.T, px.W(), px.H());
  cairo_clip(cr);
  // The SOURCE operator replaces what lies in the clip with opaque black; controls then draw with
  // OVER.
  cairo_set_source_rgba(cr, 0., 0., 0., 1.);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_scale(cr, mDrawScale, mDrawScale);
  // The grown rectangle goes back to the controls in logical units, so a control touching only the
  // added pixels is drawn too.
  DrawControls(px.GetScaled(1.f / mDrawScale), full);
  FlushStrokes();
  mCr = previous;
}

void IGraphics::DrawControls(const IRECT& area, bool full)
{
  const std::vector<IControl*> list = Snapshot();
  // Layer 0 draws the normal controls, layer 1 the overlays, each in attach order.
  for (int layer = 0; layer < 2; ++layer)
  {
    for (IControl* c : list)
    {
      if (c->mRemoved || c->mOverlay != (layer == 1))
        continue;
      if (c->mHide)
      {
        c->mDirty = false;
        c->mPainted = false;
        continue;
      }
      const IRECT paint = c->GetPaintRECT();
      // A full paint draws every visible control, whatever the area.
      if (!full && !paint.Intersects(area))
        continue;
      // Save and restore keep one control's clip or transform from reaching the next.
      cairo_save(mCr);
      SetInkOwner(c, paint);
      c->Draw(*this);
      // Batched strokes are drawn before the restore, under the clip of the control that made
      // them.
      FlushStrokes();
      cairo_restore(mCr);
      c->mDirty = false;
      c->mPainted = true;
      c->mPaintedRECT = paint;
    }
  }
  // Text entry and the menu draw after both layers, above every overlay.
  if (mTextEntry->IsOpen())
  {
    SetInkOwner(mTextEntry.get(), mTextEntry->GetRECT());
    mTextEntry->Draw(*this);
  }
  if (mPopupMenu->IsOpen())
  {
    cairo_save(mCr); // the menu clips scrolling panels
    mPopupMenu->Draw(*this); // names each of its panels as the owner
    FlushStrokes();
    cairo_restore(mCr);
  }
  // Text drawn after this point has no owner in the ink records.
  SetInkOwner(nullptr, {});
  FlushStrokes();
}

IColor IGraphics::GetPixel(float x, float y) const
{
  if (!mSurface)
    return {};
  cairo_surface_flush(mSurface);
  // Logical coordinates become device pixels: at scale 2, x 10.6 reads pixel 21.
  const int px = static_cast<int>(std::floor(x * mDrawScale));
  const int py = static_cast<int>(std::floor(y * mDrawScale));
  const int w = cairo_image_surface_get_width(mSurface);
  const int h = cairo_image_surface_get_height(mSurface);
  if (px < 0 || py < 0 || px >= w || py >= h)
    return {};
  // ARGB32 pixels are native-endian 32-bit words with alpha in the top byte; memcpy reads one
  // without an aligned load.
  const unsigned char* row = cairo_image_surface_get_data(mSurface) + py * cairo_image_surface_get_stride(mSurface);
  uint32_t argb;
  std::memcpy(&argb, row + px * 4, 4);
  const int a = static_cast<int>(argb >> 24);
  // Cairo stores premultiplied colour, so each channel is divided by alpha: a stored red of 64 at
  // alpha 128 reads 127; fully transparent reads 0.
  auto un = [a](uint32_t v) {
    return a == 0 ? 0 : std::min(255, static_cast<int>((v & 0xff) * 255 / static_cast<uint32_t>(a)));
  };
  return {a, un(argb >> 16), un(argb >> 8), un(argb)};
}

cairo_surface_t* IGraphics::RenderToSurface(float scale)
{
  // At width 400 and scale 1.5 the surface is 600 pixels wide; a size of zero still makes a
  // 1-pixel surface.
  const int w = static_cast<int>(std::ceil(static_cast<float>(mWidth) * scale));
  const int h = static_cast<int>(std::ceil(static_cast<float>(mHeight) * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
  cairo_t* cr = cairo_create(surface);
  const float previousScale = mDrawScale;
  // The scale is swapped only for this render; no control gets OnRescale or OnResize.
  mDrawScale = scale;
  {
    // Animations step once, so the picture shows their current state.
    DispatchScope scope(*this);
    for (IControl* c : Snapshot())
      if (!c->mRemoved && c->GetAnimationFunction())
        c->Animate();
    Paint(cr, GetBounds(), true);
  }
  mDrawScale = previousScale;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Paint marked the controls clean; a full repaint puts them back on the window's surface.
  mFullRepaint = true; // the controls were marked clean; the window's surface needs them again
  return surface;
}

bool IGraphics::RenderToPNG(const char* path, float scale)
{
  // A null path or a scale of zero or below fails before rendering.
  if (!path || scale <= 0.f)
    return false;
  cairo_surface_t* surface = RenderToSurface(scale);
  // Encoded in memory first, then put at the path in one step: a failed or stopped write leaves
  // the file that was there whole.
  std::string png;
  // The callback appends every chunk to the string and always reports success.
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  const bool encoded = cairo_surface_write_to_png_stream(surface, append, &png) == CAIRO_STATUS_SUCCESS;
  // errno is cleared first, so an encoding failure leaves 0.
  errno = 0;
  const bool ok = encoded && WriteFileAtomically(path, png);
  // Why the file was not written stays in errno for the caller (0 when the picture failed).
  const int failure = errno;
  cairo_surface_destroy(surface);
  errno = failure;
  return ok;
}
