// The morph pad's fixed zones: the settings and lock buttons at its top left, and in settings mode
// the field-contrast slider, the three look sliders and the four toolbar rows; the positions the
// sliders show; and the four settings bars drawn over the slider zones. UI thread only.
//
// All zones are in pixels from the pad's rectangle. A settings zone that does not fit inside the
// pad beside the zones placed before it (a small pad) is left out: its rectangle is the empty one,
// which contains nothing, so no two zones ever overlap.
#pragma once

#include "framework/graphics/IBlend.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"
#include "ui/ParamControls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class IGraphics;

namespace yarvo::morph
{

/// The actions of the pad's toolbar.
enum ToolbarAction : int32_t
{
  CopySound = 0,
  PasteSound = 1,
  LoadSound = 2,
  SavePoint = 3,
  Bake = 4,
  SaveBlend = 5,
  CopyRig = 6, ///< no button on the pad
  PasteRig = 7, ///< no button on the pad
  ImportRig = 8,
  ExportRig = 9,
  Undo = 10,
  Redo = 11,
};
inline constexpr int kNumToolbarActions = 12;
/// The actions that have a button, in the order every loop over the toolbar visits them.
inline constexpr std::array<int, 10> kToolbarButtons = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11};

/// What a pixel of the pad is.
enum class PadZone
{
  Field, ///< marker, points or empty field
  SettingsButton,
  LockButton, ///< index 0 position lock, 1 sound lock
  ContrastSlider,
  LookSlider, ///< index 0 line brightness, 1 iso levels, 2 grid
  ToolbarButton, ///< index: the action
};

struct PadZoneHit
{
  PadZone zone = PadZone::Field;
  int index = -1;
  bool operator==(const PadZoneHit&) const = default;
};

class MorphPadZones
{
public:
  static constexpr int kToolbarRows = 4;
  static constexpr int kLookSliders = 3;
  static constexpr float kRowHeight = 20.f;
  static constexpr float kGap = 6.f; ///< between buttons, and the smallest toolbar gap
  static constexpr float kRight = 174.f; ///< right edge of sliders and toolbar, from the pad's left

  explicit MorphPadZones(const IRECT& pad);

  const IRECT& pad() const { return mPad; }
  IRECT settingsButtonRect() const { return mSettingsButton; }
  /// Lock button i (0 position, 1 sound); the empty rectangle for any other i.
  IRECT lockButtonRect(int i) const;
  IRECT contrastSliderRect() const { return mContrastSlider; }
  /// Look slider i (0 brightness, 1 iso levels, 2 grid); the empty rectangle for any other i.
  IRECT lookSliderRect(int i) const;
  /// The action's toolbar button; the empty rectangle for actions without one (6, 7, others) and
  /// for rows left out.
  IRECT toolbarButtonRect(int action) const;
  /// Toolbar row r (0 to 3) from its label cell to its right edge; empty when left out.
  IRECT toolbarRowRect(int row) const;
  /// The 26 px label cell at the left of rows 0 to 2; empty for row 3 and rows left out.
  IRECT toolbarLabelRect(int row) const;
  /// The gap g between the blocks of the settings column: max((H - 273) / 6, 6).
  float toolbarGap() const { return mGap; }

  /// The zone under (x, y): the top buttons first, then (in settings mode only) the contrast
  /// slider, the look sliders and the toolbar buttons in toolbar order; else the field.
  PadZoneHit zoneAt(float x, float y, bool settingsMode) const;

private:
  /// The row's buttons, its actions and their count.
  struct RowLayout
  {
    std::array<int, 4> actions;
    int count;
  };
  static constexpr std::array<RowLayout, kToolbarRows> kRows = {{
      {{CopySound, PasteSound, LoadSound, SavePoint}, 4},
      {{Bake, SaveBlend, -1, -1}, 2},
      {{ImportRig, ExportRig, -1, -1}, 2},
      {{Undo, Redo, -1, -1}, 2},
  }};
  /// The rectangle when it fits inside the pad without touching a zone placed so far (which it
  /// then joins); else the empty rectangle.
  IRECT fit(const IRECT& r);

  IRECT mPad;
  float mGap = kGap;
  IRECT mSettingsButton;
  std::array<IRECT, 2> mLockButtons{};
  IRECT mContrastSlider;
  std::array<IRECT, kLookSliders> mLookSliders{};
  std::array<IRECT, kToolbarRows> mRows{};
  std::array<IRECT, kNumToolbarActions> mButtons{};
  std::array<IRECT, 16> mPlaced{};
  int mPlacedCount = 0;
};

// ---- slider positions (normalised 0..1; a value that is not finite shows as 0) ----

/// The field-contrast slider: sigma 2 at the left end, 0.02 at the right end.
float contrastSliderPosition(double sigma);
/// Look slider i: 0 the line brightness 0..1, 1 the iso levels 0..14, 2 the grid's cells per width
/// (1 / gridStep) 1..50; 0 for any other i.
float lookSliderPosition(int i, float lineBrightness, int isoLevels, float gridStep);

// ---- settings bars ----

enum class BarIcon
{
  None,
  Contrast, ///< the pad's contrast icon before the text
  Lines, ///< the pad's lines icon before the text
};

/// One settings bar: its zone, fill and text.
struct SettingsBar
{
  IRECT rect;
  float value = 0.f;
  BarIcon icon = BarIcon::None;
  std::string text; ///< after the icon when there is one
};

/// The four bars: field contrast, line brightness, iso levels, grid. levelCount is the renderer's
/// contour count for the iso levels.
std::array<SettingsBar, 4> settingsBars(const MorphPadZones& zones, double sigma, float lineBrightness, int isoLevels,
                                        int levelCount, float gridStep);

/// The colours of the bars as the pad resolved them (its own colours or the style's fallbacks) and
/// where the mouse is.
struct SettingsBarLook
{
  IColor background; ///< the bar colour
  IColor fill; ///< the bar fill colour
  IColor hoverFill; ///< the accent colour: the fill of the bar under the mouse
  bool hoverValid = false;
  float hoverX = 0.f, hoverY = 0.f;
};

/// The bar look for one bar in rect: fill in the accent colour while the mouse is over it, the
/// text style centred both ways.
yarvo::ui::FillBar applyBarLook(const IRECT& rect, const IText& textStyle, const SettingsBarLook& look);

/// Draws an icon and the text after it, centred in the rectangle (the pad's glyph texts).
using BarIconDrawer = std::function<void(IGraphics&, BarIcon, const std::string&, const IRECT&, const IText&)>;

/// Draws the bars that have a zone: each bar, then its text; a bar with an icon draws it through
/// drawIcon, or only its text when drawIcon is empty.
void drawFieldSettings(IGraphics& g, const std::array<SettingsBar, 4>& bars, const IText& textStyle,
                       const SettingsBarLook& look, const BarIconDrawer& drawIcon, const IBlend* blend);

} // namespace yarvo::morph
