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

const char* toolbarTooltip(int action, bool several)
{
  switch (action)
  {
    case CopySound:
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

constexpr float kDeadZoneSquared = 16.f;
constexpr float kFineFactor = 0.18f;

} // namespace

// ---- helpers ----

bool MorphPadControl::bothLocksOn() const { return !state->settingsMode && state->lockSound && state->lockPosition; }

void MorphPadControl::reportSelection(unsigned mask)
{
  if (onSelectionChanged)
    onSelectionChanged(mask);
  else
  {
    state->selection = mask & kAllPointsMask;
    state->updateEditPoint();
  }
}

void MorphPadControl::notifySelectionIfChanged(uint32_t oldSelection, int32_t oldEditPoint)
{
  if (state->selection != oldSelection || state->rig.editPoint != oldEditPoint)
    reportSelection(state->selection);
}

void MorphPadControl::hoverBookkeeping(float x, float y)
{
  if (hoverValid && x == hoverX && y == hoverY)
    return;
  // The hover position shows only as the fill of the settings bar under the mouse: a move redraws
  // the pad (its whole field) only when that bar changes.
  const auto barUnder = [this](bool valid, float hx, float hy) {
    if (!valid || !state->settingsMode)
      return PadZoneHit{};
    const PadZoneHit hit = mZones.zoneAt(hx, hy, true);
    return hit.zone == PadZone::ContrastSlider || hit.zone == PadZone::LookSlider ? hit : PadZoneHit{};
  };
  const bool barChanged = !(barUnder(hoverValid, hoverX, hoverY) == barUnder(true, x, y));
  hoverX = x;
  hoverY = y;
  hoverValid = true;
  if (barChanged)
    SetDirty(false);
}

void MorphPadControl::stopPendingSelect()
{
  if (pendingSelect >= 0)
  {
    pendingSelect = -1;
    SetAnimation(nullptr);
    SetDirty(false);
  }
}

void MorphPadControl::armPendingSelect(int point, bool toggle)
{
  pendingSelect = point;
  pendingShift = toggle;
  SetAnimationEndActionFunction([](IControl* c) {
    auto* pad = static_cast<MorphPadControl*>(c);
    if (pad->pendingSelect < 0)
      return;
    uint32_t m = 1u << pad->pendingSelect;
    if (pad->pendingShift)
      m ^= pad->state->selection;
    pad->pendingSelect = -1;
    pad->reportSelection(m);
    pad->SetDirty(false);
  });
  SetAnimation(DefaultAnimationFunc, static_cast<int>(kSelectDelayMs));
}

void MorphPadControl::openEditGesture()
{
  if (editGestureOpen)
    return;
  editGestureOpen = true;
  if (onEditGesture)
    onEditGesture(true);
}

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

void MorphPadControl::beginMorphDrag(float x, float y)
{
  morphDragging = true;
  pressedPoint = -1;
  pressMoved = false;
  if (onDragGesture)
    onDragGesture(true);
  grabDX = grabDY = 0.f;
  if (mGeometry.hitMarker(x, y, GetValue(0), GetValue(1)))
  {
    const PadPos c = mGeometry.markerScreenPos(GetValue(0), GetValue(1));
    grabDX = c.x - x;
    grabDY = c.y - y;
  }
  dragMorph(x, y);
}

void MorphPadControl::dragMorph(float x, float y) { setMorphValues(x + grabDX, y + grabDY); }

void MorphPadControl::jumpMorphTo(float x, float y)
{
  const FieldPos p = mGeometry.morphPositionAt(x, y);
  if (p.x == GetValue(0) && p.y == GetValue(1))
    return;
  if (onDragGesture)
    onDragGesture(true);
  openEditGesture();
  SetValue(p.x, 0);
  SetValue(p.y, 1);
  SetDirty(true);
  editGestureOpen = false;
  if (onEditGesture)
    onEditGesture(false);
  if (onDragGesture)
    onDragGesture(false);
}

void MorphPadControl::toggleLock(bool& lock)
{
  const uint32_t oldSelection = state->selection;
  const int32_t oldEdit = state->rig.editPoint;
  lock = !lock;
  if (bothLocksOn())
    state->selection = 0;
  state->updateEditPoint();
  notifySelectionIfChanged(oldSelection, oldEdit);
  SetDirty(false);
}

// ---- press, drag, release ----

void MorphPadControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  hoverBookkeeping(x, y);
  stopPendingSelect();
  clickedGroup = 0;

  const PadZoneHit zone = mZones.zoneAt(x, y, state->settingsMode);
  if (zone.zone == PadZone::SettingsButton)
  {
    settingsPressed = true;
    return;
  }
  if (zone.zone == PadZone::LockButton)
  {
    if (zone.index == 0)
      toggleLock(state->lockPosition);
    else if (!state->settingsMode)
      toggleLock(state->lockSound);
    return;
  }
  if (mGeometry.hitMarker(x, y, GetValue(0), GetValue(1)))
  {
    beginMorphDrag(x, y);
    return;
  }
  if (const int p = mGeometry.pointAt(x, y); p >= 0)
  {
    pressedPoint = p;
    pressMoved = false;
    pressShift = mod.S;
    pressX = x;
    pressY = y;
    morphDragging = false;
    if (!state->lockPosition)
    {
      const PadPos c = mGeometry.pointScreenPos(p);
      grabDX = c.x - x;
      grabDY = c.y - y;
      mGeometry.captureStartPositions();
    }
    return;
  }
  if (state->settingsMode)
  {
    lastDragX = x;
    if (zone.zone == PadZone::ContrastSlider)
    {
      contrastDragging = true;
      dragContrastSlider(x, mod.S);
      return;
    }
    if (zone.zone == PadZone::LookSlider)
    {
      lookDragging = zone.index;
      dragLookSlider(zone.index, x, mod.S);
      return;
    }
    if (zone.zone == PadZone::ToolbarButton)
    {
      startFlashAnimation(zone.index);
      return;
    }
  }
  if (!bothLocksOn())
  {
    reportSelection(0);
    SetDirty(false);
  }
  beginMorphDrag(x, y);
}

void MorphPadControl::OnMouseDrag(float x, float y, float, float, const IMouseMod& mod)
{
  if (settingsPressed)
    return;
  if (contrastDragging)
  {
    dragContrastSlider(x, mod.S);
    return;
  }
  if (lookDragging >= 0)
  {
    dragLookSlider(lookDragging, x, mod.S);
    return;
  }
  if (morphDragging)
  {
    dragMorph(x, y);
    return;
  }
  if (pressedPoint < 0)
    return;
  if (!pressMoved)
  {
    const float dx = x - pressX, dy = y - pressY;
    if (dx * dx + dy * dy < kDeadZoneSquared)
      return;
    pressMoved = true;
    if (state->lockPosition)
    {
      pulseKind = kPulsePositionLock;
      startPulseAnimation();
      beginMorphDrag(x, y);
      return;
    }
  }
  openEditGesture();
  mGeometry.dragPoints(pressedPoint, x + grabDX, y + grabDY);
  SetDirty(false);
}

void MorphPadControl::OnMouseUp(float x, float y, const IMouseMod&)
{
  if (settingsPressed)
  {
    settingsPressed = false;
    const uint32_t oldSelection = state->selection;
    const int32_t oldEdit = state->rig.editPoint;
    state->settingsMode = !state->settingsMode;
    if (!state->settingsMode && state->lockSound && state->lockPosition)
      state->selection = 0;
    state->updateEditPoint();
    notifySelectionIfChanged(oldSelection, oldEdit);
    SetDirty(false);
    return;
  }
  if (editGestureOpen)
  {
    editGestureOpen = false;
    if (onEditGesture)
      onEditGesture(false);
  }
  if (const int p = pressedPoint; p >= 0)
  {
    if (pressMoved && !state->lockPosition)
    {
      // the point drag ends
    }
    else if (bothLocksOn())
      jumpMorphTo(x, y);
    else if (p < kNumEditablePoints)
    {
      if (!pressShift && state->selection == (1u << p))
      {
        stopPendingSelect();
        reportSelection(0);
        SetDirty(false);
      }
      else
      {
        const bool several = std::popcount(state->selection) >= 2;
        clickedGroup = (!pressShift && (state->selection & (1u << p)) && several) ? state->selection : 0u;
        pulseKind = 0;
        pulseLevel = 0.f;
        armPendingSelect(p, pressShift);
        SetDirty(false);
      }
    }
  }
  pressedPoint = -1;
  pressMoved = false;
  if (morphDragging && onDragGesture)
    onDragGesture(false);
  morphDragging = false;
  contrastDragging = false;
  lookDragging = -1;
  SetDirty(false);
}

// ---- double click and points switched on or off ----

void MorphPadControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  if (const int p = mGeometry.pointAt(x, y); p >= 0)
  {
    toggleActive(p);
    return;
  }
  if (!state->settingsMode)
    return;
  const PadZoneHit zone = mZones.zoneAt(x, y, true);
  if (zone.zone == PadZone::ContrastSlider)
  {
    state->rig.setSigma(1.0);
    SetDirty(true);
  }
  else if (zone.zone == PadZone::LookSlider)
    resetLookSlider(zone.index);
}

void MorphPadControl::toggleActive(int i)
{
  stopPendingSelect();
  MorphRig& rig = state->rig;
  const bool b = rig.points[static_cast<size_t>(i)].active;
  const uint32_t bit = 1u << i;
  uint32_t group = bit;
  if (clickedGroup & bit)
    group = clickedGroup;
  else if (state->selection & bit)
    group = state->selection;
  uint32_t toggled = 0;
  int activeCount = 0;
  for (int k = 0; k < kNumPoints; ++k)
  {
    if (rig.points[static_cast<size_t>(k)].active)
      ++activeCount;
    if ((group & (1u << k)) && rig.points[static_cast<size_t>(k)].active == b)
      toggled |= 1u << k;
  }
  if (b && std::popcount(toggled) >= activeCount)
    toggled &= ~bit;
  if (toggled == 0)
    return;
  for (int k = 0; k < kNumPoints; ++k)
    if (toggled & (1u << k))
      rig.points[static_cast<size_t>(k)].active = !b;
  if (!b && (toggled & ~1u))
    mGeometry.spreadPoints(toggled & ~1u);
  if (std::popcount(group) < 2)
  {
    if (state->selection & bit)
    {
      state->selection &= ~bit;
      state->updateEditPoint();
    }
  }
  else if (group != state->selection)
    reportSelection(group);
  SetDirty(false);
}

// ---- keys ----

bool MorphPadControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!key.C && !key.A && ((key.S && key.VK == kVK_A) || std::strcmp(key.utf8, "\u0424") == 0))
  {
    if (bothLocksOn())
      return false;
    uint32_t m = 0;
    for (int i = 1; i < kNumEditablePoints; ++i)
      if (state->rig.points[static_cast<size_t>(i)].active)
        m |= 1u << i;
    if (m == 0)
      return false;
    stopPendingSelect();
    reportSelection((state->selection & m) == m ? 0u : m);
    SetDirty(false);
    return true;
  }
  if (key.VK == kVK_ESCAPE)
  {
    if (state->selection == 0 && pendingSelect < 0)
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
  const PadZoneHit zone = mZones.zoneAt(x, y, state->settingsMode);
  const bool overSettings = zone.zone == PadZone::SettingsButton;
  const int lock = zone.zone == PadZone::LockButton ? zone.index : -1;
  const int button = state->settingsMode && zone.zone == PadZone::ToolbarButton ? zone.index : -1;
  if (overSettings != settingsHover || lock != hoveredLock || button != hoveredButton)
  {
    settingsHover = overSettings;
    hoveredLock = lock;
    hoveredButton = button;
    SetDirty(false);
  }
  updateTooltip(x, y);
  IControl::OnMouseOver(x, y, mod);
}

void MorphPadControl::OnMouseOut()
{
  if (settingsHover || hoveredLock != -1 || hoveredButton != -1)
    SetDirty(false);
  hoverValid = false;
  settingsHover = false;
  hoveredLock = -1;
  hoveredButton = -1;
  tooltip.clear();
  IControl::OnMouseOut();
}

void MorphPadControl::updateTooltip(float x, float y)
{
  const PadZoneHit zone = mZones.zoneAt(x, y, state->settingsMode);
  const bool several = std::popcount(state->selection) >= 2;
  switch (zone.zone)
  {
    case PadZone::SettingsButton:
      tooltip = state->settingsMode ? "exit morph settings" : "enter morph settings";
      tooltipAnchor = mZones.settingsButtonRect();
      return;
    case PadZone::LockButton:
      tooltip = zone.index == 0 ? "lock points position" : "lock points sound";
      tooltipAnchor = mZones.lockButtonRect(zone.index);
      return;
    case PadZone::ContrastSlider:
      tooltip = "morph field contrast\n\nactually affects the morphing";
      tooltipAnchor = mZones.contrastSliderRect();
      return;
    case PadZone::LookSlider:
      tooltip = "does not affect the sound";
      tooltipAnchor = mZones.lookSliderRect(zone.index);
      return;
    case PadZone::ToolbarButton:
      tooltip = toolbarTooltip(zone.index, several);
      tooltipAnchor = mZones.toolbarButtonRect(zone.index);
      return;
    default: tooltip.clear(); return;
  }
}

// ---- the X/Y learn menu ----

void MorphPadControl::CreateContextMenu(IPopupMenu& menu)
{
  if (!onLearnX)
    return;
  const XYLearnInfo i = learnInfo();
  const bool hasCC = i.ccX >= 0 || i.ccY >= 0;
  const auto learnText = [](int learningCode, int learning, int cc, char axis) {
    if (learning == learningCode)
      return fmt::format("Cancel learn {}", axis);
    if (cc < 0)
      return fmt::format("Learn {}", axis);
    return fmt::format("Learn {} (CC {})", axis, cc);
  };
  const auto cc = [](int v) { return v < 0 ? std::string("-") : std::to_string(v); };
  menu.AddItem(learnText(1, i.learning, i.ccX, 'X').c_str());
  menu.AddItem(learnText(2, i.learning, i.ccY, 'Y').c_str());
  menu.AddItem("Swap X/Y", -1, hasCC && onSwapXY ? IPopupMenu::Item::kNoFlags : IPopupMenu::Item::kDisabled);
  const std::string clear = hasCC ? fmt::format("Clear X/Y CC ({}/{})", cc(i.ccX), cc(i.ccY)) : "Clear X/Y CC";
  menu.AddItem(clear.c_str(), -1, hasCC && onClearXY ? IPopupMenu::Item::kNoFlags : IPopupMenu::Item::kDisabled);
}

void MorphPadControl::OnContextSelection(int itemIndex)
{
  const VoidCallback* actions[4] = {&onLearnX, &onLearnY, &onSwapXY, &onClearXY};
  if (itemIndex >= 0 && itemIndex < 4 && *actions[itemIndex])
    (*actions[itemIndex])();
  SetDirty(false);
}

// ---- sliders ----

float MorphPadControl::sliderValueFromMouse(const IRECT& r, float current, float x, bool fine)
{
  const float previous = lastDragX;
  lastDragX = x;
  const float width = r.W();
  float v = 0.f;
  if (fine && width > 0.f)
    v = current + (x - previous) / width * kFineFactor;
  else
    v = width > 0.f ? (x - r.L) / width : current;
  return std::clamp(v, 0.f, 1.f);
}

void MorphPadControl::dragContrastSlider(float x, bool fine)
{
  const float t = contrastSliderPosition(state->rig.sigma);
  const float t2 = sliderValueFromMouse(mZones.contrastSliderRect(), t, x, fine);
  state->rig.setSigma(std::clamp(2.0 - 1.98 * static_cast<double>(t2), MorphRig::kMinSigma, MorphRig::kMaxSigma));
  SetDirty(true);
}

void MorphPadControl::dragLookSlider(int i, float x, bool fine)
{
  static constexpr float kLow[3] = {0.f, 0.f, 1.f};
  static constexpr float kHigh[3] = {1.f, 14.f, 50.f};
  if (i < 0 || i > 2)
    return;
  const float t = lookSliderPosition(i, renderer.lineBrightness, renderer.isoLevels(), renderer.gridStep);
  const float t2 = sliderValueFromMouse(mZones.lookSliderRect(i), t, x, fine);
  const float v = kLow[i] + t2 * (kHigh[i] - kLow[i]);
  if (i == 0)
    renderer.lineBrightness = std::clamp(v, 0.f, 1.f);
  else if (i == 1) // the stored ranges: a reload keeps what the user set
    renderer.setIsoLevels(
        std::clamp(static_cast<int>(std::lround(v)), MorphViewPrefs::kMinIsoLevels, MorphViewPrefs::kMaxIsoLevels));
  else
    renderer.gridStep = std::clamp(1.f / v, MorphViewPrefs::kMinGridStep, MorphViewPrefs::kMaxGridStep);
  reportLook();
}

void MorphPadControl::resetLookSlider(int i)
{
  if (i == 0)
    renderer.lineBrightness = 0.42f;
  else if (i == 1)
    renderer.setIsoLevels(6);
  else if (i == 2)
    renderer.gridStep = 1.f / 11.f;
  else
    return;
  reportLook();
}

void MorphPadControl::reportLook()
{
  if (onLookChanged)
    onLookChanged(renderer.lineBrightness, renderer.isoLevels(), renderer.gridStep);
  SetDirty(true);
}

// ---- animations ----

void MorphPadControl::startPulseAnimation(int durationMs)
{
  flashAction = -1;
  flashLevel = 0.f;
  startLevelAnimation(
      &MorphPadControl::pulseLevel,
      [](double t) { return (0.5 - 0.5 * std::cos(4.0 * 3.14159265358979323846 * t)) * (1.0 - t); }, durationMs);
}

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
  flashAction = -1;
  flashLevel = 0.f;
  pulseKind = 0;
  pulseLevel = 0.f;
  IControl::OnEndAnimation();
  SetDirty(false);
}

} // namespace yarvo::morph
