// IText: a text style (size, colour, font id, alignment, angle, text-entry colours). Plain value;
// UI thread.
#pragma once

#include "framework/graphics/IColor.h"

#include <cstring>

enum class EAlign
{
  Near,
  Center,
  Far,
};

enum class EVAlign
{
  Top,
  Middle,
  Bottom,
};

/// The font every text style names unless told otherwise. It is not carried as a resource, so it
/// falls back to the default resource font.
inline constexpr const char* DEFAULT_FONT = "Roboto-Regular";
inline constexpr float DEFAULT_TEXT_SIZE = 14.f;
inline constexpr int kMaxFontIdLength = 64;

struct IText
{
  float mSize = DEFAULT_TEXT_SIZE;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  char mFont[kMaxFontIdLength] = {};
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f; ///< degrees, clockwise
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;

  // A default style has size 14, the default foreground colour, DEFAULT_FONT, centred alignment
  // both ways and no angle.
  IText() { SetFont(DEFAULT_FONT); }
  // A null font falls back to DEFAULT_FONT; SetFont copies it after the other members are set.
  explicit IText(float size, const IColor& color = DEFAULT_TEXT_FGCOLOR, const char* font = nullptr,
                 EAlign align = EAlign::Center, EVAlign valign = EVAlign::Middle, float angle = 0.f,
                 const IColor& teBG = DEFAULT_TEXTENTRY_BGCOLOR, const IColor& teFG = DEFAULT_TEXTENTRY_FGCOLOR)
    : mSize(size),
      mFGColor(color),
      mAlign(align),
      mVAlign(valign),
      mAngle(angle),
      mTextEntryBGColor(teBG),
      mTextEntryFGColor(teFG)
  {
    SetFont(font ? font : DEFAULT_FONT);
  }
  // Delegates to the main constructor for size and colour, then sets only the vertical alignment;
  // horizontal stays centred and the font stays DEFAULT_FONT.
  IText(float size, EVAlign valign, const IColor& color = DEFAULT_TEXT_FGCOLOR)
    : IText(size, color)
  {
    mVAlign = valign;
  }
  // Sets only the horizontal alignment on top of the main constructor's defaults; vertical stays
  // Middle.
  IText(float size, EAlign align, const IColor& color = DEFAULT_TEXT_FGCOLOR)
    : IText(size, color)
  {
    mAlign = align;
  }

  /// Stores the font id, cut to the field's 63 characters.
  void SetFont(const char* font)
  {
    // Zeroing the whole array first leaves a terminator after any copy. At most 63 characters are
    // copied, so a 70-character id keeps its first 63, and a null font stores an empty id.
    std::memset(mFont, 0, sizeof(mFont));
    const char* from = font ? font : "";
    std::memcpy(mFont, from, strnlen(from, sizeof(mFont) - 1));
  }

  IText WithFGColor(const IColor& c) const
  {
    // Each With function returns a changed copy; the style it is called on stays as it was.
    IText t = *this;
    t.mFGColor = c;
    return t;
  }
  IText WithSize(float s) const
  {
    IText t = *this;
    t.mSize = s;
    return t;
  }
  IText WithFont(const char* f) const
  {
    IText t = *this;
    t.SetFont(f);
    return t;
  }
  IText WithAlign(EAlign a) const
  {
    IText t = *this;
    t.mAlign = a;
    return t;
  }
  IText WithVAlign(EVAlign v) const
  {
    IText t = *this;
    t.mVAlign = v;
    return t;
  }
  IText WithAngle(float a) const
  {
    IText t = *this;
    t.mAngle = a;
    return t;
  }

  bool operator==(const IText& o) const
  {
    // Fonts compare by content with strcmp, so the bytes after the terminator do not matter.
    return mSize == o.mSize && mFGColor == o.mFGColor && std::strcmp(mFont, o.mFont) == 0 && mAlign == o.mAlign &&
        mVAlign == o.mVAlign && mAngle == o.mAngle && mTextEntryBGColor == o.mTextEntryBGColor &&
        mTextEntryFGColor == o.mTextEntryFGColor;
  }
};

inline const IText DEFAULT_TEXT{};
