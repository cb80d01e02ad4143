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

/// The parameter index: the position of each parameter in the plug-in's parameter list.
enum EParams : int
{
  par_preFlt_A_hz = 0,
  par_preFlt_A_detune,
  par_preFlt_A_res,
  par_preFlt_A_pt,
  par_preFlt_B_hz,
  par_preFlt_B_detune,
  par_preFlt_B_res,
  par_preFlt_B_pt,
  par_preFlt_processing_order,
  par_preFlt_band_mode,
  par_neg_band_mix, // 10
  par_main_cutoff_hz,
  par_main_detune,
  par_main_resonance,
  par_main_drive,
  par_main_saturation_type,
  par_main_pass_type,
  par_main_pt_variation,
  par_main_filter_model,
  par_main_res_comp,
  par_break_intensity, // 20
  par_break_character,
  par_break_param,
  par_break_double,
  par_break_invert_fb,
  par_damping_release,
  par_damping_thresh,
  par_damping_hold,
  par_oversampling,
  par_dry_wet,
  par_main_gain, // 30
  par_gain_on_dry,
  par_main_midi_note_on, // 32: the main cutoff's note tracker
  par_main_midi_note_channel,
  par_main_note_oct_shift,
  par_main_note_semi_shift,
  par_main_note_cent_shift,
  par_main_glide_ms,
  par_main_glide_always,
  par_main_midi_cc_channel,
  par_preA_midi_note_on, // 40: pre-filter A's note tracker
  par_preA_midi_note_channel,
  par_preA_note_oct_shift,
  par_preA_note_semi_shift,
  par_preA_note_cent_shift,
  par_preA_glide_ms,
  par_preA_glide_always,
  par_preA_midi_cc_channel,
  par_preB_midi_note_on, // 48: pre-filter B's note tracker
  par_preB_midi_note_channel,
  par_preB_note_oct_shift,
  par_preB_note_semi_shift,
  par_preB_note_cent_shift,
  par_preB_glide_ms,
  par_preB_glide_always,
  par_preB_midi_cc_channel,
  par_morph_active, // 56
  par_morph_x,
  par_morph_y,
  par_main_ub_u,
  par_main_ub_y1, // 60
  par_main_ub_y2,
  par_main_ub_y3,
  par_main_ub_y4,
  par_main_ub_fb,
  par_main_ub_on,
  par_preFlt_A_ub_lp,
  par_preFlt_A_ub_hp,
  par_preFlt_A_ub_bp,
  par_preFlt_A_ub_on,
  par_preFlt_B_ub_lp, // 70
  par_preFlt_B_ub_hp,
  par_preFlt_B_ub_bp,
  par_preFlt_B_ub_on,
  par_main_cutoff_note_anchored,
  par_preA_cutoff_note_anchored,
  par_preB_cutoff_note_anchored,
  par_main_pt_depth,
  par_main_pt_tilt,
  kNumParams ///< the count of parameters, taken from here wherever one is needed
};

/// The stable key of every parameter, by index. Never change a key: ids and files derive from it.
inline constexpr auto kParamKeys = std::to_array<std::string_view>({
    "par_preFlt_A_hz",
    "par_preFlt_A_detune",
    "par_preFlt_A_res",
    "par_preFlt_A_pt",
    "par_preFlt_B_hz",
    "par_preFlt_B_detune",
    "par_preFlt_B_res",
    "par_preFlt_B_pt",
    "par_preFlt_processing_order",
    "par_preFlt_band_mode",
    "par_neg_band_mix",
    "par_main_cutoff_hz",
    "par_main_detune",
    "par_main_resonance",
    "par_main_drive",
    "par_main_saturation_type",
    "par_main_pass_type",
    "par_main_pt_variation",
    "par_main_filter_model",
    "par_main_res_comp",
    "par_break_intensity",
    "par_break_character",
    "par_break_param",
    "par_break_double",
    "par_break_invert_fb",
    "par_damping_release",
    "par_damping_thresh",
    "par_damping_hold",
    "par_oversampling",
    "par_dry_wet",
    "par_main_gain",
    "par_gain_on_dry",
    "par_main_midi_note_on",
    "par_main_midi_note_channel",
    "par_main_note_oct_shift",
    "par_main_note_semi_shift",
    "par_main_note_cent_shift",
    "par_main_glide_ms",
    "par_main_glide_always",
    "par_main_midi_cc_channel",
    "par_preA_midi_note_on",
    "par_preA_midi_note_channel",
    "par_preA_note_oct_shift",
    "par_preA_note_semi_shift",
    "par_preA_note_cent_shift",
    "par_preA_glide_ms",
    "par_preA_glide_always",
    "par_preA_midi_cc_channel",
    "par_preB_midi_note_on",
    "par_preB_midi_note_channel",
    "par_preB_note_oct_shift",
    "par_preB_note_semi_shift",
    "par_preB_note_cent_shift",
    "par_preB_glide_ms",
    "par_preB_glide_always",
    "par_preB_midi_cc_channel",
    "par_morph_active",
    "par_morph_x",
    "par_morph_y",
    "par_main_ub_u",
    "par_main_ub_y1",
    "par_main_ub_y2",
    "par_main_ub_y3",
    "par_main_ub_y4",
    "par_main_ub_fb",
    "par_main_ub_on",
    "par_preFlt_A_ub_lp",
    "par_preFlt_A_ub_hp",
    "par_preFlt_A_ub_bp",
    "par_preFlt_A_ub_on",
    "par_preFlt_B_ub_lp",
    "par_preFlt_B_ub_hp",
    "par_preFlt_B_ub_bp",
    "par_preFlt_B_ub_on",
    "par_main_cutoff_note_anchored",
    "par_preA_cutoff_note_anchored",
    "par_preB_cutoff_note_anchored",
    "par_main_pt_depth",
    "par_main_pt_tilt",
});

static_assert(kParamKeys.size() == kNumParams,
              "kParamKeys needs one key per parameter, at its index in EParams: one is missing or one too many");
static_assert(std::none_of(kParamKeys.begin(), kParamKeys.end(), [](std::string_view key) { return key.empty(); }),
              "every parameter needs its key");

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
