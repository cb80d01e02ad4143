// The factory presets' sound definitions. Every value lies inside its parameter's range; stepped
// and enumerated parameters hold whole numbers. Pass types: pre-filters LP 0, HP 1, BP 2, BR 3,
// P 4; main filter LP 0, HP 1, AP 2, BP 3, BR 4, P 5. Names ending in " os1x" or " os4x" suggest an
// oversampling setting; the presets themselves never set it (loads keep the current one).
#include "presets/FactoryPresets.h"

#include "vocab/Params.h"

namespace yarvo
{

namespace
{

// clang-format off
constexpr PresetValue kCleanMoog[] = {
  {par_main_cutoff_hz, 20000.0}, {par_main_resonance, 0.5}, {par_main_drive, 0.0}, {par_main_pt_depth, 1.0},
  {par_break_intensity, 0.0}, {par_break_character, 1.0}, {par_break_param, 0.5}, {par_break_double, 0.0},
  {par_break_invert_fb, 0}, {par_preFlt_band_mode, 0.0}, {par_dry_wet, 1.0}, {par_main_detune, 0},
  {par_main_gain, 8.0}
};
constexpr PresetValue kSlag[] = {
  {par_main_cutoff_hz, 741.573207}, {par_main_resonance, 1.0}, {par_main_drive, 0.500638}, {par_main_pass_type, 5},
  {par_main_pt_depth, 0.0}, {par_break_intensity, 0.707389}, {par_break_character, 5.253444},
  {par_preFlt_A_hz, 8.053931}, {par_preFlt_A_res, 0.995045}, {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 27.699232},
  {par_preFlt_B_res, 0.992168}, {par_preFlt_B_pt, 4}, {par_preFlt_band_mode, 0.581466}, {par_preFlt_A_detune, 1},
  {par_preA_note_cent_shift, -26}, {par_damping_release, 1500.0}, {par_main_gain, -6.0},
  {par_main_saturation_type, 0.0}
};
// Main low-pass (0) at 320 with resonance 0.72. Pre-filter A low-passes at 2400 and B high-passes
// at 45. Damping threshold is -24 with release 400.
constexpr PresetValue kArk[] = {
  {par_main_cutoff_hz, 320}, {par_main_resonance, 0.72}, {par_main_drive, 0.42}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 1}, {par_break_intensity, 0.12}, {par_break_character, 2},
  {par_preFlt_A_hz, 2400}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 45},
  {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_damping_release, 400}, {par_damping_thresh, -24},
  {par_main_gain, -0.5}
};
constexpr PresetValue kSerendipity[] = {
  {par_main_cutoff_hz, 3800}, {par_main_resonance, 0.45}, {par_main_drive, 0.2}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 523.25}, {par_preFlt_A_res, 0.992},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 783.99}, {par_preFlt_B_res, 0.99}, {par_preFlt_B_pt, 4},
  {par_preFlt_processing_order, 0.5}, {par_preFlt_band_mode, 0.6}, {par_preA_cutoff_note_anchored, 1},
  {par_preB_cutoff_note_anchored, 1}, {par_break_intensity, 0.2}, {par_break_character, 6.5},
  {par_damping_release, 800}, {par_main_gain, -8.0}
};
// Main high-pass (1) at 1400 with drive 0.82 and saturation type 1. Break intensity 0.7, character
// 9, param 0.8. Damping at threshold -18 releases in 60, and gain is +7.
constexpr PresetValue kClaws[] = {
  {par_main_cutoff_hz, 1400}, {par_main_resonance, 0.78}, {par_main_drive, 0.82}, {par_main_saturation_type, 1},
  {par_main_pass_type, 1}, {par_main_pt_depth, 0.75}, {par_break_intensity, 0.7}, {par_break_character, 9},
  {par_break_param, 0.8}, {par_preFlt_A_hz, 6500}, {par_preFlt_A_res, 0.6}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 260}, {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1}, {par_damping_thresh, -18},
  {par_damping_release, 60}, {par_main_gain, 7.0}
};
// Main all-pass (2). The P pre-filters sit at 1130 and 2870, a ratio of about 2.54, with
// resonances 0.985 and 0.98, plus par_neg_band_mix 0.5 and band mode 0.8.
constexpr PresetValue kSteel[] = {
  {par_main_cutoff_hz, 2100}, {par_main_resonance, 0.82}, {par_main_drive, 0.55}, {par_main_saturation_type, 1},
  {par_main_pass_type, 2}, {par_preFlt_A_hz, 1130}, {par_preFlt_A_res, 0.985}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 2870}, {par_preFlt_B_res, 0.98}, {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0.3},
  {par_preFlt_band_mode, 0.8}, {par_neg_band_mix, 0.5}, {par_break_intensity, 0.25}, {par_break_character, 10},
  {par_main_gain, -6.0}
};
// P pre-filters at 220 and 440, exactly 2:1, both note-anchored, with B detuned by 5. Damping
// threshold -30, release 1200, hold 3, and gain -14.5.
constexpr PresetValue kHandpan[] = {
  {par_main_cutoff_hz, 2600}, {par_main_resonance, 0.3}, {par_main_drive, 0.15}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 220}, {par_preFlt_A_res, 0.997},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 440}, {par_preFlt_B_detune, 5}, {par_preFlt_B_res, 0.995},
  {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0.5}, {par_preFlt_band_mode, 0.7},
  {par_preA_cutoff_note_anchored, 1}, {par_preB_cutoff_note_anchored, 1}, {par_damping_release, 1200},
  {par_damping_thresh, -30}, {par_damping_hold, 3}, {par_main_gain, -14.5}
};
// Main band-pass (3) at 1850 with resonance 0.74. A low-passes at 5200 and B high-passes at 600,
// with par_dry_wet 0.9 and gain +2.5.
constexpr PresetValue kLemon[] = {
  {par_main_cutoff_hz, 1850}, {par_main_resonance, 0.74}, {par_main_drive, 0.35}, {par_main_saturation_type, 2},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 5200}, {par_preFlt_A_res, 0.4}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 600}, {par_preFlt_B_res, 0.45}, {par_preFlt_B_pt, 1}, {par_break_intensity, 0.15},
  {par_break_character, 4}, {par_dry_wet, 0.9}, {par_main_gain, 2.5}
};
// Low-pass main at 1150 with par_main_pt_tilt -0.5. A low-passes at 9000 and B high-passes at 80,
// and break intensity is only 0.05.
constexpr PresetValue kSunset[] = {
  {par_main_cutoff_hz, 1150}, {par_main_resonance, 0.35}, {par_main_drive, 0.3}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_main_pt_tilt, -0.5}, {par_preFlt_A_hz, 9000},
  {par_preFlt_A_res, 0.2}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 80}, {par_preFlt_B_res, 0.3},
  {par_preFlt_B_pt, 1}, {par_break_intensity, 0.05}, {par_break_character, 1}, {par_main_gain, -3.5}
};
// Main band-pass (3) at 900 with drive 0.75. Break character 7.25 with par_break_double 0.25. A LP
// 3300, B HP 350, damping threshold -18 with release 120.
constexpr PresetValue kTransistorTears[] = {
  {par_main_cutoff_hz, 900}, {par_main_resonance, 0.65}, {par_main_drive, 0.75}, {par_main_saturation_type, 1},
  {par_main_pass_type, 3}, {par_break_intensity, 0.55}, {par_break_character, 7.25}, {par_break_param, 0.4},
  {par_break_double, 0.25}, {par_preFlt_A_hz, 3300}, {par_preFlt_A_res, 0.7}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 350}, {par_preFlt_B_res, 0.6}, {par_preFlt_B_pt, 1}, {par_damping_thresh, -18},
  {par_damping_release, 120}, {par_main_gain, 5.0}
};
// Main P (5) at 1600 with resonance 0.88. P pre-filters at 330 and 4700 with par_neg_band_mix 1
// and band mode 0.9. Gain -19.5 ties with DESERT BEACON for the lowest here.
constexpr PresetValue kTripolar[] = {
  {par_main_cutoff_hz, 1600}, {par_main_resonance, 0.88}, {par_main_drive, 0.4}, {par_main_saturation_type, 2},
  {par_main_pass_type, 5}, {par_preFlt_A_hz, 330}, {par_preFlt_A_res, 0.993}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 4700}, {par_preFlt_B_res, 0.95}, {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0.7},
  {par_preFlt_band_mode, 0.9}, {par_neg_band_mix, 1}, {par_break_intensity, 0.3}, {par_break_character, 5},
  {par_main_gain, -19.5}
};
// Low-pass main at 420 with resonance 0.86. A LP 4000, B HP 70. Short damping: release 60,
// threshold -20, hold 0.2.
constexpr PresetValue kRubber[] = {
  {par_main_cutoff_hz, 420}, {par_main_resonance, 0.86}, {par_main_drive, 0.38}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 4000}, {par_preFlt_A_res, 0.3},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 70}, {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1},
  {par_damping_release, 60}, {par_damping_thresh, -20}, {par_damping_hold, 0.2}, {par_break_intensity, 0.1},
  {par_break_character, 3}, {par_main_gain, -5.5}
};
// Resonance 0.22 and drive 0.18 with pt depth 0.25. A low-passes at 12000 and B high-passes at 90,
// with par_dry_wet 0.8.
constexpr PresetValue kLoose[] = {
  {par_main_cutoff_hz, 2200}, {par_main_resonance, 0.22}, {par_main_drive, 0.18}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.25}, {par_break_intensity, 0.25}, {par_break_character, 2.5},
  {par_break_param, 0.3}, {par_preFlt_A_hz, 12000}, {par_preFlt_A_res, 0.2}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 90}, {par_preFlt_B_res, 0.2}, {par_preFlt_B_pt, 1}, {par_dry_wet, 0.8}, {par_main_gain, -1.0}
};
constexpr PresetValue kMorda[] = {
  {par_main_cutoff_hz, 1200}, {par_main_resonance, 0.6}, {par_main_drive, 0.5}, {par_main_saturation_type, 1},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 700}, {par_preFlt_A_res, 0.95}, {par_preFlt_A_pt, 2},
  {par_preFlt_B_hz, 1220}, {par_preFlt_B_res, 0.93}, {par_preFlt_B_pt, 2}, {par_preFlt_processing_order, 0.5},
  {par_preFlt_band_mode, 0.5}, {par_break_intensity, 0.35}, {par_break_character, 4.5}, {par_main_gain, 5.0}
};
// Both BP (2) pre-filters sit at the same 3000 but are detuned -9 and +11. Main detune 14 sits on
// a low-pass at 1500, with band mode 0.3.
constexpr PresetValue kDrift[] = {
  {par_main_cutoff_hz, 1500}, {par_main_detune, 14}, {par_main_resonance, 0.62}, {par_main_drive, 0.25},
  {par_main_saturation_type, 2}, {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 3000},
  {par_preFlt_A_detune, -9}, {par_preFlt_A_res, 0.5}, {par_preFlt_A_pt, 2}, {par_preFlt_B_hz, 3000},
  {par_preFlt_B_detune, 11}, {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 2}, {par_preFlt_processing_order, 0.5},
  {par_preFlt_band_mode, 0.3}, {par_break_intensity, 0.1}, {par_break_character, 6}, {par_main_gain, 1.5}
};
// A is a BR (3) pre-filter at 1000 with resonance 0.9, and B high-passes at 150. Main resonance
// 0.15 with par_dry_wet 0.85.
constexpr PresetValue kAshen[] = {
  {par_main_cutoff_hz, 2500}, {par_main_resonance, 0.15}, {par_main_drive, 0.3}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 1000}, {par_preFlt_A_res, 0.9},
  {par_preFlt_A_pt, 3}, {par_preFlt_B_hz, 150}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.45}, {par_break_character, 2}, {par_break_param, 0.3}, {par_dry_wet, 0.85},
  {par_main_gain, -4.0}
};
// Main band-pass (3) at 350 with drive 0.85. Break intensity 0.6, character 8.5. Damping threshold
// -12 with release 80.
constexpr PresetValue kFatBees[] = {
  {par_main_cutoff_hz, 350}, {par_main_resonance, 0.7}, {par_main_drive, 0.85}, {par_main_saturation_type, 1},
  {par_main_pass_type, 3}, {par_break_intensity, 0.6}, {par_break_character, 8.5}, {par_break_param, 0.6},
  {par_preFlt_A_hz, 2600}, {par_preFlt_A_res, 0.5}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 120},
  {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1}, {par_damping_thresh, -12}, {par_damping_release, 80},
  {par_main_gain, 4.0}
};
// Low-pass main at 4000. Break intensity 0.65, character 8, param 0.7, double 0.5. A LP 7000, B HP
// 150, gain +5.
constexpr PresetValue kRust[] = {
  {par_main_cutoff_hz, 4000}, {par_main_resonance, 0.45}, {par_main_drive, 0.6}, {par_main_saturation_type, 1},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.75}, {par_break_intensity, 0.65}, {par_break_character, 8},
  {par_break_param, 0.7}, {par_break_double, 0.5}, {par_preFlt_A_hz, 7000}, {par_preFlt_A_res, 0.4},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 150}, {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1},
  {par_main_gain, 5.0}
};
// Main high-pass (1) at 2000. Break character 10 with param 0.9. A LP 14000, B HP 400, par_dry_wet
// 0.85.
constexpr PresetValue kSoda[] = {
  {par_main_cutoff_hz, 2000}, {par_main_resonance, 0.3}, {par_main_drive, 0.2}, {par_main_saturation_type, 2},
  {par_main_pass_type, 1}, {par_main_pt_depth, 0.5}, {par_break_intensity, 0.4}, {par_break_character, 10},
  {par_break_param, 0.9}, {par_preFlt_A_hz, 14000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 400}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1}, {par_dry_wet, 0.85},
  {par_main_gain, -1.0}
};
// Main high-pass (1) at 800 with resonance 0.9 and pt depth 1. Damping release 30, hold 0.1,
// threshold -12. Break character 11.
constexpr PresetValue kGuillotine[] = {
  {par_main_cutoff_hz, 800}, {par_main_resonance, 0.9}, {par_main_drive, 0.5}, {par_main_saturation_type, 2},
  {par_main_pass_type, 1}, {par_main_pt_depth, 1}, {par_preFlt_A_hz, 8000}, {par_preFlt_A_res, 0.5},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 200}, {par_preFlt_B_res, 0.7}, {par_preFlt_B_pt, 1},
  {par_damping_release, 30}, {par_damping_thresh, -12}, {par_damping_hold, 0.1}, {par_break_intensity, 0.2},
  {par_break_character, 11}, {par_main_gain, -5.5}
};
// Low-pass main at 620 with resonance 0.95 and a note-anchored cutoff. A LP 6000, B HP 60. Damping
// threshold -18 with release 150.
constexpr PresetValue kAcidSpit[] = {
  {par_main_cutoff_hz, 620}, {par_main_resonance, 0.95}, {par_main_drive, 0.7}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 1}, {par_break_intensity, 0.3}, {par_break_character, 3},
  {par_break_param, 0.6}, {par_preFlt_A_hz, 6000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 60}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1}, {par_main_cutoff_note_anchored, 1},
  {par_damping_thresh, -18}, {par_damping_release, 150}, {par_main_gain, -4}
};
// Main band-pass (3) at 1100. A is P (4) at 2800 with resonance 0.85, and B is HP at 250.
// Processing order 1 and band mode 0.4.
constexpr PresetValue kRosin[] = {
  {par_main_cutoff_hz, 1100}, {par_main_resonance, 0.8}, {par_main_drive, 0.45}, {par_main_saturation_type, 0},
  {par_main_pass_type, 3}, {par_break_intensity, 0.3}, {par_break_character, 9.5}, {par_break_param, 0.5},
  {par_preFlt_A_hz, 2800}, {par_preFlt_A_res, 0.85}, {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 250},
  {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_preFlt_processing_order, 1}, {par_preFlt_band_mode, 0.4},
  {par_main_gain, -5.0}
};
// P pre-filters at 1800 and 3300 with resonances 0.996 and 0.99. Long damping: release 1500,
// threshold -40, hold 5. Break character 6.75.
constexpr PresetValue kSpring[] = {
  {par_main_cutoff_hz, 5000}, {par_main_resonance, 0.4}, {par_main_drive, 0.2}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 1800}, {par_preFlt_A_res, 0.996},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 3300}, {par_preFlt_B_res, 0.99}, {par_preFlt_B_pt, 4},
  {par_preFlt_processing_order, 0.3}, {par_preFlt_band_mode, 0.8}, {par_damping_release, 1500},
  {par_damping_thresh, -40}, {par_damping_hold, 5}, {par_break_intensity, 0.1}, {par_break_character, 6.75},
  {par_main_gain, -8.5}
};
constexpr PresetValue kFur[] = {
  {par_main_cutoff_hz, 900}, {par_main_resonance, 0.2}, {par_main_drive, 0.5}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_break_intensity, 0.2}, {par_break_character, 1.5},
  {par_break_param, 0.3}, {par_preFlt_A_hz, 5000}, {par_preFlt_A_res, 0.2}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 60}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1}, {par_main_gain, -5.5}
};
// Main band-pass (3) at 250 with drive 0.85. Gain +10.5 ties with ANGER MANAGEMENT for the highest
// here. Damping threshold -12 with release 100.
constexpr PresetValue kChubaka[] = {
  {par_main_cutoff_hz, 250}, {par_main_resonance, 0.75}, {par_main_drive, 0.85}, {par_main_saturation_type, 1},
  {par_main_pass_type, 3}, {par_break_intensity, 0.7}, {par_break_character, 3}, {par_break_param, 0.5},
  {par_preFlt_A_hz, 1800}, {par_preFlt_A_res, 0.6}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 90},
  {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1}, {par_damping_thresh, -12}, {par_damping_release, 100},
  {par_main_gain, 10.5}
};
// Main band-pass (3) at 500. P (4) pre-filters at 350 and 800 with resonances 0.9 and 0.88.
// Processing order 0.5 and band mode 0.6.
constexpr PresetValue kBox[] = {
  {par_main_cutoff_hz, 500}, {par_main_resonance, 0.5}, {par_main_drive, 0.35}, {par_main_saturation_type, 0},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 350}, {par_preFlt_A_res, 0.9}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 800}, {par_preFlt_B_res, 0.88}, {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0.5},
  {par_preFlt_band_mode, 0.6}, {par_break_intensity, 0.1}, {par_break_character, 2}, {par_main_gain, -5.0}
};
// Main pass type 4 (BR), the only table using it, at 2600 with pt depth 0.75 and tilt -0.5. A is
// BR (3) at 1700 and B is HP at 250. Break double 0.25 and par_dry_wet 0.9.
constexpr PresetValue kPatinaAnthropica[] = {
  {par_main_cutoff_hz, 2600}, {par_main_resonance, 0.55}, {par_main_drive, 0.4}, {par_main_saturation_type, 0},
  {par_main_pass_type, 4}, {par_main_pt_depth, 0.75}, {par_main_pt_tilt, -0.5}, {par_preFlt_A_hz, 1700},
  {par_preFlt_A_res, 0.7}, {par_preFlt_A_pt, 3}, {par_preFlt_B_hz, 250}, {par_preFlt_B_res, 0.5},
  {par_preFlt_B_pt, 1}, {par_break_intensity, 0.45}, {par_break_character, 5.5}, {par_break_param, 0.4},
  {par_break_double, 0.25}, {par_dry_wet, 0.9}, {par_main_gain, -4.0}
};
// The only table with no par_main_cutoff_hz entry. Main all-pass (2) with par_main_detune 100, the
// largest here. BP pre-filters at 57.26 and 310.41. Band mode -1.0 is the only negative one, with
// break double 1 and invert 1.
constexpr PresetValue kElectrolyteOs4x[] = {
  {par_main_resonance, 0.589421}, {par_main_drive, 0.273632}, {par_main_saturation_type, 1.720025},
  {par_main_pass_type, 2}, {par_break_intensity, 0.90863}, {par_break_character, 6.546875},
  {par_break_param, 0.945929}, {par_break_double, 1.0}, {par_break_invert_fb, 1}, {par_preFlt_A_hz, 57.258276},
  {par_preFlt_A_res, 0.990705}, {par_preFlt_A_pt, 2}, {par_preFlt_B_hz, 310.41078}, {par_preFlt_B_res, 0.96124},
  {par_preFlt_B_pt, 2}, {par_preFlt_band_mode, -1.0}, {par_main_detune, 100}, {par_main_gain, -1.0}
};
// Main high-pass (1) at 1200. A is P (4) at 3000 with resonance 0.95, and B is HP at 500. Break
// intensity 0.5, character 5.
constexpr PresetValue kImp[] = {
  {par_main_cutoff_hz, 1200}, {par_main_resonance, 0.7}, {par_main_drive, 0.45}, {par_main_saturation_type, 2},
  {par_main_pass_type, 1}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 3000}, {par_preFlt_A_res, 0.95},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 500}, {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.5}, {par_break_character, 5}, {par_break_param, 0.6}, {par_main_gain, -4.5}
};
// Both P pre-filters sit at 1000 with resonance 0.97, and B is detuned by 35. Processing order 0
// and band mode 1 with par_neg_band_mix 0.5, on a main low-pass at 6000.
constexpr PresetValue kInterference[] = {
  {par_main_cutoff_hz, 6000}, {par_main_resonance, 0.3}, {par_main_drive, 0.3}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 1000}, {par_preFlt_A_res, 0.97},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 1000}, {par_preFlt_B_detune, 35}, {par_preFlt_B_res, 0.97},
  {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0}, {par_preFlt_band_mode, 1}, {par_neg_band_mix, 0.5},
  {par_break_intensity, 0.2}, {par_break_character, 7}, {par_main_gain, -6.5}
};
// Main all-pass (2) at 7000. Note-anchored P pre-filters at 880 and 2429, a ratio of about 2.76,
// with resonances 0.998 and 0.995. Release 1800 is the longest here and threshold -50 the lowest.
constexpr PresetValue kBell[] = {
  {par_main_cutoff_hz, 7000}, {par_main_resonance, 0.2}, {par_main_drive, 0.1}, {par_main_saturation_type, 2},
  {par_main_pass_type, 2}, {par_preFlt_A_hz, 880}, {par_preFlt_A_res, 0.998}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 2429}, {par_preFlt_B_res, 0.995}, {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0.5},
  {par_preFlt_band_mode, 0.9}, {par_preA_cutoff_note_anchored, 1}, {par_preB_cutoff_note_anchored, 1},
  {par_damping_release, 1800}, {par_damping_thresh, -50}, {par_damping_hold, 6}, {par_main_gain, -13.0}
};
// P pre-filters at 110 and 176, a 1.6 ratio, with resonances 0.996 and 0.993. Damping release 250,
// threshold -24, hold 1.
constexpr PresetValue kMembrane[] = {
  {par_main_cutoff_hz, 1400}, {par_main_resonance, 0.3}, {par_main_drive, 0.3}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.75}, {par_preFlt_A_hz, 110}, {par_preFlt_A_res, 0.996},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 176}, {par_preFlt_B_res, 0.993}, {par_preFlt_B_pt, 4},
  {par_preFlt_processing_order, 0.5}, {par_preFlt_band_mode, 0.8}, {par_damping_release, 250},
  {par_damping_thresh, -24}, {par_damping_hold, 1}, {par_main_gain, -8.5}
};
// Main high-pass (1) at 3000 with drive 0.8. Break character 11, param 0.7. A LP 12000, B HP 700,
// gain +5.5.
constexpr PresetValue kEdge[] = {
  {par_main_cutoff_hz, 3000}, {par_main_resonance, 0.6}, {par_main_drive, 0.8}, {par_main_saturation_type, 1},
  {par_main_pass_type, 1}, {par_main_pt_depth, 0.75}, {par_break_intensity, 0.45}, {par_break_character, 11},
  {par_break_param, 0.7}, {par_preFlt_A_hz, 12000}, {par_preFlt_A_res, 0.4}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 700}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_main_gain, 5.5}
};
// Main band-pass (3) at 2500 with resonance 0.7. A LP 9000, B HP 800. Break character 10.5 at
// intensity 0.2.
constexpr PresetValue kTin[] = {
  {par_main_cutoff_hz, 2500}, {par_main_resonance, 0.7}, {par_main_drive, 0.4}, {par_main_saturation_type, 2},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 9000}, {par_preFlt_A_res, 0.4}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 800}, {par_preFlt_B_res, 0.6}, {par_preFlt_B_pt, 1}, {par_break_intensity, 0.2},
  {par_break_character, 10.5}, {par_main_gain, -2.0}
};
// Low-pass main at 6000 with drive 0.85. Break param 0.5, double 0.5. A LP 15000, B HP 100, gain
// 0.
constexpr PresetValue kCrunchy[] = {
  {par_main_cutoff_hz, 6000}, {par_main_resonance, 0.3}, {par_main_drive, 0.85}, {par_main_saturation_type, 1},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_break_intensity, 0.5}, {par_break_character, 4},
  {par_break_param, 0.5}, {par_break_double, 0.5}, {par_preFlt_A_hz, 15000}, {par_preFlt_A_res, 0.3},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 100}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1},
  {par_main_gain, 0.0}
};
// Low-pass main at 1000 with resonance 0.9, pt depth 1 and a note-anchored cutoff. A LP 8000, B HP
// 50. Break character 6.
constexpr PresetValue kTryMe[] = {
  {par_main_cutoff_hz, 1000}, {par_main_resonance, 0.9}, {par_main_drive, 0.5}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 1}, {par_break_intensity, 0.3}, {par_break_character, 6},
  {par_break_param, 0.5}, {par_preFlt_A_hz, 8000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 50}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1}, {par_main_cutoff_note_anchored, 1},
  {par_main_gain, -4.0}
};
// Main band-pass (3) at 1500. BP (2) pre-filters at 700 and 2400 with resonances 0.96 and 0.94.
// Band mode 0.7 and break character 8.
constexpr PresetValue kCat[] = {
  {par_main_cutoff_hz, 1500}, {par_main_resonance, 0.55}, {par_main_drive, 0.35}, {par_main_saturation_type, 2},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 700}, {par_preFlt_A_res, 0.96}, {par_preFlt_A_pt, 2},
  {par_preFlt_B_hz, 2400}, {par_preFlt_B_res, 0.94}, {par_preFlt_B_pt, 2}, {par_preFlt_processing_order, 0.5},
  {par_preFlt_band_mode, 0.7}, {par_break_intensity, 0.2}, {par_break_character, 8}, {par_main_gain, 3}
};
// Low-pass main at 5000 with resonance 0.15 and pt depth 0.25. A LP 9000, B HP 600. Break param
// 0.8.
constexpr PresetValue kPaper[] = {
  {par_main_cutoff_hz, 5000}, {par_main_resonance, 0.15}, {par_main_drive, 0.2}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.25}, {par_preFlt_A_hz, 9000}, {par_preFlt_A_res, 0.2},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 600}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.2}, {par_break_character, 2}, {par_break_param, 0.8}, {par_main_gain, -4.0}
};
// Main band-pass (3) at 800 with resonance 0.85. A is P (4) at 1300 and B is HP at 200. Processing
// order 1 and band mode 0.5.
constexpr PresetValue kChew[] = {
  {par_main_cutoff_hz, 800}, {par_main_resonance, 0.85}, {par_main_drive, 0.4}, {par_main_saturation_type, 0},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 1300}, {par_preFlt_A_res, 0.9}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 200}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_preFlt_processing_order, 1},
  {par_preFlt_band_mode, 0.5}, {par_break_intensity, 0.15}, {par_break_character, 3.5}, {par_main_gain, -5.0}
};
// Low-pass main at 8000 with drive 0.1. A LP 12000, B HP 300. Break character 10.25, param 0.9.
// par_dry_wet 0.7 is the lowest mix set here.
constexpr PresetValue kSnow[] = {
  {par_main_cutoff_hz, 8000}, {par_main_resonance, 0.2}, {par_main_drive, 0.1}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 12000}, {par_preFlt_A_res, 0.2},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 300}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.15}, {par_break_character, 10.25}, {par_break_param, 0.9}, {par_dry_wet, 0.7},
  {par_main_gain, -0.5}
};
// A is BR (3) at 1000 with resonance 0.8, and B is P (4) at 180 with resonance 0.9. Processing
// order 1 and band mode 0.4.
constexpr PresetValue kBarrel[] = {
  {par_main_cutoff_hz, 2000}, {par_main_resonance, 0.4}, {par_main_drive, 0.35}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 1000}, {par_preFlt_A_res, 0.8},
  {par_preFlt_A_pt, 3}, {par_preFlt_B_hz, 180}, {par_preFlt_B_res, 0.9}, {par_preFlt_B_pt, 4},
  {par_preFlt_processing_order, 1}, {par_preFlt_band_mode, 0.4}, {par_break_intensity, 0.1},
  {par_break_character, 1}, {par_main_gain, -5.0}
};
// Main high-pass (1) at 200 with resonance 0.9 and pt depth 1. A LP 10000, B HP 40. Damping
// threshold -18 with release 100, and break character 6.25.
constexpr PresetValue kLaunch[] = {
  {par_main_cutoff_hz, 200}, {par_main_resonance, 0.9}, {par_main_drive, 0.6}, {par_main_saturation_type, 2},
  {par_main_pass_type, 1}, {par_main_pt_depth, 1}, {par_preFlt_A_hz, 10000}, {par_preFlt_A_res, 0.3},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 40}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.35}, {par_break_character, 6.25}, {par_damping_thresh, -18}, {par_damping_release, 100},
  {par_main_gain, -7.0}
};
// Resonance 0.1 on a low-pass at 1200. A is P (4) at 400 with resonance 0.8, and B is HP at 100.
// Processing order 1 and band mode 0.3.
constexpr PresetValue kCardboardOs1x[] = {
  {par_main_cutoff_hz, 1200}, {par_main_resonance, 0.1}, {par_main_drive, 0.3}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 400}, {par_preFlt_A_res, 0.8},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 100}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_preFlt_processing_order, 1}, {par_preFlt_band_mode, 0.3}, {par_break_intensity, 0.1},
  {par_break_character, 2}, {par_main_gain, -4.5}
};
// Main band-pass (3) at 1760 with resonance 0.99 and a note-anchored cutoff. A is a note-anchored
// P at 880, half of 1760, with resonance 0.999, the highest here. Damping release 900, hold 4.
constexpr PresetValue kDesertBeaconOs1x[] = {
  {par_main_cutoff_hz, 1760}, {par_main_resonance, 0.99}, {par_main_drive, 0.55}, {par_main_saturation_type, 2},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 880}, {par_preFlt_A_res, 0.999}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 60}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1}, {par_preFlt_processing_order, 1},
  {par_preFlt_band_mode, 0.6}, {par_main_cutoff_note_anchored, 1}, {par_preA_cutoff_note_anchored, 1},
  {par_damping_release, 900}, {par_damping_thresh, -30}, {par_damping_hold, 4}, {par_main_gain, -19.5}
};
// Main band-pass (3) at 870, and pre-filter B is a BP (2) at the same 870. A is BP at 300, both
// pre-filter resonances are 0.95, and band mode is 0.6.
constexpr PresetValue kLips[] = {
  {par_main_cutoff_hz, 870}, {par_main_resonance, 0.6}, {par_main_drive, 0.3}, {par_main_saturation_type, 0},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 300}, {par_preFlt_A_res, 0.95}, {par_preFlt_A_pt, 2},
  {par_preFlt_B_hz, 870}, {par_preFlt_B_res, 0.95}, {par_preFlt_B_pt, 2}, {par_preFlt_processing_order, 0.5},
  {par_preFlt_band_mode, 0.6}, {par_break_intensity, 0.1}, {par_break_character, 3}, {par_main_gain, 1.0}
};
// Low-pass main at 10000 with tilt -0.5. A LP 14000, B HP 40. Break param 0.2 at intensity 0.1.
constexpr PresetValue kTape[] = {
  {par_main_cutoff_hz, 10000}, {par_main_resonance, 0.1}, {par_main_drive, 0.5}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_main_pt_tilt, -0.5}, {par_preFlt_A_hz, 14000},
  {par_preFlt_A_res, 0.2}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 40}, {par_preFlt_B_res, 0.3},
  {par_preFlt_B_pt, 1}, {par_break_intensity, 0.1}, {par_break_character, 1}, {par_break_param, 0.2},
  {par_main_gain, -6.5}
};
// Main band-pass (3) at 3000. Break intensity 0.8, character 9, param 0.7, double 0.5. A LP 8000,
// B HP 600.
constexpr PresetValue kBeads[] = {
  {par_main_cutoff_hz, 3000}, {par_main_resonance, 0.6}, {par_main_drive, 0.3}, {par_main_saturation_type, 2},
  {par_main_pass_type, 3}, {par_break_intensity, 0.8}, {par_break_character, 9}, {par_break_param, 0.7},
  {par_break_double, 0.5}, {par_preFlt_A_hz, 8000}, {par_preFlt_A_res, 0.4}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 600}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_main_gain, 2}
};
// Low-pass main at 7000. A LP 11000, B HP 60. Break character 11 at intensity 0.15 with param 0.9,
// and par_dry_wet 0.85.
constexpr PresetValue kVynil[] = {
  {par_main_cutoff_hz, 7000}, {par_main_resonance, 0.2}, {par_main_drive, 0.25}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 11000}, {par_preFlt_A_res, 0.2},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 60}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.15}, {par_break_character, 11}, {par_break_param, 0.9}, {par_dry_wet, 0.85},
  {par_main_gain, -3.5}
};
// Low-pass main at 2200. A is P (4) at 600 with resonance 0.85, and B is HP at 100. Processing
// order 1 and band mode 0.4.
constexpr PresetValue kCrayon[] = {
  {par_main_cutoff_hz, 2200}, {par_main_resonance, 0.4}, {par_main_drive, 0.3}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 600}, {par_preFlt_A_res, 0.85},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 100}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_preFlt_processing_order, 1}, {par_preFlt_band_mode, 0.4}, {par_break_intensity, 0.1},
  {par_break_character, 2.5}, {par_main_gain, -1.5}
};
// Main high-pass (1) at 2400. Break intensity 0.75, character 7, param 0.8, double 1. A LP 12000,
// B HP 500.
constexpr PresetValue kZipper[] = {
  {par_main_cutoff_hz, 2400}, {par_main_resonance, 0.5}, {par_main_drive, 0.45}, {par_main_saturation_type, 2},
  {par_main_pass_type, 1}, {par_main_pt_depth, 0.5}, {par_break_intensity, 0.75}, {par_break_character, 7},
  {par_break_param, 0.8}, {par_break_double, 1}, {par_preFlt_A_hz, 12000}, {par_preFlt_A_res, 0.3},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 500}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1},
  {par_main_gain, -5.5}
};
// Main band-pass (3) at 4000 with drive 0.85. Break intensity 0.8 at character 9.75, and B is HP
// at 1200. Damping threshold -12 with release 50, and gain +7.5.
constexpr PresetValue kAntcore[] = {
  {par_main_cutoff_hz, 4000}, {par_main_resonance, 0.5}, {par_main_drive, 0.85}, {par_main_saturation_type, 1},
  {par_main_pass_type, 3}, {par_break_intensity, 0.8}, {par_break_character, 9.75}, {par_break_param, 0.8},
  {par_preFlt_A_hz, 14000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 1200},
  {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_damping_thresh, -12}, {par_damping_release, 50},
  {par_main_gain, 7.5}
};
// Note-anchored P pre-filters at 2637 and 3951, a ratio of about 1.498, with resonances 0.998 and
// 0.996 and par_preA_note_oct_shift 1. Release 700, threshold -36.
constexpr PresetValue kBirds[] = {
  {par_main_cutoff_hz, 6000}, {par_main_resonance, 0.3}, {par_main_drive, 0.15}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 2637}, {par_preFlt_A_res, 0.998},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 3951}, {par_preFlt_B_res, 0.996}, {par_preFlt_B_pt, 4},
  {par_preFlt_processing_order, 0.5}, {par_preFlt_band_mode, 0.8}, {par_preA_cutoff_note_anchored, 1},
  {par_preB_cutoff_note_anchored, 1}, {par_preA_note_oct_shift, 1}, {par_damping_release, 700},
  {par_damping_thresh, -36}, {par_main_gain, -10.5}
};
// Main all-pass (2) at 9000. P pre-filters at 4200 and 6100, both with resonance 0.95,
// par_neg_band_mix 1 and band mode 0.9. Release 500, threshold -30.
constexpr PresetValue kCoins[] = {
  {par_main_cutoff_hz, 9000}, {par_main_resonance, 0.25}, {par_main_drive, 0.2}, {par_main_saturation_type, 2},
  {par_main_pass_type, 2}, {par_preFlt_A_hz, 4200}, {par_preFlt_A_res, 0.95}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 6100}, {par_preFlt_B_res, 0.95}, {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0.3},
  {par_preFlt_band_mode, 0.9}, {par_neg_band_mix, 1}, {par_break_intensity, 0.3}, {par_break_character, 10},
  {par_damping_release, 500}, {par_damping_thresh, -30}, {par_main_gain, -8.0}
};
// P pre-filters at 660 and 990, a 1.5 ratio, detuned -7 and +7. Main detune 8 on a low-pass at
// 5000, with band mode 0.6.
constexpr PresetValue kSingaporeOs4x[] = {
  {par_main_cutoff_hz, 5000}, {par_main_detune, 8}, {par_main_resonance, 0.4}, {par_main_drive, 0.35},
  {par_main_saturation_type, 2}, {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 660},
  {par_preFlt_A_detune, -7}, {par_preFlt_A_res, 0.97}, {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 990},
  {par_preFlt_B_detune, 7}, {par_preFlt_B_res, 0.96}, {par_preFlt_B_pt, 4}, {par_preFlt_processing_order, 0.5},
  {par_preFlt_band_mode, 0.6}, {par_break_intensity, 0.2}, {par_break_character, 6.5}, {par_main_gain, -9.5}
};
// Main P (5) at 3500. Break intensity 0.9, character 11, param 1, double 1, invert 1. Damping
// threshold -12 with release 40.
constexpr PresetValue kError[] = {
  {par_main_cutoff_hz, 3500}, {par_main_resonance, 0.55}, {par_main_drive, 0.6}, {par_main_saturation_type, 1},
  {par_main_pass_type, 5}, {par_break_intensity, 0.9}, {par_break_character, 11}, {par_break_param, 1},
  {par_break_double, 1}, {par_break_invert_fb, 1}, {par_preFlt_A_hz, 9000}, {par_preFlt_A_res, 0.4},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 300}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1},
  {par_damping_thresh, -12}, {par_damping_release, 40}, {par_main_gain, -2.0}
};
// Main band-pass (3) at 1800 with drive 0.7. A LP 3000, B HP 300. Break character 8.25,
// par_dry_wet 0.95, gain +9.
constexpr PresetValue kTransmissionOs4x[] = {
  {par_main_cutoff_hz, 1800}, {par_main_resonance, 0.5}, {par_main_drive, 0.7}, {par_main_saturation_type, 1},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 3000}, {par_preFlt_A_res, 0.5}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 300}, {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1}, {par_break_intensity, 0.35},
  {par_break_character, 8.25}, {par_break_param, 0.5}, {par_dry_wet, 0.95}, {par_main_gain, 9.0}
};
// Main band-pass (3) at 2100 with resonance 0.97 and a note-anchored cutoff. Damping release 20 is
// the shortest here, with hold 0.1. A LP 10000, B HP 400.
constexpr PresetValue kPipetteOs4x[] = {
  {par_main_cutoff_hz, 2100}, {par_main_resonance, 0.97}, {par_main_drive, 0.3}, {par_main_saturation_type, 2},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 10000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 400}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_damping_release, 20},
  {par_damping_thresh, -24}, {par_damping_hold, 0.1}, {par_break_intensity, 0.1}, {par_break_character, 6},
  {par_main_cutoff_note_anchored, 1}, {par_main_gain, -7.0}
};
// Main low-pass at 180, the lowest main cutoff here, with drive 0.85 and pt depth 1. A LP 1500, B
// HP 35.
constexpr PresetValue kSludge[] = {
  {par_main_cutoff_hz, 180}, {par_main_resonance, 0.5}, {par_main_drive, 0.85}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 1}, {par_break_intensity, 0.4}, {par_break_character, 2},
  {par_break_param, 0.3}, {par_preFlt_A_hz, 1500}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 35}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_main_gain, 1.5}
};
// Main high-pass (1) at 2500. Break character 10, param 0.9 at intensity 0.5. A LP 13000, B HP
// 900.
constexpr PresetValue kMatches[] = {
  {par_main_cutoff_hz, 2500}, {par_main_resonance, 0.5}, {par_main_drive, 0.4}, {par_main_saturation_type, 2},
  {par_main_pass_type, 1}, {par_main_pt_depth, 0.5}, {par_break_intensity, 0.5}, {par_break_character, 10},
  {par_break_param, 0.9}, {par_preFlt_A_hz, 13000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 900}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_main_gain, -4.0}
};
// Low-pass main at 2400 with resonance 0.8. A is P (4) at 5000 and B is HP at 90. Processing order
// 1, band mode 0.5, break intensity 0.05, gain 0.
constexpr PresetValue kSeaGlassOs1x[] = {
  {par_main_cutoff_hz, 2400}, {par_main_resonance, 0.8}, {par_main_drive, 0.2}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.75}, {par_preFlt_A_hz, 5000}, {par_preFlt_A_res, 0.8},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 90}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_preFlt_processing_order, 1}, {par_preFlt_band_mode, 0.5}, {par_break_intensity, 0.05},
  {par_break_character, 6}, {par_dry_wet, 0.9}, {par_main_gain, 0}
};
// Low-pass main at 3500 with drive 0.65. Break intensity 0.7, character 4, param 0.6. A LP 9000, B
// HP 120, gain -7.
constexpr PresetValue kCrust[] = {
  {par_main_cutoff_hz, 3500}, {par_main_resonance, 0.4}, {par_main_drive, 0.65}, {par_main_saturation_type, 1},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.75}, {par_break_intensity, 0.7}, {par_break_character, 4},
  {par_break_param, 0.6}, {par_preFlt_A_hz, 9000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 120}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_main_gain, -7.0}
};
// Low-pass main at 1800 with tilt -0.5. A low-passes at 16000, the highest pre-filter A here, and
// B high-passes at 40.
constexpr PresetValue kWarm[] = {
  {par_main_cutoff_hz, 1800}, {par_main_resonance, 0.3}, {par_main_drive, 0.45}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_main_pt_tilt, -0.5}, {par_preFlt_A_hz, 16000},
  {par_preFlt_A_res, 0.2}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 40}, {par_preFlt_B_res, 0.3},
  {par_preFlt_B_pt, 1}, {par_break_intensity, 0.05}, {par_break_character, 1}, {par_main_gain, -5.0}
};
// Main band-pass (3) at 1300. Break character 5.5, double 0.25. A LP 6000, B HP 200. Damping
// release 300, threshold -24, hold 2.
constexpr PresetValue kStickyTape[] = {
  {par_main_cutoff_hz, 1300}, {par_main_resonance, 0.6}, {par_main_drive, 0.45}, {par_main_saturation_type, 0},
  {par_main_pass_type, 3}, {par_break_intensity, 0.35}, {par_break_character, 5.5}, {par_break_param, 0.3},
  {par_break_double, 0.25}, {par_preFlt_A_hz, 6000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 200}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_damping_release, 300},
  {par_damping_thresh, -24}, {par_damping_hold, 2}, {par_main_gain, 3}
};
// Low-pass main at 1600. A LP 7000, B HP 200. Break character 11 at intensity 0.1 with param 0.6,
// and par_dry_wet 0.85.
constexpr PresetValue kRainy[] = {
  {par_main_cutoff_hz, 1600}, {par_main_resonance, 0.3}, {par_main_drive, 0.2}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 7000}, {par_preFlt_A_res, 0.3},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 200}, {par_preFlt_B_res, 0.3}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.1}, {par_break_character, 11}, {par_break_param, 0.6}, {par_dry_wet, 0.85},
  {par_main_gain, -2.0}
};
// Drive 1.0, the only table at that value, with resonance 0.8 on a low-pass at 1100. Break
// intensity 0.9, double 0.75. Damping threshold -12, release 80, hold 0.5. Gain +10.5.
constexpr PresetValue kAngerManagement[] = {
  {par_main_cutoff_hz, 1100}, {par_main_resonance, 0.8}, {par_main_drive, 1.0}, {par_main_saturation_type, 1},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_break_intensity, 0.9}, {par_break_character, 8.75},
  {par_break_param, 0.9}, {par_break_double, 0.75}, {par_preFlt_A_hz, 7000}, {par_preFlt_A_res, 0.4},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 100}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1},
  {par_damping_thresh, -12}, {par_damping_release, 80}, {par_damping_hold, 0.5}, {par_main_gain, 10.5}
};
// Note-anchored P pre-filters at 150 and 300, exactly 2:1, with resonances 0.997 and 0.995.
// Release 200, threshold -24, hold 1.
constexpr PresetValue kTabla[] = {
  {par_main_cutoff_hz, 2000}, {par_main_resonance, 0.3}, {par_main_drive, 0.35}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.75}, {par_preFlt_A_hz, 150}, {par_preFlt_A_res, 0.997},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 300}, {par_preFlt_B_res, 0.995}, {par_preFlt_B_pt, 4},
  {par_preFlt_processing_order, 0.5}, {par_preFlt_band_mode, 0.8}, {par_preA_cutoff_note_anchored, 1},
  {par_preB_cutoff_note_anchored, 1}, {par_damping_release, 200}, {par_damping_thresh, -24}, {par_damping_hold, 1},
  {par_main_gain, -8.0}
};
// Resonance 0.05, the lowest here, and drive 0.1 on a low-pass at 600. A LP 5000, B HP 40,
// par_dry_wet 0.9.
constexpr PresetValue kPillow[] = {
  {par_main_cutoff_hz, 600}, {par_main_resonance, 0.05}, {par_main_drive, 0.1}, {par_main_saturation_type, 0},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 5000}, {par_preFlt_A_res, 0.1},
  {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 40}, {par_preFlt_B_res, 0.2}, {par_preFlt_B_pt, 1},
  {par_break_intensity, 0.05}, {par_break_character, 1}, {par_dry_wet, 0.9}, {par_main_gain, -1.0}
};
// Main band-pass (3) at 2000. A is P (4) at 1300 with resonance 0.92, and B is HP at 400.
// Processing order 1 and band mode 0.5.
constexpr PresetValue kToys[] = {
  {par_main_cutoff_hz, 2000}, {par_main_resonance, 0.6}, {par_main_drive, 0.4}, {par_main_saturation_type, 2},
  {par_main_pass_type, 3}, {par_preFlt_A_hz, 1300}, {par_preFlt_A_res, 0.92}, {par_preFlt_A_pt, 4},
  {par_preFlt_B_hz, 400}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_preFlt_processing_order, 1},
  {par_preFlt_band_mode, 0.5}, {par_break_intensity, 0.3}, {par_break_character, 6}, {par_main_gain, -2.0}
};
// Main band-pass (3) at 4000. Break intensity 0.9, character 8, invert 1, and B is HP at 1000.
// Damping threshold -18 with release 60, and gain +9.
constexpr PresetValue kBrokenTv[] = {
  {par_main_cutoff_hz, 4000}, {par_main_resonance, 0.5}, {par_main_drive, 0.55}, {par_main_saturation_type, 1},
  {par_main_pass_type, 3}, {par_break_intensity, 0.9}, {par_break_character, 8}, {par_break_param, 0.8},
  {par_break_invert_fb, 1}, {par_preFlt_A_hz, 9000}, {par_preFlt_A_res, 0.4}, {par_preFlt_A_pt, 0},
  {par_preFlt_B_hz, 1000}, {par_preFlt_B_res, 0.5}, {par_preFlt_B_pt, 1}, {par_damping_thresh, -18},
  {par_damping_release, 60}, {par_main_gain, 9.0}
};
// Main high-pass (1) at 3500. A is P (4) at 7000 with resonance 0.9, and B is HP at 1500.
// Processing order 1. Break character 10, param 0.8.
constexpr PresetValue kFoil[] = {
  {par_main_cutoff_hz, 3500}, {par_main_resonance, 0.55}, {par_main_drive, 0.3}, {par_main_saturation_type, 2},
  {par_main_pass_type, 1}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 7000}, {par_preFlt_A_res, 0.9},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 1500}, {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1},
  {par_preFlt_processing_order, 1}, {par_preFlt_band_mode, 0.5}, {par_break_intensity, 0.4},
  {par_break_character, 10}, {par_break_param, 0.8}, {par_main_gain, -4.0}
};
// Main P (5) at 6000. A LP 15000, B HP 2000. Break character 9.25, param 0.9.
constexpr PresetValue kCellophane[] = {
  {par_main_cutoff_hz, 6000}, {par_main_resonance, 0.5}, {par_main_drive, 0.25}, {par_main_saturation_type, 2},
  {par_main_pass_type, 5}, {par_break_intensity, 0.3}, {par_break_character, 9.25}, {par_break_param, 0.9},
  {par_preFlt_A_hz, 15000}, {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 2000},
  {par_preFlt_B_res, 0.4}, {par_preFlt_B_pt, 1}, {par_main_gain, -4.5}
};
// Note-anchored P pre-filters at 220 and 329.63, a ratio of about 1.498, with
// par_preB_note_oct_shift 1. Release 1000, threshold -36, gain -14.5.
constexpr PresetValue kSongline[] = {
  {par_main_cutoff_hz, 4000}, {par_main_resonance, 0.35}, {par_main_drive, 0.25}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_preFlt_A_hz, 220}, {par_preFlt_A_res, 0.995},
  {par_preFlt_A_pt, 4}, {par_preFlt_B_hz, 329.63}, {par_preFlt_B_res, 0.993}, {par_preFlt_B_pt, 4},
  {par_preFlt_processing_order, 0.5}, {par_preFlt_band_mode, 0.75}, {par_preA_cutoff_note_anchored, 1},
  {par_preB_cutoff_note_anchored, 1}, {par_preB_note_oct_shift, 1}, {par_damping_release, 1000},
  {par_damping_thresh, -36}, {par_main_gain, -14.5}
};
// Low-pass main at 1000 with par_main_pt_tilt 0.5, the only positive tilt here. A LP 6000, B HP
// 80. Break character 4.75.
constexpr PresetValue kFlex[] = {
  {par_main_cutoff_hz, 1000}, {par_main_resonance, 0.7}, {par_main_drive, 0.35}, {par_main_saturation_type, 2},
  {par_main_pass_type, 0}, {par_main_pt_depth, 0.5}, {par_main_pt_tilt, 0.5}, {par_preFlt_A_hz, 6000},
  {par_preFlt_A_res, 0.3}, {par_preFlt_A_pt, 0}, {par_preFlt_B_hz, 80}, {par_preFlt_B_res, 0.3},
  {par_preFlt_B_pt, 1}, {par_break_intensity, 0.2}, {par_break_character, 4.75}, {par_main_gain, -3.5}
};

// The span hands out presets in this order. Each entry pairs a display name and a flag with one
// value table above. The static_assert after the table fails the build unless the count equals
// kNumFactoryPresets, so adding or removing a preset means changing both.
constexpr FactoryPresetDefinition kDefinitions[] = {
  {"CLEAN MOOG", false, kCleanMoog},
  {"SLAG", true, kSlag},
  {"ARK", false, kArk},
  {"SERENDIPITY", true, kSerendipity},
  {"CLAWS", false, kClaws},
  {"STEEL", false, kSteel},
  {"HANDPAN", true, kHandpan},
  {"LEMON", false, kLemon},
  {"SUNSET", false, kSunset},
  {"TRANSISTOR TEARS", true, kTransistorTears},
  {"TRIPOLAR", false, kTripolar},
  {"RUBBER", false, kRubber},
  {"LOOSE", false, kLoose},
  {"MORDA", true, kMorda},
  {"DRIFT", false, kDrift},
  {"ASHEN", true, kAshen},
  {"FAT BEES", false, kFatBees},
  {"RUST", true, kRust},
  {"SODA", false, kSoda},
  {"GUILLOTINE", true, kGuillotine},
  {"ACID SPIT", true, kAcidSpit},
  {"ROSIN", false, kRosin},
  {"SPRING", true, kSpring},
  {"FUR", true, kFur},
  {"CHUBAKA", false, kChubaka},
  {"BOX", true, kBox},
  {"PATINA ANTHROPICA", true, kPatinaAnthropica},
  {"ELECTROLYTE os4x", false, kElectrolyteOs4x},
  {"IMP", true, kImp},
  {"INTERFERENCE", false, kInterference},
  {"BELL", false, kBell},
  {"MEMBRANE", false, kMembrane},
  {"EDGE", false, kEdge},
  {"TIN", true, kTin},
  {"CRUNCHY", false, kCrunchy},
  {"TRY ME", true, kTryMe},
  {"CAT", true, kCat},
  {"PAPER", false, kPaper},
  {"CHEW", true, kChew},
  {"SNOW", true, kSnow},
  {"BARREL", false, kBarrel},
  {"LAUNCH", false, kLaunch},
  {"CARDBOARD os1x", false, kCardboardOs1x},
  {"DESERT BEACON os1x", true, kDesertBeaconOs1x},
  {"LIPS", true, kLips},
  {"TAPE", false, kTape},
  {"BEADS", true, kBeads},
  {"VYNIL", false, kVynil},
  {"CRAYON", false, kCrayon},
  {"ZIPPER", false, kZipper},
  {"ANTCORE", false, kAntcore},
  {"BIRDS", true, kBirds},
  {"COINS", true, kCoins},
  {"SINGAPORE os4x", false, kSingaporeOs4x},
  {"ERROR", false, kError},
  {"TRANSMISSION os4x", false, kTransmissionOs4x},
  {"PIPETTE os4x", false, kPipetteOs4x},
  {"SLUDGE", false, kSludge},
  {"MATCHES", true, kMatches},
  {"SEA GLASS os1x", true, kSeaGlassOs1x},
  {"CRUST", true, kCrust},
  {"WARM", true, kWarm},
  {"STICKY TAPE", true, kStickyTape},
  {"RAINY", true, kRainy},
  {"ANGER MANAGEMENT", false, kAngerManagement},
  {"TABLA", true, kTabla},
  {"PILLOW", false, kPillow},
  {"TOYS", true, kToys},
  {"BROKEN TV", true, kBrokenTv},
  {"FOIL", true, kFoil},
  {"CELLOPHANE", true, kCellophane},
  {"SONGLINE", true, kSongline},
  {"FLEX", false, kFlex},
};
// clang-format on

static_assert(std::size(kDefinitions) == kNumFactoryPresets);

} // namespace

// The span views a namespace-scope array with static storage, so it stays valid for the whole
// program and callers may keep it.
std::span<const FactoryPresetDefinition> factoryPresetDefinitions() { return kDefinitions; }

} // namespace yarvo
