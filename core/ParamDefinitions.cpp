// The parameter table. Columns: index, display name, kind, default, range, step, shape (pow
// exponent, 0 = linear), flags (A = cannot automate, S = stepped, M = meta) and display text.
#include "core/ParamDefinitions.h"

#include "core/audio/DspSettingRows.h"
#include "vocab/ParamGroups.h"
#include "framework/plugin/IParam.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <iterator>

namespace yarvo
{
namespace
{
constexpr int A = IParam::kFlagCannotAutomate;
constexpr int S = IParam::kFlagStepped;
constexpr int M = IParam::kFlagMeta;
constexpr double kLin = 0.0;

constexpr const char* kPreFilterPassTypes[] = {"LP", "HP", "BP", "BR", "P"};
constexpr const char* kMainPassTypes[] = {"LP", "HP", "AP", "BP", "BR", "P"};
constexpr const char* kReservedA[] = {"0", "1"};
constexpr const char* kReservedB[] = {"0", "1", "2"};
constexpr const char* kFeedbackInversion[] = {"fb -", "fb +"};
constexpr const char* kOversampling[] = {"os 1x", "os 2x", "os 4x", "os 8x"};
constexpr const char* kMidiChannels[] = {"all", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                         "9",   "10", "11", "12", "13", "14", "15", "16"};
constexpr const char* kGlideModes[] = {"legato", "always"};
constexpr const char* kOffOn[] = {"off", "on"};

using D = ParamDisplay;

constexpr ParamDef Dbl(int i, const char* name, double def, double lo, double hi, double step, double pow,
                       int flags = 0, D display = D::Default)
{
  return {i, name, ParamKind::Double, def, lo, hi, step, pow, flags, display, {}};
}
constexpr ParamDef Int(int i, const char* name, double def, double lo, double hi, int flags)
{
  return {i, name, ParamKind::Int, def, lo, hi, 1.0, kLin, flags, D::Default, {}};
}
constexpr ParamDef Enum(int i, const char* name, double def, std::span<const char* const> texts, int flags = 0)
{
  return {i,   name, ParamKind::Enum, def,        0.0,  static_cast<double>(texts.size() - 1),
          1.0, kLin, flags,           D::Default, texts};
}
constexpr ParamDef Bool(int i, const char* name, double def, int flags = 0)
{
  return {i, name, ParamKind::Bool, def, 0.0, 1.0, 1.0, kLin, flags, D::Default, kOffOn};
}

// Every parameter but the note trackers' groups (kNoteTrackerRows below), in index order.
// clang-format off
constexpr ParamDef kRows[] = {
  //   index                         name                  default    min    max     step  shape  flags display
  Dbl (par_preFlt_A_hz,             "preFlt A hz",          20000,    1,  20000,   0.01,   4.0,   0, D::Frequency),
  Int (par_preFlt_A_detune,         "pre flt A detune",         0, -100,    100,                  S),
  Dbl (par_preFlt_A_res,            "preFlt A res",           0.5,    0,      1, 0.0001, 0.125),
  Enum(par_preFlt_A_pt,             "preFlt A pass type",       0, kPreFilterPassTypes),
  Dbl (par_preFlt_B_hz,             "preFlt B hz",              1,    1,  20000,   0.01,   4.0,   0, D::Frequency),
  Int (par_preFlt_B_detune,         "pre flt B detune",         0, -100,    100,                  S),
  Dbl (par_preFlt_B_res,            "preFlt B res",           0.5,    0,      1, 0.0001, 0.125),
  Enum(par_preFlt_B_pt,             "preFlt B pass type",       1, kPreFilterPassTypes),
  Dbl (par_preFlt_processing_order, "preFlt proc order",        1,    0,      1,  0.001,  kLin),
  Dbl (par_preFlt_band_mode,        "preFlt band mode",         0,   -1,      1,  0.001,  kLin),
  Dbl (par_neg_band_mix,            "neg band mix",             0,    0,      4,  0.001,  kLin),
  Dbl (par_main_cutoff_hz,          "main hz",              20000,    1,  20000,   0.01,   2.5,   0, D::Frequency),
  Int (par_main_detune,             "main flt detune",          0, -100,    100,                  S),
  Dbl (par_main_resonance,          "main res",               0.5,    0,      1, 0.0001,   0.5),
  Dbl (par_main_drive,              "drive",                    0,    0,      1, 0.0001,   1.0),
  Dbl (par_main_saturation_type,    "sat type",                 2,    0,      3,  0.001,  kLin,   0, D::Saturation),
  Enum(par_main_pass_type,          "main pass type",           0, kMainPassTypes),
  Dbl (par_main_pt_variation,       "reserved c",               0,    0,      1,  0.001,  kLin,   A),
  Enum(par_main_filter_model,       "reserved a",               0, kReservedA,                    A),
  Enum(par_main_res_comp,           "reserved b",               0, kReservedB,                    A),
  Dbl (par_break_intensity,         "break",                    0,    0,      1, 0.0001,   0.5),
  Dbl (par_break_character,         "break char",               1,    1,     11,  0.001,  kLin),
  Dbl (par_break_param,             "break var",              0.5,    0,      1,  0.001,  kLin),
  Dbl (par_break_double,            "break double",             0,    0,      1,  0.001,  kLin),
  Enum(par_break_invert_fb,         "break fb inversion",       0, kFeedbackInversion),
  Dbl (par_damping_release,         "damping release",        100,    0,   2000,    0.1,   2.0,   0, D::Release),
  Dbl (par_damping_thresh,          "damping thresh",         -80, -100,      0,    0.1,   0.5,   0, D::Threshold),
  Dbl (par_damping_hold,            "damping hold",             2,    0,     10,    0.1,  kLin,   0, D::Hold),
  Enum(par_oversampling,            "oversampling",             0, kOversampling),
  Dbl (par_dry_wet,                 "mix",                      1,    0,      1,  0.001,  kLin),
  Dbl (par_main_gain,               "gain",                     0,  -24,     24,    0.1,  kLin,   0, D::Gain),
  Dbl (par_gain_on_dry,             "gain on dry",              0,    0,      1,  0.001,  kLin,   A, D::Percent),
  Bool(par_morph_active,            "morph active",             1),
  Dbl (par_morph_x,                 "morph X",                0.5,    0,      1, 0.0001,  kLin),
  Dbl (par_morph_y,                 "morph Y",           46.0/101,    0,      1, 0.0001,  kLin),
  Dbl (par_main_ub_u,               "main UB u",                0,  -36,     36, 0.0001,  kLin),
  Dbl (par_main_ub_y1,              "main UB y1",               0,  -36,     36, 0.0001,  kLin),
  Dbl (par_main_ub_y2,              "main UB y2",               0,  -36,     36, 0.0001,  kLin),
  Dbl (par_main_ub_y3,              "main UB y3",               0,  -36,     36, 0.0001,  kLin),
  Dbl (par_main_ub_y4,              "main UB y4",               1,  -36,     36, 0.0001,  kLin),
  Dbl (par_main_ub_fb,              "main UB fb",               1,    0,      1, 0.0001,  kLin),
  Bool(par_main_ub_on,              "main UB on",               0),
  Dbl (par_preFlt_A_ub_lp,          "preFlt A UB lp",           1,   -4,      4, 0.0001,  kLin),
  Dbl (par_preFlt_A_ub_hp,          "preFlt A UB hp",           0,   -4,      4, 0.0001,  kLin),
  Dbl (par_preFlt_A_ub_bp,          "preFlt A UB bp",           0,   -4,      4, 0.0001,  kLin),
  Bool(par_preFlt_A_ub_on,          "preFlt A UB on",           0),
  Dbl (par_preFlt_B_ub_lp,          "preFlt B UB lp",           0,   -4,      4, 0.0001,  kLin),
  Dbl (par_preFlt_B_ub_hp,          "preFlt B UB hp",           1,   -4,      4, 0.0001,  kLin),
  Dbl (par_preFlt_B_ub_bp,          "preFlt B UB bp",           0,   -4,      4, 0.0001,  kLin),
  Bool(par_preFlt_B_ub_on,          "preFlt B UB on",           0),
  Bool(par_main_cutoff_note_anchored, "main hz note anchored",  0,                                A | M),
  Bool(par_preA_cutoff_note_anchored, "pre A hz note anchored", 0,                                A | M),
  Bool(par_preB_cutoff_note_anchored, "pre B hz note anchored", 0,                                A | M),
  Dbl (par_main_pt_depth,           "pt depth",                 1,    0,      1,  0.001,  kLin),
  Dbl (par_main_pt_tilt,            "pt tilt",                  0,   -1,      1,  0.001,  kLin),
};

// The eight parameters of each note-tracking group (kNoteTrackerGroups); index = position in the group.
constexpr ParamDef kNoteTrackerRows[kNoteTrackerGroupSize] = {
  Bool(0, "%s hz midi note mode",   0,                                     A),
  Enum(1, "%s hz midi note ch",     0, kMidiChannels,                      A),
  Int (2, "%s hz note oct shift",   0,   -8,      8,                       S),
  Int (3, "%s hz note semi shift",  0,  -12,     12,                       S),
  Int (4, "%s hz note cent shift",  0, -100,    100,                       S),
  Dbl (5, "%s hz midi glide ms",    0,    0,   2000,      1,   2.0,   0, D::Glide),
  Enum(6, "%s glide mode",          0, kGlideModes),
  Enum(7, "%s CC ch",               0, kMidiChannels,                      A),
};
// clang-format on

static_assert(std::size(kRows) + kNumNoteTrackerGroups * kNoteTrackerGroupSize == kNumParams,
              "kRows needs one row per parameter of EParams (the note trackers' groups are added from "
              "kNoteTrackerRows): a parameter is missing its row, or a row is one too many");

constexpr bool rowsAreInIndexOrder()
{
  int expected = 0;
  for (const ParamDef& row : kRows)
  {
    if (expected == par_main_midi_note_on)
      expected += kNumNoteTrackerGroups * kNoteTrackerGroupSize;
    if (row.index != expected++)
      return false;
  }
  return true;
}
static_assert(rowsAreInIndexOrder(), "the table lists every parameter once, in index order");

constexpr const ParamDef& definitionOf(int param)
{
  for (const NoteTrackerGroup& group : kNoteTrackerGroups)
    if (param >= group.first && param < group.first + kNoteTrackerGroupSize)
      return kNoteTrackerRows[param - group.first];
  return kRows[param < par_main_midi_note_on ? param : param - kNumNoteTrackerGroups * kNoteTrackerGroupSize];
}

constexpr bool automatable(int param) { return (definitionOf(param).flags & A) == 0; }

constexpr bool listed(const auto& list, int param)
{
  return std::find(std::begin(list), std::end(list), param) != std::end(list);
}

/// The note trackers' slots the parameter fills (one for a tracker's parameter, else none).
constexpr int trackerSlotsOf(int param)
{
  int slots = 0;
  for (const NoteTrackerGroup& group : kNoteTrackerGroups)
    slots += param >= group.first && param < group.first + kNoteTrackerGroupSize ? 1 : 0;
  return slots;
}

/// How many parts of the plug-in take the parameter's value: its row of the audio driver's field
/// table or setting table, its slot in a note tracker, or the morph's switch and position.
constexpr int consumersOf(int param)
{
  return (audio::kDspFieldOfParam[static_cast<size_t>(param)] >= 0 ? 1 : 0) +
      (audio::kDspSettingOfParam[static_cast<size_t>(param)] >= 0 ? 1 : 0) + trackerSlotsOf(param) +
      (listed(kMorphControlParams, param) ? 1 : 0);
}

/// Every automatable parameter reaches exactly one part of the plug-in, and no other parameter
/// more than one: a parameter without its row in the field or setting table does not compile.
constexpr bool everyParamHasItsConsumer()
{
  for (int param = 0; param < kNumParams; ++param)
    if (automatable(param) ? consumersOf(param) != 1 : consumersOf(param) > 1)
      return false;
  return true;
}
static_assert(everyParamHasItsConsumer(),
              "an automatable parameter needs one row in kDspFields or kDspSettingRows, a note-tracker slot "
              "or the morph");

/// The morph blends every automatable sound parameter: all but its own switch and position and the
/// oversampling (which changes the latency) have a row in kMorphParams.
constexpr bool everySoundIsMorphed()
{
  for (int param = 0; param < kNumParams; ++param)
  {
    if (automatable(param) && !listed(kMorphControlParams, param) && param != par_oversampling && morphRowOf(param) < 0)
      return false;
  }
  return true;
}
static_assert(everySoundIsMorphed(), "an automatable sound parameter needs its row in kMorphParams");

/// The morphed parameters that random and mutated patches do not draw: the output stage, the user
/// blends and the damping hold (set beside the release, as the output gain is by the level fix-up).
/// The note trackers' parameters are not drawn either.
constexpr int kNotDrawnByRandomPatches[] = {
    par_dry_wet,        par_main_gain,      par_gain_on_dry,    par_main_ub_u,      par_main_ub_y1,
    par_main_ub_y2,     par_main_ub_y3,     par_main_ub_y4,     par_main_ub_fb,     par_main_ub_on,
    par_preFlt_A_ub_lp, par_preFlt_A_ub_hp, par_preFlt_A_ub_bp, par_preFlt_A_ub_on, par_preFlt_B_ub_lp,
    par_preFlt_B_ub_hp, par_preFlt_B_ub_bp, par_preFlt_B_ub_on, par_damping_hold};

/// Random patches decide on every morphed parameter: each is drawn (a row in kRandomParams) or named
/// above or a note tracker's, never both, and a drawn parameter is a morphed one.
constexpr bool randomPatchesDecideOnEverySound()
{
  for (int param = 0; param < kNumParams; ++param)
  {
    const bool drawn = listed(kRandomParams, param);
    const bool notDrawn = listed(kNotDrawnByRandomPatches, param) || trackerSlotsOf(param) > 0;
    if (morphRowOf(param) >= 0 ? drawn == notDrawn : drawn)
      return false;
  }
  return true;
}
static_assert(randomPatchesDecideOnEverySound(),
              "a morphed parameter needs its row in kRandomParams or in kNotDrawnByRandomPatches");
} // namespace

ResolvedParamDef paramDefinition(int index)
{
  assert(index >= 0 && index < kNumParams);
  for (const NoteTrackerGroup& group : kNoteTrackerGroups)
  {
    const int position = index - group.first;
    if (position >= 0 && position < kNoteTrackerGroupSize)
    {
      ResolvedParamDef resolved{kNoteTrackerRows[position], {}};
      resolved.def.index = index;
      char name[64];
      std::snprintf(name, sizeof(name), resolved.def.name, group.displayPrefix);
      resolved.name = name;
      return resolved;
    }
  }
  const int row = index < par_main_midi_note_on ? index : index - kNumNoteTrackerGroups * kNoteTrackerGroupSize;
  return {kRows[row], kRows[row].name};
}

} // namespace yarvo
