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

/// The CC-modulatable parameters; the row order indexes every per-row CC array. The count is
/// taken from the rows.
inline constexpr auto kCcModParams = [] {
  using namespace param_rows;
  return std::array{F(par_main_cutoff_hz),
                    C(par_main_resonance),
                    F(par_preFlt_A_hz),
                    F(par_preFlt_B_hz),
                    C(par_main_drive),
                    C(par_break_intensity),
                    C(par_break_param),
                    C(par_preFlt_A_res),
                    C(par_preFlt_B_res),
                    C(par_neg_band_mix),
                    C(par_break_character),
                    C(par_break_double),
                    C(par_preFlt_band_mode),
                    C(par_preFlt_processing_order),
                    C(par_damping_release),
                    C(par_damping_thresh),
                    C(par_damping_hold),
                    C(par_dry_wet),
                    C(par_main_gain),
                    C(par_main_detune),
                    C(par_preFlt_A_detune),
                    C(par_preFlt_B_detune),
                    C(par_main_saturation_type),
                    C(par_main_pt_depth),
                    C(par_main_glide_ms),
                    C(par_preA_glide_ms),
                    C(par_preB_glide_ms)};
}();

/// The morphable parameters; the row order is the order of the values of every morph point.
inline constexpr auto kMorphParams = [] {
  using namespace param_rows;
  return std::array{L(par_dry_wet),
                    Lf(par_main_cutoff_hz),
                    L(par_main_resonance),
                    L(par_main_drive),
                    Cc(par_main_saturation_type),
                    L(par_main_pass_type),
                    L(par_main_pt_depth),
                    L(par_main_pt_tilt),
                    L(par_break_intensity),
                    L(par_break_character),
                    L(par_break_param),
                    Lf(par_preFlt_A_hz),
                    L(par_preFlt_A_res),
                    Lf(par_preFlt_B_hz),
                    L(par_preFlt_B_res),
                    L(par_preFlt_band_mode),
                    L(par_preFlt_processing_order),
                    L(par_neg_band_mix),
                    L(par_main_detune),
                    L(par_preFlt_A_detune),
                    L(par_preFlt_B_detune),
                    L(par_damping_release),
                    L(par_break_double),
                    N(par_break_invert_fb),
                    N(par_preFlt_A_pt),
                    N(par_preFlt_B_pt),
                    L(par_damping_thresh),
                    L(par_main_gain),
                    L(par_gain_on_dry),
                    L(par_main_ub_u),
                    L(par_main_ub_y1),
                    L(par_main_ub_y2),
                    L(par_main_ub_y3),
                    L(par_main_ub_y4),
                    L(par_main_ub_fb),
                    N(par_main_ub_on),
                    L(par_preFlt_A_ub_lp),
                    L(par_preFlt_A_ub_hp),
                    L(par_preFlt_A_ub_bp),
                    N(par_preFlt_A_ub_on),
                    L(par_preFlt_B_ub_lp),
                    L(par_preFlt_B_ub_hp),
                    L(par_preFlt_B_ub_bp),
                    N(par_preFlt_B_ub_on),
                    L(par_damping_hold),
                    L(par_main_note_oct_shift),
                    N(par_main_note_semi_shift),
                    L(par_main_note_cent_shift),
                    L(par_main_glide_ms),
                    N(par_main_glide_always),
                    L(par_preA_note_oct_shift),
                    N(par_preA_note_semi_shift),
                    L(par_preA_note_cent_shift),
                    L(par_preA_glide_ms),
                    N(par_preA_glide_always),
                    L(par_preB_note_oct_shift),
                    N(par_preB_note_semi_shift),
                    L(par_preB_note_cent_shift),
                    L(par_preB_glide_ms),
                    N(par_preB_glide_always)};
}();

/// The parameters that random and mutated patches capture and change, in order.
inline constexpr auto kRandomParams =
    std::to_array<int32_t>({par_main_cutoff_hz,  par_main_resonance,  par_main_drive,       par_main_saturation_type,
                            par_main_pass_type,  par_main_pt_depth,   par_main_pt_tilt,     par_break_intensity,
                            par_break_character, par_break_param,     par_break_double,     par_break_invert_fb,
                            par_preFlt_A_hz,     par_preFlt_A_res,    par_preFlt_A_pt,      par_preFlt_B_hz,
                            par_preFlt_B_res,    par_preFlt_B_pt,     par_preFlt_band_mode, par_preFlt_processing_order,
                            par_neg_band_mix,    par_damping_release, par_damping_thresh,   par_main_detune,
                            par_preFlt_A_detune, par_preFlt_B_detune});

/// The counts, taken from the rows.
inline constexpr int kNumCcModParams = static_cast<int>(kCcModParams.size());
inline constexpr int kNumMorphParams = static_cast<int>(kMorphParams.size());
inline constexpr int kNumRandomParams = static_cast<int>(kRandomParams.size());

/// The parameters the morph itself answers to (its switch and position), in that order.
inline constexpr std::array<int32_t, 3> kMorphControlParams = {par_morph_active, par_morph_x, par_morph_y};

/// The three note trackers' parameter groups (eight parameters each, in the same order).
inline constexpr std::array<NoteTrackerGroup, kNumNoteTrackerGroups> kNoteTrackerGroups = {{
    {par_main_midi_note_on, "main", "par_main_"},
    {par_preA_midi_note_on, "pre A", "par_preA_"},
    {par_preB_midi_note_on, "pre B", "par_preB_"},
}};

/// True when every row of rows names a parameter (0 to kNumParams - 1), each a different one.
template <class Rows, class ParamOf>
constexpr bool eachRowAnotherParam(const Rows& rows, ParamOf paramOf)
{
  std::array<bool, kNumParams> seen{};
  for (const auto& row : rows)
  {
    const int param = paramOf(row);
    if (param < 0 || param >= kNumParams || seen[static_cast<size_t>(param)])
      return false;
    seen[static_cast<size_t>(param)] = true;
  }
  return true;
}
static_assert(eachRowAnotherParam(kCcModParams, [](const CcModParam& r) { return r.param; }),
              "kCcModParams names a parameter twice");
static_assert(eachRowAnotherParam(kMorphParams, [](const MorphParam& r) { return r.param; }),
              "kMorphParams names a parameter twice");
static_assert(eachRowAnotherParam(kRandomParams, [](int32_t param) { return param; }),
              "kRandomParams names a parameter twice");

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
