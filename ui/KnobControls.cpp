// FreqKnobControl, noteNameFromHz, ControlValueKnobControl, ControlValueSwitchControl and
// WrapKnobControl. UI thread only.
#include "ui/KnobControls.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IParam.h"
#include "framework/plugin/WDL_String.h"
#include "ui/ValueEntry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kDegToRad = std::numbers::pi / 180.0;

/// The parameter's display string of a normalised value (no unit).
std::string displayString(const IParam& param, double normalized)
{
  WDL_String display;
  param.GetDisplay(normalized, true, display);
  return display.Get();
}

/// The number of characters (code points) of a UTF-8 text.
size_t characterCount(const std::string& text)
{
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte character
  // counts once.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
} // namespace

namespace korvel::ui
{

std::string noteNameFromHz(double hz, double toleranceCents)
{
  // The negated comparison also rejects NaN, which fails every comparison.
  if (!(hz > 0.0) || !std::isfinite(hz))
    return {};
  static constexpr std::array<const char*, 12> kNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // m is the fractional MIDI note number: 440 Hz gives 69 and 880 Hz gives 81.
  const double m = 12.0 * std::log2(hz / 440.0) + 69.0;
  const double n = std::round(m);
  const long long note = static_cast<long long>(n);
  // The double modulo keeps the pitch class in 0..11 for negative notes: note -1 gives 11, that is
  // B.
  const long long pitchClass = ((note % 12) + 12) % 12;
  // Octaves change at C, with note 60 in octave 4: n = 69 gives floor(5.75) - 1 = 4, hence "A4".
  const long long octave = static_cast<long long>(std::floor(n / 12.0)) - 1;
  std::string name = std::string(kNames[static_cast<size_t>(pitchClass)]) + std::to_string(octave);
  // Cents away from the nearest note: 450 Hz gives m of about 69.39, so about +39 cents, and "A4+"
  // for a tolerance of 1.
  const double cents = (m - n) * 100.0;
  if (cents > toleranceCents)
    name += '+';
  else if (cents < -toleranceCents)
    name += '-';
  return name;
}

// ---- FreqKnobControl ----

FreqKnobControl::FreqKnobControl(const IRECT& bounds, int paramIdx, int anchorParam_, const char* label,
                                 const IVStyle& style, bool valueIsEditable)
  : IVKnobControl(bounds, paramIdx, label, style, valueIsEditable, false, -135.f, 135.f, -135.f, EDirection::Vertical,
                  DEFAULT_GEARING, 2.f),
    anchorParam(anchorParam_)
{
  SetFineFactor(40.0);
  SetPaintOverflow(10.f); // the note-tracking highlight reaches past the sides
}

bool FreqKnobControl::anchorValid() const
{
  const IEditorDelegate* delegate = GetDelegate();
  // The delegate, the index range and the parameter are checked before anchorParam is used.
  return delegate && anchorParam >= 0 && anchorParam < delegate->NParams() && delegate->GetParam(anchorParam);
}

// The anchoring switch counts as on above 0.5.
bool FreqKnobControl::anchored() const { return anchorValid() && GetDelegate()->GetParam(anchorParam)->Value() > 0.5; }

void FreqKnobControl::setAnchored(bool on)
{
  if (!anchorValid())
    return;
  const double value = on ? 1.0 : 0.0;
  GetDelegate()->SendParameterValueFromUI(anchorParam, value);
  // Controls of the anchoring switch follow at once.
  if (IGraphics* ui = GetUI())
    ui->SetControlValuesFromDelegate(anchorParam, value, true);
}

void FreqKnobControl::updateValueText()
{
  const IParam* param = GetParam();
  if (!param)
    return;
  // Custom text wins in its mode; the note name shows only in normal mode while anchored; every
  // other case shows the display string.
  if (displayMode == kCustomText)
    mValueStr = customText;
  else if (displayMode == kNormal && anchored())
    mValueStr = noteNameFromHz(param->FromNormalized(GetValue()), 1.0);
  else
    mValueStr = displayString(*param, GetValue());
}

void FreqKnobControl::SetDirty(bool triggerAction, int valIdx)
{
  // The base update runs first, so the text is rebuilt from the value it has just handled.
  IControl::SetDirty(triggerAction, valIdx);
  updateValueText();
}

void FreqKnobControl::OnInit()
{
  IVKnobControl::OnInit();
  // The text is rebuilt after the base init, so the first paint already shows it.
  updateValueText();
}

void FreqKnobControl::snapToNearestNote()
{
  const IParam* param = GetParam();
  if (!param)
    return;
  const double hz = param->FromNormalized(GetValue());
  if (!(hz > 0.0))
    return;
  // Rounds to the nearest MIDI note and converts back to Hz: 450 Hz becomes note 69, which is 440
  // Hz.
  const double note = std::round(12.0 * std::log2(hz / 440.0) + 69.0);
  const double snapped = 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
  // Constrain keeps the snapped frequency inside the parameter's range, and the clamp keeps the
  // normalised value within 0..1.
  SetValue(std::clamp(param->ToNormalized(param->Constrain(snapped)), 0.0, 1.0));
  // Anchoring is switched on only when the switch exists and is off, so no parameter is sent when
  // nothing changes.
  if (anchorValid() && !anchored())
    setAnchored(true);
  // Triggers the action and rebuilds the text, which now shows the note name.
  SetDirty(true);
}

void FreqKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // The text entry starts from the frequency, also while the knob shows a note name.
  if (mValueIsEditable && mStyle.showValue && mValueBounds.Contains(x, y) && GetUI() && GetParam())
  {
    GetUI()->CreateTextEntry(*this, mStyle.valueText, mValueBounds, displayString(*GetParam(), GetValue()).c_str());
    return;
  }
  IVKnobControl::OnMouseDown(x, y, mod);
  // The snap follows the base press handling, so an Alt click alone already snaps the value.
  if (mod.A)
    snapToNearestNote();
}

void FreqKnobControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (mod.A)
  {
    // With Alt, the base moves the value, then the snap rounds it and anchoring stays on.
    IKnobControlBase::OnMouseDrag(x, y, dX, dY, mod);
    snapToNearestNote();
    return;
  }
  // A plain drag leaves anchoring before the value moves, so the text shows the display string
  // while dragging.
  if (anchored())
    setAnchored(false);
  IKnobControlBase::OnMouseDrag(x, y, dX, dY, mod);
}

void FreqKnobControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  if (mod.A)
  {
    IKnobControlBase::OnMouseWheel(x, y, mod, d);
    snapToNearestNote();
    return;
  }
  if (anchored())
    setAnchored(false);
  IKnobControlBase::OnMouseWheel(x, y, mod, d);
}

void FreqKnobControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  if (anchored())
    setAnchored(false);
  // After the reset, mMouseDragValue is synced so that a following drag starts from the default.
  SetValueToDefault(0);
  mMouseDragValue = GetValue();
}

void FreqKnobControl::OnTextEntryCompletion(const char* str, int valIdx)
{
  // A text that names no frequency changes nothing, the anchoring included.
  yarvo::ui::applyTypedValue(*this, str, valIdx, [this] {
    if (anchored())
      setAnchored(false);
  });
}

void FreqKnobControl::DrawValue(IGraphics& g, bool mouseOver)
{
  // The framework draws the value as usual unless the mark, the highlight and the value display
  // are all on.
  if (!(noteTrackingMark && valueHighlightEnabled && mStyle.showValue))
  {
    IVKnobControl::DrawValue(g, mouseOver);
    return;
  }
  // The plate hugs the (fitted) text and stays inside the knob's own bounds, so that it never
  // covers the values and labels of the controls beside it. It says which note the tracker plays,
  // so it keeps its full strength on a knob greyed because the tracker drives it.
  const IText style = mStyle.valueText.WithFGColor(valueHighlightText);
  // The room is limited to the control's own rectangle.
  const IRECT room = mValueBounds.Intersect(mRECT);
  const float textWidth = mValueStr.empty() ? 0.f : g.FitText(style, mValueStr.c_str(), room.W()).width;
  // Half the plate width: text 40 wide gives 23, and a room narrower than 46 is filled completely.
  const float half = std::min(0.5f * room.W(), 0.5f * textWidth + 3.f);
  // Only the blend method is copied from mBlend; the weight stays at the default.
  const IBlend plate(mBlend.mMethod);
  g.FillRect(valueHighlightFill, room.GetMidHPadded(half), &plate);
  if (!mValueStr.empty())
    g.DrawText(style, mValueStr.c_str(), room, &plate);
}

void FreqKnobControl::setDisplayMode(int mode, const char* text)
{
  // A change is a different mode or a non-null text that differs from the stored custom text.
  bool changed = mode != displayMode;
  if (text && customText != text)
  {
    customText = text;
    changed = true;
  }
  displayMode = mode;
  if (changed)
  {
    updateValueText();
    // Calls IControl's SetDirty directly, bypassing this class's override, which would rebuild the
    // text again; no action is triggered.
    IControl::SetDirty(false);
  }
}

void FreqKnobControl::setValueHighlight(const IColor& fill, const IColor& text)
{
  valueHighlightFill = fill;
  valueHighlightText = text;
  // setValueHighlight only enables the plate; DrawValue also needs noteTrackingMark and a shown
  // value before drawing it.
  valueHighlightEnabled = true;
}

void FreqKnobControl::setNoteTrackingMark(bool mark)
{
  if (mark == noteTrackingMark)
    return;
  noteTrackingMark = mark;
  // Redraws without triggering an action, and only when the mark actually changed.
  IControl::SetDirty(false);
}

// ---- ControlValueKnobControl ----

ControlValueKnobControl::ControlValueKnobControl(const IRECT& bounds, int paramIdx, const char* label,
                                                 const IVStyle& style, bool valueIsEditable)
  : IVKnobControl(bounds, paramIdx, label, style, valueIsEditable)
{}

void ControlValueKnobControl::SetDirty(bool triggerAction, int valIdx)
{
  IControl::SetDirty(triggerAction, valIdx);
  const IParam* param = GetParam();
  if (!param)
    return;
  std::string text = displayString(*param, GetValue());
  // A named state carries its own meaning; a number carries the unit.
  const double plain = param->FromNormalized(GetValue());
  // A non-finite plain value skips the lookup; otherwise the value's integer part is looked up
  // among the parameter's named values.
  const char* named = std::isfinite(plain) ? param->GetDisplayText(static_cast<int>(plain)) : nullptr;
  // The unit is appended only when there is no non-empty named value and the label itself is
  // non-empty, so "250 ms" gets a unit while a named state such as "Off" stays bare.
  if (!(named && *named) && *param->GetLabel())
    text += std::string(" ") + param->GetLabel();
  mValueStr = std::move(text);
}

void ControlValueKnobControl::OnTextEntryCompletion(const char* str, int valIdx)
{
  yarvo::ui::applyTypedValue(*this, str, valIdx);
}

// ---- ControlValueSwitchControl ----

ControlValueSwitchControl::ControlValueSwitchControl(const IRECT& bounds, int paramIdx, const char* label,
                                                     const IVStyle& style)
  : IVSwitchControl(bounds, paramIdx, label, style)
{}

void ControlValueSwitchControl::SetDirty(bool triggerAction, int valIdx)
{
  IControl::SetDirty(triggerAction, valIdx);
  // The switch text is always the display string, with no unit added.
  if (const IParam* param = GetParam())
    mValueStr = displayString(*param, GetValue());
}

} // namespace korvel::ui

namespace yarvo::ui
{

// ---- WrapKnobControl ----

WrapKnobControl::WrapKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 std::vector<std::string> labels, float snapDegrees_, float startAngle, float endAngle)
  : IVKnobControl(boundsWithLabels(bounds, style, labels), paramIdx, label,
                  style.WithShowLabel(false).WithShowValue(false), false, false, startAngle, endAngle, startAngle,
                  EDirection::Vertical, DEFAULT_GEARING, 2.f),
    positionLabels(std::move(labels)),
    snapDegrees(snapDegrees_),
    baseStartAngle(startAngle),
    baseEndAngle(endAngle),
    baseAnchorAngle(startAngle),
    knobBounds(bounds),
    knobWidth(bounds.W()),
    knobHeight(bounds.H()),
    compactLabelText(style.labelText)
{
  // Places the knob inside the grown bounds and lays out the labels before the first paint.
  OnResize();
}

IRECT WrapKnobControl::boundsWithLabels(const IRECT& rect, const IVStyle& style, const std::vector<std::string>& labels)
{
  // The margin grows with the longest label in characters: a size of 10 with a longest label of 4
  // gives dx = 24.8 + 4.5 = 29.3 and dy = 14.5 on each side.
  const float z = style.labelText.mSize;
  size_t longest = 0;
  for (const std::string& label : labels)
    longest = std::max(longest, characterCount(label));
  const float dx = z * 0.62f * static_cast<float>(longest) + z * 0.45f;
  const float dy = z * 1.45f;
  return {rect.L - dx, rect.T - dy, rect.R + dx, rect.B + dy};
}

int WrapKnobControl::steps() const
{
  const int n = static_cast<int>(positionLabels.size());
  // With wrap, n positions split the arc into n steps; without it, there are n - 1 steps, but
  // never fewer than 1, so a single label never divides by zero. Four labels give 4 steps or 3.
  return wrap ? n : std::max(n - 1, 1);
}

float WrapKnobControl::labelAngle(size_t i) const
{
  const int s = steps();
  // Label i lies i/s of the way from mAngle1 to mAngle2: -180..180 with four wrapped labels gives
  // -180, -90, 0 and 90.
  return s > 0 ? mAngle1 + static_cast<float>(i) / static_cast<float>(s) * (mAngle2 - mAngle1) : mAngle1;
}

float WrapKnobControl::trackRadius() const
{
  // Never below 0: the labels of a squeezed knob sit round its centre, not across it.
  return std::max(std::min(mWidgetBounds.W(), mWidgetBounds.H()) * 0.5f - mTrackSize * 0.5f, 0.f);
}

void WrapKnobControl::OnResize()
{
  // The width is at least 1, and a height of 0 or less falls back to the width, which makes the
  // knob square.
  const float w = std::max(1.f, knobWidth);
  const float h = knobHeight > 0.f ? knobHeight : w;
  mWidgetBounds = mRECT.GetCentredInside(w, h);
  // Only the knob face takes the mouse, not the margin that holds the labels.
  SetTargetRECT(mWidgetBounds);
  layoutLabels();
  SetDirty(false);
}

void WrapKnobControl::layoutLabels()
{
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  // Labels sit outside the track by a fraction of the label size, and compact mode pushes them
  // further out.
  const float q = trackRadius() + (compact ? 0.6f : 0.35f) * mStyle.labelText.mSize;
  labelPositions.clear();
  for (size_t i = 0; i < positionLabels.size(); ++i)
  {
    // Angle 0 points straight up: x grows with the sine, and y falls with the cosine because
    // screen y points down.
    const double a = labelAngle(i) * kDegToRad;
    const float sn = static_cast<float>(std::sin(a)), cs = static_cast<float>(std::cos(a));
    LabelPosition p;
    p.x = cx + sn * q;
    p.y = cy - cs * q;
    // Labels near the top or bottom are centred, a label on the right starts at its point (Near),
    // and one on the left ends there (Far).
    p.align = std::fabs(sn) < 0.25f ? EAlign::Center : (sn > 0.f ? EAlign::Near : EAlign::Far);
    // Labels in the upper part rest on their point, and those in the lower part hang from it.
    p.valign = cs > 0.5f ? EVAlign::Bottom : (cs < -0.5f ? EVAlign::Top : EVAlign::Middle);
    labelPositions.push_back(p);
  }
  // Fitting needs IGraphics for measuring, so it waits for the next DrawWidget.
  mLabelsFitted = false;
}

void WrapKnobControl::fitLabels(const IGraphics& g)
{
  mLabelsFitted = true;
  const size_t n = std::min(positionLabels.size(), labelPositions.size());
  // The anchored layout is copied, and every attempt starts from this copy.
  const std::vector<LabelPosition> anchored = labelPositions;
  const float z = mStyle.labelText.mSize;
  const auto inkOf = [&](const LabelPosition& p, size_t i, float size) {
    return g.MeasureTextInk(mStyle.labelText.WithSize(size).WithAlign(p.align).WithVAlign(p.valign),
                            positionLabels[i].c_str(), IRECT(p.x, p.y, p.x, p.y));
  };
  constexpr float kLabelGap = 1.f;
  // True when no two non-empty inks among every stride-th label come within kLabelGap; every pair
  // is compared.
  const auto clear = [&](const std::vector<LabelPosition>& ps, float size, size_t stride) {
    std::vector<IRECT> inks;
    for (size_t i = 0; i < n; i += stride)
      inks.push_back(inkOf(ps[i], i, size));
    for (size_t a = 0; a < inks.size(); ++a)
      for (size_t b = a + 1; b < inks.size(); ++b)
        if (!inks[a].Empty() && !inks[b].Empty() && inks[a].GetPadded(kLabelGap).Intersects(inks[b]))
          return false;
    return true;
  };
  // Each label's ink just outside the same circle as the anchored labels, centred on its angle:
  // neighbours at the ends of the arc, where the anchored labels reach towards each other, move
  // apart.
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  const float q = trackRadius() + (compact ? 0.6f : 0.35f) * z;
  const auto tangent = [&](float size) {
    std::vector<LabelPosition> ps = anchored;
    for (size_t i = 0; i < n; ++i)
    {
      const double a = labelAngle(i) * kDegToRad;
      const float sn = static_cast<float>(std::sin(a)), cs = static_cast<float>(std::cos(a));
      LabelPosition& p = ps[i];
      // The label is first placed centred on its circle point to measure its ink.
      p = {cx + sn * q, cy - cs * q, EAlign::Center, EVAlign::Middle};
      const IRECT ink = inkOf(p, i, size);
      // Distance from the centre to the ink's centre that puts the ink's edge on radius q: at the
      // top (sn 0, cs 1) this is q plus half the ink height.
      const float reach = q + 0.5f * (std::fabs(sn) * ink.W() + std::fabs(cs) * ink.H());
      // p.x already holds the circle point, so adding the gap between the wanted centre and the
      // measured ink centre moves the ink onto the wanted centre.
      p.x += cx + sn * reach - ink.MW();
      p.y += cy - cs * reach - ink.MH();
    }
    return ps;
  };
  const float floor = IGraphics::FittedTextFloor(z);
  // Every label is tried at sizes falling in 0.5 steps, then every other label from the full size
  // again; at each size the anchored layout comes before the tangent one.
  for (const size_t stride : {size_t{1}, size_t{2}})
    for (float size = z; size >= floor; size -= 0.5f)
    {
      labelStride = stride;
      labelTextSize = size;
      // When the anchored places are clear, labelPositions stay as layoutLabels set them.
      if (clear(anchored, size, stride))
        return;
      if (std::vector<LabelPosition> moved = tangent(size); clear(moved, size, stride))
      {
        labelPositions = std::move(moved);
        return;
      }
    }
  // When nothing fits, the floor size is used, and labelStride keeps the last stride tried.
  labelTextSize = floor; // as legible as it gets
}

void WrapKnobControl::DrawWidget(IGraphics& g)
{
  IVKnobControl::DrawWidget(g);
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH(), r = trackRadius();
  for (size_t i = 0; i < positionLabels.size(); ++i)
  {
    const float a = labelAngle(i);
    // The detent tick is an arc on the track spanning snapDegrees on each side of the position's
    // angle.
    g.DrawArc(GetColor(kFR), cx, cy, r, a - snapDegrees, a + snapDegrees, &mBlend, tickThickness);
  }
  // Fitting runs once after each layout, because layoutLabels resets the flag.
  if (!mLabelsFitted)
    fitLabels(g);
  // Every labelStride-th label is drawn, starting with the first.
  for (size_t i = 0; i < positionLabels.size() && i < labelPositions.size(); i += labelStride)
  {
    const LabelPosition& p = labelPositions[i];
    if (!positionLabels[i].empty())
      g.DrawText(mStyle.labelText.WithSize(labelTextSize).WithAlign(p.align).WithVAlign(p.valign),
                 positionLabels[i].c_str(), IRECT(p.x, p.y, p.x, p.y), &mBlend);
  }
  if (!compactLabel.empty())
  {
    // The compact label fills the space from the control's top (compact) or the knob's top down to
    // the top of the track at cy - r.
    const float top = compact ? mRECT.T : mWidgetBounds.T;
    g.DrawText(compactLabelText.WithAlign(EAlign::Center).WithVAlign(EVAlign::Middle), compactLabel.c_str(),
               IRECT(mRECT.L, top, mRECT.R, cy - r), &mBlend);
  }
}

void WrapKnobControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  // Shift or Ctrl multiplies the gearing by the fine factor, and the floor of 1e-9 keeps the
  // division below finite.
  const double gearing = std::max(mGearing * ((mod.S || mod.C) ? mFineFactor : 1.0), 1e-9);
  const double extent = mDirection == EDirection::Vertical ? mWidgetBounds.H() : mWidgetBounds.W();
  if (!(extent > 0.0))
    return;
  // Dragging up raises the value; at gearing 1, a drag over the knob's full extent covers the
  // whole range.
  double raw = mMouseDragValue + (mDirection == EDirection::Vertical ? -dY : dX) / extent / gearing;
  // With wrap only the fraction is kept, so 1.2 becomes 0.2 and -0.1 becomes 0.9; without wrap the
  // value is clamped to 0..1.
  raw = wrap ? raw - std::floor(raw) : std::clamp(raw, 0.0, 1.0);
  // The unsnapped value is stored, so the next drag step continues from the pointer's own value
  // and not from the detent.
  mMouseDragValue = raw;

  double value = raw;
  const int n = static_cast<int>(positionLabels.size());
  if (n >= 1)
  {
    const int s = steps();
    const double arc = std::fabs(static_cast<double>(mAngle2) - mAngle1);
    // z is the detent zone as a fraction of one step: 10 degrees with 4 steps over 360 gives
    // 40/360, about 0.11; the cap below 0.5 keeps the zones of neighbouring positions apart.
    const double z = arc > 0.0 ? std::clamp(s * snapDegrees / arc, 0.0, 0.49) : 0.49;
    const double h = raw * s;
    const double i = std::trunc(h), d = h - i;
    // Within z of a position the value rests on it, and between zones it moves linearly across the
    // full step: h = 1.5 with z = 0.11 gives 1 + 0.39/0.78 = 1.5.
    const double position = d <= z ? i : (d >= 1.0 - z ? i + 1.0 : i + (d - z) / (1.0 - 2.0 * z));
    value = std::clamp(position / s, 0.0, 1.0);
    // Wrapping round, the end is the first position again.
    if (wrap && value >= 1.0)
      value = 0.0;
  }
  SetValue(value);
  SetDirty(true);
}

void WrapKnobControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  const int n = static_cast<int>(positionLabels.size());
  if (n == 0)
  {
    IKnobControlBase::OnMouseWheel(x, y, mod, d);
    return;
  }
  const int s = steps();
  // The current position is rounded, then moved one step by the wheel's sign; a d of 0 counts as
  // down.
  const long long e = std::llround(GetValue() * s) + (d > 0.f ? 1 : -1);
  // With wrap the position runs modulo n, so stepping down from 0 gives n - 1; without wrap it is
  // clamped to 0..n-1.
  const long long position = wrap ? ((e % n) + n) % n : std::clamp<long long>(e, 0, n - 1);
  SetValue(static_cast<double>(position) / s);
  // The drag start is synced, so a following drag continues from the new position.
  mMouseDragValue = GetValue();
  SetDirty(true);
}

void WrapKnobControl::setCompactLabel(std::string label)
{
  compactLabel = std::move(label);
  // Redraws only once the control belongs to a UI.
  if (GetUI())
    SetDirty(false);
}

void WrapKnobControl::setRotation(float degrees)
{
  rotation = degrees;
  // Each angle is its base plus degrees, so repeated calls replace the rotation instead of adding
  // to it.
  mAngle1 = baseStartAngle + degrees;
  mAngle2 = baseEndAngle + degrees;
  mAnchorAngle = baseAnchorAngle + degrees;
  // Label places depend on the angles, so they are laid out again.
  layoutLabels();
  SetDirty(false);
}

void WrapKnobControl::setWrap(bool on)
{
  wrap = on;
  // wrap changes steps(), which moves every label's angle.
  layoutLabels();
  SetDirty(false);
}

} // namespace yarvo::ui
