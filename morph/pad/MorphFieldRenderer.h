// The picture of the morph's weight field behind the pad's points: a square grid, contour lines of
// the peak weight, dotted links between neighbouring points, dotted flow lines climbing from the low
// places between points up to each point, borders between the areas each point dominates, and the
// positions of the level labels on the links. UI thread only.
//
// The geometry is kept in field units (x and y 0 to 1, y up) and recomputed only when one of its
// inputs changes: the rig's point positions and field settings, the point scale, the rectangle's
// size, the contour count and the sample spacing. Moving the rectangle, the point sounds, the edit
// point, the contrasts, the brightness and the grid step cost no recomputation; `draw` maps the
// kept geometry into the current rectangle every frame.
#pragma once

#include "framework/graphics/IBlend.h"
#include "framework/graphics/IRECT.h"
#include "files/Preferences.h"
#include "morph/MorphRig.h"

#include <array>
#include <cstdint>
#include <vector>

class IGraphics;

namespace yarvo::morph
{

struct MorphState;

/// A line segment in field units.
struct FieldSegment
{
  float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
};

/// A level label's position in field units and the level it shows.
struct FieldLabel
{
  float x = 0.f, y = 0.f, level = 0.f;
};

/// A low place of the field with the indices (in the list of active points) of the points around it.
struct FieldVertex
{
  float x = 0.f, y = 0.f;
  std::vector<int32_t> points;
};

/// The largest of the 17 weights at (x, y), no edit point, kernel widths as they are.
double peakWeight(const MorphRig& rig, double x, double y, const Weights& widths);
/// The same on a wider, smoother field (kernels 2.5 times as wide, except under the Gaussian
/// model): used to find low places and climb slopes.
double smoothPeakWeight(const MorphRig& rig, double x, double y, const Weights& widths);

/// The number of contour levels N for a contour setting 0 to 14 (clamped): one less than the
/// setting's member of 2, 3, 4, 5, 6, 8, 9, 10, 12, ... (numbers divisible by 2, 3 or 5), 0 for 0.
int levelCountFor(int isoLevels);
/// How many equal parts the levels are grouped into: the largest of 2..5 dividing N + 1.
int levelDivisionCount(int levelCount);

/// Marching squares over a row-major grid of (columns + 1) x (rows + 1) samples, row 0 at the top
/// (y = 1), column 0 at the left (x = 0): appends the pieces of the level set `level` in field units.
/// Saddle cells join the high corners through the centre when the centre average reaches the level.
void extractContours(const double* grid, int columns, int rows, double level, std::vector<FieldSegment>& out);

class MorphFieldRenderer
{
public:
  /// The largest sampling grid, 281 x 241 samples; the grids are reserved for it once.
  static constexpr int kMaxColumns = 280;
  static constexpr int kMaxRows = 240;
  static constexpr int kMinColumns = 8;
  static constexpr int kMinRows = 6;
  /// The contour setting's range, the one the look keeps everywhere (preferences, state, pad).
  static constexpr int kMinIsoLevels = MorphViewPrefs::kMinIsoLevels;
  static constexpr int kMaxIsoLevels = MorphViewPrefs::kMaxIsoLevels;

  MorphFieldRenderer();

  // What is drawn and computed (set once by the pad; a change of showBorders or showLabels
  // recomputes at the next update).
  bool showContours = true;
  bool showFlowLines = true;
  bool showLinks = true;
  bool showBorders = true;
  bool showLabels = true;
  float labelSize = 12.f; ///< text size of the level labels, pixels (the pad draws them)
  float lineBrightness = MorphViewPrefs{}.lineBrightness; ///< 0 to 1; at 0.001 or less nothing is drawn
  int32_t greyLow = 45; ///< grey of brightness 0
  int32_t greyHigh = 162; ///< grey of brightness 1
  /// Pixels between samples of the field grid (8..280 columns, 6..240 rows). Sampling is about half
  /// of a recomputation: a coarser spacing while a point is dragged keeps those frames light.
  float sampleSpacing = 2.f;
  /// A point is being dragged: the picture is drawn lighter until the release (the smooth field
  /// of the flow lines read from a sampled grid, fewer area samples per natural-neighbour weight,
  /// contours thinned more, lines stroked as drafts). A change recomputes at the next update.
  bool dragging = false;
  /// Area samples per side of a natural-neighbour weight while dragging.
  static constexpr int32_t kDragNnSamples = 7;
  float gridStep = MorphViewPrefs{}.gridStep; ///< grid cell size as a fraction of the rectangle's width

  /// Pixels between samples while a point is dragged under a field model: coarse enough that a
  /// drag frame stays within 16 ms on the default pad (the natural-neighbour model estimates
  /// every weight from an area of samples, so its drag frames sample the field more sparsely).
  /// The pad sets it together with `dragging`.
  static float dragSampleSpacing(int model);

  /// The contour setting, clamped to kMinIsoLevels..kMaxIsoLevels (1..14); the next update
  /// recomputes.
  void setIsoLevels(int levels);
  int isoLevels() const { return mIsoLevels; }
  /// N: the contour levels are i / (N + 1), i = 1 .. N.
  int levelCount() const { return mLevelCount; }
  /// The values 0, 1/n, ..., 1 that group the levels (the pad's weights panel draws guides there).
  std::vector<float> levelDivisions() const;

  /// Stores the rectangle (pixels) and recomputes the geometry when an input changed.
  void update(const MorphState& state, const IRECT& rect);
  /// Draws grid, links, flow lines, contours and borders into the rectangle of the last update.
  void draw(IGraphics& g, const IBlend* blend) const;

  const IRECT& rect() const { return mRect; }
  const std::vector<FieldSegment>& contourSegments() const { return mContourSegments; }
  const std::vector<FieldSegment>& flowSegments() const { return mFlowSegments; }
  const std::vector<FieldSegment>& linkSegments() const { return mLinkSegments; }
  const std::vector<FieldSegment>& borderSegments() const { return mBorderSegments; }
  const std::vector<FieldLabel>& labels() const { return mLabels; }
  /// 0 to 1: how strongly the borders are drawn.
  float borderStrength() const { return mBorderStrength; }
  /// The sampled peak weights (row-major, (gridColumns + 1) x (gridRows + 1)) and owners (filled
  /// only when borders were computed).
  const std::vector<double>& peakGrid() const { return mPeakGrid; }
  const std::vector<int32_t>& ownerGrid() const { return mOwnerGrid; }
  int gridColumns() const { return mGridColumns; }
  int gridRows() const { return mGridRows; }
  /// How many times the geometry was computed since construction.
  uint64_t recomputeCount() const { return mRecomputeCount; }

private:
  /// Every input of the geometry, compared bit for bit (a not-a-number input does not force a
  /// recomputation on every frame).
  using InputKey = std::array<double, 23 + 3 * kNumPoints>;

  InputKey makeKey(const MorphState& state, const IRECT& rect) const;
  void recompute(const MorphRig& rig, const IRECT& rect);
  void clearGeometry();

  int32_t mIsoLevels = MorphViewPrefs{}.isoLevels;
  int32_t mLevelCount = 7;
  bool mKeyValid = false;
  InputKey mKey{};
  IRECT mRect;
  float mBorderStrength = 0.f;
  std::vector<FieldSegment> mContourSegments;
  std::vector<FieldSegment> mFlowSegments;
  std::vector<FieldSegment> mLinkSegments;
  std::vector<FieldSegment> mBorderSegments;
  std::vector<FieldLabel> mLabels;
  std::vector<double> mPeakGrid;
  std::vector<double> mSmoothGrid; ///< the smooth field sampled for drag frames
  std::vector<int32_t> mOwnerGrid;
  int32_t mGridColumns = 0;
  int32_t mGridRows = 0;
  uint64_t mRecomputeCount = 0;
};

} // namespace yarvo::morph
