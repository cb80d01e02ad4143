// The hover-help texts. UI thread only.
#include "ui/ParamTooltips.h"

#include "vocab/Params.h"
#include "framework/graphics/IGraphics.h"
#include "vocab/ControlTags.h"
#include "ui/ITooltipHost.h"

#include <string_view>

namespace yarvo::ui
{

namespace
{
using namespace std::string_literals;

// The shared hint lines begin with a newline, so each one starts on its own line after the text it
// is appended to.
const std::string kSnap = "\nhold alt/opt to snap to the nearest note.";
const std::string kFine = "\nhold shift for precision setting.";
const std::string kMorphContrast = "\npass types have additional morph contrast slider in morphing menu";
const std::string kDamping = "\nvery useful for controlling chaos and ringing,\nand also for adding grit.";

// One pre-filter's name and parameter indexes, used by the loop below for its frequency, resonance
// and pass type texts.
struct Filter
{
  const char* prefix;
  int hz, res, pt, detune;
};

/// The eight parameters of one note tracker, in their order in the parameter list.
struct Tracker
{
  const char* prefix;
  // The tracker's other seven parameters are expected at first + 1 to first + 7, in the order the
  // loop below writes them.
  int first; // the "midi note" switch
};
} // namespace

void fillParamTooltips(ParamTooltips& t)
{
  using namespace yarvo;
  // The table is cleared first, so refilling it leaves no entry from an earlier fill.
  t.clear();
  t[par_oversampling] = "oversampling";
  t[par_main_cutoff_hz] = "main filter frequency\n\nyou can also control it with midi notes." + kSnap + kFine;
  t[par_main_resonance] = "main filter resonance\n\nwith noticeable break values and inverted feedbacks the effect of "
                          "this control can become counterintuitive." +
      kFine;
  t[par_main_drive] =
      "main filter drive\n\nwith noticeable break values and inverted feedbacks can have a stabilizing effect" + kFine;
  t[par_main_saturation_type] = "saturation type\n\naffects the drive character. depending on the break character one "
                                "shape can be either softer or harsher than the other";
  // The s suffix makes the first operand a std::string, because two string literals cannot be
  // joined with +. The other lines begin with a literal followed by a std::string, which needs no
  // suffix.
  t[par_main_pass_type] = "main filter pass type\n"s + "\nalso see pt depth and pt tilt params below." + kMorphContrast;
  t[par_main_pt_tilt] = "tilts BP and BR: negative adds LP feel, positive adds HP";
  t[par_main_pt_depth] = "how much of the selected pass type is applied.\n\nat 1 the full canonical shape (e.g. LP/HP: "
                         "24 db/oct); at 0 it's flat, but still resonating/driving/breaking";
  t[par_break_intensity] =
      "break amount\n\nhow much chaos to introduce into the system. zero amount means clean ladder "
      "filter with optional overdrive" +
      kFine;
  t[par_break_character] = "break character\n\nsame character can have a very different sound based on main "
                           "frequency, resonance, inverted feedback or double break params";
  t[par_break_param] = "break var\n\neach break character has an internal parameter that affects it to some extent";
  t[par_break_double] = "double break\n\napplies one more layer of break on top of already broken signal";
  t[par_break_invert_fb] = "break feedback inversion\n\napplies only to broken signal. on moderate and high break "
                           "values can create short bursts of energy. has no effect when break amount is zero";
  t[par_damping_release] = "damping release\n\ntime it takes for a signal to decay after the input goes below "
                           "threshold. actual time may be longer due to pre flt resonance and routing." +
      kDamping;
  t[par_damping_thresh] = "damping threshold db\n\ninput level below which damping becomes active" + kDamping;
  t[par_damping_hold] = "damping hold\n\nhow long the damper waits after the input drops before bleeding energy. at 0 "
                        "the detector is instantaneous." +
      kDamping;

  // Both pre-filters share texts that differ only in their prefix.
  const Filter preFilters[] = {
      {"pre flt A", par_preFlt_A_hz, par_preFlt_A_res, par_preFlt_A_pt, par_preFlt_A_detune},
      {"pre flt B", par_preFlt_B_hz, par_preFlt_B_res, par_preFlt_B_pt, par_preFlt_B_detune},
  };
  for (const Filter& f : preFilters)
  {
    const std::string prefix = f.prefix;
    t[f.hz] = prefix +
        " frequency\n\nlots of fun can be had by playing with how A and B frequencies relate to each other on "
        "high resonances. you can also control it with midi notes." +
        kSnap + kFine;
    t[f.res] = prefix +
        " resonance\n\nhigh resonances, especially adjusted to kick or bass note frequencies, can add lots of "
        "juice." +
        kFine;
    // kMorphContrast begins with its own newline, so together with the newline here the hint
    // follows a blank line.
    t[f.pt] = prefix + " pass type\n" + kMorphContrast;
  }

  t[par_preFlt_band_mode] =
      "pre flt band mode\n\npre filtering creates two bands: the filtered one, and the original minus the filtered. "
      "processing different bands can have a very different effect. for example, when used on drums with high res and "
      "low freqs this control can sometimes hide the snare drum completely";
  t[par_preFlt_processing_order] = "pre filters processing order\n\nsmooth transition between parallel and sequential";
  t[par_neg_band_mix] = "negative band mix\n\ndepending on the pre flt band mode setting, adds another band to the "
                        "final mix after the main processing";
  t[par_dry_wet] = "main mix";
  t[par_gain_on_dry] = "how much gain affects dry signal\n\n0% \u2014 affects only the filtered signal, mix is a clean "
                       "crossfade\n100% \u2014 gain scales the whole output";
  t[par_main_gain] =
      "gain\n\ndepending on the \"gain on dry\" param,\ncan affect only the wet signal or both wet and dry";

  // The three detune parameters share one text, each with its own prefix.
  const std::pair<const char*, int> detunes[] = {
      {"main flt", par_main_detune}, {"pre flt A", par_preFlt_A_detune}, {"pre flt B", par_preFlt_B_detune}};
  for (const auto& [prefix, idx] : detunes)
    t[idx] = std::string(prefix) +
        " detune\n\ndetunes both L and R channels in opposite directions. the sign picks "
        "which channel drifts up and which down";

  t[par_morph_active] = "explore the landscape between the presets.\neach dot is a full preset of its own\n\n"
                        "while it plays, knobs and presets edit the chosen point: with no point chosen they are "
                        "locked \u2014 pick a point or turn the morph off";

  // Appended to the tracker texts that apply only in NOTE mode: the note channel, the three shifts
  // and the two glide parameters.
  const std::string noteOnly = "\nactive only in NOTE mode";
  const std::string relative = "relative to incoming note.";
  const Tracker trackers[] = {
      {"main flt", par_main_midi_note_on}, {"pre flt A", par_preA_midi_note_on}, {"pre flt B", par_preB_midi_note_on}};
  for (const Tracker& tr : trackers)
  {
    const std::string p = tr.prefix;
    // Example for the main filter: first is par_main_midi_note_on, first + 1 is its note channel
    // and first + 7 its cc channel, which gets no NOTE-mode line.
    t[tr.first] = p +
        " midi note\n\noverrides manual setting. if CC is assigned, switches it from absolute to "
        "modulate setting";
    t[tr.first + 1] = p + " note channel\n" + noteOnly;
    t[tr.first + 2] = p + " octave shift\n\n" + relative + noteOnly;
    t[tr.first + 3] = p + " semitone shift\n\n" + relative + noteOnly;
    t[tr.first + 4] = p + " cent shift\n\n" + relative + noteOnly;
    t[tr.first + 5] = p + " glide time\n" + noteOnly;
    t[tr.first + 6] = p + " glide mode (legato / always)\n" + noteOnly;
    t[tr.first + 7] = p + " cc channel";
  }
}

void setCcMapButtonTooltips(IGraphics& g)
{
  // Each CC map button is found by its control tag. A tag with no control is skipped, so these
  // texts only take effect once those buttons exist.
  const std::pair<int, const char*> tooltips[] = {
      {korvel::ui::kTagSaveCcMap, "save cc map to file\n\nthe bindings with their ranges and depth \u2014 no sound"},
      {korvel::ui::kTagLoadCcMap, "load cc map from file\n\nreplaces every binding; the sound stays"},
      {korvel::ui::kTagCopyCcMap, "copy cc map to clipboard"},
      {korvel::ui::kTagPasteCcMap, "paste cc map from clipboard"},
      {korvel::ui::kTagClearCcMap, "clear cc map"},
  };
  for (const auto& [tag, text] : tooltips)
    if (IControl* c = g.GetControlWithTag(tag))
      c->SetTooltip(text);
}

// Chooses the text for a hovered control in this order: a tooltip host's own text and rectangle,
// then the control's own tooltip, then the table entry for its parameter index. The last two use
// the control's rectangle. If none applies, the choice is empty.
TooltipChoice chooseTooltip(IControl* control, const ParamTooltips& table)
{
  // With no control, there is nothing to show.
  if (!control)
    return {};
  if (auto* host = dynamic_cast<yarvo::ui::ITooltipHost*>(control))
  {
    const char* text = host->tooltipText();
    // A host that returns a null or empty text falls through to the other sources.
    if (text && *text)
      return {text, host->tooltipRect()};
  }
  if (*control->GetTooltip())
    return {control->GetTooltip(), control->GetRECT()};
  // A control whose index has no entry in the table gets no text.
  if (const auto it = table.find(control->GetParamIdx()); it != table.end())
    return {it->second, control->GetRECT()};
  return {};
}

} // namespace yarvo::ui
