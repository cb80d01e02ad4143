// Rig text: what the writer puts in, how bad lines are skipped, how a parsed rig is applied, and
// rig files and rig texts that travel through files and the clipboard.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "files/TextFileIo.h"
#include "framework/graphics/IGraphics.h"
#include "morph/MorphPersistence.h"
#include "presets/PresetManager.h"
#include "tests/common/TempFolder.h"
#include "tests/morph/AnsweringPlatform.h"

#include "tests/common/FuzzSeeds.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace yarvo;
using namespace yarvo::morph;
using namespace yarvo::test;

namespace
{

// Each test gets a new instance. The helpers parse lines while expecting success, wrap lines in a
// file under the rig section, and serialise the whole plugin state so refusals can be compared
// byte for byte.
class RigText : public testing::Test
{
protected:
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  MorphController& controller() { return *plugin->morph(); }
  const MorphRig& rig() { return controller().state().rig; }

  static ParsedRig parse(const std::vector<std::string>& lines)
  {
    const std::optional<ParsedRig> parsed = parseRigText(lines);
    EXPECT_TRUE(parsed.has_value());
    // A failed parse already fails the test through EXPECT_TRUE. An empty ParsedRig is returned so
    // the caller can go on.
    return parsed.value_or(ParsedRig{});
  }
  static YarvoFile rigFile(const std::vector<std::string>& lines)
  {
    YarvoFile file("Korvel", "1.3.0");
    file.setSection(kRigSection, lines);
    return file;
  }
  IByteChunk state() const
  {
    IByteChunk chunk;
    plugin->SerializeState(chunk);
    return chunk;
  }
};

} // namespace

// For a fresh state, the writer emits seven field lines and a user line, then points 0 to 5, each
// with its point line and one value line per morph row. Different options add more field lines,
// and a last argument of 0 writes only point 0.
TEST_F(RigText, TheWriterPutsTheFieldTheLookThePositionAndPointsZeroToFive)
{
  MorphState fresh;
  // The user position 0.5, 0.25 appears as the user line. The final 5 makes the writer include
  // points up to 5.
  const std::vector<std::string> lines = writeRigText(fresh, 0.5, 0.25, RigLook{}, RigTextOptions{}, 5);
  constexpr size_t kPointLines = 1 + kNumMorphParams; // the point's line and a value line per morph row
  ASSERT_EQ(lines.size(), 8 + 6 * kPointLines);
  const std::vector<std::string> head = {"field sigma 1.000000",
                                         "field pointScale 1.000000",
                                         "field shapeContrast 0.000000",
                                         "field cutoffContrast 0.000000",
                                         "field morphFieldLineBrightness 0.420000",
                                         "field isoLevels 6",
                                         "field gridStep 0.090909",
                                         "user 0.500000 0.250000",
                                         "point 0 x 0.500000 y 0.500000 active 0 mask 0"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), head);
  EXPECT_EQ(lines[9],
            std::string("val 0 ").append(kParamKeys[static_cast<size_t>(kMorphParams[0].param)]).append(" 0.000000"));
  EXPECT_EQ(lines[8 + 5 * kPointLines], "point 5 x 0.500000 y 0.500000 active 0 mask 0");

  // A changed point scale and shape contrast show that the writer reads the state it is given
  // rather than fixed defaults.
  fresh.pointScale = 1.5;
  fresh.rig.shapeContrast = 0.25;
  const std::vector<std::string> live =
      writeRigText(fresh, 0.5, 0.5, RigLook{}, RigTextOptions{true, true, false, true}, 0);
  EXPECT_EQ(live[1], "field pointScale 1.500000");
  EXPECT_EQ(live[2], "field shapeContrast 0.250000");
  EXPECT_EQ(live[8], "field model 1");
  // These options add eleven field lines to the eight, and the last argument of 0 leaves a single
  // point.
  EXPECT_EQ(live.size(), 8u + 11u + kPointLines);
}

// Each bad line is dropped on its own while the good ones count. Out-of-range points, unknown
// parameters, a user line with one number, non-finite fields, an unknown neighbour key and an
// unknown verb are ignored. A point line keeps what it read before a failing value. A point line
// fills in x and y of 0.5 where they are missing. An unknown key inside a point line skips one
// word.
TEST_F(RigText, BadLinesAreSkippedOneByOne)
{
  const ParsedRig rig =
      parse({"point 17 x 0.1", "val 20 par_main_cutoff_hz 0.5", "val 2 par_unknown 0.5", "point 2 x 0.3",
             "point 3 x nan y 0.2", "point 4 active 1 colour red mask 2", "val 4 par_main_cutoff_hz 1.7", "user 0.1",
             "field sigma inf", "field neighborIndex7 1.0", "spline 1 2 3", ""});
  EXPECT_FALSE(rig.pointPresent[16]);
  EXPECT_TRUE(rig.pointPresent[2]);
  EXPECT_EQ(rig.points[2].x, 0.3);
  EXPECT_EQ(rig.points[2].y, 0.5);
  EXPECT_FALSE(rig.points[2].active);
  EXPECT_EQ(rig.points[2].values, Values{});
  EXPECT_TRUE(rig.pointPresent[3]) << "a value that fails ends the line, the point still counts";
  EXPECT_EQ(rig.points[3].x, 0.5);
  EXPECT_TRUE(rig.points[4].active);
  EXPECT_EQ(rig.points[4].anchorMask, 2u) << "an unknown key skips one word";
  EXPECT_EQ(rig.points[4].values[rowOf(par_main_cutoff_hz)], 1.0) << "normalised values stay in 0..1";
  EXPECT_FALSE(rig.userPresent);
  EXPECT_FALSE(rig.fieldsPresent) << "a number that is not finite is no number";
  EXPECT_FALSE(rig.modelPresent);
  EXPECT_FALSE(rig.neighborIndicesPresent);

  // A text in which no line is usable yields no rig.
  EXPECT_FALSE(parseRigText({"user 1", "field sigma", "# comment", "point -1"}).has_value());
  // A value line for an unknown parameter is still enough for the text to count as a rig.
  EXPECT_TRUE(parseRigText({"val 2 par_unknown 0.5"}).has_value());
}

// The model and look are changed first, so the reset is visible. When a parsed rig lacks a group's
// lines, applying it gives that group its start values. The only exceptions are the neighbour
// entry at index 3, which is set, and the line brightness taken from the isoBrightness key.
TEST_F(RigText, AppliedGroupsTakeTheirStartValuesForMissingLines)
{
  test::changeRig(controller(), [&](MorphRig& r) {
    r.model = 4;
    r.nnSamples = 19;
  });
  controller().setLook({0.9f, 3, controller().look().gridStep});
  applyRig(controller(), parse({"field neighborIndex3 1.5", "field isoBrightness 0.3"}));
  EXPECT_EQ(rig().model, 1);
  EXPECT_EQ(rig().kernelTail, 0.5);
  EXPECT_EQ(rig().tailPower, 5.0);
  EXPECT_EQ(rig().neighborIndex, (std::array<double, 5>{2, 2, 2, 1.5, 2}));
  EXPECT_EQ(rig().nnSamples, 11);
  EXPECT_EQ(rig().nnRadius, 2.0);
  EXPECT_FLOAT_EQ(controller().look().lineBrightness, 0.3f);
  EXPECT_EQ(controller().look().isoLevels, 6);
  EXPECT_FLOAT_EQ(controller().look().gridStep, 1.0f / 11.0f);
}

// Every imported value outside its range is clamped. The brightness ends at 1.0, iso levels at 14,
// grid step at 0.02, sigma at 2.0 and point scale at 1.0. The position ends at the x maximum and y
// minimum, the point at (1, 0), and the mask at the three anchor bits. The listener hears the
// clamped brightness, and the controller's mirrored position equals the parameters.
TEST_F(RigText, ImportedPositionsAndLookAreConstrainedAndThePositionIsOneValueEverywhere)
{
  float heardBrightness = -1.0f;
  controller().setLookListener([&](float brightness, int, float) { heardBrightness = brightness; });
  applyRig(controller(),
           parse({"field morphFieldLineBrightness 4", "field isoLevels 99", "field gridStep -3", "field sigma 50",
                  "field pointScale 0.2", "user 3.0 -1e300", "point 1 x 7 y -2 active 1 mask 4294967295"}));
  EXPECT_EQ(controller().look().lineBrightness, 1.0f);
  EXPECT_EQ(controller().look().isoLevels, 14);
  EXPECT_FLOAT_EQ(controller().look().gridStep, 0.02f);
  EXPECT_EQ(heardBrightness, 1.0f) << "the editor hears the constrained look";
  EXPECT_EQ(rig().sigma, 2.0);
  EXPECT_EQ(controller().state().pointScale, 1.0);
  EXPECT_EQ(rig().points[1].x, 1.0);
  EXPECT_EQ(rig().points[1].y, 0.0);
  EXPECT_EQ(rig().points[1].anchorMask,
            anchorBit(par_main_cutoff_hz) | anchorBit(par_preFlt_A_hz) | anchorBit(par_preFlt_B_hz));
  const double x = plugin->GetParam(par_morph_x)->Value();
  const double y = plugin->GetParam(par_morph_y)->Value();
  EXPECT_EQ(x, plugin->GetParam(par_morph_x)->GetMax());
  EXPECT_EQ(y, plugin->GetParam(par_morph_y)->GetMin());
  EXPECT_EQ(controller().mirroredX(), x);
  EXPECT_EQ(controller().mirroredY(), y);
}

// A rig with no point lines leaves point 0 active but turns point 3 off. Point 3 keeps its sound
// but loses its identity, and the selection is cleared. Without a user line, the position
// parameter keeps its value.
TEST_F(RigText, ARigWithoutPointsTurnsTheUserPointsOffAndKeepsTheirSounds)
{
  const Values sound = rig().points[3].values;
  test::changeRig(controller(), [&](MorphRig& r) {
    r.points[0].active = true;
    r.points[3].active = true;
  });
  controller().setPointIdentity(3, {1, "Bass/Deep", 2, false});
  controller().setSelection(0b1000);
  const double x = plugin->GetParam(par_morph_x)->Value();
  applyRig(controller(), parse({"field sigma 0.5"}));
  EXPECT_TRUE(rig().points[0].active);
  EXPECT_FALSE(rig().points[3].active);
  EXPECT_EQ(rig().points[3].values, sound);
  EXPECT_EQ(controller().pointIdentity(3), PatchIdentity{});
  EXPECT_EQ(controller().state().selection, 0u);
  EXPECT_EQ(plugin->GetParam(par_morph_x)->Value(), x) << "no user line: the position stays";
}

// Points 0 to 5 get distinct positions, alternating active flags, an anchor bit on point 2 and
// values spread over 0..1. After a trip through a file into a second instance, they match within
// 1e-6. The copy's active point 9 is turned off and its model 3 stays. The point scale and shape
// contrast come back as 1.0 and 0.0, while sigma, iso levels and the position carry over.
TEST_F(RigText, RigFilesRoundTripPointsZeroToFiveAndResetTheRest)
{
  test::changeRig(controller(), [](MorphRig& r) {
    for (int i = 0; i < 6; ++i)
    {
      MorphPoint& point = r.points[static_cast<size_t>(i)];
      point = {0.1 + 0.1 * i, 0.9 - 0.1 * i, i % 2 == 1, i == 2 ? anchorBit(par_preFlt_B_hz) : 0u, {}};
      for (size_t v = 0; v < point.values.size(); ++v)
        point.values[v] = static_cast<double>((v * 7 + static_cast<size_t>(i) * 13) % 100) / 99.0;
    }
  });
  test::changeRig(controller(), [&](MorphRig& r) {
    r.sigma = 0.35;
    r.shapeContrast = 0.6;
  });
  controller().setPointScale(1.7);
  controller().setLook({controller().look().lineBrightness, 9, controller().look().gridStep});
  plugin->GetParam(par_morph_x)->Set(0.2);
  plugin->GetParam(par_morph_y)->Set(0.7);

  yarvo::test::TempFolder folder;
  const std::string path = folder.file("morph.yarvo");
  ASSERT_TRUE(buildRigFile(controller()).saveToFile(path));
  for (const char* target : {"morph_rig", "yarvo_text"})
    yarvo::test::writeFuzzSeed(target, "rig", buildRigFile(controller()).toString());
  const std::optional<YarvoFile> loaded = YarvoFile::loadFromFile(path);
  ASSERT_TRUE(loaded);

  Korvel other(InstanceInfo{});
  MorphController& copy = *other.morph();
  test::changeRig(copy, [&](MorphRig& r) {
    r.points[9].active = true;
    r.model = 3;
  });
  ASSERT_TRUE(applyRigFile(copy, *loaded));
  for (int i = 0; i < 6; ++i)
  {
    const MorphPoint& want = rig().points[static_cast<size_t>(i)];
    const MorphPoint& got = copy.state().rig.points[static_cast<size_t>(i)];
    EXPECT_NEAR(got.x, want.x, 1e-6) << i;
    EXPECT_NEAR(got.y, want.y, 1e-6) << i;
    EXPECT_EQ(got.active, want.active) << i;
    EXPECT_EQ(got.anchorMask, want.anchorMask) << i;
    for (size_t r = 0; r < want.values.size(); ++r)
      EXPECT_NEAR(got.values[r], want.values[r], 1e-6) << i << " " << r;
  }
  EXPECT_FALSE(copy.state().rig.points[9].active);
  EXPECT_NEAR(copy.state().rig.sigma, 0.35, 1e-6);
  EXPECT_EQ(copy.state().pointScale, 1.0);
  EXPECT_EQ(copy.state().rig.shapeContrast, 0.0);
  EXPECT_EQ(copy.state().rig.model, 3) << "a rig file carries no model";
  EXPECT_EQ(copy.look().isoLevels, 9);
  EXPECT_NEAR(other.GetParam(par_morph_x)->Value(), 0.2, 1e-6);
  EXPECT_NEAR(other.GetParam(par_morph_y)->Value(), 0.7, 1e-6);
}

// A file with only another section, a rig section with no usable line, an empty text, a text with
// no sections, a text over the size limit, and a paste with no editor all fail. Afterwards the
// state bytes and the undo step count are unchanged. An accepted text at the end shows that the
// refusals were not caused by a controller that accepts nothing.
TEST_F(RigText, RefusedFilesAndTextsChangeNothingAndRecordNoStep)
{
  const IByteChunk before = state();
  const size_t steps = plugin->presetManager()->undoStepCount();
  YarvoFile otherSection("Korvel", "1.3.0");
  otherSection.setSection("midi-cc", {"cc 1 11 0 1"});
  EXPECT_FALSE(applyRigFile(controller(), otherSection));
  EXPECT_FALSE(applyRigFile(controller(), rigFile({"nothing here", "point 99 x 1"})));
  EXPECT_FALSE(applyRigText(controller(), ""));
  EXPECT_FALSE(applyRigText(controller(), "not a sectioned file"));
  EXPECT_FALSE(applyRigText(controller(), std::string(kMaxDataFileBytes + 1, 'x')));
  EXPECT_FALSE(textHasRig("# yarvo v1\n[midi-cc]\n"));
  EXPECT_TRUE(textHasRig(rigFile({}).toString()));
  // Without an open editor there is no clipboard, so pasting and checking both fail.
  EXPECT_FALSE(pasteRigFromClipboard(controller())) << "no editor, no clipboard";
  EXPECT_FALSE(clipboardHasRig(controller()));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(plugin->presetManager()->undoStepCount(), steps);

  EXPECT_TRUE(applyRigText(controller(), rigFile({"point 1 x 0.25"}).toString()));
  EXPECT_EQ(rig().points[1].x, 0.25);
}

// With an open editor, a rig copied to the clipboard and pasted back restores point 2's x of 0.3.
// Clipboard texts without a usable rig are refused without adding an undo step. Export suggests
// the name morph.yarvo, and import reads the exported file back. An empty dialog answer leaves
// point 2 unchanged.
TEST_F(RigText, TheClipboardAndTheDialogsCarryRigsThroughTheEditor)
{
  const std::unique_ptr<IGraphics> editor(plugin->mMakeGraphicsFunc());
  editor->OpenEditor();
  test::changeRig(controller(), [&](MorphRig& r) { r.points[2].x = 0.3; });
  ASSERT_TRUE(copyRigToClipboard(controller()));
  EXPECT_TRUE(clipboardHasRig(controller()));
  test::changeRig(controller(), [&](MorphRig& r) { r.points[2].x = 0.9; });
  EXPECT_TRUE(pasteRigFromClipboard(controller()));
  EXPECT_NEAR(rig().points[2].x, 0.3, 1e-6);

  const size_t steps = plugin->presetManager()->undoStepCount();
  // The texts are: an empty text, a file with only a midi-cc section, and a rig section whose
  // single line is unusable.
  for (const char* text : {"", "# yarvo v1\n[midi-cc]\ncc 1 2\n", "# yarvo v1\n[morph-rig]\nnothing\n"})
  {
    editor->SetTextInClipboard(text);
    EXPECT_FALSE(pasteRigFromClipboard(controller())) << text;
  }
  EXPECT_EQ(plugin->presetManager()->undoStepCount(), steps);
  EXPECT_NEAR(rig().points[2].x, 0.3, 1e-6);

  yarvo::test::TempFolder folder;
  yarvo::test::AnsweringPlatform platform;
  editor->SetPlatform(&platform);
  platform.answer = folder.file("exported.yarvo");
  promptExportRig(controller());
  EXPECT_EQ(platform.asked, "morph.yarvo|save|yarvo");
  test::changeRig(controller(), [&](MorphRig& r) { r.points[2].x = 0.6; });
  promptImportRig(controller());
  EXPECT_EQ(platform.asked, "|open|yarvo");
  EXPECT_NEAR(rig().points[2].x, 0.3, 1e-6);
  platform.answer.clear(); // a dialog closed without a path
  test::changeRig(controller(), [&](MorphRig& r) { r.points[2].x = 0.6; });
  promptImportRig(controller());
  EXPECT_EQ(rig().points[2].x, 0.6);
  editor->SetPlatform(nullptr);
  editor->CloseEditor();
}
