// See PatchRandomizer.h. UI thread only.
#include "dsp/PatchRandomizer.h"

#include "vocab/ParamGroups.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

namespace yarvo
{

namespace
{

// Main pass types.
constexpr int kLP = 0, kHP = 1, kAP = 2, kBP = 3, kBR = 4, kP = 5;

// Converts between frequency and note number with 440 Hz as note 69. For example, note(880) = 81
// and freq(81) = 880. freq is the inverse of note.
double note(double f) { return 12.0 * std::log2(f / 440.0) + 69.0; }
double freq(double n) { return 440.0 * std::exp2((n - 69.0) / 12.0); }

// A missing pass type counts as LP. A stored value is truncated toward zero.
int mainPassType(const ParamValueMap& q)
{
  const auto it = q.find(par_main_pass_type);
  return it == q.end() ? kLP : static_cast<int>(it->second);
}

double valueOr0(const ParamValueMap& q, int param)
{
  const auto it = q.find(param);
  return it == q.end() ? 0.0 : it->second;
}

} // namespace

// std::random_device may throw when no entropy source is available. The fallback uses the steady
// clock's tick count, truncated to 32 bits.
uint32_t randomDeviceSeed()
{
  try
  {
    std::random_device device;
    return device();
  }
  catch (const std::exception&)
  {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

// The returned map holds exactly the parameters in kRandomParams.
ParamValueMap capturePatch(const ParamGetter& getter)
{
  ParamValueMap patch;
  for (int param : kRandomParams)
    patch[param] = getter(param);
  return patch;
}

void resetMutationHistory(MutationHistory& history, const ParamGetter& getter)
{
  history.base = capturePatch(getter);
  // The history restarts with the current patch as both the base and the only step.
  history.steps.assign(1, history.base);
}

// Non-LP types always pass. For LP, the depth limit rises with log cutoff, from 0.4 at or below 1
// kHz to 0.6 at or above 10 kHz. For example, at about 3162 Hz, s = 0.5 and the limit is 0.5.
bool lowpassDepthAllowed(int passType, double depth, double cutoffHz)
{
  if (passType != kLP)
    return true;
  const double s =
      std::clamp((std::log(cutoffHz) - std::log(1000.0)) / (std::log(10000.0) - std::log(1000.0)), 0.0, 1.0);
  return depth <= 0.4 + 0.2 * s;
}

void fixupLevels(ParamValueMap& q)
{
  const int t = mainPassType(q);
  const double cutoff = valueOr0(q, par_main_cutoff_hz);
  // Resonance caps depend on frequency: 0.95 above 1 kHz, 0.99 above 500 Hz, and 0.997 below that.
  const auto cap = [](double f) { return f > 1000.0 ? 0.95 : f > 500.0 ? 0.99 : 0.997; };
  q[par_preFlt_A_res] = std::min(valueOr0(q, par_preFlt_A_res), cap(valueOr0(q, par_preFlt_A_hz)));
  q[par_preFlt_B_res] = std::min(valueOr0(q, par_preFlt_B_res), cap(valueOr0(q, par_preFlt_B_hz)));
  q[par_main_resonance] = std::min(valueOr0(q, par_main_resonance), cutoff > 1000.0 ? 0.85 : 0.995);

  // ok is false only for an LP patch whose depth exceeds the limit or whose cutoff is below 500
  // Hz. Such patches get no drive-based cut.
  const bool ok = lowpassDepthAllowed(t, valueOr0(q, par_main_pt_depth), cutoff) && (t != kLP || cutoff >= 500.0);
  if (t == kAP || t == kP)
    q[par_neg_band_mix] = std::min(1.0, valueOr0(q, par_neg_band_mix));

  // Drive is capped at 0.85. When break intensity is above its threshold (0.5 if break double is
  // above 0.4, otherwise 0.6), drive is raised to at least 0.05.
  double d = std::min(0.85, valueOr0(q, par_main_drive));
  const double breakThreshold = valueOr0(q, par_break_double) > 0.4 ? 0.5 : 0.6;
  if (valueOr0(q, par_break_intensity) > breakThreshold)
    d = std::max(0.05, d);
  q[par_main_drive] = d;

  const double resA = valueOr0(q, par_preFlt_A_res), resB = valueOr0(q, par_preFlt_B_res);
  const double bandMode = valueOr0(q, par_preFlt_band_mode);
  double g = 0.0;
  // The cut grows linearly from 0 at drive 0.5 to -8 at drive 0.85. For example, drive 0.7 gives
  // -8 × 0.2 / 0.35 ≈ -4.57.
  if (ok && d > 0.5)
    g = -8.0 * (d - 0.5) / 0.35;
  if (t == kBP || t == kBR)
    g *= 0.4;
  // For AP and P with both pre-filter resonances above 0.9, g is at most -12 × (bandMode - 0.5).
  // For example, band mode 1 limits g to -6.
  if ((t == kAP || t == kP) && resA > 0.9 && resB > 0.9 && bandMode > 0.5)
    g = std::min(g, -6.0 * 2.0 * (bandMode - 0.5));
  // A boost is added only when all three resonances are below 0.85 and drive is below 0.5. Below
  // 200 Hz, the low boost runs from 0 at 200 Hz to 6 at 60 Hz and below, and the larger of it and
  // the BP/BR boost is used.
  if (q[par_main_resonance] < 0.85 && resA < 0.85 && resB < 0.85 && d < 0.5)
  {
    const double b = (t == kBP || t == kBR) ? 12.0 * (0.5 - d) : 0.0;
    if (cutoff < 200.0)
    {
      const double lowBoost =
          6.0 * std::clamp((std::log(200.0) - std::log(cutoff)) / (std::log(200.0) - std::log(60.0)), 0.0, 1.0);
      g += std::max(lowBoost, b);
    }
    else
    {
      g += b;
    }
  }
  // The gain is always overwritten, so any earlier gain in q is discarded.
  q[par_main_gain] = g;
}

// ---- draws ----

double PatchRandomizer::uniform()
{
  const uint64_t high = next() >> 5; // 27 bits
  const uint64_t low = next() >> 6; // 26 bits
  // 27 high bits times 2^26 plus 26 low bits gives a 53-bit integer. Scaling it by 2^-53 yields a
  // value in [0, 1), where even the largest draw stays below 1.
  return static_cast<double>(high * 67108864u + low) * (1.0 / 9007199254740992.0);
}

// Both ends are inclusive. When hi is not above lo, the result is lo.
int PatchRandomizer::uniformInt(int lo, int hi)
{
  if (hi <= lo)
    return lo;
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1u;
  if (range > 0xFFFFFFFFu)
    return lo + static_cast<int>(next()); // unreachable for the ranges used here
  // Rejection keeps every value equally likely: draws in the incomplete top bucket are redrawn.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
  uint64_t draw = next();
  while (draw >= limit)
    draw = next();
  return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(draw % range));
}

double PatchRandomizer::pick(std::initializer_list<double> values)
{
  // Every position in the list is equally likely, so repeated entries raise a value's chance.
  return *(values.begin() + uniformInt(0, static_cast<int>(values.size()) - 1));
}

double PatchRandomizer::randomNoteFrequency(double lo, double hi)
{
  // Only whole notes inside [lo, hi] can come out. For 50 to 400 Hz, note(50) ≈ 31.35 rounds up to
  // 32 and note(400) ≈ 67.35 rounds down to 67, giving 36 possible notes.
  return freq(uniformInt(static_cast<int>(std::ceil(note(lo))), static_cast<int>(std::floor(note(hi)))));
}

double PatchRandomizer::randomFrequency(double lo, double hi)
{
  // The draw is uniform in pitch (log frequency), not in Hz.
  return freq(note(lo) + (note(hi) - note(lo)) * uniform());
}

double PatchRandomizer::randomDetune(double f)
{
  // Half the time the frequency is kept. Otherwise it is shifted by up to ±20 cents.
  if (uniform() < 0.5)
    return f;
  return f * std::exp2((40.0 * uniform() - 20.0) / 1200.0);
}

double PatchRandomizer::randomBreakCharacter()
{
  // Half the draws are integers from 1 to 11. The other half are 1 to 10 plus a quarter, a half or
  // three quarters.
  if (uniform() < 0.5)
    return uniformInt(1, 11);
  return uniformInt(1, 10) + pick({0.25, 0.5, 0.75});
}

// ---- whole patches ----

ParamValueMap PatchRandomizer::randomPatch()
{
  ParamValueMap p;
  const int t = uniformInt(0, 5);
  p[par_main_pass_type] = t;
  // HP and BP cutoffs are kept at or below 5 kHz. Other types allow up to 16 kHz.
  const double top = (t == kHP || t == kBP) ? 5000.0 : 16000.0;
  // Detune can push the note up to 20 cents above top, so the result is clamped again.
  p[par_main_cutoff_hz] = std::min(top, randomDetune(randomNoteFrequency(50.0, top)));
  p[par_main_cutoff_note_anchored] = 1.0;

  const int driveWeight3 = p[par_main_cutoff_hz] < 150.0 ? 2 : 1;
  // Draw 0 gives drive 0 and draw 1 gives 0.05. Draws from 2 up to 1 + driveWeight3 give 0.8 or
  // 0.85, and the last draw gives a random 0.1 to 0.8. Below 150 Hz that makes high drive 2 of 5
  // draws; otherwise it is 1 of 4.
  const int driveDraw = uniformInt(0, 2 + driveWeight3);
  if (driveDraw == 0)
    p[par_main_drive] = 0.0;
  else if (driveDraw == 1)
    p[par_main_drive] = 0.05;
  else if (driveDraw < 2 + driveWeight3)
    p[par_main_drive] = uniform() < 0.5 ? 0.85 : 0.8;
  else
    p[par_main_drive] = 0.1 + 0.7 * uniform();

  // Cases 0, 1 and 2 each take one value of the shifted draw, and every other value falls to the
  // random range 0.5 to 0.9.
  switch (next() >> 30)
  {
    case 0: p[par_main_resonance] = 0.0; break;
    case 1: p[par_main_resonance] = 0.95; break;
    case 2: p[par_main_resonance] = 1.0; break;
    default: p[par_main_resonance] = 0.5 + 0.4 * uniform(); break;
  }

  p[par_main_saturation_type] = pick({0, 1, 2});
  p[par_main_pt_depth] = 0.25 * uniformInt(0, 3) + 0.25;
  // The three zeros make no tilt 3 of 7 draws.
  p[par_main_pt_tilt] = pick({0, 0, 0, -1, -0.5, 0.5, 1});

  p[par_break_intensity] = 0.1 * uniformInt(0, 10);
  p[par_break_character] = randomBreakCharacter();
  p[par_break_param] = 0.2 * uniformInt(0, 5);
  p[par_break_double] = pick({0, 0.125, 0.25, 0.5, 0.75, 1});
  p[par_break_invert_fb] = pick({0, 1});

  p[par_damping_release] = pick({0, 1, 2, 10, 50, 100, 150, 250, 1000, 2000});
  // Short releases (50 or less) get short holds, and longer releases get holds of 2, 5 or 10.
  p[par_damping_hold] = p[par_damping_release] <= 50 ? pick({0, 0.1, 0.2, 1}) : pick({2, 5, 10});
  p[par_damping_thresh] = uniform() < 1.0 / 3.0 ? pick({-18, -12, -6, -1}) : pick({-80, -60, -40});

  switch (uniformInt(0, 2))
  {
    case 0: randomBandPair(p); break;
    case 1: randomParallelPair(p); break;
    default: randomResonantPair(p); break;
  }

  // All three pair helpers set both pre-filter frequencies, so these reads find values.
  randomDetunes(p, p[par_preFlt_A_hz], p[par_preFlt_B_hz]);
  // The corrections run in this order. fixupLevels sets the gain from the drive and resonances
  // that the two calls before it may have changed.
  boostQuietShapes(p);
  tameBrightResonance(p);
  fixupLevels(p);
  enrichDeepLowpass(p);
  return p;
}

void PatchRandomizer::randomBandPair(ParamValueMap& p)
{
  const double f1 = randomFrequency(50.0, 16000.0);
  const double f2 = randomFrequency(50.0, 16000.0);
  p[par_preFlt_A_pt] = 0; // LP
  p[par_preFlt_B_pt] = 1; // HP
  // Lowpass A sits at the higher frequency and highpass B at the lower one, in serial, so together
  // they pass the band between them.
  p[par_preFlt_A_hz] = std::max(f1, f2);
  p[par_preFlt_B_hz] = std::min(f1, f2);
  p[par_preA_cutoff_note_anchored] = p[par_preB_cutoff_note_anchored] = 0.0;
  p[par_preFlt_A_res] = 0.5 + 0.3 * uniform();
  p[par_preFlt_B_res] = 0.5 + 0.3 * uniform();
  p[par_preFlt_processing_order] = 1.0; // serial
  p[par_preFlt_band_mode] = pick({0, 0.25, 0.75, 1});
  p[par_neg_band_mix] = 0.25 * uniformInt(0, 4);
}

void PatchRandomizer::randomParallelPair(ParamValueMap& p)
{
  p[par_preFlt_A_hz] = randomFrequency(50.0, 16000.0);
  p[par_preFlt_B_hz] = randomFrequency(50.0, 16000.0);
  // Pre pass types 2, 3 and 4 fall in main classes BP, BR and P (kPrePassTypeClass).
  p[par_preFlt_A_pt] = pick({2, 3, 4});
  p[par_preFlt_B_pt] = pick({2, 3, 4});
  p[par_preA_cutoff_note_anchored] = p[par_preB_cutoff_note_anchored] = 0.0;
  p[par_preFlt_A_res] = 0.5 + 0.3 * uniform();
  p[par_preFlt_B_res] = 0.5 + 0.3 * uniform();
  p[par_preFlt_processing_order] = pick({0, 0.3, 0.5, 0.7, 0.9, 1});
  p[par_preFlt_band_mode] = pick({0, 0.25, 0.75, 1});
  p[par_neg_band_mix] = 0.0;
}

std::pair<double, double> PatchRandomizer::resonantPairFrequencies()
{
  double a = 0.0, b = 0.0;
  switch (uniformInt(0, 2))
  {
    case 0:
      if (uniform() < 0.5)
      {
        a = randomDetune(randomNoteFrequency(50.0, 400.0));
        b = randomDetune(randomNoteFrequency(400.0, 16000.0));
      }
      else
      {
        a = randomDetune(randomNoteFrequency(50.0, 400.0));
        b = randomDetune(randomNoteFrequency(50.0, 400.0));
      }
      break;
    case 1:
      a = randomNoteFrequency(50.0, 80.0);
      // The second frequency is a subharmonic and can fall well below 50 Hz. For example, freq(32)
      // ≈ 51.9 divided by 4 is about 13 Hz.
      b = a / pick({2, 3, 4});
      break;
    default: {
      // Rounding the note of a whole-note frequency gives that note back as an integer.
      const int na = static_cast<int>(std::lround(note(randomNoteFrequency(80.0, 600.0))));
      int nb = na;
      switch (uniformInt(0, 2))
      {
        case 0: nb = na + static_cast<int>(pick({-7, -6, -5, -4, 4, 5, 6, 7})); break;
        case 1: nb = na + static_cast<int>(pick({-24, -12, 12, 24})); break;
        default: {
          const int lowest = static_cast<int>(std::ceil(note(50.0)));
          const int highest = static_cast<int>(std::floor(note(16000.0)));
          // na lies from 40 to 74 and notes up to 131 exist, so a note more than an octave away
          // always exists and the loop ends.
          do
            nb = uniformInt(lowest, highest);
          while (std::abs(nb - na) <= 12);
          break;
        }
      }
      a = randomDetune(freq(na));
      b = randomDetune(freq(nb));
      break;
    }
  }
  // Which frequency goes to filter A is decided by a coin flip.
  if (uniform() < 0.5)
    return {a, b};
  return {b, a};
}

void PatchRandomizer::randomResonantPair(ParamValueMap& p)
{
  const double order = pick({0, 0.3, 0.5, 0.7, 0.9, 1});
  double resA = pick({0.9, 0.95, 0.99, 0.995, 0.999, 1});
  double resB = pick({0.9, 0.95, 0.99, 0.995, 0.999, 1});
  // With a late processing order and both resonances above 0.95, one of the two is lowered to 0.9
  // or 0.95.
  if (order > 0.7 && resA > 0.95 && resB > 0.95)
  {
    if (uniform() < 0.5)
      resA = pick({0.9, 0.95});
    else
      resB = pick({0.9, 0.95});
  }
  const auto [fA, fB] = resonantPairFrequencies();
  p[par_preFlt_processing_order] = order;
  p[par_preFlt_A_res] = resA;
  p[par_preFlt_B_res] = resB;
  p[par_preFlt_A_pt] = pick({0, 2, 4});
  p[par_preFlt_B_pt] = pick({0, 2, 4});
  p[par_preFlt_A_hz] = fA;
  p[par_preFlt_B_hz] = fB;
  p[par_preA_cutoff_note_anchored] = p[par_preB_cutoff_note_anchored] = 1.0;
  p[par_preFlt_band_mode] = pick({0.2, 0.4, 0.6, 0.8, 1});
  p[par_neg_band_mix] = uniform() < 0.5 ? 0.0 : pick({0.25, 0.5, 1, 2});
}

void PatchRandomizer::randomDetunes(ParamValueMap& p, double fA, double fB)
{
  // All three detunes are zeroed first, so half of all patches have no detune at all.
  p[par_main_detune] = p[par_preFlt_A_detune] = p[par_preFlt_B_detune] = 0.0;
  if (uniform() < 0.5)
    return;
  int order[3] = {par_main_detune, par_preFlt_A_detune, par_preFlt_B_detune};
  // Swapping position i with a random position from 0 to i, for i = 2 and then 1, makes all six
  // orders equally likely. The first count entries are the ones detuned.
  for (int i = 2; i > 0; --i) // Fisher-Yates
    std::swap(order[i], order[uniformInt(0, i)]);
  const int count = uniformInt(1, 3);
  for (int k = 0; k < count; ++k)
  {
    const int param = order[k];
    if (param == par_main_detune)
      p[param] = pick({1, 5, 10, 20});
    else
    {
      const double f = param == par_preFlt_A_detune ? fA : fB;
      // Pre-filters at or below 80 Hz get only the small detunes, 1 or 5.
      p[param] = f <= 80.0 ? pick({1, 5}) : pick({1, 5, 10, 20});
    }
  }
}

// ---- corrections ----

void PatchRandomizer::boostQuietShapes(ParamValueMap& q)
{
  const int t = mainPassType(q);
  if (t == kBP && valueOr0(q, par_main_drive) <= 0.4 && valueOr0(q, par_break_intensity) <= 0.4)
  {
    // k = 0 raises only drive, k = 1 only break intensity, and k = 2 both.
    const int k = uniformInt(0, 2);
    if (k != 1)
      q[par_main_drive] = 0.45 + 0.3 * uniform();
    if (k != 0)
      q[par_break_intensity] = pick({0.5, 0.6, 0.7});
  }
  if (t == kP && valueOr0(q, par_break_intensity) > 0.1)
  {
    q[par_main_drive] = std::max(0.25, valueOr0(q, par_main_drive));
    q[par_main_resonance] = std::min(0.25, valueOr0(q, par_main_resonance));
  }
}

void PatchRandomizer::tameBrightResonance(ParamValueMap& q)
{
  const int t = mainPassType(q);
  const double res = valueOr0(q, par_main_resonance), drive = valueOr0(q, par_main_drive);
  // Only non-LP, non-BR patches with cutoff above 700 Hz and both resonance and drive above 0.5
  // are changed.
  if (t == kLP || t == kBR || valueOr0(q, par_main_cutoff_hz) <= 700.0 || res <= 0.5 || drive <= 0.5)
    return;
  if (uniform() < 0.5)
  {
    // Halves whichever of resonance and drive is larger. On a tie, resonance is halved.
    if (res >= drive)
      q[par_main_resonance] = res * 0.5;
    else
      q[par_main_drive] = drive * 0.5;
  }
  else
  {
    q[par_damping_thresh] = -12.0;
    q[par_damping_release] = std::min(100.0, valueOr0(q, par_damping_release));
  }
}

void PatchRandomizer::enrichDeepLowpass(ParamValueMap& q)
{
  const double cutoff = valueOr0(q, par_main_cutoff_hz);
  // lowpassDepthAllowed is true for non-LP types, so only an LP patch with a depth over the limit
  // and a cutoff below 300 Hz goes on.
  if (lowpassDepthAllowed(mainPassType(q), valueOr0(q, par_main_pt_depth), cutoff) || cutoff >= 300.0)
    return;
  // Each draw leaves the value unchanged, sets the middle value or sets the higher value, with one
  // chance in three each.
  int k = uniformInt(0, 2);
  if (k == 1)
    q[par_main_resonance] = 0.75;
  else if (k == 2)
    q[par_main_resonance] = 0.9;
  k = uniformInt(0, 2);
  if (k == 1)
    q[par_main_drive] = 0.5;
  else if (k == 2)
    q[par_main_drive] = 0.75;
}

ParamValueMap PatchRandomizer::mutatePatch(MutationHistory& history, const ParamGetter& getter)
{
  const ParamValueMap current = capturePatch(getter);
  // A current patch that matches no recorded step becomes the new base, so later mutations start
  // from what is actually set.
  if (std::find(history.steps.begin(), history.steps.end(), current) == history.steps.end())
  {
    history.base = current;
    history.steps.assign(1, current);
  }

  // A draw changes nothing only when each chosen parameter drew the value it had (switches and
  // pass types with a few choices), about one press in a hundred; 32 draws in a row never do.
  const auto changesTheSound = [&current](const ParamValueMap& result) {
    // Only current's keys are compared, and a key missing from result counts as 0.
    return std::any_of(current.begin(), current.end(),
                       [&result](const auto& entry) { return valueOr0(result, entry.first) != entry.second; });
  };
  ParamValueMap result = drawMutation(history.base);
  // At most 33 draws are made. If the last one still changes nothing, it is returned anyway.
  for (int redraw = 0; redraw < 32 && !changesTheSound(result); ++redraw)
    result = drawMutation(history.base);
  return result;
}

ParamValueMap PatchRandomizer::drawMutation(const ParamValueMap& base)
{
  ParamValueMap result = base;
  // One draw in three changes only the break character, by at least 0.4. A zero intensity is
  // replaced by 0.2 to 0.5.
  if (uniform() < 1.0 / 3.0)
  {
    const double old = valueOr0(base, par_break_character);
    double character = randomBreakCharacter();
    while (std::abs(character - old) < 0.4)
      character = randomBreakCharacter();
    result[par_break_character] = character;
    if (valueOr0(result, par_break_intensity) <= 0.0)
      result[par_break_intensity] = 0.2 + 0.3 * uniform();
    return result;
  }

  // A complete random patch supplies the new values for the chosen parameters.
  const ParamValueMap r = randomPatch();
  std::vector<int> shuffled(kRandomParams.begin(), kRandomParams.end());
  for (size_t i = shuffled.size() - 1; i > 0; --i) // Fisher-Yates
    std::swap(shuffled[i], shuffled[static_cast<size_t>(uniformInt(0, static_cast<int>(i)))]);
  // The first 2 to 6 shuffled parameters are chosen.
  std::vector<int> chosen(shuffled.begin(), shuffled.begin() + uniformInt(2, 6));
  const auto join = [&chosen](int param) {
    if (std::find(chosen.begin(), chosen.end(), param) == chosen.end())
      chosen.push_back(param);
  };
  // A parameter whose base resonance is above 0.999 joins the chosen set half the time. A base
  // cutoff above 4 kHz does the same for the cutoff.
  for (int param : {int(par_main_resonance), int(par_preFlt_A_res), int(par_preFlt_B_res)})
    if (valueOr0(base, param) > 0.999 && uniform() < 0.5)
      join(param);
  if (valueOr0(base, par_main_cutoff_hz) > 4000.0 && uniform() < 0.5)
    join(par_main_cutoff_hz);

  for (int param : chosen)
  {
    // Companion values are copied along with a frequency or release, so each stays matched with
    // the setting randomPatch drew for it: note anchoring with its frequency, and hold with
    // release.
    result[param] = r.at(param);
    if (param == par_preFlt_A_hz)
      result[par_preA_cutoff_note_anchored] = r.at(par_preA_cutoff_note_anchored);
    else if (param == par_preFlt_B_hz)
      result[par_preB_cutoff_note_anchored] = r.at(par_preB_cutoff_note_anchored);
    else if (param == par_main_cutoff_hz)
      result[par_main_cutoff_note_anchored] = r.at(par_main_cutoff_note_anchored);
    else if (param == par_damping_release)
      result[par_damping_hold] = r.at(par_damping_hold);
  }
  // The mix of base and new values goes through the corrections again. enrichDeepLowpass is not
  // applied here.
  boostQuietShapes(result);
  tameBrightResonance(result);
  fixupLevels(result);
  return result;
}

} // namespace yarvo
