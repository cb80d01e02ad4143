// The morph pad's point geometry: where field positions land on the pad, the sizes of the point
// discs and the morph marker, the hit tests, the rig's aspect and snap radii fitted to the drawn
// discs, and the drag of points with the rules that keep discs apart (moving points push still
// ones aside, still points yield and spring back, discs stopped by a wall slide along it).
//
// UI thread only. It reads the controller's UI record and edits its rig through the pad's model
// (IMorphPadModel::padRig); the controller hands the rig to the audio thread at its next idle tick. Screen work is in single precision (pixels); positions
// go back to the rig as doubles in field units, kept on the field.
#pragma once

#include "framework/graphics/IRECT.h"
#include "morph/IMorphPadModel.h"
#include "morph/MorphRig.h"
#include "morph/pad/MorphSpacing.h"

#include <array>
#include <cstdint>

namespace yarvo::morph
{

/// A position in field units (0 to 1, y up).
struct FieldPos
{
  double x = 0.0;
  double y = 0.0;
};

class MorphPadGeometry
{
public:
  /// Discs may touch or overlap by this many pixels before a rule acts.
  static constexpr float kOverlapTolerance = 1.f;
  /// Diameters at point scale 1, pixels.
  static constexpr float kDiscDiameter = 36.f;
  static constexpr float kTeleportDiameter = 30.f;
  static constexpr float kMarkerDiameter = 12.f;

  /// model is the controller's; it must outlive the geometry.
  explicit MorphPadGeometry(IMorphPadModel& model);

  /// Stores the pad's rectangle and, when it has a height, sets the rig's aspect and snap radii so
  /// that a point snaps exactly inside its drawn disc; points that the pad would draw pinned
  /// against its border are moved to where they are drawn. Returns the mask of moved points.
  uint32_t updateGeometry(const IRECT& bounds);
  /// Moves every drawn point whose disc the border pins away from its field position onto the
  /// disc's centre, so its snap zone is the disc the user sees. Returns the mask of moved points.
  uint32_t fitPointsToDiscs();
  const IRECT& bounds() const { return mBounds; }

  // ---- sizes (pixels) ----
  float pointScale() const;
  /// D: radius of the discs of points 1 to 16.
  float discRadius() const { return pointScale() * kDiscDiameter * 0.5f; }
  /// D0: radius of point 0's disc.
  float teleportRadius() const { return pointScale() * kTeleportDiameter * 0.5f; }
  /// Dm: radius of the morph marker.
  float markerRadius() const { return pointScale() * kMarkerDiameter * 0.5f; }
  /// c(i) of points 1 to 16: D when the point is active, D / 2 when not.
  float collisionRadius(int i) const;

  // ---- mapping ----
  /// The pixel of a field position, not clamped.
  PadPos toScreen(double x, double y) const;
  /// The field position of a pixel (not clamped); a pad without area gives (0, 0).
  FieldPos toField(PadPos p) const;
  /// p kept inside the pad inset by margin (on a pad narrower than twice the margin, a value
  /// beyond the far bound takes it and every other value the near bound).
  PadPos clampInset(PadPos p, float margin) const;
  /// Clamped centre of point i: margin D for points 1 to 16, D0 for point 0.
  PadPos pointScreenPos(int i) const;
  PadPos teleportScreenPos() const { return pointScreenPos(kTeleportPoint); }
  /// Clamped centre of the morph marker at morph position (x, y).
  PadPos markerScreenPos(double x, double y) const;
  /// The morph position of a drag target: the target kept inside the pad inset by 6 px times the
  /// point scale, in field units.
  FieldPos morphPositionAt(float x, float y) const;

  // ---- hit tests (top-most first: the marker, then point 0, then points 1 to 5) ----
  /// True within Dm of the marker drawn for morph position (morphX, morphY).
  bool hitMarker(float x, float y, double morphX, double morphY) const;
  /// True within D0 of point 0's drawn centre, active or not.
  bool hitTeleport(float x, float y) const;
  /// Of points 1 to 5, the nearest whose drawn disc holds (x, y) (radius D when active, D / 2 when
  /// not); the lower number wins a tie; -1 for none.
  int hitPoint(float x, float y) const;
  /// Point 0 when hit, else hitPoint.
  int pointAt(float x, float y) const;

  // ---- dragging ----
  /// Remembers every point's position as the start of a drag (taken at a press on a point).
  void captureStartPositions();
  /// One drag event: the lead point (and the selection when it holds the lead) moves so that the
  /// lead's start position goes to the pixel (x, y); still points are pushed aside and spring back
  /// to their start positions once free; a moving point that cannot get out of an active still
  /// point stays where it was before this event.
  void dragPoints(int lead, float x, float y);
  /// Pushes the visible points apart, those of prio first (after points were switched on). Point 0
  /// never moves.
  void spreadPoints(uint32_t prio);
  /// The largest overlap of point i at p with the points of set (other than i), at least 0.
  float maxOverlap(int i, uint32_t set, PadPos p) const;

  std::array<double, kNumPoints> startX{};
  std::array<double, kNumPoints> startY{};

private:
  /// The margin that keeps point i's disc inside the pad.
  float marginOf(int i) const { return i == kTeleportPoint ? teleportRadius() : discRadius(); }
  bool hasArea() const { return mBounds.W() > 0.f && mBounds.H() > 0.f; }
  PadPos positionOf(int i) const;
  /// Writes a pixel back as point i's field position.
  void place(int i, PadPos p);
  /// Writes p back unless it is where point i already stands for the rules, so a point that nothing
  /// moved keeps its exact field position.
  void writeBack(int i, PadPos p);
  /// Clamped centre of point i as the collision rules see it (margin D).
  PadPos obstacle(int i) const { return clampInset(positionOf(i), discRadius()); }
  /// Clamps p (margin D) and lets a disc pressed against a wall slide along it by its overlap with
  /// the points of set.
  void settle(int i, uint32_t set, PadPos& p) const;
  /// Pushes p (point i) out of every point of set other than i.
  void pushFromSet(int i, uint32_t set, PadPos& p) const;
  uint32_t movingGroup(int lead) const;
  uint32_t stillPoints(uint32_t moving) const;
  void separateGroup(uint32_t moving, int lead);
  void yieldOthers(uint32_t moving, int lead);
  void pushFromGroup(PadPos& p, uint32_t moving, int lead, int i) const;
  void pushOutOfObstacles(uint32_t moving, int lead, const std::array<PadPos, kNumPoints>& before);

  IMorphPadModel* mModel;
  const MorphState* mState; ///< the model's record, read-only
  IRECT mBounds;
};

} // namespace yarvo::morph
