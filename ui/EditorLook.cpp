// The editor's look: fonts and the vector styles. UI thread.
#include "ui/EditorLook.h"

#include "framework/graphics/IGraphics.h"

namespace yarvo::ui
{

bool loadEditorFonts(IGraphics& g)
{
  // Both loads run before the results are combined, so a missing text font does not stop the icon
  // font from loading.
  const bool text = g.LoadFont(kTextFontId, kTextFontId);
  const bool icons = g.LoadFont(kIconFontId, kIconFontId);
  return text && icons;
}

GlyphText iconGlyph(const char* utf8) { return makeGlyphText(utf8, kIconFontId); }

} // namespace yarvo::ui

namespace korvel::ui
{

IVStyle makeBaseStyle()
{
  IVStyle s;
  s.hideCursor = true;
  s.showLabel = true;
  s.showValue = true;
  s.drawFrame = true;
  s.drawShadows = false;
  s.emboss = false;
  s.roundness = 0.f;
  s.frameThickness = 0.5f;
  s.shadowOffset = 3.f;
  s.widgetFrac = 1.f;
  s.angle = 0.f;
  s.colorSpec.SetColor(kBG, COLOR_TRANSPARENT);
  s.colorSpec.SetColor(kFG, COLOR_TRANSPARENT);
  s.colorSpec.SetColor(kPR, kAccentColor);
  s.colorSpec.SetColor(kFR, kLightTextColor);
  s.colorSpec.SetColor(kHL, kMidGreyColor);
  s.colorSpec.SetColor(kX1, kLightTextColor);
  const IText text{16.f, COLOR_WHITE, kTextFontId, EAlign::Center, EVAlign::Bottom};
  s.labelText = text;
  s.valueText = text;
  return s;
}

IVStyle makeNoLabelStyle() { return makeBaseStyle().WithShowLabel(false).WithColor(kFR, COLOR_TRANSPARENT); }

} // namespace korvel::ui

namespace yarvo::ui
{

IVStyle makeCentredStyle()
{
  // Starting from the no-label style means the frame colour is already transparent; kX1 is cleared
  // as well.
  IVStyle s = korvel::ui::makeNoLabelStyle().WithColor(kX1, COLOR_TRANSPARENT);
  // The value text moves from the bottom to the vertical middle, and its horizontal centring
  // stays.
  s.valueText = s.valueText.WithAlign(EAlign::Center).WithVAlign(EVAlign::Middle);
  return s;
}

IVStyle makeTabStyle()
{
  IVStyle s = makeCentredStyle().WithShowLabel(false);
  s.labelText = s.labelText.WithAlign(EAlign::Far);
  s.valueText = s.valueText.WithAlign(EAlign::Far).WithVAlign(EVAlign::Middle);
  return s;
}

// Turns back on the label that the no-label style hid, and draws it with the 18-pixel icon text so
// the label string shows as a glyph.
IVStyle makeIconLabelStyle() { return makeCentredStyle().WithShowLabel(true).WithLabelText(korvel::ui::kIconText18); }

IVStyle makeFramelessStyle() { return korvel::ui::makeBaseStyle().WithColor(kFR, COLOR_TRANSPARENT); }

// Keeps the base style's frame and faces but fills the background with opaque grey (45, 45, 45)
// instead of transparent.
IVStyle makeMorphPadStyle() { return korvel::ui::makeBaseStyle().WithColor(kBG, IColor(255, 45, 45, 45)); }

} // namespace yarvo::ui
