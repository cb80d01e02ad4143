// The table of the DSP settings' plain fields: for each, its parameter, how the driver smooths it,
// its start value and how it reaches the filter engine. Each row gives a value in DspSettings,
// DspTargets, DspSteps and DspCurrent (DspRecords.h), found by the row's parameter. The parameter
// handler writes by it (its caller's thread); the audio driver fills its targets, smooths and hands
// over by it (audio thread). Plain constant data.
#pragma once

#include "dsp/FilterEngine.h"
#include "vocab/Params.h"

#include <array>
#include <cstdint>

namespace yarvo::audio
{

/// How a field goes from its target to the engine.
enum class Smoothing : uint8_t
{
  linear, ///< per-span steps over the block
  cyclic, ///< per-span steps the short way around the cycle of three saturation curves
  held, ///< taken from the target as it is at every span
  tracked, ///< a cutoff or detune: stepped by the cutoff pass with the note trackers
  targetOnly, ///< read only where the targets are built (the main shape's depth and tilt)
};

struct DspField
{
  int param;
  Smoothing smoothing;
  /// The settings' value before the parameters write theirs (and the targets' before the first block).
  double initial;
  /// The field holds the parameter's value minus this (the break character counts from 0).
  double offset = 0.0;
  /// Hands the field's value to the engine; null where a pass of its own does (the cutoffs).
  void (*hand)(FilterEngine&, double) = nullptr;
};

// clang-format off
/// In the order the smoothing step hands them to the engine: the rows are grouped by pass (see
/// passOf below); a new stepped row goes after the others.
inline constexpr std::array kDspFields{
  DspField{yarvo::par_main_cutoff_hz, Smoothing::tracked, 20000.0},
  DspField{yarvo::par_main_detune, Smoothing::tracked, 0.0},
  DspField{yarvo::par_preFlt_A_hz, Smoothing::tracked, 20000.0},
  DspField{yarvo::par_preFlt_A_detune, Smoothing::tracked, 0.0},
  DspField{yarvo::par_preFlt_B_hz, Smoothing::tracked, 1.0},
  DspField{yarvo::par_preFlt_B_detune, Smoothing::tracked, 0.0},
  DspField{yarvo::par_main_resonance, Smoothing::linear, 0.5, 0.0,
           [](FilterEngine& e, double v) { e.setMainResonance(v); }},
  DspField{yarvo::par_main_drive, Smoothing::linear, 0.0, 0.0,
           [](FilterEngine& e, double v) { e.setMainDrive(v); }},
  DspField{yarvo::par_main_saturation_type, Smoothing::cyclic, 0.0, 0.0,
           [](FilterEngine& e, double v) { e.setSaturationType(v); }},
  DspField{yarvo::par_break_intensity, Smoothing::linear, 0.0, 0.0,
           [](FilterEngine& e, double v) { e.setBreakIntensity(v); }},
  DspField{yarvo::par_break_character, Smoothing::linear, 0.0, 1.0,
           [](FilterEngine& e, double v) { e.setBreakCharacter(v); }},
  DspField{yarvo::par_break_param, Smoothing::linear, 0.5, 0.0,
           [](FilterEngine& e, double v) { e.setBreakVariation(v); }},
  DspField{yarvo::par_break_double, Smoothing::linear, 0.0, 0.0,
           [](FilterEngine& e, double v) { e.setBreakDouble(v); }},
  DspField{yarvo::par_preFlt_A_res, Smoothing::linear, 0.5, 0.0,
           [](FilterEngine& e, double v) { e.setPreFilterResonance(v, 0); }},
  DspField{yarvo::par_preFlt_B_res, Smoothing::linear, 0.5, 0.0,
           [](FilterEngine& e, double v) { e.setPreFilterResonance(v, 1); }},
  DspField{yarvo::par_preFlt_band_mode, Smoothing::linear, 0.0, 0.0,
           [](FilterEngine& e, double v) { e.setBandMode(v); }},
  DspField{yarvo::par_preFlt_processing_order, Smoothing::linear, 1.0, 0.0,
           [](FilterEngine& e, double v) { e.setProcessingOrder(v); }},
  DspField{yarvo::par_neg_band_mix, Smoothing::linear, 0.0, 0.0,
           [](FilterEngine& e, double v) { e.setNegativeBandMix(v); }},
  DspField{yarvo::par_damping_release, Smoothing::held, 2000.0, 0.0,
           [](FilterEngine& e, double v) { e.setDampingRelease(v); }},
  DspField{yarvo::par_damping_thresh, Smoothing::held, -80.0, 0.0,
           [](FilterEngine& e, double v) { e.setDampingThreshold(v); }},
  DspField{yarvo::par_damping_hold, Smoothing::held, 2.0, 0.0,
           [](FilterEngine& e, double v) { e.setDampingHold(v); }},
  DspField{yarvo::par_main_pt_depth, Smoothing::targetOnly, 1.0},
  DspField{yarvo::par_main_pt_tilt, Smoothing::targetOnly, 0.0},
};
// clang-format on

/// The row of each parameter in kDspFields, -1 for a parameter without a plain field.
inline constexpr std::array<int8_t, yarvo::kNumParams> kDspFieldOfParam = [] {
  std::array<int8_t, yarvo::kNumParams> rows{};
  rows.fill(-1);
  for (size_t i = 0; i < kDspFields.size(); ++i)
    rows[static_cast<size_t>(kDspFields[i].param)] = static_cast<int8_t>(i);
  return rows;
}();

inline constexpr size_t kNumDspFields = kDspFields.size();

/// A parameter's row in kDspFields, found when compiled: naming a parameter without a plain field
/// does not compile.
struct DspFieldRow
{
  consteval DspFieldRow(int param)
    : row(kDspFieldOfParam.at(static_cast<size_t>(param)) >= 0
              ? static_cast<size_t>(kDspFieldOfParam[static_cast<size_t>(param)])
              : throw "the parameter has no row in kDspFields")
  {}
  size_t row;
};

/// The smoothing step's passes take the rows in groups: the cutoffs (tracked), the stepped ones
/// (linear and cyclic), the held ones, then those only the targets read.
constexpr int passOf(Smoothing s)
{
  return s == Smoothing::tracked ? 0 : s == Smoothing::held ? 2 : s == Smoothing::targetOnly ? 3 : 1;
}

/// The first row of kDspFields in pass `pass` or a later one.
constexpr size_t firstFieldOfPass(int pass)
{
  size_t row = 0;
  while (row < kDspFields.size() && passOf(kDspFields[row].smoothing) < pass)
    ++row;
  return row;
}

/// Each row once, the rows grouped by pass.
static_assert(
    [] {
      std::array<bool, yarvo::kNumParams> seen{};
      for (size_t i = 0; i < kDspFields.size(); ++i)
      {
        const auto param = static_cast<size_t>(kDspFields[i].param);
        if (seen[param] || (i > 0 && passOf(kDspFields[i].smoothing) < passOf(kDspFields[i - 1].smoothing)))
          return false;
        seen[param] = true;
      }
      return true;
    }(),
    "kDspFields names a parameter twice or is out of pass order");

/// Where the smoothing step's passes fall in kDspFields: the cutoffs, then the stepped rows up to
/// the saturation type, the stage weights and pre-filter shapes, the other stepped rows, the
/// feedback inversion, then the held rows.
inline constexpr size_t kFirstSmoothedField = firstFieldOfPass(1);
inline constexpr size_t kFirstFieldAfterShapes =
    static_cast<size_t>(kDspFieldOfParam[yarvo::par_main_saturation_type]) + 1;
inline constexpr size_t kFirstHeldField = firstFieldOfPass(2);
inline constexpr size_t kFirstTargetOnlyField = firstFieldOfPass(3);
static_assert(kFirstSmoothedField < kFirstFieldAfterShapes && kFirstFieldAfterShapes <= kFirstHeldField,
              "the saturation type is a stepped row");

} // namespace yarvo::audio
