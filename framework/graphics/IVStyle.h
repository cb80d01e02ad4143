// IVStyle: the look of the vector controls (colour roles, frame, shadow, label and value texts),
// with copy-with helpers; and the small enums the vector controls share. Plain values; UI thread.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IText.h"

#include <array>
#include <initializer_list>

/// Colour roles of a vector control.
enum EVColor
{
  kBG, ///< background
  kFG, ///< foreground (off state)
  kPR, ///< pressed / on state
  kFR, ///< frame
  kHL, ///< highlight (mouse over)
  kSH, ///< shadow
  kX1, ///< extra 1 (value track)
  kX2, ///< extra 2
  kX3, ///< extra 3
  kNumVColors
};

enum class EDirection
{
  Vertical,
  Horizontal,
};

enum class EVShape
{
  Rectangle,
  Ellipse,
  Triangle,
  EndsRounded,
  AllRounded,
};

/// The colours of the nine roles.
struct IVColorSpec
{
  // The defaults are listed in role order, so index i holds the colour for role i.
  std::array<IColor, kNumVColors> mColors{DEFAULT_BGCOLOR, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR,
                                          DEFAULT_FRCOLOR, DEFAULT_HLCOLOR, DEFAULT_SHCOLOR,
                                          DEFAULT_X1COLOR, DEFAULT_X2COLOR, DEFAULT_X3COLOR};

  IVColorSpec() = default;
  /// Colours given in role order; roles not given keep their defaults.
  IVColorSpec(std::initializer_list<IColor> colors)
  {
    // Colours past the ninth are ignored. For example, three colours set background, foreground
    // and pressed, and the other six keep their defaults.
    int i = 0;
    for (const IColor& c : colors)
      if (i < kNumVColors)
        mColors[static_cast<size_t>(i++)] = c;
  }
  // The role must be below kNumVColors, since std::array's operator[] does no bounds check.
  const IColor& GetColor(EVColor role) const { return mColors[static_cast<size_t>(role)]; }
  void SetColor(EVColor role, const IColor& c) { mColors[static_cast<size_t>(role)] = c; }
  // The defaulted comparison is equal only when all nine colours are equal.
  bool operator==(const IVColorSpec&) const = default;
};

// Label text is two units larger than the default size and aligned to the top; value text uses the
// default size and is aligned to the bottom.
inline const IText DEFAULT_LABEL_TEXT{DEFAULT_TEXT_SIZE + 2.f, EVAlign::Top};
inline const IText DEFAULT_VALUE_TEXT{DEFAULT_TEXT_SIZE, EVAlign::Bottom};

struct IVStyle
{
  // The vector controls read these, e.g. the knob uses drawFrame and frameThickness for its frame
  // circle, drawShadows and shadowOffset for its shadow, and hideCursor for hiding the cursor
  // while dragging.
  bool showLabel = true;
  bool showValue = true;
  bool hideCursor = true;
  bool drawFrame = true;
  bool drawShadows = true;
  bool emboss = false;
  float roundness = 0.f;
  float frameThickness = 1.f;
  float shadowOffset = 3.f;
  float widgetFrac = 1.f;
  float angle = 0.f;
  IVColorSpec colorSpec;
  IText labelText = DEFAULT_LABEL_TEXT;
  IText valueText = DEFAULT_VALUE_TEXT;

  IVStyle() = default;
  // Every argument after the first two defaults to the matching member default, so trailing ones
  // can be left out.
  IVStyle(bool showLabel_, bool showValue_, const IVColorSpec& colors = {},
          const IText& labelText_ = DEFAULT_LABEL_TEXT, const IText& valueText_ = DEFAULT_VALUE_TEXT,
          bool hideCursor_ = true, bool drawFrame_ = true, bool drawShadows_ = true, bool emboss_ = false,
          float roundness_ = 0.f, float frameThickness_ = 1.f, float shadowOffset_ = 3.f, float widgetFrac_ = 1.f,
          float angle_ = 0.f)
    : showLabel(showLabel_),
      showValue(showValue_),
      hideCursor(hideCursor_),
      drawFrame(drawFrame_),
      drawShadows(drawShadows_),
      emboss(emboss_),
      roundness(roundness_),
      frameThickness(frameThickness_),
      shadowOffset(shadowOffset_),
      widgetFrac(widgetFrac_),
      angle(angle_),
      colorSpec(colors),
      labelText(labelText_),
      valueText(valueText_)
  {}
  // Braced lists of colours pick this constructor. For example, IVStyle{COLOR_WHITE, COLOR_BLUE}
  // sets the first two roles and leaves every other field at its default.
  IVStyle(std::initializer_list<IColor> colors)
    : colorSpec(colors)
  {}

  const IColor& GetColor(EVColor role) const { return colorSpec.GetColor(role); }

  // Each With helper returns a changed copy and leaves this style alone, so the helpers chain, as
  // in DEFAULT_STYLE.WithShowValue(false).WithRoundness(0.5f).
  IVStyle WithShowLabel(bool v = true) const
  {
    IVStyle s = *this;
    s.showLabel = v;
    return s;
  }
  IVStyle WithShowValue(bool v = true) const
  {
    IVStyle s = *this;
    s.showValue = v;
    return s;
  }
  IVStyle WithDrawFrame(bool v = true) const
  {
    IVStyle s = *this;
    s.drawFrame = v;
    return s;
  }
  IVStyle WithDrawShadows(bool v = true) const
  {
    IVStyle s = *this;
    s.drawShadows = v;
    return s;
  }
  IVStyle WithRoundness(float v) const
  {
    IVStyle s = *this;
    s.roundness = v;
    return s;
  }
  IVStyle WithAngle(float v) const
  {
    IVStyle s = *this;
    s.angle = v;
    return s;
  }
  // Changes one colour role and keeps the other eight.
  IVStyle WithColor(EVColor role, const IColor& c) const
  {
    IVStyle s = *this;
    s.colorSpec.SetColor(role, c);
    return s;
  }
  IVStyle WithLabelText(const IText& t) const
  {
    IVStyle s = *this;
    s.labelText = t;
    return s;
  }
  IVStyle WithValueText(const IText& t) const
  {
    IVStyle s = *this;
    s.valueText = t;
    return s;
  }
};

// Empty braces value-initialise through the default constructor, not the colour-list one, so every
// field keeps its default.
inline const IVStyle DEFAULT_STYLE{};
