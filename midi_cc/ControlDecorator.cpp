// See ControlDecorator.h: the parts of the learnable control that do not depend on the wrapped
// control (badge geometry and drawing, the submenu, the two overlay forms, texts and messages)
// and ICCMediator's set-up of a new learnable control.
#include "midi_cc/ControlDecorator.h"

#include <cstdlib>
#include <numbers>

namespace yarvo::midi_cc
{

namespace
{

// Range ends within 0.0001 of 0 and of 1 count as the full range, so no ticks are drawn for them.
constexpr double kFullRangeEpsilon = 0.0001;
/// Extra pixels of the badge's hit square around its radius.
constexpr float kBadgeHitMargin = 4.f;
/// Largest half-width, in degrees, of the knob's hint arc while a depth edit is armed.
constexpr float kHintArcMaxDegrees = 35.f;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

/// The range is narrower than the whole parameter.
bool partialRange(const LearnableState& s)
{
  // Ordering the ends first makes an inverted range, with min above max, count the same as the
  // range it inverts.
  const double lo = std::min(s.rangeMin, s.rangeMax);
  const double hi = std::max(s.rangeMin, s.rangeMax);
  return lo > kFullRangeEpsilon || hi < 1.0 - kFullRangeEpsilon;
}

/// The span the modulation reaches from v: both ways when bipolar, else from v by the depth.
std::pair<double, double> modulationSpan(const LearnableState& s, double v)
{
  // Bipolar reaches both ways: v 0.5 with depth ±0.2 spans 0.3..0.7. Unipolar with depth -0.2
  // gives 0.5..0.3, with lo above hi.
  if (s.bipolar)
    return {v - std::abs(s.depth), v + std::abs(s.depth)};
  return {v, v + s.depth};
}

IColor halfAlpha(IColor c)
{
  // Halves the opacity, so 230 becomes 115, for the faint hint drawn while a depth edit is armed.
  c.A /= 2;
  return c;
}

} // namespace

BadgePoint badgeCentre(const LearnableState& s, const IRECT& corner)
{
  const float r = s.badgeRadius;
  // With anchor 0 the badge sits inset inside the corner: R 100, inset 3.5 and radius 2.5 give x
  // 94. Each anchor unit moves the centre one badge diameter, so anchor 1 gives 99.
  return {corner.R - s.badgeInset - r + 2.f * r * s.badgeAnchorX,
          corner.B - s.badgeInset - r + 2.f * r * s.badgeAnchorY};
}

IRECT badgeHitRect(const LearnableState& s, const IRECT& corner)
{
  const BadgePoint c = badgeCentre(s, corner);
  // The half-side is the radius plus 4, so a 2.5 px badge takes a 13 px square.
  const float half = s.badgeRadius + kBadgeHitMargin;
  return IRECT(c.x - half, c.y - half, c.x + half, c.y + half);
}

void appendCCMenu(IPopupMenu& menu, LearnableState& s, const char* paramName, bool controlDisabled)
{
  using Item = IPopupMenu::Item;
  const bool bound = s.cc != -1;
  const auto flags = [](bool disabled, bool checked = false) {
    return (disabled ? Item::kDisabled : 0) | (checked ? Item::kChecked : 0);
  };
  // Each item shows its value; a greyed one says why instead, as the user tab's "+" menu does.
  const auto withDetail = [bound](const char* text, const std::string& detail) {
    return std::string(text) + " (" + (bound ? detail : std::string("learn a CC first")) + ")";
  };
  const auto rangeItem = [&](const char* text, const std::string& value) {
    return withDetail(text, s.modulating() ? value + "; Absolute mode only" : value);
  };

  auto* sub = new IPopupMenu();
  // The item order is the numbering onCCMenuAction switches on: 0 Learn, 1 Clear, 2 separator, 3
  // Invert, 4 Set Min, 5 Set Max, 6 Set Depth, 7 Bipolar, 8 separator, 9 Absolute, 10 Modulate.
  // Adding or moving an item shifts those numbers.
  sub->AddItem(s.learning ? "Learning (choose to cancel)" : "Learn");
  sub->AddItem(withDetail("Clear", std::to_string(s.cc)).c_str(), -1, flags(!bound));
  sub->AddSeparator();
  // When bound, Invert shows no detail; when unbound it reads "Invert (learn a CC first)".
  sub->AddItem(bound ? "Invert" : withDetail("Invert", "").c_str(), -1, flags(!bound));
  sub->AddItem(rangeItem("Set Min", s.rangeMinText).c_str(), -1, flags(!bound || s.modulating()));
  sub->AddItem(rangeItem("Set Max", s.rangeMaxText).c_str(), -1, flags(!bound || s.modulating()));
  if (s.modulatable && bound)
  {
    const auto because = [](const char* text, const char* reason) {
      return reason ? std::string(text) + " (" + reason + ")" : std::string(text);
    };
    const char* modulateOnly = s.modulating() ? nullptr : "Modulate mode only";
    // The missing Modulate mode is named before the lock, so only a modulating control is greyed
    // with "control locked".
    const char* depthReason = modulateOnly ? modulateOnly : controlDisabled ? "control locked" : nullptr;
    sub->AddItem(because("Set Depth", depthReason).c_str(), -1, flags(depthReason != nullptr));
    sub->AddItem(because("Bipolar", modulateOnly).c_str(), -1, flags(modulateOnly != nullptr, s.bipolar));
    sub->AddSeparator();
    // Only Absolute is greyed while note tracking holds the mode; Modulate stays selectable.
    sub->AddItem(because("Absolute", s.modeLocked ? "note tracking on" : nullptr).c_str(), -1,
                 flags(s.modeLocked, s.mode == 0));
    sub->AddItem("Modulate", -1, flags(false, s.mode == 1));
  }

  menu.AddItem(paramName, -1, Item::kTitle);
  menu.AddSeparator();
  // OnContextSelection subtracts this, so the submenu's items arrive at onCCMenuAction as 0, 1, 2
  // and so on.
  s.firstMenuItem = menu.FlatCount() + 1; // the submenu's items follow its entry
  menu.AddItem("MIDI CC", sub);
}

void drawBadge(IGraphics& g, const LearnableState& s, const IRECT& corner, double animationProgress,
               const IBlend* blend)
{
  if (!s.badgeEnabled || (s.cc == -1 && !s.learning))
    return;
  // The blink hides the badge while the fractional progress is 0.5 or more, which is the second
  // 250 ms of each 500 ms period.
  if (s.blinkOn && std::fmod(animationProgress, 1.0) >= 0.5)
    return; // the dark half of the blink
  const BadgePoint c = badgeCentre(s, corner);
  const float filled = s.badgeRadius + s.badgeRingWidth;
  // Pressed and hovered fill out to the ring's outer edge; the plain state draws only the ring, at
  // the badge radius.
  if (s.badgePressed)
    g.FillCircle(s.badgePressedColour, c.x, c.y, filled, blend);
  else if (s.badgeHovered)
  {
    g.FillCircle(s.badgeHoverFillColour, c.x, c.y, filled, blend);
    g.DrawCircle(s.badgeHoverRingColour, c.x, c.y, filled, blend, s.badgeRingWidth);
  }
  else
    g.DrawCircle(s.badgeRingColour, c.x, c.y, s.badgeRadius, blend, s.badgeRingWidth);
}

void drawBarOverlay(IGraphics& g, const LearnableState& s, const IRECT& rect, double v, const IColor& dotColour,
                    const IBlend* blend)
{
  if (!s.modulatable || s.cc == -1)
    return;
  const float w = s.overlayLineWidth;
  const float y = rect.B - w - 2.f;
  // In absolute mode only the range ends are marked, as upright ticks one badge diameter tall, and
  // only when the range is partial.
  if (s.mode != 1)
  {
    if (!partialRange(s))
      return;
    for (const double end : {s.rangeMin, s.rangeMax})
    {
      // Insets by half the line width so the ticks at 0 and at 1 stay inside the control.
      const float x = rect.L + w / 2.f + static_cast<float>(clamp01(end)) * (rect.W() - w);
      g.DrawLine(s.overlayColour, x, y, x, y - 2.f * s.badgeRadius, blend, w);
    }
    return;
  }
  // Maps 0..1 onto the width less 2 px at each edge; values outside are clamped to those edges.
  const auto X = [&](double u) { return rect.L + 2.f + static_cast<float>(clamp01(u)) * (rect.W() - 4.f); };
  // A drag in progress is drawn first, then the armed hint (a fixed ±0.25 at half opacity), then
  // the stored depth.
  if (s.depthDragActive)
    g.DrawLine(s.overlayColour, X(s.dragStartValue), y, X(s.dragStartValue + s.dragOffset), y, blend, w);
  else if (s.depthEditArmed)
    g.DrawLine(halfAlpha(s.overlayColour), X(v - 0.25), y, X(v + 0.25), y, blend, w);
  else if (s.depth != 0.0)
  {
    const auto [lo, hi] = modulationSpan(s, v);
    g.DrawLine(s.overlayColour, X(lo), y, X(hi), y, blend, w);
    // The dot is drawn only once the plug-in has pushed a modulated value; NaN means none.
    if (!std::isnan(s.modulatedValue))
      g.FillCircle(dotColour, X(s.modulatedValue), y, w / 2.f, blend);
  }
}

void drawKnobOverlay(IGraphics& g, const LearnableState& s, const KnobGeometry& knob, double v, const IBlend* blend)
{
  if (!s.modulatable || s.cc == -1)
    return;
  const float cx = knob.widget.MW();
  const float cy = knob.widget.MH();
  // rt is the radius of the track's centre line; the modulation arc sits at arcFraction of it, 0.8
  // by default.
  const float rt = std::min(knob.widget.W(), knob.widget.H()) / 2.f - knob.trackSize / 2.f;
  const float rm = rt * s.arcFraction;
  const auto angle = [&](double x) {
    // Maps 0..1 onto the knob's sweep: with the default -135..135, 0.5 maps to 0, straight up.
    return knob.startAngle + static_cast<float>(clamp01(x)) * (knob.endAngle - knob.startAngle);
  };
  const auto arc = [&](const IColor& colour, float a, float b) {
    // The angles are ordered so a negative depth, or a drag downward, still draws the arc.
    g.DrawArc(colour, cx, cy, rm, std::min(a, b), std::max(a, b), blend, s.overlayLineWidth);
  };
  if (s.mode != 1)
  {
    if (!partialRange(s))
      return;
    for (const double end : {s.rangeMin, s.rangeMax})
      g.DrawRadialLine(s.overlayColour, cx, cy, angle(end), rt, rt + 2.f * s.badgeRadius, blend, knob.pointerThickness);
    return;
  }
  if (s.depthDragActive)
    arc(s.overlayColour, angle(s.dragStartValue), angle(s.dragStartValue + s.dragOffset));
  else if (s.depthEditArmed)
  {
    const float sweepLo = std::min(knob.startAngle, knob.endAngle);
    const float sweepHi = std::max(knob.startAngle, knob.endAngle);
    // The hint's half-width is a fifth of the sweep, capped at 35 degrees: the default 270-degree
    // sweep gives 54, so 35.
    const float h = std::min(0.2f * (sweepHi - sweepLo), kHintArcMaxDegrees);
    arc(halfAlpha(s.overlayColour), std::max(angle(v) - h, sweepLo), std::min(angle(v) + h, sweepHi));
  }
  else if (s.depth != 0.0)
  {
    const auto [lo, hi] = modulationSpan(s, v);
    arc(s.overlayColour, angle(lo), angle(hi));
    if (!std::isnan(s.modulatedValue))
    {
      // The knob's angles have 0 at the top, hence the -90: angle 0 gives p = -π/2, a point at
      // (cx, cy - rm) straight above the centre.
      const double p = (angle(s.modulatedValue) - 90.0) * std::numbers::pi / 180.0;
      g.FillCircle(knob.pointerColour, cx + rm * static_cast<float>(std::cos(p)),
                   cy + rm * static_cast<float>(std::sin(p)), s.overlayLineWidth / 2.f, blend);
    }
  }
}

std::string formatOctaves(double octaves)
{
  // Rounds to whole cents once and derives every field from that: 1.0375 octaves is 1245 cents,
  // shown as "+1oct 0st 45ct".
  const long cents = std::lround(std::abs(octaves) * 1200.0);
  if (cents == 0)
    return "0";
  const long oct = cents / 1200;
  const long semis = (cents % 1200) / 100;
  std::string text = octaves < 0.0 ? "-" : "+";
  if (oct != 0)
    text += std::to_string(oct) + "oct ";
  // Semitones are shown whenever octaves are, even when they are 0, so "+1oct 0st 5ct" keeps its
  // fields.
  if (oct != 0 || semis != 0)
    text += std::to_string(semis) + "st ";
  return text + std::to_string(cents % 100) + "ct";
}

void sendCCAction(ICcActions* actions, CCMessageTag action, int32_t param)
{
  if (!actions)
    return;
  // kCCTarget goes first because the range edits apply to the parameter the last kCCTarget named.
  actions->ccAction(kCCTarget, param);
  actions->ccAction(action, param);
}

std::string paramDisplay(const IParam& param, double value, bool normalized)
{
  WDL_String text;
  param.GetDisplay(value, normalized, text);
  return text.Get();
}

void ICCMediator::setUpLearnable(LearnableState& s) const
{
  // Only parameters with a kCcModParams row get the modulation overlay, its colour and the
  // frequency flag; the frequency flag makes a depth drag show the octave bubble.
  const int row = ccModRow(s.param);
  if (row >= 0)
  {
    s.modulatable = true;
    if (modulationColour)
      s.overlayColour = *modulationColour;
    s.frequencyRow = kCcModParams[static_cast<size_t>(row)].isFrequency;
  }
  // The hook and the action receiver come from the mediator, so every learnable control reports to
  // the same places.
  s.clickHook = disabledPressHook();
  s.actions = ccActions();
  s.badgeEnabled = true;
  if (accentColour)
    s.badgePressedColour = *accentColour;
}

} // namespace yarvo::midi_cc
