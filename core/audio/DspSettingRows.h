// The table of the DSP settings that no field row describes: each row names its parameter and how
// the parameter handler writes the parameter's plain value into DspSettings (switches, pass types,
// user-blend weights, the output stage's values, the oversampling factor). With the field table
// (DspFields.h) it is the whole of what the parameter handler writes for the audio driver.
// Plain constant data; the writers run on the handler's caller's thread.
#pragma once

#include "core/audio/DspRecords.h"
#include "vocab/Params.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace yarvo::audio
{

struct DspSettingRow
{
  int param;
  void (*write)(DspSettings&, double);
};

namespace setting_rows
{
constexpr int32_t whole(double v) { return static_cast<int32_t>(v); }
/// A user-blend weight: element I of the array Weights.
template <auto Weights, size_t I>
constexpr DspSettingRow weight(int param)
{
  return {param, [](DspSettings& s, double v) { (s.*Weights)[I] = v; }};
}
} // namespace setting_rows

// clang-format off
inline constexpr auto kDspSettingRows = [] {
  using namespace setting_rows;
  return std::array{
    DspSettingRow{par_dry_wet, [](DspSettings& s, double v) { s.dryWet = v; }},
    DspSettingRow{par_main_gain, [](DspSettings& s, double v) { s.outputGainDb = v; }},
    DspSettingRow{par_gain_on_dry, [](DspSettings& s, double v) { s.gainOnDry = v; }},
    DspSettingRow{par_main_pass_type, [](DspSettings& s, double v) { s.mainPassType = whole(v); }},
    DspSettingRow{par_break_invert_fb, [](DspSettings& s, double v) { s.breakInvertFeedback = v != 0.0; }},
    DspSettingRow{par_main_filter_model, [](DspSettings& s, double v) { s.filterModel = whole(v); }},
    DspSettingRow{par_main_res_comp, [](DspSettings& s, double v) { s.resonanceCompensation = whole(v); }},
    DspSettingRow{par_preFlt_A_pt, [](DspSettings& s, double v) { s.preAPassType = whole(v); }},
    DspSettingRow{par_preFlt_B_pt, [](DspSettings& s, double v) { s.preBPassType = whole(v); }},
    DspSettingRow{par_oversampling, [](DspSettings& s, double v) { s.oversamplingFactor = std::exp2(v); }},
    weight<&DspSettings::mainUb, 0>(par_main_ub_u),
    weight<&DspSettings::mainUb, 1>(par_main_ub_y1),
    weight<&DspSettings::mainUb, 2>(par_main_ub_y2),
    weight<&DspSettings::mainUb, 3>(par_main_ub_y3),
    weight<&DspSettings::mainUb, 4>(par_main_ub_y4),
    DspSettingRow{par_main_ub_fb, [](DspSettings& s, double v) { s.mainUbFeedback = v; }},
    DspSettingRow{par_main_ub_on, [](DspSettings& s, double v) { s.mainUbOn = v != 0.0; }},
    weight<&DspSettings::preAUb, 0>(par_preFlt_A_ub_lp),
    weight<&DspSettings::preAUb, 1>(par_preFlt_A_ub_hp),
    weight<&DspSettings::preAUb, 2>(par_preFlt_A_ub_bp),
    DspSettingRow{par_preFlt_A_ub_on, [](DspSettings& s, double v) { s.preAUbOn = v != 0.0; }},
    weight<&DspSettings::preBUb, 0>(par_preFlt_B_ub_lp),
    weight<&DspSettings::preBUb, 1>(par_preFlt_B_ub_hp),
    weight<&DspSettings::preBUb, 2>(par_preFlt_B_ub_bp),
    DspSettingRow{par_preFlt_B_ub_on, [](DspSettings& s, double v) { s.preBUbOn = v != 0.0; }},
  };
}();
// clang-format on

/// The row of each parameter in kDspSettingRows, -1 for a parameter without one.
inline constexpr std::array<int8_t, kNumParams> kDspSettingOfParam = [] {
  std::array<int8_t, kNumParams> rows{};
  rows.fill(-1);
  for (size_t i = 0; i < kDspSettingRows.size(); ++i)
    rows[static_cast<size_t>(kDspSettingRows[i].param)] = static_cast<int8_t>(i);
  return rows;
}();

} // namespace yarvo::audio
