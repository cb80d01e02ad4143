// Where the editor's fixed controls sit: the tab column, the strip row, the pages' grids, the
// "ALL " and "FREQS " pages by control id, the side buttons and the morph region, as rectangles
// computed from the editor's width and height. Also the editor's group names and the tags that
// tab switches and the strip's collapse hide together. Plain values, no framework state.
#pragma once

#include "framework/graphics/IRECT.h"
#include "vocab/ControlTags.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korvel::ui
{

/// The strip row's buttons, hidden together while the strip is collapsed.
inline constexpr std::array<int, 6> kPresetButtonTags{kTagCcFileLabel, kTagCopyCcMap, kTagPasteCcMap,
                                                      kTagSaveCcMap,   kTagLoadCcMap, kTagClearCcMap};

} // namespace korvel::ui

namespace yarvo::ui
{

/// The three tab pages' groups, in tab order, and the other groups of the editor.
inline constexpr const char* kTabGroups[] = {"TAB_ALL", "TAB_FREQS", "TAB_USER"};
inline constexpr int kNumTabs = 3;
inline constexpr int kUserTab = 2;
inline constexpr const char* kRandMutGroup = "RANDMUT";
inline constexpr const char* kPresetGroup = "PRESET";
inline constexpr const char* kMorphGroup = "MORPH";

/// The height of the editor's top area (tabs, strip, pages); the morph region lies below it.
inline constexpr float kTopHeight = 200.f;

/// One control of a page: its registry id, the rectangle it is made in, and its tag (-1: none).
struct PlacedControl
{
  int32_t id;
  IRECT rect;
  int tag = -1;
};

/// The editor's rectangles for a width and height (940 x 200, or 940 x 620 with the morph).
struct EditorGeometry
{
  float width;
  float height;

  IRECT top() const { return {0.f, 0.f, width, kTopHeight}; }
  /// The tab pages: the top area less its margins, the logo and the tab column.
  IRECT page() const { return {152.f, 20.f, width - 30.f, 180.f}; }
  /// Column i of the page's 11; pcol is the same with 4 pixels taken off its left and right.
  IRECT col(int i) const;
  IRECT pcol(int i) const { return col(i).GetPadded(4.f, 0.f, -4.f, 0.f); }

  IRECT logo() const { return top().GetFromLeft(54.f); }
  IRECT tabColumn() const { return {77.f, 20.f, 132.f, 180.f}; }
  IRECT tabSwitch() const { return tabColumn().GetFromTop(3.f * 18.f); }
  IRECT morphSwitch() const { return tabColumn().GetFromTop(4.f * 18.f).GetFromBottom(18.f); }
  IRECT oversampling() const { return tabColumn().GetFromBottom(18.f); }
  IRECT randomize() const { return oversampling().GetVShifted(-20.f).GetFromLeft(30.f); }
  IRECT mutate() const { return oversampling().GetVShifted(-20.f).GetFromRight(30.f); }

  /// The strip row above the page, and its three parts; rightMargin stays empty at its right.
  IRECT stripRow() const { return {77.f, 0.f, width - 30.f, 18.f}; }
  IRECT presetStrip(float rightMargin) const;
  IRECT ccFileArea(float rightMargin) const;
  IRECT clearCcButton(float rightMargin) const;
  /// The CC file label's width within the CC file area.
  float ccFileLabelWidth() const { return 1.4f * stripRow().H(); }

  IRECT aboutButton() const { return {width - 20.f, 82.f, width, 100.f}; }
  IRECT hoverHelpToggle() const { return aboutButton().GetVShifted(18.f); }

  /// Below the top area while the morph is on (empty otherwise), and the pad inside it.
  bool hasMorphRegion() const { return height - kTopHeight > 0.f; }
  IRECT morphRegion() const { return {0.f, kTopHeight, width, height}; }
  IRECT morphPad() const { return morphRegion().GetPadded(16.f, 0.f, -16.f, -16.f); }

  /// The "ALL " page in creation order (the section label "damping" is not a registry control:
  /// see dampingLabel).
  std::vector<PlacedControl> allPage() const;
  /// Kept clear of the main cutoff's value, which shares its line.
  IRECT dampingLabel() const { return col(4).SubRectVertical(8, 4).GetReducedFromRight(5.f); }
  /// The "FREQS " page: per tracker (pre A, pre B, main) caption, notes, glide and CC blocks.
  std::vector<PlacedControl> freqsPage() const;
};

} // namespace yarvo::ui
