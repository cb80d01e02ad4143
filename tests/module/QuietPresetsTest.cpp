// Going quiet with the sounds people play, through the built CLAP module at 48 kHz in 512-frame
// blocks: every factory preset that decays lets a host sleep soon after its sound has died away,
// and never wakes by itself; the tail it reports is the time its sound really takes to die away;
// and a host that sleeps hears what one that never stopped calling hears, with glides still
// running when the input stops and with values changed while it slept.
#include "core/Korvel.h"
#include "core/audio/QuietDetector.h"
#include "dsp/PatchRandomizer.h"
#include "framework/clap/ClapPresetAbi.h"
#include "morph/MorphController.h"
#include "vocab/Params.h"
#include "tests/module/KorvelModuleTest.h"
#include "tests/module/SleepingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kBlock = 512;
constexpr double kBlockSeconds = kBlock / kRate;
constexpr uint32_t kInfinite = 0x7FFFFFFFu; // CLAP: a tail at or above it is infinite

int blocksOf(double seconds) { return static_cast<int>(std::lround(seconds / kBlockSeconds)); }

/// A stereo input: a 110 Hz saw at amplitude level, a constant level (a step), or silence, with a
/// noise floor at floorLevel if asked; continuous across blocks.
struct Source
{
  enum Kind
  {
    kSaw,
    kStep
  };
  Kind kind = kSaw;
  double level = 0.5;
  double floorLevel = 0.0;
  uint64_t frame = 0;
  uint32_t noise = 12345;

  void fill(std::vector<float>& block, bool on)
  {
    for (float& x : block)
    {
      const double phase = std::fmod(110.0 * static_cast<double>(frame++) / kRate, 1.0);
      double v = on ? level * (kind == kSaw ? 2.0 * phase - 1.0 : 1.0) : 0.0;
      noise = noise * 1664525u + 1013904223u;
      v += floorLevel * (static_cast<double>(noise) / 4294967296.0 * 2.0 - 1.0);
      x = static_cast<float>(v);
    }
  }
};

/// One instance as a host drives it, in blocks of kBlock.
struct Host : SleepingHost
{
  Host()
    : SleepingHost(kBlock)
  {}
};

class QuietPresets : public KorvelModuleTest
{
protected:
  /// An activated instance holding factory preset name (none: a new instance, its morph off if
  /// asked: the default patch), or the state.
  Host make(const std::string& name, bool honours = false, const std::vector<uint8_t>* state = nullptr,
            bool morphOff = false)
  {
    Host h;
    h.plugin = makePlugin();
    h.honours = honours;
    if (state)
    {
      EXPECT_TRUE(h.plugin->LoadState(*state));
    }
    if (!name.empty() || morphOff)
    {
      ClapInputEventList off; // a preset loads into the parameters with the morph off
      off.AddParamValue(0, yarvo::kParamIds[yarvo::par_morph_active], 0.0);
      h.flush(off);
    }
    if (!name.empty())
    {
      const clap_plugin_t& p = h.plugin->Plugin();
      const auto* load = static_cast<const clap_plugin_preset_load_t*>(p.get_extension(&p, CLAP_EXT_PRESET_LOAD));
      EXPECT_TRUE(load && load->from_location(&p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, name.c_str()))
          << name;
    }
    EXPECT_TRUE(h.plugin->Activate(kRate, 1, kBlock));
    return h;
  }

  /// Seconds from the end of the input to the end of the last block whose output reached the
  /// quiet threshold, with a host that never stops calling: the input for inputSeconds, then
  /// silence for at most silenceSeconds.
  double fallTime(const std::string& preset, Source source, double inputSeconds, double silenceSeconds)
  {
    Host h = make(preset, false, nullptr, true);
    std::vector<float> in(kBlock);
    for (int b = 0; b < blocksOf(inputSeconds); ++b)
    {
      source.fill(in, true);
      h.block(in);
    }
    int lastLoud = 0;
    // Until the output has stayed below the threshold for 2 s.
    for (int b = 1; b <= blocksOf(silenceSeconds) && b - lastLoud < blocksOf(2.0); ++b)
    {
      source.fill(in, false);
      h.block(in);
      if (h.loudest() >= yarvo::QuietDetector::kThreshold)
        lastLoud = b;
    }
    return lastLoud * kBlockSeconds;
  }

  /// The state of a new instance whose start was drawn from seed: the morph on at its default
  /// position, points 1 to 3 holding seed sounds and the others random patches, every row a patch
  /// leaves out at its default.
  static std::vector<uint8_t> seededStart(uint32_t seed)
  {
    Korvel source{InstanceInfo{}};
    yarvo::PatchRandomizer randomizer{seed};
    yarvo::morph::MorphRig rig = source.morph()->state().rig;
    for (size_t i = 1; i < rig.points.size(); ++i)
    {
      const yarvo::ParamValueMap patch = i <= 3
          ? yarvo::ParamValueMap(source.seedSounds()[(seed + i) % source.seedSounds().size()].begin(),
                                 source.seedSounds()[(seed + i) % source.seedSounds().size()].end())
          : randomizer.randomPatch();
      yarvo::morph::MorphPoint& point = rig.points[i];
      point.anchorMask = 0;
      for (const yarvo::MorphParam& row : yarvo::kMorphParams)
      {
        const IParam* param = source.GetParam(row.param);
        const auto found = patch.find(row.param);
        point.values[static_cast<size_t>(yarvo::morphRowOf(row.param))] =
            found == patch.end() ? param->GetDefault(true) : std::clamp(param->ToNormalized(found->second), 0.0, 1.0);
      }
      for (const yarvo::morph::AnchorSwitchPair& pair : yarvo::morph::kAnchorSwitchPairs)
        if (const auto found = patch.find(pair.anchorSwitch); found != patch.end() && found->second > 0.5)
          point.anchorMask |= yarvo::morph::anchorBit(pair.cutoff);
    }
    source.morph()->takeRig(rig);
    IByteChunk chunk;
    EXPECT_TRUE(source.SerializeState(chunk));
    return {chunk.GetData(), chunk.GetData() + chunk.Size()};
  }

  std::map<std::string, double> quietWaits(bool steady);

  static std::vector<std::string> factoryPresets()
  {
    std::vector<std::string> names;
    for (const auto& preset : Korvel(InstanceInfo{}).PresetsForHost())
      if (preset.path.empty())
        names.push_back(preset.name);
    return names;
  }
};

// Every factory sound and a new instance (from a fixed start: seededStart), through a host that
// goes on calling, after 2 s of a saw: once quiet, the plug-in stays quiet and below the threshold.
// Quiet waits until silence changes nothing audible: every filter state at rest, and the damping's
// multiplier where silence holds it unless the host counts its frames (steady): then the
// multiplier is brought on over the frames a sleeping host skips, and only the states must rest.
// Returns per sound the seconds from its output falling below the threshold to its quiet answer
// (negative: not quiet within the window). KORVEL_QUIET_SECONDS widens the window from 30 s.
std::map<std::string, double> QuietPresets::quietWaits(bool steady)
{
  std::vector<std::string> presets = factoryPresets();
  EXPECT_EQ(presets.size(), 73u);
  presets.insert(presets.begin(), ""); // a new instance, from a fixed start
  const std::vector<uint8_t> start = seededStart(7);
  const char* window = std::getenv("KORVEL_QUIET_SECONDS");
  const double seconds = window ? std::atof(window) : 30.0;
  std::map<std::string, double> waits;
  for (const std::string& name : presets)
  {
    const std::string label = name.empty() ? "(new instance)" : name;
    SCOPED_TRACE(label);
    Host h = name.empty() ? make("", false, &start) : make(name);
    h.steady = steady;
    Source source;
    std::vector<float> in(kBlock);
    for (int b = 0; b < blocksOf(2.0); ++b)
    {
      source.fill(in, true);
      h.block(in);
    }
    int lastLoud = 0, firstQuiet = 0;
    float afterQuiet = 0.0f; // the loudest a host that went on calling heard after the quiet answer
    bool stayedQuiet = true;
    for (int b = 1; b <= blocksOf(seconds) && (firstQuiet == 0 || b < firstQuiet + blocksOf(0.5)); ++b)
    {
      source.fill(in, false);
      h.block(in);
      if (h.loudest() >= yarvo::QuietDetector::kThreshold)
        lastLoud = b;
      if (h.quiet && firstQuiet == 0)
        firstQuiet = b;
      else if (firstQuiet > 0)
      {
        afterQuiet = std::max(afterQuiet, h.loudest());
        stayedQuiet = stayedQuiet && h.quiet;
      }
    }
    const uint32_t tail = h.plugin->TailSamples();
    std::printf("[ quiet    ] %-20s below the threshold after %5.2f s, quiet after %5.2f s, tail %6.2f s\n",
                label.c_str(), lastLoud * kBlockSeconds, firstQuiet * kBlockSeconds,
                tail >= kInfinite ? INFINITY : tail / kRate);
    waits[label] = firstQuiet == 0 ? -1.0 : (firstQuiet - lastLoud) * kBlockSeconds;
    if (firstQuiet == 0)
      continue;
    EXPECT_TRUE(stayedQuiet) << "woke by itself";
    EXPECT_LT(afterQuiet, yarvo::QuietDetector::kThreshold) << "sounded again after going quiet";
  }
  return waits;
}

TEST_F(QuietPresets, SoundsGoQuietOnceSilenceChangesNothingAndStaySilent)
{
  // With a steady frame count every sound, and a new instance, goes quiet soon after its output
  // falls below the threshold: as soon as its states rest (below -200 dBFS), which SLAG's slow
  // decay reaches last.
  const std::map<std::string, double> waits = quietWaits(true);
  std::vector<double> sorted;
  for (const auto& [name, wait] : waits)
  {
    EXPECT_GE(wait, 0.0) << name << " is not quiet within the window";
    EXPECT_LE(wait, name == "SLAG" ? 10.0 : 1.5) << name << " waits long after falling below the threshold";
    sorted.push_back(wait);
  }
  std::sort(sorted.begin(), sorted.end());
  ASSERT_FALSE(sorted.empty());
  std::printf("[ quiet    ] after falling below the threshold: median %.2f s, slowest %.2f s\n",
              sorted[sorted.size() / 2], sorted.back());
  EXPECT_LE(sorted[sorted.size() / 2], 0.5);
}

TEST_F(QuietPresets, SoundsGoQuietWithoutASteadyFrameCount)
{
  // Without it, the damping's multiplier must reach where silence holds it first, which takes
  // about 35 times the damping's release: these long releases take longer than the window.
  const std::set<std::string> longReleases = {"SLAG", "HANDPAN", "SPRING", "BELL", "DESERT BEACON os1x", "SONGLINE"};
  for (const auto& [name, wait] : quietWaits(false))
    if (longReleases.count(name) == 0)
    {
      EXPECT_GE(wait, 0.0) << name << " is not quiet within the window";
    }
}

TEST_F(QuietPresets, TheTailIsTheTimeTheSoundTakesToDieAway)
{
  // The default patch (a new instance with its morph off) and decaying presets, from a plain low-pass to a long resonant decay: the
  // longest fall below the threshold after a full-scale saw or step, against the tail (which
  // counts the latency too).
  for (const std::string name : {"", "CLEAN MOOG", "HANDPAN", "SLAG"})
  {
    SCOPED_TRACE(name);
    double measured = 0.0;
    for (const Source::Kind kind : {Source::kSaw, Source::kStep})
      measured = std::max(measured, fallTime(name, Source{kind, 1.0}, 1.0, 30.0));
    Host h = make(name, false, nullptr, true);
    std::vector<float> in(kBlock);
    h.block(in);
    const double tail = h.plugin->TailSamples() / kRate;
    std::printf("[ tail     ] %-17s tail %.3f s, falls below the threshold in %.3f s\n",
                name.empty() ? "(new instance)" : name.c_str(), tail, measured);
    EXPECT_GT(measured, 0.0);
    EXPECT_LE(tail, 2.0 * measured);
    EXPECT_GE(tail, 0.5 * measured);
  }
}

TEST_F(QuietPresets, AGlideRunningThroughAGapInTheInputSoundsAsWithANoiseFloor)
{
  // The main cutoff follows the held note and glides 2 s from note to note; the input stops for
  // 1.1 s in the middle of a glide. A host that honours quiet against one whose input carries a
  // -100 dBFS noise floor (it never goes quiet).
  const auto set = [](ClapInputEventList& events, int param, double plain) {
    events.AddParamValue(0, yarvo::kParamIds[static_cast<size_t>(param)], plain);
  };
  ClapInputEventList setup;
  set(setup, yarvo::par_morph_active, 0.0);
  set(setup, yarvo::par_main_midi_note_on, 1.0);
  set(setup, yarvo::par_main_glide_ms, 2000.0);
  set(setup, yarvo::par_main_glide_always, 1.0);
  Host sleeper = make("", true), floored = make("", false);
  sleeper.flush(setup);
  floored.flush(setup);
  Source plain, noisy{Source::kSaw, 0.5, 1e-5};
  std::vector<float> a(kBlock), b(kBlock);
  double difference = 0.0, signal = 0.0;
  const int gapStart = blocksOf(1.0), gapEnd = gapStart + blocksOf(1.1), end = gapEnd + blocksOf(1.0);
  for (int k = 0; k < end; ++k)
  {
    ClapInputEventList notes;
    if (k == 0)
      notes.AddNoteOn(0, 0, 45, 0.8);
    if (k == blocksOf(0.5))
      notes.AddNoteOn(0, 0, 84, 0.8); // a 2 s glide up from 110 Hz
    const bool on = k < gapStart || k >= gapEnd;
    plain.fill(a, on);
    noisy.fill(b, on);
    sleeper.block(a, notes);
    floored.block(b, notes);
    if (k >= gapEnd)
      for (uint32_t i = 0; i < kBlock; ++i)
      {
        difference += std::pow(sleeper.outL[i] - floored.outL[i], 2.0);
        signal += std::pow(floored.outL[i], 2.0);
      }
  }
  const double db = 10.0 * std::log10(difference / signal);
  std::printf("[ glide    ] after the gap: difference %.1f dB below the signal\n", -db);
  EXPECT_LT(db, -60.0) << "the glide jumped while the host slept";
}

TEST_F(QuietPresets, ValuesChangedWhileAsleepWakeAsForAHostThatWentOnCalling)
{
  // A state whose morph points 1 and 2 differ in their cutoffs (300 Hz and 6 kHz); the morph moves
  // from one to the other, or the cutoff moves, while the input is silent.
  Korvel source{InstanceInfo{}};
  yarvo::morph::MorphRig rig = source.morph()->state().rig;
  for (yarvo::morph::MorphPoint& point : rig.points)
    for (const yarvo::MorphParam& row : yarvo::kMorphParams)
      point.values[static_cast<size_t>(yarvo::morphRowOf(row.param))] = source.GetParam(row.param)->GetNormalized();
  const IParam* cutoff = source.GetParam(yarvo::par_main_cutoff_hz);
  rig.points[1].values[static_cast<size_t>(yarvo::morphRowOf(yarvo::par_main_cutoff_hz))] = cutoff->ToNormalized(300.0);
  rig.points[2].values[static_cast<size_t>(yarvo::morphRowOf(yarvo::par_main_cutoff_hz))] =
      cutoff->ToNormalized(6000.0);
  source.morph()->takeRig(rig);
  IByteChunk chunk;
  ASSERT_TRUE(source.SerializeState(chunk));
  const std::vector<uint8_t> morphState(chunk.GetData(), chunk.GetData() + chunk.Size());
  using Values = std::vector<std::pair<int, double>>;
  const auto flush = [](Host& h, const Values& values) {
    ClapInputEventList events;
    for (const auto& [param, plain] : values)
      events.AddParamValue(0, yarvo::kParamIds[static_cast<size_t>(param)], plain);
    h.flush(events);
  };
  struct Case
  {
    const char* name;
    Values before, during;
  };
  const Case cases[] = {
      {"cutoff",
       {{yarvo::par_morph_active, 0.0}, {yarvo::par_main_cutoff_hz, 300.0}},
       {{yarvo::par_main_cutoff_hz, 6000.0}}},
      {"morph",
       {{yarvo::par_morph_x, rig.points[1].x}, {yarvo::par_morph_y, rig.points[1].y}},
       {{yarvo::par_morph_x, rig.points[2].x}, {yarvo::par_morph_y, rig.points[2].y}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Host sleeper = make("", true, &morphState), caller = make("", false, &morphState);
    flush(sleeper, c.before);
    flush(caller, c.before);
    Source s1, s2;
    std::vector<float> a(kBlock), b(kBlock);
    for (int k = 0; k < blocksOf(5.0); ++k)
    {
      s1.fill(a, k < blocksOf(0.5));
      s2.fill(b, k < blocksOf(0.5));
      sleeper.block(a);
      caller.block(b);
      if (k == blocksOf(4.5))
      {
        ASSERT_TRUE(sleeper.asleep);
        flush(sleeper, c.during); // params.flush while the host does not call
        flush(caller, c.during);
      }
    }
    float worst = 0.0f;
    for (int k = 0; k < blocksOf(0.2); ++k)
    {
      s1.fill(a, true);
      s2.fill(b, true);
      sleeper.block(a);
      caller.block(b);
      for (uint32_t i = 0; i < kBlock; ++i)
        worst =
            std::max({worst, std::fabs(sleeper.outL[i] - caller.outL[i]), std::fabs(sleeper.outR[i] - caller.outR[i])});
    }
    EXPECT_EQ(worst, 0.0f) << "waking differs from a host that went on calling";
  }
}

TEST_F(QuietPresets, AValueFlushedWhileAsleepIsHeardAsByAHostThatWentOnCalling)
{
  // After 1 s of saw, values come by params.flush 8 s into a 12 s silence, while the sleeper does
  // not call: a changed value asks the host to process (a resonance may start a loop ringing,
  // which only calls let out), the same value again does not. A sleeper that counts its frames
  // and one that does not, against a host that goes on calling, through the flush and the input's
  // return.
  const std::vector<std::vector<std::pair<int, double>>> changes = {
      {{yarvo::par_main_resonance, 1.0}, {yarvo::par_damping_release, 2000.0}},
      {{yarvo::par_damping_release, 300.0}},
      {{yarvo::par_break_intensity, 0.7}}};
  for (const char* name : {"TIN", "CAT", "TRANSISTOR TEARS"})
    for (const auto& values : changes)
      for (const bool steady : {false, true})
      {
        SCOPED_TRACE(std::string(name) + ", value " + std::to_string(values.front().first) +
                     (steady ? ", steady frame count" : ", no frame count"));
        ClapInputEventList change;
        for (const auto& [param, plain] : values)
          change.AddParamValue(0, yarvo::kParamIds[static_cast<size_t>(param)], plain);
        Host sleeper = make(name, true), caller = make(name, false);
        sleeper.steady = caller.steady = steady;
        Source s1, s2;
        std::vector<float> a(kBlock), b(kBlock);
        float worst = 0.0f;
        for (int k = 0; k < blocksOf(14.0); ++k)
        {
          if (k == blocksOf(9.0))
          {
            ASSERT_TRUE(sleeper.asleep);
            const int asked = sleeper.plugin->GetRequests().process;
            sleeper.flush(change);
            caller.flush(change);
            EXPECT_EQ(sleeper.plugin->GetRequests().process, asked + 1) << "a changed value asks to process";
            sleeper.flush(change);
            EXPECT_EQ(sleeper.plugin->GetRequests().process, asked + 1) << "an unchanged value asks nothing";
          }
          const bool on = k < blocksOf(1.0) || k >= blocksOf(13.0);
          s1.fill(a, on);
          s2.fill(b, on);
          sleeper.block(a);
          caller.block(b);
          for (uint32_t i = 0; i < kBlock; ++i)
            worst = std::max(
                {worst, std::fabs(sleeper.outL[i] - caller.outL[i]), std::fabs(sleeper.outR[i] - caller.outR[i])});
        }
        EXPECT_LT(worst, yarvo::QuietDetector::kThreshold) << "the sleeper heard another sound";
      }
}

} // namespace
