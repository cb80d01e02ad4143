// Point sounds: presets read into point values (from ".fxp" files and state chunks), point sounds
// and the heard sound written as ordinary presets, and the start sounds of a new instance.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "framework/plugin/FxpProgram.h"
#include "morph/PointSounds.h"
#include "tests/common/FullState.h"
#include "tests/common/TempFolder.h"
#include "tests/core/StateChunkBuilder.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace yarvo;
using namespace yarvo::morph;
using namespace yarvo::test;
using yarvo::test::Bytes;

namespace
{

// Each test gets a new instance and its own temporary folder. The helpers turn a state chunk into
// program bytes, write those bytes as files, and build states that hold only chosen parameter
// pairs.
class PointSounds : public testing::Test
{
protected:
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  yarvo::test::TempFolder folder;
  MorphController& controller() { return *plugin->morph(); }

  // Converts a plain value to the normalised form that point values use, through the plugin's own
  // parameter.
  double normalized(int param, double plain) const { return plugin->GetParam(param)->ToNormalized(plain); }

  /// A ".fxp" file with the given bytes after the 60-byte program header.
  std::string writeFxp(const std::string& name, const IByteChunk& state, bool frameworkHeader = true)
  {
    return writeBytes(name + ".fxp", programBytes(state, frameworkHeader));
  }
  /// The bytes of a program holding state, with or without the framework's chunk header; the
  /// header's sizes always fit.
  std::string programBytes(const IByteChunk& state, bool frameworkHeader = true) const
  {
    // Builds a program around the state, with the framework's chunk header in place.
    std::string bytes = MakeFxpProgram(plugin->GetUniqueID(), plugin->GetPluginVersion(), "sound", state);
    if (!frameworkHeader)
    {
      // Removing the 8 bytes after the program header leaves a bare state. The two size fields
      // must then be rewritten so the header still matches the shorter file.
      bytes.erase(kFxpHeaderSize, 8);
      // Writes a size as four bytes, most significant first, by shifting right by 24, 16, 8 and
      // then 0.
      const auto putSize = [&](size_t at, size_t size) {
        for (size_t i = 0; i < 4; ++i)
          bytes[at + i] = static_cast<char>((size >> (24 - 8 * i)) & 0xFFu);
      };
      // The size at offset 4 counts every byte after the first eight.
      putSize(4, bytes.size() - 8);
      // The size at offset 56 counts the bytes after the program header.
      putSize(56, bytes.size() - kFxpHeaderSize);
    }
    return bytes;
  }
  std::string writeBytes(const std::string& name, const std::string& bytes)
  {
    const std::string path = folder.file(name);
    // Writes the bytes unchanged in binary mode. The returned path lets callers read the file
    // back.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  /// A state whose parameter piece holds just these pairs.
  IByteChunk stateWith(const std::vector<std::pair<int, double>>& pairs, std::optional<double> count = {}) const
  {
    // When no count is passed, paramCount is -2.0. Tests pass 10, 4097, NaN or -1 to exercise the
    // reader's checks on the count.
    yarvo::test::StateParts parts;
    parts.pairs = pairs;
    parts.paramCount = count.value_or(-2.0);
    return yarvo::test::buildState(parts);
  }
};

} // namespace

// A preset saved from the live instance with a cutoff of 880, full drive and the anchor switch for
// pre-filter A on. Reading that preset must give back the same normalised values and replace every
// anchor bit.
TEST_F(PointSounds, AProgramFileGivesItsSoundAndAnchorsOverTheFirstPoint)
{
  plugin->GetParam(par_main_cutoff_hz)->Set(880.0);
  plugin->GetParam(par_main_drive)->Set(plugin->GetParam(par_main_drive)->GetMax());
  plugin->GetParam(par_preA_cutoff_note_anchored)->Set(1.0);
  const std::string path = folder.file("sound.fxp");
  ASSERT_TRUE(plugin->SavePresetAsFXP(path.c_str()));

  Values values{};
  // The anchors start with the main cutoff bit set, which the preset turns off, so the expectation
  // can show that incoming bits are replaced rather than combined with old ones.
  uint32_t anchors = anchorBit(par_main_cutoff_hz);
  ASSERT_TRUE(readPresetFile(*plugin, path, values, anchors));
  EXPECT_EQ(values[rowOf(par_main_cutoff_hz)], normalized(par_main_cutoff_hz, 880.0));
  // Full drive is the parameter's maximum, which is 1.0 once normalised.
  EXPECT_EQ(values[rowOf(par_main_drive)], 1.0);
  EXPECT_EQ(anchors, anchorBit(par_preFlt_A_hz)) << "the preset's switches decide every anchor bit";

  // The same state without the framework's chunk header reads from offset 60.
  IByteChunk state;
  plugin->SerializeState(state);
  Values bare{};
  uint32_t bareAnchors = 0;
  // The bare form starts from different anchors and zeroed values, so getting equal values proves
  // the reader takes everything from the file.
  ASSERT_TRUE(readPresetFile(*plugin, writeFxp("bare", state, false), bare, bareAnchors));
  EXPECT_EQ(bare, values);
}

// The values start at 0.5 and the anchors with every bit set, so rows and bits the preset leaves
// alone can be told apart from the ones it writes.
TEST_F(PointSounds, PresetsWithoutNewerParametersGetTheirFillIns)
{
  const double lp = 0.0;
  Values values{};
  values.fill(0.5);
  uint32_t anchors = ~0u;
  // No gain on dry, no depth: the legacy conversion from pass type and variation; a cut-off pair
  // list counts with the pairs read.
  IByteChunk chunk =
      stateWith({{par_main_pass_type, lp}, {par_main_pt_variation, 0.3}, {par_main_resonance, 1e300}}, 10.0);
  ASSERT_TRUE(readPresetChunk(*plugin, chunk, 0, values, anchors));
  // Gain on dry, depth and tilt are missing, so they are filled in from pass type 0.0 and
  // variation 0.3. The expectations pin the results to 1.0, 0.7 and 0.0 in plain units.
  EXPECT_EQ(values[rowOf(par_gain_on_dry)], normalized(par_gain_on_dry, 1.0));
  EXPECT_EQ(values[rowOf(par_main_pt_depth)], normalized(par_main_pt_depth, 0.7));
  EXPECT_EQ(values[rowOf(par_main_pt_tilt)], normalized(par_main_pt_tilt, 0.0));
  // A resonance of 1e300 is clamped to the top of the normalised range.
  EXPECT_EQ(values[rowOf(par_main_resonance)], 1.0);
  EXPECT_EQ(values[rowOf(par_main_drive)], 0.5) << "rows the preset lacks keep the first point's value";
  // Only the three anchor bits are cleared, because the preset has no anchor switch turned on.
  // Every other bit keeps its earlier value.
  EXPECT_EQ(anchors, ~0u & ~(anchorBit(par_main_cutoff_hz) | anchorBit(par_preFlt_A_hz) | anchorBit(par_preFlt_B_hz)));

  // A pass type far outside its range is constrained before it is converted.
  Values wild{};
  ASSERT_TRUE(readPresetChunk(*plugin, stateWith({{par_main_pass_type, 1e300}, {par_main_pt_variation, -1e300}}), 0,
                              wild, anchors));
  // Even with extreme pass type and variation values, each derived row stays in 0..1.
  for (double v : wild)
    EXPECT_TRUE(v >= 0.0 && v <= 1.0);
}

// Each file must be refused. The values and anchors are pre-filled, so any partial write before
// the refusal shows up.
TEST_F(PointSounds, UnreadablePresetsAreRefusedAndChangeNothing)
{
  IByteChunk good;
  plugin->SerializeState(good);
  const std::string valid = MakeFxpProgram(plugin->GetUniqueID(), plugin->GetPluginVersion(), "x", good);
  std::string wrongMagic = valid;
  // The edits change one byte each, at offsets 0, 11 and 19 of a valid program, and leave the rest
  // of the file intact.
  wrongMagic[0] = 'X';
  std::string wrongKind = valid;
  wrongKind[11] = 'x';
  std::string otherId = valid;
  otherId[19] = static_cast<char>(otherId[19] + 1);
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The cases: a path that does not exist, an empty file, a file one byte short of the 60-byte
  // header, a file that stops just past it, the three edited headers, two states starting with the
  // int32 66304 that end early or carry a huge count, parameter counts of 4097, NaN and -1, and
  // the folder itself as the path.
  const std::vector<std::string> files = {
      folder.file("missing.fxp"),
      writeBytes("empty.fxp", ""),
      writeBytes("short.fxp", valid.substr(0, 59)),
      writeBytes("header-only.fxp", valid.substr(0, 62)),
      writeBytes("magic.fxp", wrongMagic),
      writeBytes("kind.fxp", wrongKind),
      writeBytes("id.fxp", otherId),
      writeFxp("cc-cut", Bytes().i32(66304).u64(3).get()),
      writeFxp("ccmod-huge", Bytes().i32(66304).u64(0).i32(0x7fffffff).get()),
      writeFxp("count-high", stateWith({}, 4097.0)),
      writeFxp("count-nan", stateWith({}, kNaN)),
      writeFxp("count-negative", stateWith({}, -1.0)),
      folder.path().string(),
  };
  for (const std::string& path : files)
  {
    Values values{};
    values.fill(0.25);
    uint32_t anchors = 5;
    EXPECT_FALSE(readPresetFile(*plugin, path, values, anchors)) << path;
    EXPECT_EQ(values[0], 0.25) << path;
    EXPECT_EQ(anchors, 5u) << path;
  }
}

// Builds a full state from a separate instance and checks that every prefix of it is refused, in
// both header forms. Every prefix of the whole file and a version word no version wrote are
// refused too. The second half shows that a refused file loaded through the router changes nothing
// in the plugin's serialised state.
TEST_F(PointSounds, APresetWhoseStateTheLoadRefusesGivesNoPointItsSound)
{
  Korvel source(InstanceInfo{});
  const IByteChunk whole = yarvo::test::fullStateOf(source);
  // Copies the first size bytes of the full state into a new chunk.
  const auto cutTo = [&](int size) {
    IByteChunk cut;
    cut.PutBytes(whole.GetData(), size);
    return cut;
  };
  IByteChunk unknownVersion = cutTo(whole.Size());
  const int32_t noVersion = 0x7fffffff;
  // Overwrites the first four bytes of a full-length copy with 0x7fffffff in host byte order.
  std::memcpy(unknownVersion.GetData(), &noVersion, sizeof noVersion);

  // Every state cut short inside a header that fits it (with and without the framework's chunk
  // header), every cut of the whole file, and a version word no version wrote.
  std::vector<std::pair<std::string, std::string>> refused;
  // Every length from 0 up to one byte short of the whole state.
  for (int size = 0; size < whole.Size(); ++size)
    for (bool frameworkHeader : {true, false})
      refused.emplace_back("state cut to " + std::to_string(size) + (frameworkHeader ? "" : ", bare"),
                           programBytes(cutTo(size), frameworkHeader));
  const std::string file = programBytes(whole);
  for (size_t size = 0; size < file.size(); ++size)
    refused.emplace_back("file cut to " + std::to_string(size), file.substr(0, size));
  refused.emplace_back("unknown version", programBytes(unknownVersion));
  for (const auto& [what, bytes] : refused)
  {
    Values values{};
    values.fill(0.25);
    uint32_t anchors = 5;
    // The checks use ASSERT so the first failure stops the test instead of repeating across the
    // many cases.
    ASSERT_FALSE(readPresetBytes(*plugin, bytes, values, anchors)) << what;
    for (double v : values)
      ASSERT_EQ(v, 0.25) << what;
    ASSERT_EQ(anchors, 5u) << what;
  }

  // Through the pad's load into point 2: a refused file leaves the whole state as it was (points,
  // rig, identities); the whole file, with or without the chunk header, loads.
  MorphFileRouter router(*plugin, controller());
  constexpr unsigned kPoint2 = 1u << 2;
  IByteChunk before;
  ASSERT_TRUE(plugin->SerializeState(before));
  // Cuts at a quarter, at half and one byte short of the whole. Comparing the serialised state
  // before and after each one covers points, rig and identities at once.
  for (int size : {whole.Size() / 4, whole.Size() / 2, whole.Size() - 1})
  {
    EXPECT_FALSE(router.loadPointsFromFile(kPoint2, writeFxp("cut", cutTo(size)))) << size;
    IByteChunk after;
    ASSERT_TRUE(plugin->SerializeState(after));
    EXPECT_TRUE(after == before) << size;
  }
  for (bool frameworkHeader : {true, false})
  {
    // The expected values start from point 2's current values and anchors, and are then read from
    // the same program bytes. A router load that writes anything else into point 2 therefore fails
    // the comparison.
    Values expected = controller().state().rig.points[2].values;
    uint32_t expectedAnchors = controller().state().rig.points[2].anchorMask;
    ASSERT_TRUE(readPresetBytes(*plugin, programBytes(whole, frameworkHeader), expected, expectedAnchors));
    ASSERT_TRUE(router.loadPointsFromFile(kPoint2, writeFxp("whole", whole, frameworkHeader)));
    EXPECT_EQ(controller().state().rig.points[2].values, expected);
    // The drive comes from the source instance, which shows the point took the file's sound.
    EXPECT_EQ(expected[rowOf(par_main_drive)], normalized(par_main_drive, source.GetParam(par_main_drive)->Value()))
        << "the source's drive, not the point's";
  }
}

// The morph is on and the drive is owned by an absolute CC. The point's values are all 1.0 except
// a 300 Hz cutoff, and only its pre-filter B anchor bit is set. Saving the point must leave the
// live parameters as they are. The saved file must load in a new instance as a preset with the
// morph off and the point's sound, except for the CC-owned drive.
TEST_F(PointSounds, APointSavedAsAPresetIsAnOrdinaryPresetAndTheLiveSoundStays)
{
  plugin->GetParam(par_morph_active)->Set(1.0);
  plugin->ccState().setCcAbsolute(par_main_drive, true);
  const double liveDrive = plugin->GetParam(par_main_drive)->Value();
  const double liveCutoff = plugin->GetParam(par_main_cutoff_hz)->Value();
  MorphPoint point;
  point.values.fill(1.0);
  point.values[rowOf(par_main_cutoff_hz)] = normalized(par_main_cutoff_hz, 300.0);
  point.anchorMask = anchorBit(par_preFlt_B_hz);
  const std::string path = folder.file("point.fxp");
  ASSERT_TRUE(MorphFileRouter(*plugin, controller()).savePointSoundToFile(point, path));
  EXPECT_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), liveCutoff);
  EXPECT_EQ(plugin->GetParam(par_morph_active)->Value(), 1.0);

  Korvel reader(InstanceInfo{});
  ASSERT_TRUE(reader.LoadPresetFromFXP(path.c_str()));
  EXPECT_EQ(reader.GetParam(par_morph_active)->Value(), 0.0);
  EXPECT_DOUBLE_EQ(reader.GetParam(par_main_cutoff_hz)->Value(), 300.0);
  // The point's pre-filter B anchor bit becomes the preset's anchor switch for B, and the main
  // switch stays off.
  EXPECT_EQ(reader.GetParam(par_preB_cutoff_note_anchored)->Value(), 1.0);
  EXPECT_EQ(reader.GetParam(par_main_cutoff_note_anchored)->Value(), 0.0);
  EXPECT_EQ(reader.GetParam(par_main_drive)->Value(), liveDrive) << "a CC-owned parameter keeps the heard value";

  // A path inside folders that do not exist makes the save fail.
  EXPECT_FALSE(MorphFileRouter(*plugin, controller()).savePointSoundToFile(point, folder.file("no/such/dir/p.fxp")));
  EXPECT_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), liveCutoff) << "a failed save leaves the parameters";
}

// In a new instance, exactly three of points 1 to 5 carry factory identities. Each one must match
// the manager's list entry at its index and point at a slot from the plugin's start-sound
// candidates. Points from 6 onward carry the empty identity.
TEST_F(PointSounds, SeededPointsNameTheirFactoryPresetsByListEntry)
{
  const PresetManager& manager = *plugin->presetManager();
  int factoryPoints = 0;
  for (int i = 1; i <= 5; ++i)
  {
    const PatchIdentity& identity = controller().pointIdentity(i);
    if (identity.kind != PatchIdentity::kFactory)
      continue;
    ++factoryPoints;
    ASSERT_GE(identity.index, 0);
    EXPECT_EQ(manager.identityAt(identity.index), identity);
    const int slot = manager.factorySlot(identity.index);
    EXPECT_NE(std::find(plugin->seedSoundSlots().begin(), plugin->seedSoundSlots().end(), slot),
              plugin->seedSoundSlots().end())
        << identity.name << " is not a start candidate";
  }
  EXPECT_EQ(factoryPoints, 3);
  for (int i = 6; i < kNumPoints; ++i)
    EXPECT_EQ(controller().pointIdentity(i), PatchIdentity{});
}

// Saving the blend writes what is heard. With the position on point 1, that is point 1's cutoff.
// While point 2 is edited, it is point 2's cutoff wherever the position is. Each save is checked
// by loading it into a new instance.
TEST_F(PointSounds, TheSavedBlendIsWhatTheUserHears)
{
  const MorphRig& rig = controller().state().rig;
  MorphFileRouter router(*plugin, controller());
  // Saves the blend, loads it into a new instance, checks that the loaded preset has the morph
  // off, and returns its cutoff in plain units.
  const auto savedCutoff = [&](const std::string& name) {
    const std::string path = folder.file(name);
    EXPECT_TRUE(router.saveBlendToFile(path));
    Korvel reader(InstanceInfo{});
    EXPECT_TRUE(reader.LoadPresetFromFXP(path.c_str()));
    EXPECT_EQ(reader.GetParam(par_morph_active)->Value(), 0.0);
    return reader.GetParam(par_main_cutoff_hz)->Value();
  };
  // Converts a point's stored normalised cutoff back to plain units, for comparison with the saved
  // preset.
  const auto cutoffOf = [&](int i) {
    const IParam* p = plugin->GetParam(par_main_cutoff_hz);
    return p->FromNormalized(rig.points[static_cast<size_t>(i)].values[rowOf(par_main_cutoff_hz)]);
  };
  // Points 1 and 2 get different cutoffs, so the saved blend shows which point it came from.
  test::changeRig(controller(), [&](MorphRig& r) {
    r.points[1].values[rowOf(par_main_cutoff_hz)] = normalized(par_main_cutoff_hz, 300.0);
    r.points[2].values[rowOf(par_main_cutoff_hz)] = normalized(par_main_cutoff_hz, 5000.0);
  });

  // On point 1 the blend is point 1.
  plugin->GetParam(par_morph_x)->Set(rig.points[1].x);
  plugin->GetParam(par_morph_y)->Set(rig.points[1].y);
  EXPECT_NEAR(savedCutoff("on-point.fxp"), cutoffOf(1), 1e-6);

  // While point 2 is edited the user hears point 2 alone, wherever the position is.
  controller().selectPoint(2);
  EXPECT_NEAR(savedCutoff("edited.fxp"), cutoffOf(2), 1e-6);
}
