// The break stage's table against the stage itself, through the real plug-in with every factory
// preset: notes of a saw with silent gaps between them (a note's end into a gap is where a
// decaying sound's last bits pass the stage near 0), rendered once with the table and once
// without. Every preset stays within -120 dB of its peak, unless it is chaotic: its render then
// moves further than that already when the input moves by a unit in the last place.
#include "core/Korvel.h"
#include "dsp/FilterEngine.h"
#include "dsp/PatchRandomizer.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace yarvo;

namespace tablebound
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// The presets whose sound is chaotic: a loop ringing at or near self-oscillation, driven through
// a folding or doubled break stage, where a change of the input by a unit in the last place
// already moves the render by more than -120 dB of its peak (the test checks it), so no faster
// form of the stage can be held closer than that.
const std::set<std::string> kChaotic = {"TRANSISTOR TEARS", "RUST",   "ELECTROLYTE os4x",
                                        "LAUNCH",           "ZIPPER", "BROKEN TV"};

/// Two notes of a 110 Hz saw, each followed by a silent gap (a short one, then one long enough for
/// a decay to settle), the second note an octave up.
std::vector<double> sourceSignal()
{
  const auto frames = [](double seconds) { return static_cast<std::size_t>(seconds * kRate); };
  std::vector<double> x;
  for (const auto& [hz, gap] : {std::pair{110.0, 0.35}, std::pair{220.0, 2.0}})
  {
    double phase = 0.0;
    for (std::size_t i = 0; i < frames(0.5); ++i)
    {
      x.push_back(0.5 * (2.0 * phase - 1.0));
      phase += hz / kRate;
      phase -= std::floor(phase);
    }
    x.resize(x.size() + frames(gap), 0.0);
  }
  x.resize((x.size() + kBlock - 1) / kBlock * kBlock, 0.0);
  return x;
}

/// Both outputs of the preset at list index `index`, one after the other, with or without the
/// break table, the input times scale.
std::vector<double> render(int index, const std::vector<double>& input, bool table, double scale = 1.0)
{
  FilterEngine::allowBreakTable(table);
  Korvel korvel{InstanceInfo{}};
  korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
  korvel.presetManager()->loadIndex(index);
  korvel.SetSampleRateAndBlockSize(kRate, kBlock);
  korvel.SetChannelConnections(2, 2);
  korvel.ResetAllParams();
  korvel.OnActivate(true);
  korvel.OnReset();
  std::vector<double> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock), result(2 * input.size());
  for (std::size_t start = 0; start < input.size(); start += kBlock)
  {
    for (std::size_t i = 0; i < kBlock; ++i)
      left[i] = right[i] = input[start + i] * scale;
    double* in[2] = {left.data(), right.data()};
    double* out[2] = {outL.data(), outR.data()};
    korvel.ProcessBlock(in, out, kBlock);
    std::copy(outL.begin(), outL.end(), result.begin() + static_cast<std::ptrdiff_t>(start));
    std::copy(outR.begin(), outR.end(), result.begin() + static_cast<std::ptrdiff_t>(input.size() + start));
  }
  FilterEngine::allowBreakTable(true);
  return result;
}

/// The largest difference of a from reference, in dB of the reference's peak.
double worstDb(const std::vector<double>& a, const std::vector<double>& reference)
{
  double peak = 0.0, worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    peak = std::max(peak, std::abs(reference[i]));
    worst = std::max(worst, std::abs(a[i] - reference[i]));
  }
  return 20.0 * std::log10(std::max(worst, 1e-300) / std::max(peak, 1e-300));
}

} // namespace tablebound

TEST(BreakTableBound, EveryPresetThatIsNotChaoticStaysWithin120DbOfTheStage)
{
  using namespace tablebound;
  const std::vector<double> input = sourceSignal();
  const auto definitions = factoryPresetDefinitions();
  const bool print = std::getenv("KORVEL_PRINT_TABLE_BOUND") != nullptr;
  for (int i = 0; i < static_cast<int>(definitions.size()); ++i)
  {
    const std::string name(definitions[static_cast<std::size_t>(i)].name);
    const std::vector<double> stage = render(i, input, false);
    const double db = worstDb(render(i, input, true), stage);
    if (print)
      std::printf("%-20s table %7.1f dB\n", name.c_str(), db);
    if (kChaotic.count(name) == 0)
    {
      EXPECT_LT(db, -120.0) << name;
      continue;
    }
    // Chaotic: the stage itself moves further when the input moves by a unit in the last place.
    const double nudged = worstDb(render(i, input, false, 1.0 + 0x1p-52), stage);
    if (print)
      std::printf("%-20s nudged %7.1f dB\n", name.c_str(), nudged);
    EXPECT_GT(nudged, -120.0) << name << " is not chaotic";
  }
}

TEST(BreakTableBound, APresetPickedWhileActiveReadsItsTableAsOneLoadedBefore)
{
  // Each factory preset reaches an instance activated with the break off that has played a block,
  // by every path a user or host picks a sound by: the preset strip, the host's load by name, a
  // user's preset file, the host setting a saved state (with the morph off, and with it on), and
  // undo back to the preset. The twin takes the same load before activation. After the same 2 s of
  // a saw both hold a table or neither, and both read it or neither.
  using namespace tablebound;
  const test::TempFolder folder;
  const test::ScopedEnv xdg{"XDG_DATA_HOME", folder.path().string()};
  const test::ScopedEnv home{"HOME", folder.path().string()};
  const auto definitions = factoryPresetDefinitions();
  const auto indexOf = [&](const std::string& name) {
    for (std::size_t i = 0; i < definitions.size(); ++i)
      if (definitions[i].name == name)
        return static_cast<int>(i);
    return -1;
  };
  const int breakOff = indexOf("CLEAN MOOG");
  ASSERT_GE(breakOff, 0);
  struct Sound
  {
    int index = -1;
    std::string name, file;
    IByteChunk state, morphState;
  };
  struct Path
  {
    const char* label;
    void (*setup)(Korvel&, const Sound&, int breakOff); // before activation, in both instances
    void (*pick)(Korvel&, const Sound&);
  };
  const auto none = [](Korvel&, const Sound&, int) {};
  const Path paths[] = {
      {"preset strip", none, [](Korvel& k, const Sound& s) { EXPECT_TRUE(k.presetManager()->loadIndex(s.index)); }},
      {"host by name", none,
       [](Korvel& k, const Sound& s) { EXPECT_TRUE(k.LoadPresetForHost(nullptr, s.name.c_str())); }},
      {"user file", none, [](Korvel& k, const Sound& s) { EXPECT_TRUE(k.LoadPresetForHost(s.file.c_str(), nullptr)); }},
      {"host state", none, [](Korvel& k, const Sound& s) { EXPECT_GE(k.RestoreStateChunk(s.state, 0), 0); }},
      {"host state, morph on", none,
       [](Korvel& k, const Sound& s) { EXPECT_GE(k.RestoreStateChunk(s.morphState, 0), 0); }},
      {"undo",
       [](Korvel& k, const Sound& s, int off) {
         k.presetManager()->loadIndex(s.index);
         k.presetManager()->loadIndex(off);
       },
       [](Korvel& k, const Sound&) { k.presetManager()->undo(); }},
  };
  for (int i = 0; i < static_cast<int>(definitions.size()); ++i)
  {
    Sound sound{i, std::string(definitions[static_cast<std::size_t>(i)].name), folder.file("picked.fxp"), {}, {}};
    {
      Korvel source{InstanceInfo{}};
      source.SetParameterValueFromHost(par_morph_active, 0, -1);
      source.presetManager()->loadIndex(i);
      ASSERT_TRUE(source.SavePresetAsFXP(sound.file.c_str()));
      source.SerializeState(sound.state);
      source.SetParameterValueFromHost(par_morph_active, 1, -1);
      source.SerializeState(sound.morphState);
    }
    for (const Path& path : paths)
    {
      if (i == breakOff && path.setup != none)
        continue; // the undo path's second load would be the preset itself
      Korvel loaded{InstanceInfo{}}, picked{InstanceInfo{}};
      std::vector<double> left(kBlock), right(kBlock);
      double* io[2] = {left.data(), right.data()};
      for (Korvel* korvel : {&loaded, &picked})
      {
        korvel->SetParameterValueFromHost(par_morph_active, 0, -1);
        korvel->SetParameterValueFromHost(par_break_intensity, 0, -1);
        path.setup(*korvel, sound, breakOff);
        if (korvel == &loaded)
          path.pick(loaded, sound);
        korvel->SetSampleRateAndBlockSize(kRate, kBlock);
        korvel->SetChannelConnections(2, 2);
        korvel->OnActivate(true);
        korvel->OnReset();
      }
      std::fill(left.begin(), left.end(), 0.0);
      std::fill(right.begin(), right.end(), 0.0);
      picked.ProcessBlock(io, io, kBlock);
      path.pick(picked, sound);
      for (Korvel* korvel : {&loaded, &picked})
      {
        double phase = 0.0;
        for (int b = 0; b < static_cast<int>(2.0 * kRate) / kBlock; ++b)
        {
          for (int k = 0; k < kBlock; ++k)
          {
            left[static_cast<std::size_t>(k)] = right[static_cast<std::size_t>(k)] = 0.5 * (2.0 * phase - 1.0);
            phase += 110.0 / kRate;
            phase -= std::floor(phase);
          }
          korvel->ProcessBlock(io, io, kBlock);
        }
      }
      const FilterEngine& before = loaded.audio().engine();
      const FilterEngine& after = picked.audio().engine();
      EXPECT_EQ(after.breakTableReserved(), before.breakTableReserved()) << sound.name << ", " << path.label;
      EXPECT_EQ(after.breakTableReady(), before.breakTableReady()) << sound.name << ", " << path.label;
    }
  }
}

TEST(BreakTableBound, TheSilenceShortcutsChangeNoSampleAndNoQuietDecision)
{
  // Two shortcuts for passes over silence, each against the same code with it switched off. A
  // pass that reads the break table from states at rest takes the stage at 0 at every sample (the
  // cells at 0 take it) unless it keeps the value once taken; a pass that can only repeat the
  // pass before it is written from it instead of worked out. Presets whose silence reads the
  // table (TIN, SNOW, ROSIN, ...), one that takes the stage (RUST) and seeded random patches play
  // the notes with their gaps, 3 s more of silence, then a note again, in blocks of changing
  // sizes. In that silence the host moves the break, the drive, the cutoff and the damping (what
  // the damping's multiplier does in silence is heard once the note comes), and sends a note and
  // a controller. Each sample's bits and each block's quiet decision are the same.
  using namespace tablebound;
  std::vector<double> input = sourceSignal();
  const std::size_t tail = input.size();
  input.resize(tail + static_cast<std::size_t>(3.0 * kRate), 0.0);
  for (const double x : sourceSignal())
    input.push_back(x);
  const auto definitions = factoryPresetDefinitions();
  struct Patch
  {
    std::string label;
    int preset = -1;
    yarvo::ParamValueMap values;
  };
  std::vector<Patch> patches;
  for (const char* name : {"TIN", "SNOW", "ROSIN", "RUST", "STEEL", "BEADS", "ZIPPER", "SLAG"})
    for (std::size_t i = 0; i < definitions.size(); ++i)
      if (definitions[i].name == std::string(name))
        patches.push_back({name, static_cast<int>(i), {}});
  // The damping off until the silence switches it on: its multiplier then falls from 1, and
  // comes back slowly with the note.
  for (std::size_t i = 0; i < definitions.size(); ++i)
    if (definitions[i].name == std::string("CLEAN MOOG"))
      patches.push_back(
          {"CLEAN MOOG, damping off", static_cast<int>(i), {{par_damping_release, 2000.0}, {par_damping_hold, 10.0}}});
  yarvo::PatchRandomizer randomizer{75};
  for (int k = 0; k < 12; ++k)
    patches.push_back({"random " + std::to_string(k), -1, randomizer.randomPatch()});
  struct Shortcut
  {
    const char* label;
    void (*allow)(bool) noexcept;
  };
  const Shortcut shortcuts[] = {{"keeping the stage at 0", &FilterEngine::allowStageAtZeroKept},
                                {"repeating a still pass", &FilterEngine::allowStillPassRepeat}};
  struct Back
  {
    ~Back()
    {
      FilterEngine::allowStageAtZeroKept(true);
      FilterEngine::allowStillPassRepeat(true);
    }
  } back;
  constexpr std::size_t kSizes[] = {512, 333, 512, 64, 512, 1};
  for (const Shortcut& shortcut : shortcuts)
    for (const Patch& patch : patches)
    {
      std::vector<std::uint64_t> bits[2];
      std::vector<bool> quiet[2];
      for (const bool on : {true, false})
      {
        shortcut.allow(on);
        Korvel korvel{InstanceInfo{}};
        korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
        if (patch.preset >= 0)
          korvel.presetManager()->loadIndex(patch.preset);
        for (const auto& [param, value] : patch.values)
          if (param != par_morph_active)
            korvel.SetParameterValueFromHost(param, value, -1);
        korvel.SetSampleRateAndBlockSize(kRate, kBlock);
        korvel.SetChannelConnections(2, 2);
        korvel.OnActivate(true);
        korvel.OnReset();
        std::vector<double> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
        std::size_t block = 0;
        bool moved = false;
        for (std::size_t start = 0; start < input.size(); ++block)
        {
          const std::size_t n = std::min(kSizes[block % std::size(kSizes)], input.size() - start);
          for (std::size_t i = 0; i < n; ++i)
          {
            left[i] = input[start + i];
            right[i] = -0.75 * input[start + i];
          }
          // In the last silence: the break, drive, cutoff and damping moved from 1 s on, at the
          // start of a block after one of 512 frames (whose passes were all of one length), a
          // note and a controller at 2 s.
          if (!moved && start >= tail + static_cast<std::size_t>(kRate) && block % std::size(kSizes) == 3)
          {
            korvel.SetParameterValueFromHost(par_break_character, 7.5, 0);
            korvel.SetParameterValueFromHost(par_break_intensity, 0.8, 0);
            korvel.SetParameterValueFromHost(par_main_drive, 0.9, 0);
            korvel.SetParameterValueFromHost(par_main_cutoff_hz, 900.0, 0);
            korvel.SetParameterValueFromHost(par_damping_release, 50.0, 0);
            moved = true;
          }
          if (start <= tail + static_cast<std::size_t>(2.0 * kRate) &&
              tail + static_cast<std::size_t>(2.0 * kRate) < start + n)
          {
            IMidiMsg note, controller;
            note.MakeNoteOnMsg(57, 100, 0);
            controller.MakeControlChangeMsg(1, 0.7, 0, 0);
            korvel.ProcessMidiMsg(note);
            korvel.ProcessMidiMsg(controller);
          }
          double* in[2] = {left.data(), right.data()};
          double* out[2] = {outL.data(), outR.data()};
          korvel.ProcessBlock(in, out, static_cast<int>(n));
          for (std::size_t i = 0; i < n; ++i)
          {
            bits[on ? 0 : 1].push_back(std::bit_cast<std::uint64_t>(outL[i]));
            bits[on ? 0 : 1].push_back(std::bit_cast<std::uint64_t>(outR[i]));
          }
          quiet[on ? 0 : 1].push_back(korvel.OutputIsQuiet());
          start += n;
        }
      }
      EXPECT_TRUE(bits[0] == bits[1]) << shortcut.label << ", " << patch.label;
      EXPECT_EQ(quiet[0], quiet[1]) << shortcut.label << ", " << patch.label;
    }
}
