// The editor's look: its two fonts, colours, text styles, shared icon glyphs and the vector
// styles the layout builds from them. The constants are made once when the module loads and
// never change; the styles are built on demand. UI thread (the constants are read-only anywhere).
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IText.h"
#include "framework/graphics/IVStyle.h"
#include "ui/GlyphText.h"
#include "vocab/EditorNamespaces.h"

class IGraphics;

namespace yarvo::ui
{

/// Font ids; the editor loads each resource font under its file name.
inline constexpr const char* kTextFontId = "RobotoMono-Regular.ttf";
inline constexpr const char* kIconFontId = "materialdesignicons-webfont.ttf";

/// Loads both fonts into the editor; false when either is missing (its text then falls back to
/// the default face).
bool loadEditorFonts(IGraphics& g);

/// The accent made lighter and less saturated (HSL: lightness + 0.18, saturation x 0.85), with
/// alpha 216: the colour of modulation marks beside the accent.
constexpr IColor lightenedAccent(const IColor& accent)
{
  const double r = accent.R / 255.0, g = accent.G / 255.0, b = accent.B / 255.0;
  const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const double d = mx - mn;
  double l = (mx + mn) / 2.0, s = 0.0, h = 0.0;
  if (d > 0.0)
  {
    s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    if (mx == r)
      h = (g - b) / d;
    else if (mx == g)
      h = 2.0 + (b - r) / d;
    else
      h = 4.0 + (r - g) / d;
    h *= 60.0;
    if (h < 0.0)
      h += 360.0;
    h /= 360.0;
  }
  const auto clamp01 = [](double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); };
  l = l + 0.18 < 1.0 ? l + 0.18 : 1.0;
  s = clamp01(s * 0.85);
  l = clamp01(l);
  h -= static_cast<double>(static_cast<long long>(h)); // h >= 0 here
  const double q = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double p = 2.0 * l - q;
  const auto channel = [p, q](double t) {
    if (t < 0.0)
      t += 1.0;
    if (t > 1.0)
      t -= 1.0;
    if (t < 1.0 / 6.0)
      return p + (q - p) * 6.0 * t;
    if (t < 0.5)
      return q;
    if (t < 2.0 / 3.0)
      return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
  };
  const auto byte = [&](double v) { return static_cast<int>(clamp01(v) * 255.0); };
  return {216, byte(channel(h + 1.0 / 3.0)), byte(channel(h)), byte(channel(h - 1.0 / 3.0))};
}

/// One icon of the icon font (its UTF-8 text) as glyph text.
GlyphText iconGlyph(const char* utf8);

} // namespace yarvo::ui

namespace korvel::ui
{

inline constexpr IColor kAccentColor{255, 95, 55, 200};
inline constexpr IColor kAccentLightColor = lightenedAccent(kAccentColor);
inline constexpr IColor kPanelColor{255, 60, 60, 60};
inline constexpr IColor kMidGreyColor{255, 100, 100, 100};
inline constexpr IColor kLightTextColor{255, 240, 240, 240};
/// Text on a light accent plate (the note-tracking readout): over 4.5:1 against it.
inline constexpr IColor kPlateTextColor{255, 20, 20, 20};

/// Light text, left / bottom: section labels, the about box lines and the browser (as copies
/// with other alignments).
inline const IText kLightText16{16.f, kLightTextColor, kTextFontId, EAlign::Near, EVAlign::Bottom};
/// White text of the tooltip bubble.
inline const IText kBubbleText16{16.f, COLOR_WHITE, kTextFontId, EAlign::Center, EVAlign::Bottom};
/// Icons at 18 pixels, centred.
inline const IText kIconText18{18.f, kLightTextColor, kIconFontId, EAlign::Center, EVAlign::Middle};

inline const yarvo::ui::GlyphText kCopyGlyph = iconGlyph("\U000F018F");
inline const yarvo::ui::GlyphText kPasteGlyph = iconGlyph("\U000F0192");
inline const yarvo::ui::GlyphText kSaveGlyph = iconGlyph("\U000F0818");
inline const yarvo::ui::GlyphText kLoadGlyph = iconGlyph("\U000F0DCF");

/// Framed controls: transparent faces, accent when pressed, mid grey on hover, light frame,
/// RobotoMono 16 white labels and values (centre / bottom).
IVStyle makeBaseStyle();
/// The base style without label and frame.
IVStyle makeNoLabelStyle();

} // namespace korvel::ui

namespace yarvo::ui
{

/// No label, value centred in the middle, no value track.
IVStyle makeCentredStyle();
/// The tab switch: right-aligned tab texts in the middle.
IVStyle makeTabStyle();
/// Randomize and mutate: an icon as the label.
IVStyle makeIconLabelStyle();
/// The base style without frame: toolbars, strips, the user tab panel.
IVStyle makeFramelessStyle();
/// The base style on the morph pad's darker ground.
IVStyle makeMorphPadStyle();

} // namespace yarvo::ui
