// The parameter lists other parts of the plug-in share: the CC-modulatable parameters, the
// morphable parameters with their blend kinds, the parameters of random patches and the three
// note-tracking groups. Constant data, read from any thread.
#pragma once

#include "vocab/Params.h"

#include <array>
#include <cstdint>

namespace yarvo
{

namespace morph
{
/// How a morphable parameter is blended between points.
enum class BlendKind : int32_t
{
  Linear = 0, ///< weighted sum
  Nearest = 1, ///< the value of the point with the largest weight
  Circular = 2 ///< blended on the circle (the saturation type)
};
} // namespace morph

struct CcModParam
{
  int32_t param;
  int32_t isFrequency; ///< 1 for the three cutoffs
};

struct MorphParam
{
  int32_t param;
  morph::BlendKind blend;
  int32_t reserved; ///< 0 in every row
  int32_t isFrequency;
};

struct NoteTrackerGroup
{
  int32_t first; ///< index of the group's first parameter (the note mode switch)
  const char* displayPrefix; ///< "main", "pre A", "pre B"
  const char* keyPrefix; ///< "par_main_", "par_preA_", "par_preB_"
};

inline constexpr int kNumCcModParams = 27;
inline constexpr int kNumMorphParams = 60;
inline constexpr int kNumRandomParams = 26;
inline constexpr int kNumNoteTrackerGroups = 3;
/// Parameters per note-tracking group.
inline constexpr int kNoteTrackerGroupSize = 8;

namespace param_rows
{
constexpr CcModParam F(int param) { return {param, 1}; }
constexpr CcModParam C(int param) { return {param, 0}; }
constexpr MorphParam L(int param) { return {param, morph::BlendKind::Linear, 0, 0}; }
constexpr MorphParam Lf(int param) { return {param, morph::BlendKind::Linear, 0, 1}; }
constexpr MorphParam N(int param) { return {param, morph::BlendKind::Nearest, 0, 0}; }
constexpr MorphParam Cc(int param) { return {param, morph::BlendKind::Circular, 0, 0}; }
} // namespace param_rows

/// The CC-modulatable parameters; the row order indexes every per-row CC array.
inline constexpr std::array<CcModParam, kNumCcModParams> kCcModParams = [] {
  using namespace param_rows;
  return std::array<CcModParam, kNumCcModParams>{F(11), C(13), F(0),  F(4), C(14), C(20), C(22), C(2),  C(6),
                                                 C(10), C(21), C(23), C(9), C(8),  C(25), C(26), C(27), C(29),
                                                 C(30), C(12), C(1),  C(5), C(15), C(77), C(37), C(45), C(53)};
}();

/// The morphable parameters; the row order is the order of the 60 values of every morph point.
inline constexpr std::array<MorphParam, kNumMorphParams> kMorphParams = [] {
  using namespace param_rows;
  return std::array<MorphParam, kNumMorphParams>{
      L(29), Lf(11), L(13), L(14), Cc(15), L(16), L(77), L(78), L(20), L(21), L(22), Lf(0), L(2),  Lf(4), L(6),
      L(9),  L(8),   L(10), L(12), L(1),   L(5),  L(25), L(23), N(24), N(3),  N(7),  L(26), L(30), L(31), L(59),
      L(60), L(61),  L(62), L(63), L(64),  N(65), L(66), L(67), L(68), N(69), L(70), L(71), L(72), N(73), L(27),
      L(34), N(35),  L(36), L(37), N(38),  L(42), N(43), L(44), L(45), N(46), L(50), N(51), L(52), L(53), N(54)};
}();

/// The parameters that random and mutated patches capture and change, in order.
inline constexpr std::array<int32_t, kNumRandomParams> kRandomParams = {
    11, 13, 14, 15, 16, 77, 78, 20, 21, 22, 23, 24, 0, 2, 3, 4, 6, 7, 9, 8, 10, 25, 26, 12, 1, 5};

/// The three note trackers' parameter groups (eight parameters each, in the same order).
inline constexpr std::array<NoteTrackerGroup, kNumNoteTrackerGroups> kNoteTrackerGroups = {{
    {par_main_midi_note_on, "main", "par_main_"},
    {par_preA_midi_note_on, "pre A", "par_preA_"},
    {par_preB_midi_note_on, "pre B", "par_preB_"},
}};

/// The row of a parameter in kCcModParams / kMorphParams, or -1.
constexpr int ccModRowOf(int param)
{
  for (int row = 0; row < kNumCcModParams; ++row)
    if (kCcModParams[static_cast<size_t>(row)].param == param)
      return row;
  return -1;
}
constexpr int morphRowOf(int param)
{
  for (int row = 0; row < kNumMorphParams; ++row)
    if (kMorphParams[static_cast<size_t>(row)].param == param)
      return row;
  return -1;
}

} // namespace yarvo
