// The morph pad's input: the buttons at its top left, the settings mode with its sliders and
// toolbar, clicks and double clicks on points with the delayed click selection, the morph-position
// drag, keys, the X/Y learn menu, hover, tooltips and the two animations.
#include "morph/pad/MorphPadControl.h"

#include "files/Preferences.h"
#include "framework/graphics/IPopupMenu.h"
#include "morph/MorphState.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace yarvo::morph
{

namespace
{

// Picks the text by toolbar action and by whether two or more points are selected; any action
// without a case here gets no text.
const char* toolbarTooltip(int action, bool several)
{
  switch (action)
  {
    case CopySound:
      // Copy, like save below, works on one point only, so with several points selected its text
      // tells the user to deselect instead of describing the copy.
      return several
          ? "copy a point's sound to the clipboard\n\none point at a time \u2014 deselect down to a single point"
          : "copy this point's sound to the clipboard\n\neverything but oversampling and the midi settings";
    case PasteSound:
      return several
          ? "paste the clipboard sound into every selected point\n\neverything but oversampling and the midi settings"
          : "paste the clipboard sound into this point\n\neverything but oversampling and the midi settings";
    case LoadSound:
      return several
          ? "load a sound from a file into every selected point\n\ntakes only the sound out of the file; nothing else in it is applied"
          : "load a sound from a file into this point\n\ntakes only the sound out of the file; nothing else in it is applied";
    case SavePoint:
      return several
          ? "save a point's sound to a file\n\none point at a time \u2014 deselect down to a single point"
          : "save this point's sound to a file\n\nan ordinary preset \u2014 it opens with morph off, sounding like this point";
    case Bake:
      return several
          ? "bake the current blend into every selected point\n\noverwrites them with the sound you hear right now"
          : "bake the current blend into a point\n\noverwrites the selected point with the sound you hear right now";
    case SaveBlend:
      return "save the current blend to a file\n\nan ordinary preset \u2014 it opens with morph off, sounding like the blend does now";
    case ImportRig:
      return "load a morph field from a file\n\nreplaces every point and the field settings; your base patch stays";
    case ExportRig:
      return "save the whole morph field to a file\n\nevery point's sound and position, the field settings and look";
    case Undo: return "undo";
    case Redo: return "redo";
    default: return "";
  }
}

// Squared radius of the press dead zone, compared against dx*dx + dy*dy in OnMouseDrag: a move of
// (3, 2) gives 13 and is still a click, while (4, 1) gives 17 and starts the drag.
constexpr float kDeadZoneSquared = 16.f;
// In a fine (shift) slider drag the value moves this much of the mouse's share of the width: on a
// 200 wide slider a 100 move gives 0.5 * 0.18 = 0.09.
constexpr float kFineFactor = 0.18f;

} // namespace

// ---- helpers ----

void MorphPadControl::reportSelection(unsigned mask)
{
  // With the selection callback wired, the change goes through it (and it may refuse); only
  // without one is the model set directly.
  if (mCallbacks.onSelectionChanged)
    mCallbacks.onSelectionChanged(mask);
  else
    mModel->setSelection(mask);
}

// Takes a snapshot made before a model call and reports the selection only when that call changed
// the selection or the edit point.
void MorphPadControl::notifySelectionIfChanged(uint32_t oldSelection, int32_t oldEditPoint)
{
  if (mState->selection != oldSelection || mState->rig.editPoint != oldEditPoint)
    reportSelection(mState->selection);
}

void MorphPadControl::hoverBookkeeping(float x, float y)
{
  // Repeated events at the same spot change nothing, so they are dropped before the zone lookups.
  if (mHoverValid && x == mHoverX && y == mHoverY)
    return;
  // The hover position shows only as the fill of the settings bar under the mouse: a move redraws
  // the pad (its whole field) only when that bar changes.
  const auto barUnder = [this](bool valid, float hx, float hy) {
    // The bar only counts in settings mode and for a valid position, so the first move after the
    // mouse comes back in compares against no bar.
    if (!valid || !mState->settingsMode)
      return PadZoneHit{};
    const PadZoneHit hit = mZones.zoneAt(hx, hy, true);
    return hit.zone == PadZone::ContrastSlider || hit.zone == PadZone::LookSlider ? hit : PadZoneHit{};
  };
  // The hits are compared with their index, so moving from one look slider straight onto another
  // also counts as a change.
  const bool barChanged = !(barUnder(mHoverValid, mHoverX, mHoverY) == barUnder(true, x, y));
  mHoverX = x;
  mHoverY = y;
  mHoverValid = true;
  if (barChanged)
    SetDirty(false);
}

// Clearing mPendingSelect before stopping the animation also makes its end action return early if
// it still runs.
void MorphPadControl::stopPendingSelect()
{
  if (mPendingSelect >= 0)
  {
    mPendingSelect = -1;
    SetAnimation(nullptr);
    SetDirty(false);
  }
}

// The click's selection is applied only once kSelectDelayMs have passed, which leaves time for a
// double click (toggleActive) to cancel it through stopPendingSelect.
void MorphPadControl::armPendingSelect(int point, bool toggle)
{
  mPendingSelect = point;
  mPendingShift = toggle;
  SetAnimationEndActionFunction([](IControl* c) {
    auto* pad = static_cast<MorphPadControl*>(c);
    if (pad->mPendingSelect < 0)
      return;
    // Computed when the delay ends, not when it was armed: with toggle on, selection 0b0110 and
    // point 1 give 0b0010 ^ 0b0110 = 0b0100; without toggle the point becomes the only selection.
    uint32_t m = 1u << pad->mPendingSelect;
    if (pad->mPendingShift)
      m ^= pad->mState->selection;
    pad->mPendingSelect = -1;
    pad->reportSelection(m);
    pad->SetDirty(false);
  });
  // The animation only serves as a timer; its end action above applies the selection.
  SetAnimation(DefaultAnimationFunc, static_cast<int>(kSelectDelayMs));
}

// Opens at most one edit gesture however many drag events arrive; OnMouseUp and jumpMorphTo close
// it.
void MorphPadControl::openEditGesture()
{
  if (mEditGestureOpen)
    return;
  mEditGestureOpen = true;
  if (mCallbacks.onEditGesture)
    mCallbacks.onEditGesture(true);
}

// Value 0 is X and value 1 is Y; the gesture opens only on a real change, so a press that maps to
// the current position records nothing.
void MorphPadControl::setMorphValues(float tx, float ty)
{
  const FieldPos p = mGeometry.morphPositionAt(tx, ty);
  if (p.x != GetValue(0) || p.y != GetValue(1))
  {
    openEditGesture();
    SetValue(p.x, 0);
    SetValue(p.y, 1);
    SetDirty(true);
  }
}

// Turns the press into a morph drag: any pressed point is dropped, so OnMouseDrag and OnMouseUp no
// longer treat it as a point press.
void MorphPadControl::beginMorphDrag(float x, float y)
{
  mMorphDragging = true;
  mPressedPoint = -1;
  mPressMoved = false;
  if (mCallbacks.onDragGesture)
    mCallbacks.onDragGesture(true);
  // Grabbing the marker keeps its offset from the cursor so it doesn't jump; a press anywhere else
  // leaves the offset at zero and the marker goes straight under the cursor.
  mGrabDX = mGrabDY = 0.f;
  if (mGeometry.hitMarker(x, y, GetValue(0), GetValue(1)))
  {
    const PadPos c = mGeometry.markerScreenPos(GetValue(0), GetValue(1));
    mGrabDX = c.x - x;
    mGrabDY = c.y - y;
  }
  // Applies the press position at once, not only on the first drag event.
  dragMorph(x, y);
}

void MorphPadControl::dragMorph(float x, float y) { setMorphValues(x + mGrabDX, y + mGrabDY); }

// One whole move at once: drag gesture and edit gesture are opened, the values set, and both are
// closed again in reverse order, so it suits a single click.
void MorphPadControl::jumpMorphTo(float x, float y)
{
  const FieldPos p = mGeometry.morphPositionAt(x, y);
  if (p.x == GetValue(0) && p.y == GetValue(1))
    return;
  if (mCallbacks.onDragGesture)
    mCallbacks.onDragGesture(true);
  openEditGesture();
  SetValue(p.x, 0);
  SetValue(p.y, 1);
  SetDirty(true);
  mEditGestureOpen = false;
  if (mCallbacks.onEditGesture)
    mCallbacks.onEditGesture(false);
  if (mCallbacks.onDragGesture)
    mCallbacks.onDragGesture(false);
}

// Takes the model's setter for either lock, since switching a lock can change the selection or
// edit point, which is reported afterwards.
void MorphPadControl::toggleLock(void (IMorphPadModel::*set)(bool), bool wasOn)
{
  const uint32_t oldSelection = mState->selection;
  const int32_t oldEdit = mState->rig.editPoint;
  (mModel->*set)(!wasOn);
  notifySelectionIfChanged(oldSelection, oldEdit);
  SetDirty(false);
}

// ---- press, drag, release ----

void MorphPadControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  hoverBookkeeping(x, y);
  // Any new press cancels a click selection still waiting for its delay.
  stopPendingSelect();
  mClickedGroup = 0;

  const PadZoneHit zone = mZones.zoneAt(x, y, mState->settingsMode);
  // The settings button only records the press; the mode switches on release in OnMouseUp.
  if (zone.zone == PadZone::SettingsButton)
  {
    mSettingsPressed = true;
    return;
  }
  if (zone.zone == PadZone::LockButton)
  {
    // Index 0 is the position lock; the sound lock does nothing while in settings mode.
    if (zone.index == 0)
      toggleLock(&IMorphPadModel::setLockPosition, mState->lockPosition);
    else if (!mState->settingsMode)
      toggleLock(&IMorphPadModel::setLockSound, mState->lockSound);
    return;
  }
  // The marker is tested before the points, so where it covers a point the press drags the morph
  // position.
  if (mGeometry.hitMarker(x, y, GetValue(0), GetValue(1)))
  {
    beginMorphDrag(x, y);
    return;
  }
  // A press on a point only records where and how it started; whether it is a click or a drag is
  // decided by the dead zone in OnMouseDrag.
  if (const int p = mGeometry.pointAt(x, y); p >= 0)
  {
    mPressedPoint = p;
    mPressMoved = false;
    mPressShift = mod.S;
    mPressX = x;
    mPressY = y;
    mMorphDragging = false;
    // The grab offset and start positions are needed only when points may move; with positions
    // locked a drag becomes a morph drag instead.
    if (!mState->lockPosition)
    {
      const PadPos c = mGeometry.pointScreenPos(p);
      mGrabDX = c.x - x;
      mGrabDY = c.y - y;
      mGeometry.captureStartPositions();
    }
    return;
  }
  if (mState->settingsMode)
  {
    // Seeds the reference that fine slider drags measure their movement from.
    mLastDragX = x;
    if (zone.zone == PadZone::ContrastSlider)
    {
      mContrastDragging = true;
      dragContrastSlider(x, mod.S);
      return;
    }
    if (zone.zone == PadZone::LookSlider)
    {
      mLookDragging = zone.index;
      dragLookSlider(zone.index, x, mod.S);
      return;
    }
    if (zone.zone == PadZone::ToolbarButton)
    {
      startFlashAnimation(zone.index);
      return;
    }
  }
  // A press on empty space clears the selection unless both locks are on, and then moves the morph
  // position there.
  if (!mState->bothLocksOn())
  {
    reportSelection(0);
    SetDirty(false);
  }
  beginMorphDrag(x, y);
}

void MorphPadControl::OnMouseDrag(float x, float y, float, float, const IMouseMod& mod)
{
  // After a press on the settings button only the release matters.
  if (mSettingsPressed)
    return;
  if (mContrastDragging)
  {
    dragContrastSlider(x, mod.S);
    return;
  }
  if (mLookDragging >= 0)
  {
    dragLookSlider(mLookDragging, x, mod.S);
    return;
  }
  if (mMorphDragging)
  {
    dragMorph(x, y);
    return;
  }
  // None of the drags is running and no point was pressed, so there is nothing to move.
  if (mPressedPoint < 0)
    return;
  if (!mPressMoved)
  {
    const float dx = x - mPressX, dy = y - mPressY;
    if (dx * dx + dy * dy < kDeadZoneSquared)
      return;
    mPressMoved = true;
    // With positions locked, dragging a point pulses the position lock and hands the gesture over
    // to the morph position.
    if (mState->lockPosition)
    {
      mPulseKind = kPulsePositionLock;
      startPulseAnimation();
      beginMorphDrag(x, y);
      return;
    }
  }
  // The pressed point is placed where the cursor plus its grab offset is, so it keeps the spot it
  // was grabbed at.
  openEditGesture();
  mGeometry.dragPoints(mPressedPoint, x + mGrabDX, y + mGrabDY);
  SetDirty(false);
}

void MorphPadControl::OnMouseUp(float x, float y, const IMouseMod&)
{
  // The mode switches on release; switching may change the selection, hence the snapshot around
  // it.
  if (mSettingsPressed)
  {
    mSettingsPressed = false;
    const uint32_t oldSelection = mState->selection;
    const int32_t oldEdit = mState->rig.editPoint;
    mModel->setSettingsMode(!mState->settingsMode);
    notifySelectionIfChanged(oldSelection, oldEdit);
    SetDirty(false);
    return;
  }
  // Ends whichever drag opened an edit gesture, point or morph, before the release is read as a
  // click.
  if (mEditGestureOpen)
  {
    mEditGestureOpen = false;
    if (mCallbacks.onEditGesture)
      mCallbacks.onEditGesture(false);
  }
  if (const int p = mPressedPoint; p >= 0)
  {
    // A point that was really dragged needs nothing more on release.
    if (mPressMoved && !mState->lockPosition)
    {
      // the point drag ends
    }
    else if (mState->bothLocksOn())
      jumpMorphTo(x, y);
    else if (p < kNumEditablePoints)
    {
      // A plain click on the only selected point deselects it at once, without the delay.
      if (!mPressShift && mState->selection == (1u << p))
      {
        stopPendingSelect();
        reportSelection(0);
        SetDirty(false);
      }
      else
      {
        const bool several = std::popcount(mState->selection) >= 2;
        // A plain click on one member of a multi-selection remembers the whole selection, so a
        // double click that follows toggles the group, not just the narrowed one: selection 0b0111
        // and a click on point 1 keep 0b0111.
        mClickedGroup = (!mPressShift && (mState->selection & (1u << p)) && several) ? mState->selection : 0u;
        mPulseKind = 0;
        mPulseLevel = 0.f;
        armPendingSelect(p, mPressShift);
        SetDirty(false);
      }
    }
  }
  mPressedPoint = -1;
  mPressMoved = false;
  // Only a morph drag opened a drag gesture (beginMorphDrag), so only it closes one.
  if (mMorphDragging && mCallbacks.onDragGesture)
    mCallbacks.onDragGesture(false);
  mMorphDragging = false;
  mContrastDragging = false;
  mLookDragging = -1;
  SetDirty(false);
}

// ---- double click and points switched on or off ----

void MorphPadControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  // A double click on a point switches it on or off in either mode; the sliders reset only in
  // settings mode.
  if (const int p = mGeometry.pointAt(x, y); p >= 0)
  {
    toggleActive(p);
    return;
  }
  if (!mState->settingsMode)
    return;
  const PadZoneHit zone = mZones.zoneAt(x, y, true);
  if (zone.zone == PadZone::ContrastSlider)
  {
    // On the contrast slider's mapping (sigma = 2 - 1.98 t) a sigma of 1.0 sits near t = 0.505,
    // about the middle.
    mModel->padRig().setSigma(1.0);
    SetDirty(true);
  }
  else if (zone.zone == PadZone::LookSlider)
    resetLookSlider(zone.index);
}

void MorphPadControl::toggleActive(int i)
{
  // The double click overrides the single click's delayed selection.
  stopPendingSelect();
  MorphRig& rig = mModel->padRig();
  const bool b = rig.points[static_cast<size_t>(i)].active;
  const uint32_t bit = 1u << i;
  // The points switched together: the group remembered at the click first, then the current
  // selection if it holds the point, else the point alone.
  uint32_t group = bit;
  if (mClickedGroup & bit)
    group = mClickedGroup;
  else if (mState->selection & bit)
    group = mState->selection;
  uint32_t toggled = 0;
  int activeCount = 0;
  // Counts every active point and collects the group's points that are in the same state as the
  // clicked one; members already in the other state are left alone.
  for (int k = 0; k < kNumPoints; ++k)
  {
    if (rig.points[static_cast<size_t>(k)].active)
      ++activeCount;
    if ((group & (1u << k)) && rig.points[static_cast<size_t>(k)].active == b)
      toggled |= 1u << k;
  }
  // Switching off every active point is refused by keeping the clicked point on: with 3 active
  // points all in the group, the other 2 go off.
  if (b && std::popcount(toggled) >= activeCount)
    toggled &= ~bit;
  if (toggled == 0)
    return;
  for (int k = 0; k < kNumPoints; ++k)
    if (toggled & (1u << k))
      rig.points[static_cast<size_t>(k)].active = !b;
  // Points just switched on, all but point 0, are spread out.
  if (!b && (toggled & ~1u))
    mGeometry.spreadPoints(toggled & ~1u);
  // For a single point the point is only dropped from the selection, set straight on the model; a
  // group becomes the selection if it isn't already.
  if (std::popcount(group) < 2)
  {
    if (mState->selection & bit)
      mModel->setSelection(mState->selection & ~bit);
  }
  else if (group != mState->selection)
    reportSelection(group);
  SetDirty(false);
}

// ---- keys ----

bool MorphPadControl::OnKeyDown(float, float, const IKeyPress& key)
{
  // Shift+A, or a key typing the given character, with no control or alt key, selects every active
  // editable point from point 1 up; pressing it when all of them are selected clears the
  // selection.
  if (!key.C && !key.A && ((key.S && key.VK == kVK_A) || std::strcmp(key.utf8, "\u0424") == 0))
  {
    // Returning false leaves the key unhandled, here with both locks on and below when no point is
    // active.
    if (mState->bothLocksOn())
      return false;
    uint32_t m = 0;
    for (int i = 1; i < kNumEditablePoints; ++i)
      if (mState->rig.points[static_cast<size_t>(i)].active)
        m |= 1u << i;
    if (m == 0)
      return false;
    stopPendingSelect();
    reportSelection((mState->selection & m) == m ? 0u : m);
    SetDirty(false);
    return true;
  }
  if (key.VK == kVK_ESCAPE)
  {
    // Escape is claimed only when there is a selection or a pending click to clear, so otherwise
    // it passes on.
    if (mState->selection == 0 && mPendingSelect < 0)
      return false;
    stopPendingSelect();
    reportSelection(0);
    SetDirty(false);
    return true;
  }
  return false;
}

// ---- hover and tooltips ----

void MorphPadControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  hoverBookkeeping(x, y);
  const PadZoneHit zone = mZones.zoneAt(x, y, mState->settingsMode);
  const bool overSettings = zone.zone == PadZone::SettingsButton;
  const int lock = zone.zone == PadZone::LockButton ? zone.index : -1;
  const int button = mState->settingsMode && zone.zone == PadZone::ToolbarButton ? zone.index : -1;
  // Redraws only when the highlighted settings button, lock or toolbar button changes; the tooltip
  // is updated on every move.
  if (overSettings != mSettingsHover || lock != mHoveredLock || button != mHoveredButton)
  {
    mSettingsHover = overSettings;
    mHoveredLock = lock;
    mHoveredButton = button;
    SetDirty(false);
  }
  updateTooltip(x, y);
  IControl::OnMouseOver(x, y, mod);
}

void MorphPadControl::OnMouseOut()
{
  // Redraws only if something was highlighted.
  if (mSettingsHover || mHoveredLock != -1 || mHoveredButton != -1)
    SetDirty(false);
  // Invalidating the hover keeps hoverBookkeeping from dropping the next event as a repeat of the
  // last spot.
  mHoverValid = false;
  mSettingsHover = false;
  mHoveredLock = -1;
  mHoveredButton = -1;
  mTooltip.clear();
  IControl::OnMouseOut();
}

void MorphPadControl::updateTooltip(float x, float y)
{
  const PadZoneHit zone = mZones.zoneAt(x, y, mState->settingsMode);
  const bool several = std::popcount(mState->selection) >= 2;
  switch (zone.zone)
  {
    case PadZone::SettingsButton:
      // The text describes what a click would do in the current mode.
      mTooltip = mState->settingsMode ? "exit morph settings" : "enter morph settings";
      mTooltipAnchor = mZones.settingsButtonRect();
      return;
    case PadZone::LockButton:
      mTooltip = zone.index == 0 ? "lock points position" : "lock points sound";
      mTooltipAnchor = mZones.lockButtonRect(zone.index);
      return;
    case PadZone::ContrastSlider:
      mTooltip = "morph field contrast\n\nactually affects the morphing";
      mTooltipAnchor = mZones.contrastSliderRect();
      return;
    case PadZone::LookSlider:
      mTooltip = "does not affect the sound";
      mTooltipAnchor = mZones.lookSliderRect(zone.index);
      return;
    case PadZone::ToolbarButton:
      mTooltip = toolbarTooltip(zone.index, several);
      mTooltipAnchor = mZones.toolbarButtonRect(zone.index);
      return;
    default: mTooltip.clear(); return;
  }
}

// ---- the X/Y learn menu ----

void MorphPadControl::CreateContextMenu(IPopupMenu& menu)
{
  // Without a learn callback the pad offers no menu items.
  if (!mCallbacks.onLearnX)
    return;
  const XYLearnInfo i = learnInfo();
  const bool hasCC = i.ccX >= 0 || i.ccY >= 0;
  // An axis being learned offers its cancel; otherwise its CC shows when bound, as "Learn X (CC
  // 74)" for CC 74.
  const auto learnText = [](XyLearn axisLearn, XyLearn learning, int cc, char axis) {
    if (learning == axisLearn)
      return fmt::format("Cancel learn {}", axis);
    if (cc < 0)
      return fmt::format("Learn {}", axis);
    return fmt::format("Learn {} (CC {})", axis, cc);
  };
  // An unbound axis shows as "-", as in "Clear X/Y CC (74/-)".
  const auto cc = [](int v) { return v < 0 ? std::string("-") : std::to_string(v); };
  menu.AddItem(learnText(XyLearn::x, i.learning, i.ccX, 'X').c_str());
  menu.AddItem(learnText(XyLearn::y, i.learning, i.ccY, 'Y').c_str());
  // The item order (learn X, learn Y, swap, clear) must stay the same as the actions table in
  // OnContextSelection; swap and clear are disabled while neither axis has a CC.
  menu.AddItem("Swap X/Y", -1, hasCC && mCallbacks.onSwapXY ? IPopupMenu::Item::kNoFlags : IPopupMenu::Item::kDisabled);
  const std::string clear = hasCC ? fmt::format("Clear X/Y CC ({}/{})", cc(i.ccX), cc(i.ccY)) : "Clear X/Y CC";
  menu.AddItem(clear.c_str(), -1,
               hasCC && mCallbacks.onClearXY ? IPopupMenu::Item::kNoFlags : IPopupMenu::Item::kDisabled);
}

void MorphPadControl::OnContextSelection(int itemIndex)
{
  // Indexed by the item's position in CreateContextMenu.
  const VoidCallback* actions[4] = {&mCallbacks.onLearnX, &mCallbacks.onLearnY, &mCallbacks.onSwapXY,
                                    &mCallbacks.onClearXY};
  // Indexes outside the four items and callbacks left empty are ignored.
  if (itemIndex >= 0 && itemIndex < 4 && *actions[itemIndex])
    (*actions[itemIndex])();
  SetDirty(false);
}

// ---- sliders ----

float MorphPadControl::sliderValueFromMouse(const IRECT& r, float current, float x, bool fine)
{
  // The reference is updated on every call, so switching fine mode on or off during a drag
  // continues from the last mouse position.
  const float previous = mLastDragX;
  mLastDragX = x;
  const float width = r.W();
  float v = 0.f;
  // Fine drags move relative to the current value; normal drags set the share of the width under
  // the cursor: left 100, width 200 and x 150 give 0.25.
  if (fine && width > 0.f)
    v = current + (x - previous) / width * kFineFactor;
  else
    v = width > 0.f ? (x - r.L) / width : current;
  return std::clamp(v, 0.f, 1.f);
}

void MorphPadControl::dragContrastSlider(float x, bool fine)
{
  const float t = contrastSliderPosition(mState->rig.sigma);
  const float t2 = sliderValueFromMouse(mZones.contrastSliderRect(), t, x, fine);
  // Slider 0 maps to sigma 2.0 and slider 1 to 0.02, clamped to the rig's limits.
  mModel->padRig().setSigma(std::clamp(2.0 - 1.98 * static_cast<double>(t2), MorphRig::kMinSigma, MorphRig::kMaxSigma));
  SetDirty(true);
}

void MorphPadControl::dragLookSlider(int i, float x, bool fine)
{
  // Per slider: 0 is line brightness 0..1, 1 the number of iso levels 0..14, 2 a grid density
  // 1..50 that is stored as its inverse step.
  static constexpr float kLow[3] = {0.f, 0.f, 1.f};
  static constexpr float kHigh[3] = {1.f, 14.f, 50.f};
  // Other indexes are ignored.
  if (i < 0 || i > 2)
    return;
  const float t = lookSliderPosition(i, mRenderer.lineBrightness, mRenderer.isoLevels(), mRenderer.gridStep);
  const float t2 = sliderValueFromMouse(mZones.lookSliderRect(i), t, x, fine);
  // For slider 2, position 0.5 gives 25.5 and a step of 1/25.5, about 0.039, before the clamp.
  const float v = kLow[i] + t2 * (kHigh[i] - kLow[i]);
  if (i == 0)
    mRenderer.lineBrightness = std::clamp(v, 0.f, 1.f);
  else if (i == 1) // the stored ranges: a reload keeps what the user set
    mRenderer.setIsoLevels(
        std::clamp(static_cast<int>(std::lround(v)), MorphViewPrefs::kMinIsoLevels, MorphViewPrefs::kMaxIsoLevels));
  else
    mRenderer.gridStep = std::clamp(1.f / v, MorphViewPrefs::kMinGridStep, MorphViewPrefs::kMaxGridStep);
  reportLook();
}

void MorphPadControl::resetLookSlider(int i)
{
  // Each value goes back to a default-constructed MorphViewPrefs; an unknown index returns without
  // reporting anything.
  if (i == 0)
    mRenderer.lineBrightness = MorphViewPrefs{}.lineBrightness;
  else if (i == 1)
    mRenderer.setIsoLevels(MorphViewPrefs{}.isoLevels);
  else if (i == 2)
    mRenderer.gridStep = MorphViewPrefs{}.gridStep;
  else
    return;
  reportLook();
}

void MorphPadControl::reportLook()
{
  // Hands the look to the callback and redraws the whole pad.
  if (mCallbacks.onLookChanged)
    mCallbacks.onLookChanged(mRenderer.lineBrightness, mRenderer.isoLevels(), mRenderer.gridStep);
  SetDirty(true);
}

// ---- animations ----

void MorphPadControl::startPulseAnimation(int durationMs)
{
  // The flash is cleared first, so the pulse is the only level shown.
  mFlashAction = -1;
  mFlashLevel = 0.f;
  startLevelAnimation(
      &MorphPadControl::mPulseLevel,
      [](double t) { return (0.5 - 0.5 * std::cos(4.0 * 3.14159265358979323846 * t)) * (1.0 - t); }, durationMs);
}

// Drives whichever level member it is given along the curve; once progress reaches 1 it ends the
// animation instead.
void MorphPadControl::startLevelAnimation(float MorphPadControl::*level, double (*curve)(double), int durationMs)
{
  SetAnimation(
      [level, curve](IControl* c) {
        auto* pad = static_cast<MorphPadControl*>(c);
        const double t = pad->GetAnimationProgress();
        if (t >= 1.0)
        {
          pad->OnEndAnimation();
          return;
        }
        pad->*level = static_cast<float>(curve(t));
        pad->SetDirty(false);
      },
      durationMs);
}

void MorphPadControl::OnEndAnimation()
{
  // Clears both the flash and the pulse, whichever animation was running, before the base class
  // ends it.
  mFlashAction = -1;
  mFlashLevel = 0.f;
  mPulseKind = 0;
  mPulseLevel = 0.f;
  IControl::OnEndAnimation();
  SetDirty(false);
}

} // namespace yarvo::morph
