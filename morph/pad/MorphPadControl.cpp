// The morph pad: construction, settings, drawing and the toolbar actions. Input is in
// MorphPadInput.cpp.
#include "morph/pad/MorphPadControl.h"

#include "files/Preferences.h"
#include "framework/graphics/IGraphics.h"
#include "morph/MorphState.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace yarvo::morph
{

using yarvo::ui::GlyphText;
using yarvo::ui::makeGlyphText;

namespace
{

// Rounds half away from zero through std::lround, so 103.5 becomes 104.
int nint(float v) { return static_cast<int>(std::lround(v)); }

} // namespace

// Turns a level from 0 to 1 into a short label with at most two significant digits and no leading
// zero, so 0.5 prints as ".5" and 0.25 as ".25". NaN fails the first test and prints "0". A value
// that fmt writes in exponent form does not start with "0." and keeps that form.
std::string formatLevel(float v)
{
  if (!(v > 0.f))
    return "0";
  if (v >= 1.f)
    return "1";
  std::string s = fmt::format("{:.2g}", v);
  if (s.rfind("0.", 0) == 0)
    s.erase(0, 1);
  return s;
}

// Keeps the model and its state as pointers, so the model must outlive the control. OnResize runs
// last so that the geometry and the zones match the bounds before the first draw.
MorphPadControl::MorphPadControl(const IRECT& bounds, std::initializer_list<int> params, IMorphPadModel& model,
                                 const IVStyle& style)
  : IControl(bounds, params),
    IVectorBase(style),
    mModel(&model),
    mState(&model.state()),
    mGeometry(model),
    mZones(bounds)
{
  AttachIControl(this, "");
  SetLabelStr("");
  OnResize();
}

// Geometry and zones are both derived from mRECT, so each resize must rebuild both, or hit tests
// and drawing would use the old rectangle.
void MorphPadControl::OnResize()
{
  mGeometry.updateGeometry(mRECT);
  mZones = MorphPadZones(mRECT);
}

// While the morph marker is being dragged, host values are ignored so they cannot pull the marker
// away from the mouse. Otherwise the control is marked dirty only when the value really changed.
void MorphPadControl::SetValueFromDelegate(double value, int valIdx)
{
  if (mMorphDragging)
    return;
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

// ---- setters ----

void MorphPadControl::setLineBrightness(float v)
{
  // A non-finite value keeps the current brightness, and anything else is clamped to 0..1.
  mRenderer.lineBrightness = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : mRenderer.lineBrightness;
}

void MorphPadControl::setIsoLevels(int levels) { mRenderer.setIsoLevels(levels); }

void MorphPadControl::setGridStep(float v)
{
  // Same rule as the brightness: a non-finite step is ignored, and the rest is clamped to the
  // preferences' grid step range.
  mRenderer.gridStep =
      std::isfinite(v) ? std::clamp(v, MorphViewPrefs::kMinGridStep, MorphViewPrefs::kMaxGridStep) : mRenderer.gridStep;
}

// ---- colours ----

IColor MorphPadControl::backgroundColor() const { return GetColor(kBG); }
// Each role colour comes from the style's override when it is set, and from the control's palette
// otherwise.
IColor MorphPadControl::frameRoleColor() const { return mStyle.frameColor.value_or(GetColor(kFR)); }
IColor MorphPadControl::accentRoleColor() const { return mStyle.accentColor.value_or(GetColor(kX1)); }
IColor MorphPadControl::markerRoleColor() const { return mStyle.markerColor.value_or(GetColor(kX1)); }
IColor MorphPadControl::buttonColor() const { return mStyle.barColor.value_or(backgroundColor()); }
IColor MorphPadControl::hoverColor() const { return mStyle.barFillColor.value_or(GetColor(kHL)); }

IColor MorphPadControl::lineGrey() const
{
  // Uses the same 45..162 grey range as the renderer's greyLow and greyHigh, so labels match the
  // field lines: brightness 0.5 gives 45 + 58.5 = 103.5, which rounds to 104.
  const int g = nint(45.f + 117.f * mRenderer.lineBrightness);
  return IColor(255, g, g, g);
}

IColor MorphPadControl::ringGrey() const
{
  // The inactive rings are never darker than the field lines. The red channel of the frame
  // override serves as the floor, or 100 without one.
  const int q = std::max(lineGrey().R, mStyle.frameColor ? mStyle.frameColor->R : 100);
  return IColor(255, q, q, q);
}

// ---- what is shown ----

uint32_t MorphPadControl::displayedSelection() const
{
  // While a press has not settled yet (mPendingSelect is 0 or more), this previews the result. A
  // plain click shows only that point, and shift toggles it in the current selection: selection
  // 0b110 with point 2 pending under shift gives 0b100 ^ 0b110 = 0b010.
  if (mPendingSelect < 0)
    return mState->selection;
  uint32_t m = 1u << mPendingSelect;
  if (mPendingShift)
    m ^= mState->selection;
  return m & kAllPointsMask;
}

MorphPadControl::XYLearnInfo MorphPadControl::learnInfo() const
{
  // Without a callback, the default info is returned.
  return mCallbacks.xyLearnInfo ? mCallbacks.xyLearnInfo() : XYLearnInfo{};
}

std::array<std::string, 2> MorphPadControl::statusLines() const
{
  // Counts the points in the previewed selection, so the wording follows a press before it is
  // committed. It says "moving" only outside settings mode with the sound lock on.
  const uint32_t s = displayedSelection();
  const int k = std::popcount(s);
  const bool moving = !mState->settingsMode && mState->lockSound;
  const char* word = moving ? "moving" : "editing";
  if (k == 1)
  {
    // With exactly one bit set, the count of trailing zeros is that point's index.
    const int i = std::countr_zero(s);
    if (i == kTeleportPoint)
      return {fmt::format("{} teleport point (never saved on exit)", word), ""};
    return {fmt::format("{} morph point #{}", word, i), ""};
  }
  if (k >= 2)
    return {fmt::format("{} {} morph points", word, k), ""};
  // Empty selection: the hint depends on whether both locks are on.
  if (mState->bothLocksOn())
    return {"click anywhere to move the morph", ""};
  return {moving ? "click a point to pick it for moving," : "click a point to edit its sound,",
          "try shift + click and shift + A"};
}

GlyphText MorphPadControl::selectionHeader() const
{
  // Gives "#-" when nothing is selected, the number for an edit point above 0, the teleport glyph
  // for edit point 0, and "#N" when there is a selection but the edit point is negative.
  const int e = mState->rig.editPoint;
  if (mState->selection == 0)
    return makeGlyphText("#-");
  if (e > 0)
    return makeGlyphText(fmt::format("#{}", e));
  if (e == 0)
    return makeGlyphText(mStyle.teleportGlyph, mStyle.teleportGlyphFont);
  return makeGlyphText("#N");
}

// Fills info as a side effect. The rectangle is empty when there is no callback, or when nothing
// is being learned and neither CC is assigned. Otherwise it is a 96 x 20 box, 6 px in from the top
// right. On a pad narrower than 282 px it moves to the left edge: at width 250, r.L + 180 passes
// r.R - 102, so x0 = r.L + 6.
IRECT MorphPadControl::learnAreaRect(XYLearnInfo& info) const
{
  if (!mCallbacks.xyLearnInfo)
    return {};
  info = mCallbacks.xyLearnInfo();
  if (info.learning == XyLearn::off && info.ccX < 0 && info.ccY < 0)
    return {};
  const IRECT& r = mRECT;
  float x0 = r.R - 102.f;
  if (r.L + 180.f > r.R - 102.f)
    x0 = r.L + 6.f;
  return {x0, r.T + 6.f, x0 + 96.f, r.T + 26.f};
}

// ---- toolbar ----

bool MorphPadControl::isActionEnabled(int action) const
{
  // Copying and saving need an edit point, and actions that act on the selection need at least one
  // selected point. Each callback-backed action is enabled only when its callback is set. PasteRig
  // reads the cached clipboard check instead of asking the clipboard.
  const int n = std::popcount(mState->selection);
  const int e = mState->rig.editPoint;
  switch (action)
  {
    case CopySound: return e >= 0;
    case PasteSound: return n > 0 && mHasSoundClipboard;
    case LoadSound: return n > 0 && mCallbacks.onLoadPointsFromFile != nullptr;
    case SavePoint: return e >= 0 && mCallbacks.onSavePointToFile != nullptr;
    case Bake: return n > 0;
    case SaveBlend: return mCallbacks.onSaveBlendToFile != nullptr;
    case CopyRig: return mCallbacks.onCopyRigToClipboard != nullptr;
    case PasteRig: return mCallbacks.onPasteRigFromClipboard != nullptr && mCanPasteCache;
    case ImportRig: return mCallbacks.onImportRig != nullptr;
    case ExportRig: return mCallbacks.onExportRig != nullptr;
    case Undo: return mCallbacks.canUndo && mCallbacks.canUndo();
    case Redo: return mCallbacks.canRedo && mCallbacks.canRedo();
    default: return false;
  }
}

void MorphPadControl::runAction(int action)
{
  // Calls callbacks without testing them and indexes points with the edit point, so it relies on
  // isActionEnabled having passed, as startFlashAnimation checks first.
  const unsigned selection = mState->selection;
  const int e = mState->rig.editPoint;
  switch (action)
  {
    case CopySound:
      mSoundClipboard = mState->rig.points[static_cast<size_t>(e)].values;
      mHasSoundClipboard = true;
      if (mCallbacks.onCopyPointSound)
        mCallbacks.onCopyPointSound(e);
      break;
    case PasteSound: pasteIntoSelectedPoints(selection, mSoundClipboard, Clipboard); break;
    case LoadSound: mCallbacks.onLoadPointsFromFile(selection); break;
    case SavePoint: mCallbacks.onSavePointToFile(e); break;
    case Bake: {
      if (mCallbacks.onBake) // the sound heard, filter shapes included
      {
        mCallbacks.onBake(selection);
        break;
      }
      // Without a bake callback, the rig's own blend at the marker's current x and y is written
      // into the selected points.
      Values blend{};
      mState->rig.blendAt(GetValue(0), GetValue(1), blend);
      pasteIntoSelectedPoints(selection, blend, Blend);
      break;
    }
    case SaveBlend: mCallbacks.onSaveBlendToFile(); break;
    case CopyRig: mCallbacks.onCopyRigToClipboard(); break;
    case PasteRig: mCallbacks.onPasteRigFromClipboard(); break;
    case ImportRig: mCallbacks.onImportRig(); break;
    case ExportRig: mCallbacks.onExportRig(); break;
    case Undo:
      if (mCallbacks.onUndo)
        mCallbacks.onUndo();
      break;
    case Redo:
      if (mCallbacks.onRedo)
        mCallbacks.onRedo();
      break;
    default: break;
  }
}

void MorphPadControl::startFlashAnimation(int action)
{
  // The paste check is refreshed before the enabled test, so a click sees the current clipboard
  // rather than the value cached up to 20 draws ago.
  if (action == PasteRig && mCallbacks.canPasteRig)
    mCanPasteCache = mCallbacks.canPasteRig();
  if (!isActionEnabled(action))
    return;
  // Clears any pulse so that only the button flash shows. The flash level falls linearly from 1 to
  // 0 over kFlashMs.
  mPulseKind = 0;
  mPulseLevel = 0.f;
  mFlashAction = action;
  mFlashLevel = 1.f;
  startLevelAnimation(
      &MorphPadControl::mFlashLevel, [](double t) { return 1.0 - t; }, kFlashMs);
  // The action runs after the flash has started, so the button lights up even if the action
  // changes the state.
  runAction(action);
  SetDirty(false);
}

void MorphPadControl::pasteIntoSelectedPoints(unsigned mask, const Values& values, PointSoundSource source)
{
  // A sound callback takes over the whole paste. Without one, each point whose bit is set in mask
  // gets the values in the pad's rig, and the selection is reported afterwards.
  if (mCallbacks.onPointSound)
  {
    mCallbacks.onPointSound(mask, values, source);
    return;
  }
  for (int k = 0; k < kNumPoints; ++k)
    if (mask & (1u << k))
      mModel->padRig().points[static_cast<size_t>(k)].values = values;
  reportSelection(mask);
  SetDirty(false);
}

GlyphText MorphPadControl::actionFace(int action) const
{
  switch (action)
  {
    case CopySound: return mStyle.copyIcon;
    case PasteSound: return mStyle.clipIcon;
    case LoadSound: return mStyle.fileIcon;
    case SavePoint: return mStyle.saveIcon;
    // The bake button shows its target after the icon: the edit point's number, the teleport
    // glyph, "#-" or "#N".
    case Bake: return mStyle.nextIcon + selectionHeader();
    case SaveBlend: return mStyle.saveIcon;
    case CopyRig: return mStyle.copyIcon;
    case PasteRig: return mStyle.clipIcon;
    case ImportRig: return mStyle.fileIcon;
    case ExportRig: return mStyle.saveIcon;
    case Undo: return mStyle.undoIcon;
    case Redo: return mStyle.redoIcon;
    default: return {};
  }
}

// ---- drawing ----

void MorphPadControl::glyphs(IGraphics& g, const GlyphText& t, const IRECT& r, const IText& style,
                             const IBlend* blend) const
{
  // A null blend falls back to the control's own blend.
  yarvo::ui::drawGlyphText(g, t, r, style, blend ? blend : &mBlend, mStyle.iconGap);
}

void MorphPadControl::Draw(IGraphics& g)
{
  IText textStyle = GetStyle().valueText;
  textStyle.mAlign = EAlign::Center;
  textStyle.mVAlign = EVAlign::Middle;
  IText pointText = textStyle;
  // Point numbers grow with the point scale: a scale of 1 or less keeps the size, 1.5 gives 1.25
  // times, and 2 or more gives 1.5 times.
  const float ps = static_cast<float>(mState->pointScale);
  pointText.mSize *= 1.f + 0.5f * std::clamp(ps - 1.f, 0.f, 1.f);

  // The order is the painting order, each layer above the one before: field, labels, settings-mode
  // panels, points, marker, buttons, learn box and status text on top.
  g.FillRect(backgroundColor(), mRECT, &mBlend);
  g.DrawRect(frameRoleColor(), mRECT, &mBlend, 1.f);
  // A point drag changes the field on every event: its frames sample the field more coarsely, and
  // the full picture comes back with the first frame after the release.
  const bool pointDragging = mPressedPoint >= 0 && mPressMoved && !mMorphDragging;
  // The drag flag and the spacing must be set before update, because the renderer's key compares
  // the sample spacing. The change of spacing at press and release is what triggers the coarse and
  // full recomputations.
  mRenderer.dragging = pointDragging;
  mRenderer.sampleSpacing =
      pointDragging ? MorphFieldRenderer::dragSampleSpacing(mState->rig.clampedModel()) : kSampleSpacing;
  mRenderer.update(*mState, mRECT);
  mRenderer.draw(g, &mBlend);
  drawLevelLabels(g, textStyle);
  if (mState->settingsMode)
  {
    drawWeightsPanel(g, textStyle);
    drawSettingsBars(g, textStyle);
    drawToolbar(g, textStyle);
  }
  drawPoints(g, pointText);
  drawMarker(g);
  drawSettingsButton(g, textStyle);
  drawLockButtons(g, textStyle);
  drawLearnArea(g, textStyle);
  drawStatusLines(g, textStyle);
}

void MorphPadControl::drawLevelLabels(IGraphics& g, const IText& textStyle) const
{
  // Labels are skipped when contours or labels are off, or when the brightness is at the
  // renderer's own no-draw threshold of 0.001.
  if (!mRenderer.showContours || !mRenderer.showLabels || mRenderer.lineBrightness <= 0.001f ||
      mRenderer.labels().empty())
    return;
  IText style = textStyle;
  style.mSize = mRenderer.labelSize;
  style.mFGColor = lineGrey();
  for (const FieldLabel& label : mRenderer.labels())
  {
    const PadPos p = mGeometry.toScreen(label.x, label.y);
    const std::string text = formatLevel(label.level);
    // The plate grows with the text so that the level is never cut short.
    IRECT measured;
    // The plate is 12 px tall and at least 16 px wide. Its half width is half the text width plus
    // 1, so 20 px of text gives a 22 px plate.
    const float half = std::max(8.f, 0.5f * g.MeasureText(style, text.c_str(), measured) + 1.f);
    const IRECT r{p.x - half, p.y - 6.f, p.x + half, p.y + 6.f};
    g.FillRoundRect(backgroundColor(), r, 2.f, &mBlend);
    g.DrawText(style, text.c_str(), r, &mBlend);
  }
}

// Points 1 to 5 are always shown, even when inactive, and any other point only when active. Active
// points are filled discs of radius D, and inactive ones are grey rings of half that radius. A
// background-coloured outline separates each from the field lines beneath.
void MorphPadControl::drawPoints(IGraphics& g, const IText& pointText) const
{
  const MorphRig& rig = mState->rig;
  const uint32_t shown = displayedSelection();
  const float D = mGeometry.discRadius();
  const float D0 = mGeometry.teleportRadius();
  const IColor bg = backgroundColor();
  const IColor accent = accentRoleColor();
  const IColor styleFrame = GetColor(kFR);
  const auto visible = [&](int i) { return rig.points[static_cast<size_t>(i)].active || (i >= 1 && i <= 5); };
  const auto number = [&](int i, PadPos c) {
    const std::string text = std::to_string(i);
    g.DrawText(pointText, text.c_str(), IRECT{c.x - D, c.y - D, c.x + D, c.y + D}, &mBlend);
  };

  for (int i = 1; i < kNumPoints; ++i)
  {
    if (!visible(i))
      continue;
    const PadPos c = mGeometry.pointScreenPos(i);
    if (rig.points[static_cast<size_t>(i)].active)
    {
      g.FillCircle(accent, c.x, c.y, D, &mBlend);
      g.DrawCircle(bg, c.x, c.y, D, &mBlend, 1.f);
    }
    else
    {
      g.DrawCircle(ringGrey(), c.x, c.y, D / 2.f, &mBlend, 1.f);
      g.DrawCircle(bg, c.x, c.y, D / 2.f + 1.f, &mBlend, 1.f);
    }
    // Numbers are drawn here and again after the selection rings, so a 2 px ring never covers a
    // number.
    number(i, c);
  }

  // Point 0, the teleport point.
  const PadPos c0 = mGeometry.teleportScreenPos();
  const bool active0 = rig.points[0].active;
  const bool selected0 = (shown & 1u) != 0;
  if (active0)
  {
    g.FillCircle(accent, c0.x, c0.y, D0, &mBlend);
    g.DrawCircle(bg, c0.x, c0.y, D0, &mBlend, 1.f);
  }
  // A selected teleport point gets the frame-coloured ring whether it is active or not. The grey
  // ring and the outer separating ring appear only when it is neither selected nor active.
  if (selected0)
    g.DrawCircle(styleFrame, c0.x, c0.y, D0, &mBlend, 2.f);
  else if (!active0)
    g.DrawCircle(ringGrey(), c0.x, c0.y, D0, &mBlend, 1.f);
  if (!selected0 && !active0)
    g.DrawCircle(bg, c0.x, c0.y, D0 + 1.f, &mBlend, 1.f);
  if (!mStyle.teleportGlyph.empty())
  {
    IText t = pointText;
    if (!mStyle.teleportGlyphFont.empty())
      t = yarvo::ui::glyphRunText(pointText, {mStyle.teleportGlyph, mStyle.teleportGlyphFont});
    g.DrawText(t, mStyle.teleportGlyph.c_str(), IRECT{c0.x - D0, c0.y - D0, c0.x + D0, c0.y + D0}, &mBlend);
  }

  // Selection rings.
  for (int i = 1; i < kNumPoints; ++i)
  {
    if (!visible(i) || !(shown & (1u << i)))
      continue;
    const PadPos c = mGeometry.pointScreenPos(i);
    const bool active = rig.points[static_cast<size_t>(i)].active;
    g.DrawCircle(styleFrame, c.x, c.y, active ? D : D / 2.f, &mBlend, 2.f);
    number(i, c);
  }

  // Pulse rings that close in on the active points.
  if (mPulseKind == kPulsePoints && mPulseLevel > 0.f)
  {
    // Each ring sits 6 * (1 - level) px outside its disc, with opacity equal to the level, capped
    // at 1. At level 0.5 it is 3 px out at half opacity. The teleport point uses its own radius.
    const IBlend blend(EBlend::Default, std::min(1.f, mPulseLevel));
    for (int i = 0; i < kNumEditablePoints; ++i)
    {
      if (!rig.points[static_cast<size_t>(i)].active)
        continue;
      const float r = i == kTeleportPoint ? D0 : D;
      const PadPos c = mGeometry.pointScreenPos(i);
      g.DrawCircle(accent, c.x, c.y, r + 6.f * (1.f - mPulseLevel), &blend, 2.f);
    }
  }
}

void MorphPadControl::drawMarker(IGraphics& g) const
{
  // The marker sits at the control's two values, mapped to pixels by the geometry.
  const PadPos c = mGeometry.markerScreenPos(GetValue(0), GetValue(1));
  const float Dm = mGeometry.markerRadius();
  g.FillCircle(markerRoleColor(), c.x, c.y, Dm, &mBlend);
  g.DrawCircle(GetColor(kFR), c.x, c.y, Dm, &mBlend, 1.5f);
}

void MorphPadControl::drawSettingsButton(IGraphics& g, const IText& textStyle) const
{
  // Filled with the accent colour in settings mode, with the hover colour when hovered outside it.
  // The icon is the lock in settings mode and the edit icon otherwise.
  const IRECT r = mZones.settingsButtonRect();
  if (mState->settingsMode)
    g.FillRect(accentRoleColor(), r, &mBlend);
  else if (mSettingsHover)
    g.FillRect(hoverColor(), r, &mBlend);
  glyphs(g, mState->settingsMode ? mStyle.lockIcon : mStyle.editIcon, r, textStyle);
}

void MorphPadControl::drawLockButtons(IGraphics& g, const IText& textStyle) const
{
  // Without a locked glyph, no lock button is drawn at all. Button 0 is the position lock and
  // button 1 the sound lock. In settings mode the sound lock is drawn unlocked, at 45 % weight and
  // with no hover, since locked is forced false there.
  if (mStyle.lockedGlyph.empty())
    return;
  IText glyphStyle = textStyle;
  glyphStyle.mSize = 15.f;
  if (!mStyle.lockGlyphFont.empty())
    glyphStyle = yarvo::ui::glyphRunText(glyphStyle, {mStyle.lockedGlyph, mStyle.lockGlyphFont});
  for (int i = 0; i < 2; ++i)
  {
    const IRECT r = mZones.lockButtonRect(i);
    if (r.Empty())
      continue;
    const bool inert = i == 1 && mState->settingsMode;
    const bool locked = i == 0 ? mState->lockPosition : (!mState->settingsMode && mState->lockSound);
    if (!inert && mHoveredLock == i)
      g.FillRect(hoverColor(), r, &mBlend);
    const bool flashing = mPulseLevel > 0.f &&
        ((i == 0 && mPulseKind == kPulsePositionLock) || (i == 1 && mPulseKind == kPulseSoundLock));
    const IBlend flash(EBlend::Default, std::min(1.f, mPulseLevel));
    // A flash fills the button with the glyph colour, then redraws the glyphs in the button colour
    // at the flash opacity, so the glyphs appear inverted while it fades.
    if (flashing)
      g.FillRect(glyphStyle.mFGColor, r, &flash);
    IBlend blend = mBlend;
    if (inert)
      blend.mWeight *= 0.45f;
    // The lock in the left 60 % of the button, its mark in the right 60 %.
    const float w = r.W() * 0.6f;
    const IRECT lockArea{r.L, r.T, r.L + w, r.B};
    // The two 60 % areas overlap in the middle 20 % of the button.
    const IRECT markArea{r.R - w, r.T, r.R, r.B};
    const std::string& lockGlyph = locked ? mStyle.lockedGlyph : mStyle.unlockedGlyph;
    const std::string& mark = i == 0 ? mStyle.positionMark : mStyle.soundMark;
    const auto drawGlyphs = [&](const IText& style, const IBlend* b) {
      if (!lockGlyph.empty())
        g.DrawText(style, lockGlyph.c_str(), lockArea, b);
      if (!mark.empty())
        g.DrawText(style, mark.c_str(), markArea, b);
    };
    drawGlyphs(glyphStyle, &blend);
    if (flashing)
    {
      IText inverted = glyphStyle;
      inverted.mFGColor = buttonColor();
      drawGlyphs(inverted, &flash);
    }
  }
}

void MorphPadControl::drawLearnArea(IGraphics& g, const IText& textStyle) const
{
  XYLearnInfo info;
  const IRECT r = learnAreaRect(info);
  if (r.Empty())
    return;
  // A negative CC number means it is unassigned and shows as "-". The box is filled with the
  // accent colour only while learning X or Y.
  const auto cc = [](int32_t v) { return v < 0 ? std::string("-") : std::to_string(v); };
  std::string text;
  if (info.learning == XyLearn::x)
    text = "learn X..";
  else if (info.learning == XyLearn::y)
    text = "learn Y..";
  else
    text = fmt::format("XY {}/{}", cc(info.ccX), cc(info.ccY));
  if (info.learning != XyLearn::off)
    g.FillRect(accentRoleColor(), r, &mBlend);
  g.DrawText(textStyle, text.c_str(), r, &mBlend);
}

void MorphPadControl::drawStatusLines(IGraphics& g, const IText& textStyle) const
{
  // The lines are centred on the pad when the band of the widest line plus 6 px each side is clear
  // of the left column (pad.L + 6 to + 174, where the weights panel sits) and of the learn box.
  // Otherwise they are centred in the widest free gap between these blocks and the pad's edges.
  const std::array<std::string, 2> lines = statusLines();
  const IRECT& pad = mRECT;
  float w = 0.f;
  for (const std::string& line : lines)
  {
    if (line.empty())
      continue;
    IRECT measured = pad;
    w = std::max(w, g.MeasureText(textStyle, line.c_str(), measured));
  }
  const float cx = (pad.L + pad.R) / 2.f;
  const float bandL = cx - (w / 2.f + 6.f), bandR = cx + (w / 2.f + 6.f);
  std::array<std::pair<float, float>, 2> blocks{{{pad.L + 6.f, pad.L + 174.f}, {0.f, 0.f}}};
  int blockCount = 1;
  XYLearnInfo info;
  const IRECT learn = learnAreaRect(info);
  if (!learn.Empty())
    blocks[static_cast<size_t>(blockCount++)] = {learn.L, learn.R};
  bool overlaps = false;
  for (int b = 0; b < blockCount; ++b)
    overlaps =
        overlaps || (bandL < blocks[static_cast<size_t>(b)].second && blocks[static_cast<size_t>(b)].first < bandR);
  float left = pad.L, right = pad.R;
  if (overlaps)
  {
    // Blocks are sorted by their left edge so the gaps are found in one pass. On a pad from 0 to
    // 600 with blocks 6..174 and 498..594, the gaps are 6, 324 and 6 px wide, so the text runs
    // from 180 to 492.
    std::sort(blocks.begin(), blocks.begin() + blockCount);
    float cursor = pad.L, bestL = pad.L, bestR = pad.L;
    bool haveGap = false;
    for (int b = 0; b < blockCount; ++b)
    {
      const auto [start, end] = blocks[static_cast<size_t>(b)];
      if (!haveGap || start - cursor > bestR - bestL)
      {
        bestL = cursor;
        bestR = start;
        haveGap = true;
      }
      cursor = std::max(cursor, end);
    }
    if (pad.R - cursor > bestR - bestL)
    {
      bestL = cursor;
      bestR = pad.R;
    }
    left = bestL + 6.f;
    right = bestR - 6.f;
  }
  for (int j = 0; j < 2; ++j)
  {
    if (lines[static_cast<size_t>(j)].empty())
      continue;
    // Line j takes the 20 px row starting 20 * j below the pad's top.
    const IRECT r{left, pad.T + 20.f * static_cast<float>(j), right, pad.T + 20.f * static_cast<float>(j + 1)};
    g.DrawText(textStyle, lines[static_cast<size_t>(j)].c_str(), r, &mBlend);
  }
}

// Draws a bar for the weight of each active point at the marker, in index order, and returns early
// when none is active. Bars are clamped to 0..1 and rise hb pixels at weight 1 from the baseline
// m.
void MorphPadControl::drawWeightsPanel(IGraphics& g, const IText& textStyle) const
{
  const MorphRig& rig = mState->rig;
  std::array<int, kNumPoints> listed{};
  int a = 0;
  for (int i = 0; i < kNumPoints; ++i)
    if (rig.points[static_cast<size_t>(i)].active)
      listed[static_cast<size_t>(a++)] = i;
  if (a == 0)
    return;
  Weights weights{};
  rig.weightsAt(GetValue(0), GetValue(1), weights);

  const IRECT& pad = mRECT;
  const float S = textStyle.mSize;
  const float s = mZones.toolbarGap();
  const float x0 = pad.L + 6.f, x1 = x0 + 168.f;
  const float pt = pad.T + 52.f + s;
  // With more than 10 points, the labels need two rows of text height S. The bar height hb shrinks
  // by the same amount so the panel keeps its height.
  const float lh = a > 10 ? 2.f * S + 0.5f : 20.f;
  const float hb = 69.f - (lh - 20.f);
  const float m = pt + 89.f - lh;
  const float o = x0 + (x1 - x0) / 8.f;
  // Columns share the space right of o, which leaves the first eighth for the level numbers. Bars
  // are at most 24 px wide with 6 px between them. With 4 points a column is 147 / 4 = 36.75 px
  // and the bar 24 px. With 17 points the column is about 8.6 px and the bar about 2.6 px.
  const float A = (x1 - o) / static_cast<float>(a);
  const float hw = std::min(24.f, A - 6.f) / 2.f;
  const IColor bar = hoverColor();
  // Guides are the bar colour brightened by 30 per channel, capped at 255.
  const IColor guide(bar.A, std::min(255, bar.R + 30), std::min(255, bar.G + 30), std::min(255, bar.B + 30));
  const IColor bg = backgroundColor();

  // The backdrop has alpha 210, so the field shows faintly through the panel.
  g.FillRect(IColor(210, bg.R, bg.G, bg.B), IRECT{x0 - 5.f, pt - 5.f, x1 + 5.f, pt + 94.f}, &mBlend);
  const std::vector<float> divisions = mRenderer.levelDivisions();
  for (float v : divisions)
    g.DrawLine(guide, o, m - hb * v, x1, m - hb * v, &mBlend, 1.f);
  int row = 0;
  for (int i = 0; i < a; ++i)
  {
    const int p = listed[static_cast<size_t>(i)];
    const float u = o + (static_cast<float>(i) + 0.5f) * A;
    const float w = static_cast<float>(std::clamp(weights[static_cast<size_t>(p)], 0.0, 1.0));
    g.FillRect(bar, IRECT{u - hw, m - hb * w, u + hw, m}, &mBlend);

    IText style = textStyle;
    IRECT r{u - A / 2.f, m, u + A / 2.f, m + 20.f};
    // Label rows alternate between 0 and 1 for ordinary points. The teleport point always takes
    // row 1 and leaves the alternation unchanged.
    if (a > 10)
    {
      int E = 1;
      if (p != kTeleportPoint)
      {
        E = row;
        row ^= 1;
      }
      const float top = m + (S + 0.5f) * static_cast<float>(E);
      r = IRECT{u - 0.9f * A, top, u + 0.9f * A, top + S};
      style.mVAlign = E == 0 ? EVAlign::Bottom : EVAlign::Top;
    }
    if (p == kTeleportPoint)
    {
      if (!mStyle.teleportGlyphFont.empty())
        style = yarvo::ui::glyphRunText(style, {mStyle.teleportGlyph, mStyle.teleportGlyphFont});
      if (!mStyle.teleportGlyph.empty())
        g.DrawText(style, mStyle.teleportGlyph.c_str(), r, &mBlend);
    }
    else
      g.DrawText(style, std::to_string(p).c_str(), r, &mBlend);
  }
  IText levelStyle = textStyle;
  levelStyle.mSize = 0.7f * S;
  levelStyle.mFGColor = guide;
  levelStyle.mAlign = EAlign::Far;
  levelStyle.mVAlign = EVAlign::Middle;
  for (float v : divisions)
  {
    const float y = m - hb * v;
    // Each division's value is right-aligned just left of the bars, at the height of its guide.
    g.DrawText(levelStyle, formatLevel(v).c_str(), IRECT{x0, y - 0.7f * S, o - 2.f, y + 0.7f * S}, &mBlend);
  }
}

void MorphPadControl::drawSettingsBars(IGraphics& g, const IText& textStyle)
{
  // The bars are rebuilt from the current settings on every draw, so they show values set
  // elsewhere, such as through setIsoLevels.
  const auto bars = settingsBars(mZones, mState->rig.sigma, mRenderer.lineBrightness, mRenderer.isoLevels(),
                                 mRenderer.levelCount(), mRenderer.gridStep);
  SettingsBarLook look;
  look.background = buttonColor();
  look.fill = hoverColor();
  look.hoverFill = accentRoleColor();
  look.hoverValid = mHoverValid;
  look.hoverX = mHoverX;
  look.hoverY = mHoverY;
  const BarIconDrawer drawIcon = [this](IGraphics& gr, BarIcon icon, const std::string& text, const IRECT& r,
                                        const IText& style) {
    const GlyphText& face = icon == BarIcon::Contrast ? mStyle.contrastIcon : mStyle.linesIcon;
    glyphs(gr, face + makeGlyphText(text), r, style);
  };
  drawFieldSettings(g, bars, textStyle, look, drawIcon, &mBlend);
}

void MorphPadControl::drawToolbar(IGraphics& g, const IText& textStyle)
{
  // The clipboard is asked at most every 20th draw, and only while the paste button is on show:
  // reading it parses the whole clipboard text.
  if (mCallbacks.canPasteRig && !mZones.toolbarButtonRect(PasteRig).Empty())
  {
    // The countdown starts at its default of zero or below, so the first draw checks the clipboard
    // at once.
    if (--mCanPasteCountdown <= 0)
    {
      mCanPasteCache = mCallbacks.canPasteRig();
      mCanPasteCountdown = 20;
    }
  }
  const GlyphText colon = makeGlyphText(":");
  // The three row labels show the selection header, the XY icon and the morph icon, each followed
  // by a colon.
  const GlyphText labels[3] = {selectionHeader() + colon, mStyle.xyIcon + colon, mStyle.morphIcon + colon};
  for (int r = 0; r < 3; ++r)
  {
    const IRECT cell = mZones.toolbarLabelRect(r);
    if (!cell.Empty())
      glyphs(g, labels[r], cell, textStyle);
  }
  for (int action : kToolbarButtons)
  {
    const IRECT r = mZones.toolbarButtonRect(action);
    if (r.Empty())
      continue;
    const bool enabled = isActionEnabled(action);
    // A disabled button shows no hover and draws its face in the highlight colour. The flash needs
    // an accent colour in the style, so without one clicks do not flash.
    g.FillRect(enabled && mHoveredButton == action ? hoverColor() : buttonColor(), r, &mBlend);
    if (mFlashAction == action && mFlashLevel > 0.f && mStyle.accentColor)
    {
      const IBlend flash(EBlend::Default, std::min(1.f, mFlashLevel));
      g.FillRect(*mStyle.accentColor, r, &flash);
    }
    IText style = textStyle;
    if (!enabled)
      style.mFGColor = GetColor(kHL);
    glyphs(g, actionFace(action), r, style);
  }
}

} // namespace yarvo::morph
