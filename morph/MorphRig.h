// The morph's model: up to 17 stored sounds (points) on a two-dimensional field, the five field
// models that weigh the points at a position, the snap zones around points, the weight contrast and
// the blend of the morphable values (kMorphParams). Pure functions of a rig passed in and of
// fixed-size arrays: nothing here allocates, locks or keeps state, so any thread may call it on its
// own copy.
#pragma once

#include "vocab/ParamGroups.h"

#include <array>
#include <cstdint>

namespace yarvo::morph
{

inline constexpr int kNumPoints = 17;
inline constexpr int kNumValues = kNumMorphParams;
/// Point 0 is the teleport point: the sound and position captured when the morph is switched on.
inline constexpr int kTeleportPoint = 0;
/// Points 0 to 5 take sounds from presets, the pad and the editor's knobs; 6 to 16 exist in the
/// model only.
inline constexpr int kNumEditablePoints = 6;
inline constexpr uint32_t kEditablePointMask = (1u << kNumEditablePoints) - 1u;
inline constexpr uint32_t kAllPointsMask = (1u << kNumPoints) - 1u;

using Weights = std::array<double, kNumPoints>;
using Values = std::array<double, kNumValues>;

/// An index of the morph's arrays (points, values, rows) as their element type wants it.
constexpr size_t at(int i) { return static_cast<size_t>(i); }

/// The field models (values of MorphRig::model).
enum class FieldModel : int32_t
{
  Gaussian = 0, ///< one Gaussian width for every point
  AdaptiveGaussian = 1, ///< a Gaussian width per point (the default)
  CompactKernel = 2, ///< cubic kernel of finite reach
  TailKernel = 3, ///< cubic kernel plus a long tail
  NaturalNeighbour = 4 ///< area-stealing weights estimated on a sample grid
};
inline constexpr int kNumFieldModels = 5;

/// A cutoff and the note-anchor switch that travels with it in a point's anchorMask.
struct AnchorSwitchPair
{
  int32_t cutoff;
  int32_t anchorSwitch;
};
inline constexpr std::array<AnchorSwitchPair, 3> kAnchorSwitchPairs = {{
    {par_main_cutoff_hz, par_main_cutoff_note_anchored},
    {par_preFlt_A_hz, par_preA_cutoff_note_anchored},
    {par_preFlt_B_hz, par_preB_cutoff_note_anchored},
}};
/// The anchorMask bit of a cutoff: 1 shifted by its kMorphParams row.
constexpr uint32_t anchorBit(int cutoffParam) { return 1u << static_cast<unsigned>(morphRowOf(cutoffParam)); }

/// One stored sound.
struct MorphPoint
{
  double x = 0.5; ///< field units, 0 to 1
  double y = 0.5; ///< field units, 0 to 1, pointing up
  bool active = false;
  /// Bit r set when the sound has the note-anchor switch of the cutoff in kMorphParams row r on
  /// (only the rows of par_main_cutoff_hz, par_preFlt_A_hz and par_preFlt_B_hz are ever set).
  uint32_t anchorMask = 0;
  Values values{}; ///< normalised values in kMorphParams row order

  /// Member by member: the padding after `active` takes no part.
  bool operator==(const MorphPoint&) const = default;
};

/// Everything the weighting needs: a plain record, copied whole (the UI publishes it to the audio
/// thread; the state chunk and the rig text store it).
struct MorphRig
{
  std::array<MorphPoint, kNumPoints> points{};
  double sigma = 1.0; ///< field width, [0.02, 2]
  double shapeContrast = 0.0; ///< sharpening of the filter-shape weights, [0, 1]
  double cutoffContrast = 0.0; ///< sharpening of the weights of the three cutoff rows, [0, 1]
  double kernelTail = 0.5; ///< weight of the tail term of model 3
  double tailPower = 5.0; ///< exponent of the tail term
  /// Per field model, the fractional neighbour rank that sets each point's kernel width.
  std::array<double, kNumFieldModels> neighborIndex{2.0, 2.0, 2.0, 1.0, 2.0};
  double nnRadius = 2.0; ///< sampling radius factor of model 4
  double aspect = 227.0 / 101.0; ///< field width / field height
  double snapRadius = 4.5 / 101.0; ///< snap radius of points 1 to 16, y units
  double teleportSnapRadius = 3.75 / 101.0; ///< snap radius of point 0, y units
  double snapFalloff = 1.75; ///< blend band beyond a snap radius, times the radius
  double snapCurve = 2.0; ///< exponent of the band's easing curve
  int32_t nnSamples = 11; ///< samples per side of model 4's grid, 5..21
  int32_t editPoint = -1; ///< the point heard alone while edited, -1 for none
  int32_t model = static_cast<int32_t>(FieldModel::AdaptiveGaussian);

  static constexpr double kMinSigma = 0.02;
  static constexpr double kMaxSigma = 2.0;
  static constexpr int kMinNnSamples = 5;
  static constexpr int kMaxNnSamples = 21;

  MorphRig() { resetPoints(); }

  /// Member by member (a byte compare would also compare the padding, which copies need not keep).
  bool operator==(const MorphRig&) const = default;

  /// Every point to the middle, inactive, no anchors, all values 0; field settings untouched.
  void resetPoints();
  /// Stores the width clamped to [0.02, 2]; a value that is not finite leaves sigma unchanged.
  void setSigma(double value);
  /// The model clamped to 0..4.
  int clampedModel() const;
  /// neighborIndex of the current model.
  double currentNeighborIndex() const;

  /// Field distance squared between two positions (x scaled by aspect).
  double distanceSquared(double x1, double y1, double x2, double y2) const;

  /// Per-point kernel widths from neighbour distances.
  void pointWidths(Weights& widths) const;
  /// The 17 weights at (x, y). widthScale multiplies every kernel width.
  void computeWeights(double x, double y, Weights& weights, const Weights& widths, bool useEditPoint,
                      double widthScale) const;
  /// The snap zone of point k: inside the radius the point sounds alone; across the band beyond it
  /// the weights ease in. False when (x, y) is outside zone and band.
  bool applySnap(int k, double x, double y, double radius, Weights& weights) const;
  void gaussianWeights(double x, double y, Weights& weights, const Weights& widths, bool perPointWidths,
                       double widthScale) const;
  void cubicKernelWeights(double x, double y, Weights& weights, const Weights& widths, double tail, double spread,
                          double widthScale) const;
  void sampleAreaWeights(double x, double y, Weights& weights, double widthScale) const;
  /// Index of the first largest weight (the lower index wins ties); 0 for all zeros.
  static int maxWeightPoint(const Weights& weights);
  /// The blended values, one per kMorphParams row.
  void blend(const Weights& weights, Values& values) const;
  /// The blend at a position as if no point were being edited.
  void blendAt(double x, double y, Values& values) const;
  /// The weights at a position, with the edit point heard alone.
  void weightsAt(double x, double y, Weights& weights) const;
  /// One row of the blend at a position, with the weights sharpened by shapeContrast first.
  double blendedValueAt(int row, double x, double y) const;
  /// The active point from index first on nearest to (x, y) (the lower index on ties), or -1.
  int nearestActive(double x, double y, int first) const;
  /// True when at least one point is active.
  bool anyActive() const;
};

/// Sharpens weights: each becomes (w / largest)^exponent, then all are normalised. Exponents up to
/// 1 change nothing.
void sharpenWeights(Weights& weights, double exponent);
/// The sharpening exponent of a contrast value 0..1 under a field model.
double contrastExponent(double contrast, int model);

} // namespace yarvo::morph
