// What the state chunk keeps of the morph until the morph controller takes its place: the field
// settings, the 17 points with their identities, the selection, the lock flags and the look. It
// writes and reads the morph block of the state chunk with the reader's tests and clamps, so a
// state's morph travels through save and restore unchanged. UI thread.
#pragma once

#include "core/ParamGroups.h"
#include "core/StatePieces.h"

#include <array>
#include <cstdint>

class PluginBase;

namespace korvel
{

inline constexpr int kNumMorphPoints = 17;

struct MorphPointStandIn
{
  double x = 0.5;
  double y = 0.5;
  bool active = false;
  uint32_t anchorMask = 0;
  std::array<double, yarvo::kNumMorphParams> values{}; ///< normalised, in kMorphParams row order
};

struct MorphStandIn
{
  // field settings
  double sigma = 1.0;
  double pointScale = 1.0;
  double shapeContrast = 0.0;
  int model = 1;
  double kernelTail = 0.5;
  double tailPower = 5.0;
  std::array<double, 5> neighborIndex{2.0, 2.0, 2.0, 1.0, 2.0};
  int nnSamples = 11;
  double nnRadius = 2.0;
  double cutoffContrast = 0.0;
  double snapRadius = 4.5 / 101.0;
  double teleportSnapRadius = 3.75 / 101.0;
  // editing state
  uint32_t selection = 0;
  int editPoint = -1;
  bool settingsMode = false;
  bool lockPosition = false;
  bool lockSound = false;
  // look
  float lineBrightness = 0.42f;
  int isoLevels = 6;
  float gridStep = 1.0f / 11.0f;
  float fieldContrast = 0.0f;

  std::array<MorphPointStandIn, kNumMorphPoints> points{};
  std::array<state::PatchIdentityRecord, kNumMorphPoints> identities{};

  /// The points at their start positions, each holding the current sound of the plug-in.
  void seedPoints(const PluginBase& plugin);
  /// The edit point is the one selected point when exactly one is selected and the sound may be
  /// edited (settings mode on or lock sound off), else -1.
  void updateEditPoint();
  /// Clears the selection when the sound is locked outside settings mode.
  void applyLockRule();

  /// Appends the morph block; false when the chunk did not grow at each step.
  bool serializeMorph(IByteChunk& chunk) const;
  /// Reads a morph block at pos: the position after it, the position just after a count that is
  /// above its limit, or -1 when a field does not fit. A negative pos is returned unchanged; fewer
  /// than 4 bytes at pos read nothing and return pos.
  int unserializeMorph(const IByteChunk& chunk, int pos, const PluginBase& plugin);
};

} // namespace korvel
