// The plug-in's parameter indices and their stable identity: the key of each parameter and its
// 32-bit id (FNV-1a of the key). Stored states name parameters by id and text files by key, so keys
// and ids never change. Constant data, read from any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace yarvo
{

/// Every parameter, in the order of its index. Each name is both the enumerator in EParams and
/// the stable key in kParamKeys, so a key can never sit at another parameter's index. Never change a
/// name: ids and files derive from the key. A new parameter goes at the end.
// clang-format off
#define KORVEL_PARAMS(X) \
  X(par_preFlt_A_hz) \
  X(par_preFlt_A_detune) \
  X(par_preFlt_A_res) \
  X(par_preFlt_A_pt) \
  X(par_preFlt_B_hz) \
  X(par_preFlt_B_detune) \
  X(par_preFlt_B_res) \
  X(par_preFlt_B_pt) \
  X(par_preFlt_processing_order) \
  X(par_preFlt_band_mode) \
  X(par_neg_band_mix) /* 10 */ \
  X(par_main_cutoff_hz) \
  X(par_main_detune) \
  X(par_main_resonance) \
  X(par_main_drive) \
  X(par_main_saturation_type) \
  X(par_main_pass_type) \
  X(par_main_pt_variation) \
  X(par_main_filter_model) \
  X(par_main_res_comp) \
  X(par_break_intensity) /* 20 */ \
  X(par_break_character) \
  X(par_break_param) \
  X(par_break_double) \
  X(par_break_invert_fb) \
  X(par_damping_release) \
  X(par_damping_thresh) \
  X(par_damping_hold) \
  X(par_oversampling) \
  X(par_dry_wet) \
  X(par_main_gain) /* 30 */ \
  X(par_gain_on_dry) \
  X(par_main_midi_note_on) /* 32: the main cutoff's note tracker */ \
  X(par_main_midi_note_channel) \
  X(par_main_note_oct_shift) \
  X(par_main_note_semi_shift) \
  X(par_main_note_cent_shift) \
  X(par_main_glide_ms) \
  X(par_main_glide_always) \
  X(par_main_midi_cc_channel) \
  X(par_preA_midi_note_on) /* 40: pre-filter A's note tracker */ \
  X(par_preA_midi_note_channel) \
  X(par_preA_note_oct_shift) \
  X(par_preA_note_semi_shift) \
  X(par_preA_note_cent_shift) \
  X(par_preA_glide_ms) \
  X(par_preA_glide_always) \
  X(par_preA_midi_cc_channel) \
  X(par_preB_midi_note_on) /* 48: pre-filter B's note tracker */ \
  X(par_preB_midi_note_channel) \
  X(par_preB_note_oct_shift) \
  X(par_preB_note_semi_shift) \
  X(par_preB_note_cent_shift) \
  X(par_preB_glide_ms) \
  X(par_preB_glide_always) \
  X(par_preB_midi_cc_channel) \
  X(par_morph_active) /* 56 */ \
  X(par_morph_x) \
  X(par_morph_y) \
  X(par_main_ub_u) \
  X(par_main_ub_y1) /* 60 */ \
  X(par_main_ub_y2) \
  X(par_main_ub_y3) \
  X(par_main_ub_y4) \
  X(par_main_ub_fb) \
  X(par_main_ub_on) \
  X(par_preFlt_A_ub_lp) \
  X(par_preFlt_A_ub_hp) \
  X(par_preFlt_A_ub_bp) \
  X(par_preFlt_A_ub_on) \
  X(par_preFlt_B_ub_lp) /* 70 */ \
  X(par_preFlt_B_ub_hp) \
  X(par_preFlt_B_ub_bp) \
  X(par_preFlt_B_ub_on) \
  X(par_main_cutoff_note_anchored) \
  X(par_preA_cutoff_note_anchored) \
  X(par_preB_cutoff_note_anchored) \
  X(par_main_pt_depth) \
  X(par_main_pt_tilt)

/// The parameter index: the position of each parameter in the plug-in's parameter list.
enum EParams : int
{
#define KORVEL_PARAM_INDEX(name) name,
  KORVEL_PARAMS(KORVEL_PARAM_INDEX)
#undef KORVEL_PARAM_INDEX
  kNumParams ///< the count of parameters, taken from here wherever one is needed
};

/// The stable key of every parameter, by index: its name in KORVEL_PARAMS.
inline constexpr auto kParamKeys = std::to_array<std::string_view>({
#define KORVEL_PARAM_KEY(name) #name,
    KORVEL_PARAMS(KORVEL_PARAM_KEY)
#undef KORVEL_PARAM_KEY
});
// clang-format on

/// 32-bit FNV-1a of the bytes of text (no terminator).
constexpr uint32_t fnv1a32(std::string_view text)
{
  uint32_t hash = 2166136261u;
  for (char c : text)
  {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

/// The stable id of every parameter, by index.
inline constexpr std::array<uint32_t, kNumParams> kParamIds = [] {
  std::array<uint32_t, kNumParams> ids{};
  for (int i = 0; i < kNumParams; ++i)
    ids[static_cast<size_t>(i)] = fnv1a32(kParamKeys[static_cast<size_t>(i)]);
  return ids;
}();

struct ParamIdEntry
{
  uint32_t id;
  int index;
};

/// Every {id, index} pair, sorted by id as unsigned numbers.
inline constexpr std::array<ParamIdEntry, kNumParams> kParamIdsSorted = [] {
  std::array<ParamIdEntry, kNumParams> entries{};
  for (int i = 0; i < kNumParams; ++i)
    entries[static_cast<size_t>(i)] = {kParamIds[static_cast<size_t>(i)], i};
  std::sort(entries.begin(), entries.end(), [](const ParamIdEntry& a, const ParamIdEntry& b) { return a.id < b.id; });
  return entries;
}();

static_assert(std::adjacent_find(kParamIdsSorted.begin(), kParamIdsSorted.end(),
                                 [](const ParamIdEntry& a, const ParamIdEntry& b) { return a.id == b.id; }) ==
                  kParamIdsSorted.end(),
              "every parameter key must give its own id");

/// The index of a stable id, or -1 when no parameter has it. No allocation; any thread.
constexpr int paramIndexFromId(uint32_t id)
{
  const auto it = std::lower_bound(kParamIdsSorted.begin(), kParamIdsSorted.end(), id,
                                   [](const ParamIdEntry& entry, uint32_t wanted) { return entry.id < wanted; });
  return (it != kParamIdsSorted.end() && it->id == id) ? it->index : -1;
}

/// The index of a key, or -1.
int paramIndexFromKey(std::string_view key);

} // namespace yarvo
