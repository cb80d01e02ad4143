// IColor: an 8-bit ARGB colour, and the colour constants of the layer. Plain values; UI thread.
#pragma once

#include <algorithm>

struct IColor
{
  // A default-constructed colour is opaque black: alpha 255, all channels 0.
  int A = 255, R = 0, G = 0, B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b)
    : A(a),
      R(r),
      G(g),
      B(b)
  {}

  // The defaulted comparison checks all four channels, so colours that differ only in alpha are
  // unequal.
  constexpr bool operator==(const IColor&) const = default;

  /// The same colour with another alpha (0-255, clamped).
  constexpr IColor WithAlpha(int a) const { return {std::clamp(a, 0, 255), R, G, B}; }
  // Only alpha decides this; the RGB channels are ignored.
  constexpr bool IsTransparent() const { return A == 0; }
};

// All four channels are zero, so it equals IColor{0, 0, 0, 0} under operator==.
inline constexpr IColor COLOR_TRANSPARENT{0, 0, 0, 0};
inline constexpr IColor COLOR_BLACK{255, 0, 0, 0};
inline constexpr IColor COLOR_WHITE{255, 255, 255, 255};
inline constexpr IColor COLOR_GRAY{255, 127, 127, 127};
inline constexpr IColor COLOR_LIGHT_GRAY{255, 240, 240, 240};
inline constexpr IColor COLOR_MID_GRAY{255, 200, 200, 200};
inline constexpr IColor COLOR_DARK_GRAY{255, 70, 70, 70};
inline constexpr IColor COLOR_RED{255, 255, 0, 0};
inline constexpr IColor COLOR_GREEN{255, 0, 255, 0};
inline constexpr IColor COLOR_BLUE{255, 0, 0, 255};
inline constexpr IColor COLOR_ORANGE{255, 255, 127, 0};

// The default background is fully transparent (alpha 0).
inline constexpr IColor DEFAULT_BGCOLOR = COLOR_TRANSPARENT;
inline constexpr IColor DEFAULT_FGCOLOR = COLOR_MID_GRAY;
inline constexpr IColor DEFAULT_PRCOLOR = COLOR_LIGHT_GRAY;
inline constexpr IColor DEFAULT_FRCOLOR = COLOR_DARK_GRAY;
// The highlight and shadow defaults are black with low alpha, 25/255 (about 10%) and 60/255 (about
// 24%), so they darken whatever is under them.
inline constexpr IColor DEFAULT_HLCOLOR{25, 0, 0, 0};
inline constexpr IColor DEFAULT_SHCOLOR{60, 0, 0, 0};
inline constexpr IColor DEFAULT_X1COLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_X2COLOR = COLOR_GREEN;
inline constexpr IColor DEFAULT_X3COLOR = COLOR_BLUE;
inline constexpr IColor DEFAULT_TEXT_FGCOLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
inline constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;
