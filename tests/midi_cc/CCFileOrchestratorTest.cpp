/*
 * Tests the CC file orchestrator of a Korvel, which turns the plug-in's CC bindings and its
 * modulation table into a file of "midi-cc" and "midi-cc-mod" sections and back again. Binding
 * lines are written as controller, parameter, min, max and channel, while bind() takes the
 * parameter first. Applying a file replaces both sections in one step and runs beforeApply, the
 * mediator's UI refresh and afterApply, in that order. A failed read, a missing CC section or a
 * single unusable line leaves all state unchanged, and a refused file reports its first bad line.
 */
#include "KorvelCcFixture.h"

#include "../common/TempFolder.h"
#include "../common/FuzzSeeds.h"
#include "files/TextFileIo.h"
#include "midi_cc/CcModTable.h"

#include <filesystem>
#include <fstream>

using namespace yarvo;
using namespace yarvo::midi_cc;
using Orchestrator = CCFileOrchestrator<CCMediator<Korvel>>;

namespace
{
// The "midi-cc-mod" section is always set; with withCcSection false there is no "midi-cc" section
// at all, which differs from an empty one.
YarvoFile ccFile(std::vector<std::string> ccLines, std::vector<std::string> modLines, bool withCcSection = true)
{
  YarvoFile file("Korvel", "1.3.0");
  if (withCcSection)
    file.setSection("midi-cc", std::move(ccLines));
  file.setSection("midi-cc-mod", std::move(modLines));
  return file;
}
} // namespace

class CcFiles : public KorvelCc
{
protected:
  // Fetched on each call, since one test replaces the plugin partway through.
  Orchestrator& files() { return plugin->ccFiles(); }
  yarvo::test::TempFolder folder;
};

TEST_F(CcFiles, ABuiltFileHoldsTheBindingsThenTheModulationRows)
{
  // The main cutoff's binding answers the channel its tracker's "CC ch" sets.
  plugin->SendParameterValueFromUI(par_main_midi_cc_channel,
                                   plugin->GetParam(par_main_midi_cc_channel)->ToNormalized(4));
  // The second binding's channel of 4 matches the tab's "CC ch" set just above.
  bind({{13, 3, 0.25, 1.0, 0}, {11, 9, 0.0, 1.0, 4}});
  const YarvoFile file = files().buildFile();
  EXPECT_EQ(file.plugin, "Korvel");
  EXPECT_EQ(file.version, "1.3.0");
  ASSERT_EQ(file.sections.size(), 2u);
  EXPECT_EQ(file.sections[0].name, "midi-cc");
  // Numbers are written in their shortest form, so 1.0 appears as "1".
  EXPECT_EQ(file.sections[0].lines, (std::vector<std::string>{"3 13 0.25 1 0", "9 11 0 1 4"}));
  EXPECT_EQ(file.sections[1].name, "midi-cc-mod");
  EXPECT_EQ(file.sections[1].lines.size(), static_cast<size_t>(kNumCcModParams));
  EXPECT_EQ(files().defaultFileName(), "ccmap.yarvo");
}

TEST_F(CcFiles, ApplyingReplacesBindingsAndModulationThenRunsTheHooksInOrder)
{
  std::vector<std::string> order;
  files().beforeApply = [&] {
    order.push_back("before");
    EXPECT_EQ(map().ccForParam(20), 1); // nothing changed yet
  };
  // The installed afterApply is kept and still called, so the wrapper only adds to the record of
  // the order.
  const auto after = files().afterApply;
  files().afterApply = [&, after] {
    order.push_back("after");
    after();
  };
  plugin->ccMediator().refreshUIHook = [&] { order.push_back("refresh"); };
  bind({{20, 1, 0.0, 1.0, 0}});
  setValue(par_main_midi_note_on, 1.0);

  EXPECT_EQ(files().applyFile(
                ccFile({"74 11 0 1 0", "5 13 0 1 0"}, {"par_main_cutoff_hz 0 0 2 0", "par_main_resonance 0 1 0.5 1"})),
            Orchestrator::LoadResult::Applied);
  EXPECT_EQ(order, (std::vector<std::string>{"before", "refresh", "after"}));
  EXPECT_EQ(map().ccForParam(20), -1);
  EXPECT_EQ(map().ccForParam(13), 5);
  EXPECT_EQ(plugin->ccState().modDepth(0), 2.0);
  // The file's mode of 0 makes parameter 13's binding absolute.
  EXPECT_TRUE(plugin->ccState().ccAbsolute(13));
  // The tracked cutoff stays a modulated one although the file says mode 0.
  EXPECT_EQ(plugin->ccState().ccMode(par_main_cutoff_hz), 1);
  EXPECT_FALSE(plugin->ccState().ccAbsolute(par_main_cutoff_hz));
  // The tracker records controller 74, taken from the file's first line.
  EXPECT_EQ(plugin->trackerCcRecords()[0], 74);
}

TEST_F(CcFiles, AnEmptyBindingsSectionClearsAndAMissingOneChangesNothing)
{
  bind({{20, 1, 0.0, 1.0, 0}});
  plugin->ccState().setModDepth(1, 0.5);
  // With no CC section nothing is applied, not even the modulation section that is present: row 1
  // keeps its 0.5.
  EXPECT_EQ(files().applyFile(ccFile({}, {"par_main_drive 1 0 0.5 0"}, false)), Orchestrator::LoadResult::NoCcSection);
  EXPECT_EQ(map().ccForParam(20), 1);
  EXPECT_EQ(plugin->ccState().modDepth(1), 0.5);

  // An empty CC section is applied and clears every binding.
  EXPECT_EQ(files().applyFile(ccFile({}, {"par_main_drive 1 0 0.5 0"})), Orchestrator::LoadResult::Applied);
  EXPECT_TRUE(map().bindings().empty());
  // Row 1's depth, set to 0.5 beforehand, reads 0 after the apply.
  EXPECT_EQ(plugin->ccState().modDepth(1), 0.0);
  EXPECT_EQ(plugin->ccState().ccMode(par_main_drive), 1);
}

TEST_F(CcFiles, SavedFilesLoadBackToTheSameText)
{
  // The first binding's range runs down, from 0.7 to 0.2, and must survive the round trip in that
  // order.
  bind({{13, 3, 0.7, 0.2, 0}, {57, 20, 0.0, 1.0, 0}});
  plugin->ccState().setCcMode(par_main_drive, 1);
  plugin->ccState().setModDepth(ccModRow(par_main_drive), -0.25);
  const std::string path = folder.file("ccmap.yarvo");
  ASSERT_TRUE(files().saveToFile(path));
  const std::string saved = *readWholeFile(path);

  // A fresh instance, so the load cannot lean on any state left from the save.
  Korvel other{InstanceInfo{}};
  EXPECT_EQ(other.ccFiles().loadFromFile(path), Orchestrator::LoadResult::Applied);
  EXPECT_EQ(other.ccFiles().buildFile().toString(), files().buildFile().toString());
  EXPECT_EQ(other.ccMediator().map().bindings(), map().bindings());
  EXPECT_EQ(saved, files().buildFile().toString());
}

TEST_F(CcFiles, FailuresAreReportedAndLeaveEverythingAsItWas)
{
  bind({{13, 3, 0.0, 1.0, 0}});
  EXPECT_FALSE(files().saveToFile(folder.file("no-such-folder/ccmap.yarvo")));
  // An empty path fails just as a path into a missing folder does.
  EXPECT_FALSE(files().saveToFile(""));
  EXPECT_EQ(files().loadFromFile(folder.file("missing.yarvo")), Orchestrator::LoadResult::Unreadable);
  // Text with no yarvo header can't be read as a file, even though its second line looks like a
  // binding.
  ASSERT_TRUE(writeFileAtomically(folder.file("junk.yarvo"), "not a yarvo file\n3 13 0 1 0\n"));
  EXPECT_EQ(files().loadFromFile(folder.file("junk.yarvo")), Orchestrator::LoadResult::Unreadable);
  ASSERT_TRUE(ccFile({}, {}, false).saveToFile(folder.file("nocc.yarvo")));
  EXPECT_EQ(files().loadFromFile(folder.file("nocc.yarvo")), Orchestrator::LoadResult::NoCcSection);
  EXPECT_EQ(map().ccForParam(13), 3);
}

// A file with an unusable line changes nothing, not even its other sections, records no undo
// step and says which line is wrong.
TEST_F(CcFiles, AFileWithAnUnusableLineIsRefusedWholeWithItsLine)
{
  bind({{13, 3, 0.0, 1.0, 0}});
  plugin->ccState().setModDepth(1, 0.5);
  bool before = false;
  files().beforeApply = [&] { before = true; };
  const YarvoFile file =
      ccFile({"74 11 nan 1 0", "75 11 0 1e308 0", "77 11 0 1 99", "76 99999 0 1 0"}, {"par_main_drive 1 0 0.25 0"});
  std::string refusal;
  EXPECT_EQ(files().applyFile(file, &refusal), Orchestrator::LoadResult::Refused);
  EXPECT_EQ(refusal, "line 1: needs five numbers");
  // A refused file never reaches the hooks.
  EXPECT_FALSE(before);
  EXPECT_EQ(map().bindings(), (CCBindings{{3, {{13, 3, 0.0, 1.0, 0}}}}));
  EXPECT_EQ(plugin->ccState().modDepth(1), 0.5);
  const std::string path = folder.file("bad.yarvo");
  ASSERT_TRUE(ccFile({"5 13 0 1 0", "76 99999 0 1 0"}, {}).saveToFile(path));
  EXPECT_EQ(files().loadFromFile(path, &refusal), Orchestrator::LoadResult::Refused);
  EXPECT_EQ(refusal, "line 2: no parameter 99999");
  EXPECT_EQ(map().ccForParam(13), 3);
}

// A tracked cutoff's "CC ch" is the channel its binding answers, whether the binding came from a
// file that says channel 3 or from a learn on channel 3, and after the project is saved and
// opened again; a "CC ch" never touched ("all") holds as well.
TEST_F(CcFiles, ATrackedCutoffsBindingAnswersItsTabsChannelBeforeAndAfterReopening)
{
  const struct
  {
    const char* how;
    int tab; ///< the "CC ch" set in the tab; 0: left at "all"
  } cases[] = {{"file", 5}, {"learn", 5}, {"file", 0}, {"learn", 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.tab));
    // A fresh plugin for each case, so no binding or channel carries over from the case before.
    plugin = std::make_unique<Korvel>(InstanceInfo{});
    if (c.tab != 0)
      plugin->SendParameterValueFromUI(par_main_midi_cc_channel,
                                       plugin->GetParam(par_main_midi_cc_channel)->ToNormalized(c.tab));
    if (std::string(c.how) == "file")
    {
      ASSERT_EQ(files().applyFile(ccFile({"74 11 0 1 3"}, {})), Orchestrator::LoadResult::Applied);
    }
    else
    {
      action(kCCLearn, par_main_cutoff_hz);
      // The learn takes controller 74 sent on channel 3.
      cc(74, 100, 3);
    }
    IByteChunk saved;
    ASSERT_TRUE(plugin->SerializeState(saved));
    Korvel reopened{InstanceInfo{}};
    ASSERT_GE(reopened.UnserializeState(saved, 0), 0);
    // Both the original and the reopened instance act on controller 74 on every channel when the
    // tab is left at "all" (0), and otherwise only on the tab's channel. The 3 from the file or
    // the learn gives way to the tab's channel.
    for (const Korvel* instance : {plugin.get(), &reopened})
      for (const int sent : {1, 3, 5})
        EXPECT_EQ(instance->ControllerActs(74, sent), c.tab == 0 || sent == c.tab)
            << sent << (instance == plugin.get() ? "" : " reopened");
    // The saved channel is the tab's channel, 0 for "all", never the 3 that came in.
    EXPECT_EQ(files().buildFile().section("midi-cc"), std::vector<std::string>{"74 11 0 1 " + std::to_string(c.tab)});
  }
}

TEST_F(CcFiles, AFileOverTheMapsBoundsIsAppliedTrimmedAndSaysSo)
{
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i)
    lines.push_back(std::to_string(i % 128) + " 13 0 1 " + std::to_string(i / 128 % 17));
  lines.insert(lines.begin(), {"5 20 0 1 0", "5 20 0 1 0"}); // an exact duplicate folds silently
  EXPECT_EQ(files().applyFile(ccFile(lines, {})), Orchestrator::LoadResult::Trimmed);
  // Controllers ascending: parameter 13's bound is reached on controllers 0 and 1.
  EXPECT_EQ(map().bindings().at(5), (std::vector<CCBinding>{{20, 5, 0.0, 1.0, 0}}));
  EXPECT_EQ(map().bindings().count(2), 0u);
  size_t total = 0;
  for (const auto& [cc, list] : map().bindings())
    total += list.size();
  // One binding for parameter 20 plus parameter 13 filled up to the bound.
  EXPECT_EQ(total, 1 + kMaxBindingsPerParam);
  // Two identical lines alone give Applied, not Trimmed.
  EXPECT_EQ(files().applyFile(ccFile({"5 20 0 1 0", "5 20 0 1 0"}, {})), Orchestrator::LoadResult::Applied);
}

// Valid CC pieces and a CC map file for the fuzzer's seed corpus (scripts/test runs it from there).
TEST_F(CcFiles, WritesSeedsForTheFuzzer)
{
  const std::filesystem::path seeds = std::filesystem::path(KORVEL_BINARY_DIR) / "fuzz-corpus" / "cc_map";
  std::filesystem::create_directories(seeds);
  // Seeds cover a channel other than 0, a range that runs down, and two parameters sharing
  // controller 74.
  bind({{13, 3, 0.25, 0.75, 2}, {par_main_cutoff_hz, 74, 0.0, 1.0, 0}, {20, 74, 1.0, 0.0, 0}});
  plugin->updateParamLock(par_main_cutoff_hz, 1);
  plugin->ccState().setModDepth(0, 1.5);
  plugin->ccState().setModBipolar(ccModRow(par_main_drive), true);
  IByteChunk pieces;
  // The binary CC pieces go into the corpus unchanged, alongside the saved file and the text seed
  // below.
  plugin->writeCcPieces(pieces);
  std::ofstream out(seeds / "pieces", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pieces.GetData()), pieces.Size());
  ASSERT_TRUE(out.good());
  ASSERT_TRUE(files().saveToFile((seeds / "file").string()));
  yarvo::test::writeFuzzSeed("yarvo_text", "ccmap", files().buildFile().toString());
}
