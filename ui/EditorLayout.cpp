/*
 * Derives the editor's fixed rectangles from its width and height. The page is cut into 11 equal
 * columns, and col and pcol feed allPage, which pairs each "ALL " page control id with its
 * rectangle and, for the three stage readouts, a tag. The strip row's clear button, CC file area
 * and preset strip are measured leftwards from the row's right end, all from one button width
 * taken from the row height. freqsPage sizes its blocks from the page height and spreads three
 * tracker groups across the width.
 */
#include "ui/EditorLayout.h"

#include "vocab/Params.h"
#include "vocab/EAltControls.h"

#include <algorithm>

namespace yarvo::ui
{
namespace
{
constexpr float kStripButtonFactor = 1.9f; // clear-CC button and the CC file buttons, x row height
} // namespace

// At width 940 the page runs from 152 to 910, so each column is 758 / 11 ≈ 68.9 pixels wide and
// col(0) spans 152 to about 220.9.
IRECT EditorGeometry::col(int i) const
{
  const IRECT p = page();
  const float w = p.W() / 11.f;
  return {p.L + static_cast<float>(i) * w, p.T, p.L + static_cast<float>(i + 1) * w, p.B};
}

IRECT EditorGeometry::presetStrip(float rightMargin) const
{
  const IRECT row = stripRow();
  const float h = row.H();
  const float a = kStripButtonFactor * h;
  const float c = 2.f * a + ccFileLabelWidth();
  const float right = row.R - rightMargin;
  // With an 18-pixel row, a = 34.2 and c = 93.6. At width 940 with no margin, the clear button
  // spans 875.8–910 and the CC file area 782.2–875.8. The strip ends at 730, leaving a + h = 52.2
  // pixels before the CC file area.
  return {row.L, row.T, right - (a + h) - a - c, row.B};
}

IRECT EditorGeometry::ccFileArea(float rightMargin) const
{
  const IRECT row = stripRow();
  const float a = kStripButtonFactor * row.H();
  const float c = 2.f * a + ccFileLabelWidth();
  const float right = row.R - rightMargin;
  return {right - a - c, row.T, right - a, row.B};
}

IRECT EditorGeometry::clearCcButton(float rightMargin) const
{
  const IRECT row = stripRow();
  const float a = kStripButtonFactor * row.H();
  const float right = row.R - rightMargin;
  return {right - a, row.T, right, row.B};
}

std::vector<PlacedControl> EditorGeometry::allPage() const
{
  using namespace yarvo;
  // The page is 160 pixels tall, so these two 80-pixel blocks fill the top and bottom halves of
  // column 1.
  const IRECT preA = col(1).GetFromTop(80.f);
  const IRECT preB = col(1).GetFromBottom(80.f);
  // The double toggle is shifted up by one toggle height, so it stacks directly above invert
  // feedback at the column's bottom.
  const IRECT breakToggle = col(7).GetFromBottom(20.f);
  // Thirds and ninths of the 160-pixel page height, about 53.3 and 17.8. They give the pass type,
  // the main readout under it, and the rest of column 9.
  const float third = 160.f / 3.f, ninth = 160.f / 9.f;
  const IRECT passRest = col(9).GetReducedFromTop(third + ninth);
  const IRECT gain = pcol(10).GetFromBottom(80.f);
  // The gain-on-dry strip is 8 pixels wide and sits 4 to 12 pixels right of the gain. It is
  // centred on the gain's middle, with a height 2.5 less than the gain's width: about 58.4 at
  // width 940.
  const float dryHalf = (gain.W() - 2.5f) / 2.f;
  const IRECT gainOnDry{gain.R + 4.f, gain.MH() - dryHalf, gain.R + 12.f, gain.MH() + dryHalf};

  return {
      {par_preFlt_processing_order, pcol(0).GetFromTop(80.f)},
      {par_preFlt_band_mode, col(0).SubRectVertical(4, 2).GetReducedFromRight(2.f)},
      {par_neg_band_mix, col(0).SubRectVertical(4, 3)},
      {par_preFlt_A_detune, preA.SubRectVertical(4, 0)},
      {par_preFlt_A_pt, preA.GetRowsUnion(4, 1, 2)},
      {kAlt_PreAStageCoeffs, preA.SubRectVertical(4, 3).GetReducedFromRight(3.f), korvel::ui::kTagPreAStageReadout},
      {par_preFlt_B_detune, preB.SubRectVertical(4, 0)},
      {par_preFlt_B_pt, preB.GetRowsUnion(4, 1, 2)},
      {kAlt_PreBStageCoeffs, preB.SubRectVertical(4, 3).GetReducedFromRight(3.f), korvel::ui::kTagPreBStageReadout},
      {par_preFlt_A_hz, col(2).SubRectVertical(2, 0)},
      {par_preFlt_B_hz, col(2).SubRectVertical(2, 1)},
      {par_preFlt_A_res, col(3).SubRectVertical(2, 0)},
      {par_preFlt_B_res, col(3).SubRectVertical(2, 1)},
      // The resonance takes a little of the pre-filter resonances' spare room on its left, so that
      // its label ("Main res", the longest of the row) is drawn nearly as large as its neighbours'.
      {par_main_resonance, col(4).GetPadded(-3.5f, 0.f, -4.f, 0.f).GetFromTop(80.f)},
      {par_damping_thresh, col(4).SubRectVertical(8, 5)},
      {par_damping_hold, col(4).SubRectVertical(8, 6)},
      {par_damping_release, col(4).SubRectVertical(8, 7)},
      // The cutoff's value sits on the line of the other top knobs' values, under its own label:
      // lower it would read as the damping caption's value or another damping line's.
      {par_main_cutoff_hz, col(5).GetPadded(2.f, 0.f, -1.f, 0.f).GetFromTop(80.f)},
      {par_main_detune, col(5).SubRectVertical(8, 6).GetReducedFromLeft(2.f)},
      {par_main_drive, pcol(6).GetFromTop(80.f)},
      {par_main_saturation_type, pcol(6).GetFromBottom(80.f).GetPadded(6.5f, 0.f, -6.5f, 0.f)},
      {par_break_intensity, pcol(7).GetFromTop(120.f)},
      {par_break_invert_fb, breakToggle},
      {par_break_double, breakToggle.GetVShifted(-breakToggle.H())},
      {par_break_character, pcol(8).GetFromTop(80.f).GetPadded(6.5f, 0.f, -6.5f, 0.f)},
      {par_break_param, col(8).SubRectVertical(2, 1)},
      {par_main_pass_type, col(9).GetFromTop(third)},
      // The readout keeps clear of the break character's outer position labels, which reach a few
      // pixels into this column.
      {kAlt_MainStageCoeffs, col(9).GetFromTop(third + ninth).GetFromBottom(ninth).GetReducedFromLeft(6.f),
       korvel::ui::kTagMainStageReadout},
      {par_main_pt_depth, passRest.SubRectVertical(2, 0)},
      {par_main_pt_tilt, passRest.SubRectVertical(2, 1)},
      {par_dry_wet, pcol(10).GetFromTop(80.f)},
      {par_main_gain, gain},
      {par_gain_on_dry, gainOnDry},
  };
}

std::vector<PlacedControl> EditorGeometry::freqsPage() const
{
  using namespace yarvo;
  const IRECT p = page();
  // The page is split into nine rows of about 17.8 pixels. A block is 3 rows plus 55 pixels wide,
  // and a group is two blocks with a 4-pixel gutter: at width 940, bw ≈ 108.3 and groupWidth ≈
  // 220.7.
  const float rh = p.H() / 9.f;
  const float bw = 3.f * rh + 55.f;
  const float groupWidth = 2.f * bw + 4.f;
  // The width left after three groups becomes three gaps, with half a gap before the first group,
  // and a gap is never below 10 pixels. At width 940 each gap is (758 − 662) / 3 = 32.
  const float gap = std::max(10.f, (p.W() - 3.f * groupWidth) / 3.f);
  const int32_t groups[3][4] = {
      {kAlt_LabelPreAFreq, kAlt_BlockPreACutoffNotes, kAlt_BlockPreACutoffGlide, kAlt_BlockPreACutoffCC},
      {kAlt_LabelPreBFreq, kAlt_BlockPreBCutoffNotes, kAlt_BlockPreBCutoffGlide, kAlt_BlockPreBCutoffCC},
      {kAlt_LabelMainFreq, kAlt_BlockMainCutoffNotes, kAlt_BlockMainCutoffGlide, kAlt_BlockMainCutoffCC},
  };
  std::vector<PlacedControl> placed;
  float x = p.L + gap / 2.f;
  const float t = p.T;
  for (const auto& ids : groups)
  {
    // The caption spans the whole group in row 0. Notes take rows 1–6 and glide rows 6–9 of the
    // left block, and the CC block takes rows 1–7 on the right.
    placed.push_back({ids[0], {x, t, x + groupWidth, t + rh}});
    placed.push_back({ids[1], {x, t + rh, x + bw, t + 6.f * rh}});
    placed.push_back({ids[2], {x, t + 6.f * rh, x + bw, t + 9.f * rh}});
    placed.push_back({ids[3], {x + bw + 4.f, t + rh, x + groupWidth, t + 7.f * rh}});
    x += groupWidth + gap;
  }
  return placed;
}

} // namespace yarvo::ui
