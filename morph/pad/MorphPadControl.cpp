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

int nint(float v) { return static_cast<int>(std::lround(v)); }

} // namespace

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

MorphPadControl::MorphPadControl(const IRECT& bounds, std::initializer_list<int> params, MorphState* state_,
                                 const IVStyle& style)
  : IControl(bounds, params),
    IVectorBase(style),
    state(state_),
    mGeometry(*state_),
    mZones(bounds)
{
  editIcon = makeGlyphText("edit");
  lockIcon = makeGlyphText("lock");
  copyIcon = makeGlyphText("copy");
  clipIcon = makeGlyphText("clip");
  morphIcon = makeGlyphText("morph");
  saveIcon = makeGlyphText("save");
  fileIcon = makeGlyphText("file");
  dotIcon = makeGlyphText("dot");
  contrastIcon = makeGlyphText("contrast");
  linesIcon = makeGlyphText("lines");
  xyIcon = makeGlyphText("X/Y");
  nextIcon = makeGlyphText(">");
  undoIcon = makeGlyphText("undo");
  redoIcon = makeGlyphText("redo");
  areaIcon = makeGlyphText("area");
  const char* arrange[6] = {"per", "evn", "cir", "rnd", "hor", "ver"};
  for (size_t i = 0; i < arrangeIcons.size(); ++i)
    arrangeIcons[i] = makeGlyphText(arrange[i]);
  barLook.background = IColor(255, 0, 0, 0);
  barLook.fill = IColor(255, 255, 255, 255);
  barLook.text = IText(14.f, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular");
  barLook.origin = 0.f;
  barLook.direction = 1;
  AttachIControl(this, "");
  SetLabelStr("");
  OnResize();
}

void MorphPadControl::OnResize()
{
  mGeometry.updateGeometry(mRECT);
  mZones = MorphPadZones(mRECT);
}

void MorphPadControl::SetValueFromDelegate(double value, int valIdx)
{
  if (morphDragging)
    return;
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

// ---- setters ----

void MorphPadControl::setXYLearnCallbacks(VoidCallback learnX, VoidCallback learnY, VoidCallback swapXY,
                                          VoidCallback clearXY, XYInfoQuery info)
{
  onLearnX = std::move(learnX);
  onLearnY = std::move(learnY);
  onSwapXY = std::move(swapXY);
  onClearXY = std::move(clearXY);
  xyLearnInfo = std::move(info);
}

void MorphPadControl::setTeleportIcon(std::string_view glyph, std::string_view font)
{
  if (!glyph.empty())
    teleportGlyph = glyph;
  teleportGlyphFont = font;
}

void MorphPadControl::setLockIcons(std::string_view locked, std::string_view unlocked, std::string_view position,
                                   std::string_view sound, std::string_view font)
{
  lockedGlyph = locked;
  unlockedGlyph = unlocked;
  positionMark = position;
  soundMark = sound;
  lockGlyphFont = font;
}

void MorphPadControl::setArrangeIcon(int i, GlyphText t)
{
  if (i >= 0 && i < static_cast<int>(arrangeIcons.size()))
    arrangeIcons[static_cast<size_t>(i)] = std::move(t);
}

void MorphPadControl::setLineBrightness(float v)
{
  renderer.lineBrightness = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : renderer.lineBrightness;
}

void MorphPadControl::setGridStep(float v)
{
  renderer.gridStep =
      std::isfinite(v) ? std::clamp(v, MorphViewPrefs::kMinGridStep, MorphViewPrefs::kMaxGridStep) : renderer.gridStep;
}

void MorphPadControl::setFieldContrast(float v)
{
  if (std::isfinite(v))
    fieldContrast = std::clamp(v, 0.f, 1.f);
  SetDirty(false);
}

// ---- colours ----

IColor MorphPadControl::backgroundColor() const { return GetColor(kBG); }
IColor MorphPadControl::frameRoleColor() const { return hasFrameColor ? frameColor : GetColor(kFR); }
IColor MorphPadControl::accentRoleColor() const { return hasAccentColor ? accentColor : GetColor(kX1); }
IColor MorphPadControl::markerRoleColor() const { return hasMarkerColor ? markerColor : GetColor(kX1); }
IColor MorphPadControl::buttonColor() const { return hasBarColor ? barColor : backgroundColor(); }
IColor MorphPadControl::hoverColor() const { return hasBarFillColor ? barFillColor : GetColor(kHL); }

IColor MorphPadControl::lineGrey() const
{
  const int g = nint(45.f + 117.f * renderer.lineBrightness);
  return IColor(255, g, g, g);
}

IColor MorphPadControl::ringGrey() const
{
  const int q = std::max(lineGrey().R, hasFrameColor ? frameColor.R : 100);
  return IColor(255, q, q, q);
}

// ---- what is shown ----

uint32_t MorphPadControl::displayedSelection() const
{
  if (pendingSelect < 0)
    return state->selection;
  uint32_t m = 1u << pendingSelect;
  if (pendingShift)
    m ^= state->selection;
  return m & kAllPointsMask;
}

MorphPadControl::XYLearnInfo MorphPadControl::learnInfo() const { return xyLearnInfo ? xyLearnInfo() : XYLearnInfo{}; }

std::array<std::string, 2> MorphPadControl::statusLines() const
{
  const uint32_t s = displayedSelection();
  const int k = std::popcount(s);
  const bool moving = !state->settingsMode && state->lockSound;
  const char* word = moving ? "moving" : "editing";
  if (k == 1)
  {
    const int i = std::countr_zero(s);
    if (i == kTeleportPoint)
      return {fmt::format("{} teleport point (never saved on exit)", word), ""};
    return {fmt::format("{} morph point #{}", word, i), ""};
  }
  if (k >= 2)
    return {fmt::format("{} {} morph points", word, k), ""};
  if (!state->settingsMode && state->lockSound && state->lockPosition)
    return {"click anywhere to move the morph", ""};
  return {moving ? "click a point to pick it for moving," : "click a point to edit its sound,",
          "try shift + click and shift + A"};
}

GlyphText MorphPadControl::selectionHeader() const
{
  const int e = state->rig.editPoint;
  if (state->selection == 0)
    return makeGlyphText("#-");
  if (e > 0)
    return makeGlyphText(fmt::format("#{}", e));
  if (e == 0)
    return makeGlyphText(teleportGlyph, teleportGlyphFont);
  return makeGlyphText("#N");
}

IRECT MorphPadControl::learnAreaRect(XYLearnInfo& info) const
{
  if (!xyLearnInfo)
    return {};
  info = xyLearnInfo();
  if (info.learning == 0 && info.ccX < 0 && info.ccY < 0)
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
  const int n = std::popcount(state->selection);
  const int e = state->rig.editPoint;
  switch (action)
  {
    case CopySound: return e >= 0;
    case PasteSound: return n > 0 && hasSoundClipboard;
    case LoadSound: return n > 0 && onLoadPointsFromFile != nullptr;
    case SavePoint: return e >= 0 && onSavePointToFile != nullptr;
    case Bake: return n > 0;
    case SaveBlend: return onSaveBlendToFile != nullptr;
    case CopyRig: return onCopyRigToClipboard != nullptr;
    case PasteRig: return onPasteRigFromClipboard != nullptr && canPasteCache;
    case ImportRig: return onImportRig != nullptr;
    case ExportRig: return onExportRig != nullptr;
    case Undo: return canUndo && canUndo();
    case Redo: return canRedo && canRedo();
    default: return false;
  }
}

void MorphPadControl::runAction(int action)
{
  const unsigned selection = state->selection;
  const int e = state->rig.editPoint;
  switch (action)
  {
    case CopySound:
      soundClipboard = state->rig.points[static_cast<size_t>(e)].values;
      hasSoundClipboard = true;
      if (onCopyPointSound)
        onCopyPointSound(e);
      break;
    case PasteSound: pasteIntoSelectedPoints(selection, soundClipboard, Clipboard); break;
    case LoadSound: onLoadPointsFromFile(selection); break;
    case SavePoint: onSavePointToFile(e); break;
    case Bake: {
      if (onBake) // the sound heard, filter shapes included
      {
        onBake(selection);
        break;
      }
      Values blend{};
      state->rig.blendAt(GetValue(0), GetValue(1), blend);
      pasteIntoSelectedPoints(selection, blend, Blend);
      break;
    }
    case SaveBlend: onSaveBlendToFile(); break;
    case CopyRig: onCopyRigToClipboard(); break;
    case PasteRig: onPasteRigFromClipboard(); break;
    case ImportRig: onImportRig(); break;
    case ExportRig: onExportRig(); break;
    case Undo:
      if (onUndo)
        onUndo();
      break;
    case Redo:
      if (onRedo)
        onRedo();
      break;
    default: break;
  }
}

void MorphPadControl::startFlashAnimation(int action)
{
  if (action == PasteRig && canPasteRig)
    canPasteCache = canPasteRig();
  if (!isActionEnabled(action))
    return;
  pulseKind = 0;
  pulseLevel = 0.f;
  flashAction = action;
  flashLevel = 1.f;
  startLevelAnimation(
      &MorphPadControl::flashLevel, [](double t) { return 1.0 - t; }, kFlashMs);
  runAction(action);
  SetDirty(false);
}

void MorphPadControl::pasteIntoSelectedPoints(unsigned mask, const Values& values, PointSoundSource source)
{
  if (onPointSound)
  {
    onPointSound(mask, values, source);
    return;
  }
  for (int k = 0; k < kNumPoints; ++k)
    if (mask & (1u << k))
      state->rig.points[static_cast<size_t>(k)].values = values;
  reportSelection(mask);
  SetDirty(false);
}

GlyphText MorphPadControl::actionFace(int action) const
{
  switch (action)
  {
    case CopySound: return copyIcon;
    case PasteSound: return clipIcon;
    case LoadSound: return fileIcon;
    case SavePoint: return saveIcon;
    case Bake: return nextIcon + selectionHeader();
    case SaveBlend: return saveIcon;
    case CopyRig: return copyIcon;
    case PasteRig: return clipIcon;
    case ImportRig: return fileIcon;
    case ExportRig: return saveIcon;
    case Undo: return undoIcon;
    case Redo: return redoIcon;
    default: return {};
  }
}

// ---- drawing ----

void MorphPadControl::glyphs(IGraphics& g, const GlyphText& t, const IRECT& r, const IText& style,
                             const IBlend* blend) const
{
  yarvo::ui::drawGlyphText(g, t, r, style, blend ? blend : &mBlend, iconGap);
}

void MorphPadControl::Draw(IGraphics& g)
{
  IText textStyle = GetStyle().valueText;
  textStyle.mAlign = EAlign::Center;
  textStyle.mVAlign = EVAlign::Middle;
  IText pointText = textStyle;
  const float ps = static_cast<float>(state->pointScale);
  pointText.mSize *= 1.f + 0.5f * std::clamp(ps - 1.f, 0.f, 1.f);

  g.FillRect(backgroundColor(), mRECT, &mBlend);
  g.DrawRect(frameRoleColor(), mRECT, &mBlend, 1.f);
  // A point drag changes the field on every event: its frames sample the field more coarsely, and
  // the full picture comes back with the first frame after the release.
  const bool pointDragging = pressedPoint >= 0 && pressMoved && !morphDragging;
  renderer.dragging = pointDragging;
  renderer.sampleSpacing =
      pointDragging ? MorphFieldRenderer::dragSampleSpacing(state->rig.clampedModel()) : kSampleSpacing;
  renderer.update(*state, mRECT);
  renderer.draw(g, &mBlend);
  drawLevelLabels(g, textStyle);
  if (state->settingsMode)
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
  if (!renderer.showContours || !renderer.showLabels || renderer.lineBrightness <= 0.001f || renderer.labels().empty())
    return;
  IText style = textStyle;
  style.mSize = renderer.labelSize;
  style.mFGColor = lineGrey();
  for (const FieldLabel& label : renderer.labels())
  {
    const PadPos p = mGeometry.toScreen(label.x, label.y);
    const std::string text = formatLevel(label.level);
    // The plate grows with the text so that the level is never cut short.
    IRECT measured;
    const float half = std::max(8.f, 0.5f * g.MeasureText(style, text.c_str(), measured) + 1.f);
    const IRECT r{p.x - half, p.y - 6.f, p.x + half, p.y + 6.f};
    g.FillRoundRect(backgroundColor(), r, 2.f, &mBlend);
    g.DrawText(style, text.c_str(), r, &mBlend);
  }
}

void MorphPadControl::drawPoints(IGraphics& g, const IText& pointText) const
{
  const MorphRig& rig = state->rig;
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
  if (selected0)
    g.DrawCircle(styleFrame, c0.x, c0.y, D0, &mBlend, 2.f);
  else if (!active0)
    g.DrawCircle(ringGrey(), c0.x, c0.y, D0, &mBlend, 1.f);
  if (!selected0 && !active0)
    g.DrawCircle(bg, c0.x, c0.y, D0 + 1.f, &mBlend, 1.f);
  if (!teleportGlyph.empty())
  {
    IText t = pointText;
    if (!teleportGlyphFont.empty())
      t = yarvo::ui::glyphRunText(pointText, {teleportGlyph, teleportGlyphFont});
    g.DrawText(t, teleportGlyph.c_str(), IRECT{c0.x - D0, c0.y - D0, c0.x + D0, c0.y + D0}, &mBlend);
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
  if (pulseKind == kPulsePoints && pulseLevel > 0.f)
  {
    const IBlend blend(EBlend::Default, std::min(1.f, pulseLevel));
    for (int i = 0; i < kNumEditablePoints; ++i)
    {
      if (!rig.points[static_cast<size_t>(i)].active)
        continue;
      const float r = i == kTeleportPoint ? D0 : D;
      const PadPos c = mGeometry.pointScreenPos(i);
      g.DrawCircle(accent, c.x, c.y, r + 6.f * (1.f - pulseLevel), &blend, 2.f);
    }
  }
}

void MorphPadControl::drawMarker(IGraphics& g) const
{
  const PadPos c = mGeometry.markerScreenPos(GetValue(0), GetValue(1));
  const float Dm = mGeometry.markerRadius();
  g.FillCircle(markerRoleColor(), c.x, c.y, Dm, &mBlend);
  g.DrawCircle(GetColor(kFR), c.x, c.y, Dm, &mBlend, 1.5f);
}

void MorphPadControl::drawSettingsButton(IGraphics& g, const IText& textStyle) const
{
  const IRECT r = mZones.settingsButtonRect();
  if (state->settingsMode)
    g.FillRect(accentRoleColor(), r, &mBlend);
  else if (settingsHover)
    g.FillRect(hoverColor(), r, &mBlend);
  glyphs(g, state->settingsMode ? lockIcon : editIcon, r, textStyle);
}

void MorphPadControl::drawLockButtons(IGraphics& g, const IText& textStyle) const
{
  if (lockedGlyph.empty())
    return;
  IText glyphStyle = textStyle;
  glyphStyle.mSize = 15.f;
  if (!lockGlyphFont.empty())
    glyphStyle = yarvo::ui::glyphRunText(glyphStyle, {lockedGlyph, lockGlyphFont});
  for (int i = 0; i < 2; ++i)
  {
    const IRECT r = mZones.lockButtonRect(i);
    if (r.Empty())
      continue;
    const bool inert = i == 1 && state->settingsMode;
    const bool locked = i == 0 ? state->lockPosition : (!state->settingsMode && state->lockSound);
    if (!inert && hoveredLock == i)
      g.FillRect(hoverColor(), r, &mBlend);
    const bool flashing =
        pulseLevel > 0.f && ((i == 0 && pulseKind == kPulsePositionLock) || (i == 1 && pulseKind == kPulseSoundLock));
    const IBlend flash(EBlend::Default, std::min(1.f, pulseLevel));
    if (flashing)
      g.FillRect(glyphStyle.mFGColor, r, &flash);
    IBlend blend = mBlend;
    if (inert)
      blend.mWeight *= 0.45f;
    // The lock in the left 60 % of the button, its mark in the right 60 %.
    const float w = r.W() * 0.6f;
    const IRECT lockArea{r.L, r.T, r.L + w, r.B};
    const IRECT markArea{r.R - w, r.T, r.R, r.B};
    const std::string& lockGlyph = locked ? lockedGlyph : unlockedGlyph;
    const std::string& mark = i == 0 ? positionMark : soundMark;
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
  const auto cc = [](int32_t v) { return v < 0 ? std::string("-") : std::to_string(v); };
  std::string text;
  if (info.learning == 1)
    text = "learn X..";
  else if (info.learning == 2)
    text = "learn Y..";
  else
    text = fmt::format("XY {}/{}", cc(info.ccX), cc(info.ccY));
  if (info.learning == 1 || info.learning == 2)
    g.FillRect(accentRoleColor(), r, &mBlend);
  g.DrawText(textStyle, text.c_str(), r, &mBlend);
}

void MorphPadControl::drawStatusLines(IGraphics& g, const IText& textStyle) const
{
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
    const IRECT r{left, pad.T + 20.f * static_cast<float>(j), right, pad.T + 20.f * static_cast<float>(j + 1)};
    g.DrawText(textStyle, lines[static_cast<size_t>(j)].c_str(), r, &mBlend);
  }
}

void MorphPadControl::drawWeightsPanel(IGraphics& g, const IText& textStyle) const
{
  const MorphRig& rig = state->rig;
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
  const float lh = a > 10 ? 2.f * S + 0.5f : 20.f;
  const float hb = 69.f - (lh - 20.f);
  const float m = pt + 89.f - lh;
  const float o = x0 + (x1 - x0) / 8.f;
  const float A = (x1 - o) / static_cast<float>(a);
  const float hw = std::min(24.f, A - 6.f) / 2.f;
  const IColor bar = hoverColor();
  const IColor guide(bar.A, std::min(255, bar.R + 30), std::min(255, bar.G + 30), std::min(255, bar.B + 30));
  const IColor bg = backgroundColor();

  g.FillRect(IColor(210, bg.R, bg.G, bg.B), IRECT{x0 - 5.f, pt - 5.f, x1 + 5.f, pt + 94.f}, &mBlend);
  const std::vector<float> divisions = renderer.levelDivisions();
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
      if (!teleportGlyphFont.empty())
        style = yarvo::ui::glyphRunText(style, {teleportGlyph, teleportGlyphFont});
      if (!teleportGlyph.empty())
        g.DrawText(style, teleportGlyph.c_str(), r, &mBlend);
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
    g.DrawText(levelStyle, formatLevel(v).c_str(), IRECT{x0, y - 0.7f * S, o - 2.f, y + 0.7f * S}, &mBlend);
  }
}

void MorphPadControl::drawSettingsBars(IGraphics& g, const IText& textStyle)
{
  const auto bars = settingsBars(mZones, state->rig.sigma, renderer.lineBrightness, renderer.isoLevels(),
                                 renderer.levelCount(), renderer.gridStep);
  SettingsBarLook look;
  look.background = buttonColor();
  look.fill = hoverColor();
  look.hoverFill = accentRoleColor();
  look.hoverValid = hoverValid;
  look.hoverX = hoverX;
  look.hoverY = hoverY;
  const BarIconDrawer drawIcon = [this](IGraphics& gr, BarIcon icon, const std::string& text, const IRECT& r,
                                        const IText& style) {
    const GlyphText& face = icon == BarIcon::Contrast ? contrastIcon : linesIcon;
    glyphs(gr, face + makeGlyphText(text), r, style);
  };
  drawFieldSettings(g, bars, textStyle, look, drawIcon, &mBlend);
}

void MorphPadControl::drawToolbar(IGraphics& g, const IText& textStyle)
{
  // The clipboard is asked at most every 20th draw, and only while the paste button is on show:
  // reading it parses the whole clipboard text.
  if (canPasteRig && !mZones.toolbarButtonRect(PasteRig).Empty())
  {
    if (--canPasteCountdown <= 0)
    {
      canPasteCache = canPasteRig();
      canPasteCountdown = 20;
    }
  }
  const GlyphText colon = makeGlyphText(":");
  const GlyphText labels[3] = {selectionHeader() + colon, xyIcon + colon, morphIcon + colon};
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
    g.FillRect(enabled && hoveredButton == action ? hoverColor() : buttonColor(), r, &mBlend);
    if (flashAction == action && flashLevel > 0.f && hasAccentColor)
    {
      const IBlend flash(EBlend::Default, std::min(1.f, flashLevel));
      g.FillRect(accentColor, r, &flash);
    }
    IText style = textStyle;
    if (!enabled)
      style.mFGColor = GetColor(kHL);
    glyphs(g, actionFace(action), r, style);
  }
}

} // namespace yarvo::morph
