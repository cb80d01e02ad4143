// The preset strip and browser over a real Korvel editor, driven by injected events: stepping with
// wrap, the label and its modified mark, saving and loading through (replaced) file prompts,
// browsing, undo after a load, and refused files that leave everything as it was.
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IControlBases.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "morph/MorphController.h"
#include "presets/PresetManager.h"
#include "tests/common/TempFolder.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLook.h"
#include "ui/PresetBrowserControl.h"
#include "ui/PresetStripControl.h"
#include "tests/common/PresetManagerProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <memory>

using yarvo::PresetManager;
using yarvo::ui::PresetBrowserControl;
using yarvo::ui::PresetStripControl;
using Strip = PresetStripControl;

namespace
{

/// Answers every prompt at once with `answer` and remembers what it was asked.
class PromptAnswers : public IGraphicsPlatform
{
public:
  // Records the request as "save" or "open" joined to the extension filter by "|", so a test can
  // check the whole request with one string such as "save|fxp", and it keeps the start folder in
  // askedDir. The completion runs before this returns, so the control sees the answer during the
  // same click. The tests use an empty answer as a cancelled prompt.
  void PromptForFile(const std::string&, const std::string& dir, EFileAction action, const std::string& extensions,
                     FileCompletion completion) override
  {
    asked = std::string(action == EFileAction::Save ? "save" : "open") + "|" + extensions;
    askedDir = dir;
    completion(answer, "");
  }
  // Puts "folder" in place of an action and extension, so a test can tell the scan-folder prompt
  // apart from the file prompts.
  void PromptForDirectory(const std::string& dir, DirCompletion completion) override
  {
    asked = "folder";
    askedDir = dir;
    completion(answer);
  }
  // Calls through to the base class because the tests read the opened path back with GetLastURL.
  // It then reports success.
  bool OpenURL(const std::string& url) override
  {
    IGraphicsPlatform::OpenURL(url);
    return true;
  }
  // The same answer is given to each prompt until a test changes it. asked and askedDir hold only
  // the latest prompt and are overwritten each time.
  std::string answer, asked, askedDir;
};

// The size check comes first, so std::equal never walks past the end of the shorter chunk; two
// snapshots match only when their sizes and bytes agree.
bool sameState(const IByteChunk& a, const IByteChunk& b)
{
  return a.Size() == b.Size() && std::equal(a.GetData(), a.GetData() + a.Size(), b.GetData());
}

class PresetControls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Steps run in a fixed order: the plugin is built, the morph switch is set, then the editor is
    // made and opened, and only then are the platform and the two controls attached.
    plugin = std::make_unique<Korvel>(InstanceInfo{});
    // Without the morph loads reach the sound itself. The switch is set before the editor opens,
    // since switching it rebuilds the editor.
    plugin->SetParameterValueFromHost(yarvo::par_morph_active, morphOn ? 1.0 : 0.0, -1);
    plugin->OnIdle();
    // The editor comes from the plugin's own factory and is held by the fixture; input is declared
    // after graphics, so the injector is destroyed first.
    graphics.reset(plugin->mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
    // From here on, each prompt raised by a click goes to the fixture's PromptAnswers.
    graphics->SetPlatform(&platform);
    graphics->EnableMouseOver(true);
    const IVStyle style = yarvo::ui::makeFramelessStyle();
    // The strip spans the editor's full width and is 24 high. The fixture keeps only raw pointers
    // to the strip and browser and never deletes them.
    strip = new Strip({0, 0, static_cast<float>(graphics->Width()), 24}, &manager(), style);
    // The tests count on an expanded strip that shows the redo zone and the preset number, e.g. "5
    // : " and redo lying left of save.
    strip->collapsed = false;
    strip->showRedo = true;
    strip->showNumber = true;
    graphics->AttachControl(strip, korvel::ui::kTagPresetStrip, "PRESET");
    browser = new PresetBrowserControl(&manager(), style);
    // The anchor is asked for when it is needed, so after the strip expands the panel sits under
    // the new name rect.
    browser->anchorSource = [this] { return strip->nameRect(); };
    browser->showNumbers = true;
    graphics->AttachControl(browser, korvel::ui::kTagPresetBrowser);
    // openBrowser depends on this handler: a click on the name zone refreshes the browser, which
    // then reports itself open.
    strip->setNameClickHandler([this] { browser->refresh(); });
    // One frame runs before any test acts on the controls.
    input->Frame();
  }
  void TearDown() override
  {
    // The platform is detached before the editor closes, which reverses the order used in SetUp.
    graphics->SetPlatform(nullptr);
    graphics->CloseEditor();
  }

  // Every test goes through the preset manager that the plugin owns; presetFolder is that
  // manager's default folder.
  PresetManager& manager() { return *plugin->presetManager(); }
  double cutoff() const { return plugin->GetParam(yarvo::par_main_cutoff_hz)->Value(); }
  std::filesystem::path presetFolder() { return std::filesystem::path(manager().defaultFolder()); }
  // Clicks the centre of the zone and then runs a frame, so the strip has handled the click before
  // the caller asserts.
  void clickZone(int zone)
  {
    const IRECT r = strip->zoneRect(zone);
    input->Click(r.MW(), r.MH());
    input->Frame();
  }
  /// An edit made in the editor: pending until committed.
  void editCutoff(double hz)
  {
    // The value is converted with the parameter's own ToNormalized, so cutoff() later reads back
    // about hz in plain units; sending it from the UI is what makes the manager see a pending
    // edit.
    const IParam* p = plugin->GetParam(yarvo::par_main_cutoff_hz);
    plugin->SendParameterValueFromUI(yarvo::par_main_cutoff_hz, p->ToNormalized(hz));
  }
  std::string savePreset(const std::filesystem::path& path)
  {
    // Missing parent folders are created first. A failed write only marks the test; the path is
    // returned anyway.
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(plugin->SavePresetAsFXP(path.string().c_str()));
    return path.string();
  }
  /// Opens the browser from the strip's name area.
  void openBrowser()
  {
    clickZone(Strip::kNameZone);
    ASSERT_TRUE(browser->isOpen());
  }
  // Maps a manager list index to the browser row that shows it, skipping folder rows. It returns
  // -1 when no row shows the entry, e.g. inside a collapsed folder or after the entry was dropped.
  int rowOf(int listIndex)
  {
    for (size_t i = 0; i < browser->rows().size(); ++i)
    {
      const auto& row = browser->rows()[i];
      if (!row.isFolder && browser->entries()[static_cast<size_t>(row.entry)].index == listIndex)
        return static_cast<int>(i);
    }
    return -1;
  }
  /// The row's rectangle on screen, scrolled into view with the wheel first.
  IRECT rowOnScreen(int rowIndex)
  {
    // A row's screen top is inner.T - scroll + row.y; e.g. inner.T 30, scroll 100, row.y 40 gives
    // -30, which is above the view, so the wheel turns by +1 until the row is inside.
    const auto& row = browser->rows()[static_cast<size_t>(rowIndex)];
    const IRECT inner = browser->innerRect();
    // At most 200 wheel steps with a frame after each; a row that never fits fails the test and
    // yields an empty rect.
    for (int guard = 0; guard < 200; ++guard)
    {
      const float top = inner.T - browser->scroll() + row.y;
      if (top < inner.T)
        input->Wheel(inner.MW(), inner.MH(), 1.f);
      else if (top + row.height > browser->rowsArea().B) // not under the "..." band
        input->Wheel(inner.MW(), inner.MH(), -1.f);
      else
        return {inner.L, top, inner.R - browser->scrollbarWidth, top + row.height};
      input->Frame();
    }
    ADD_FAILURE() << "row " << rowIndex << " never came into view";
    return {};
  }
  void clickRow(int rowIndex)
  {
    const IRECT r = rowOnScreen(rowIndex);
    input->Click(r.MW(), r.MH());
    input->Frame();
  }

  // SetUp reads this flag; a subclass sets it in its constructor, which runs before SetUp.
  bool morphOn = false;
  yarvo::test::TempFolder home;
  // Declared before plugin, so XDG_DATA_HOME already points at the temporary home when SetUp
  // builds the plugin, and it stays set for the fixture's whole life.
  yarvo::test::ScopedEnv xdg{"XDG_DATA_HOME", home.path().string()};
  std::unique_ptr<Korvel> plugin;
  PromptAnswers platform;
  std::unique_ptr<IGraphics> graphics;
  // Members are destroyed in reverse order, so the injector goes before the editor it drives.
  std::unique_ptr<IEventInjector> input;
  Strip* strip = nullptr;
  PresetBrowserControl* browser = nullptr;
};

} // namespace

// ---- the strip ----

TEST_F(PresetControls, PreviousAndNextStepThroughTheListAndWrap)
{
  const int n = manager().listSize();
  // The whole test depends on a list of 73 entries; n - 1 is the last one.
  ASSERT_EQ(n, 73);
  ASSERT_EQ(manager().currentIndex(), -1) << "a new instance has no current preset";

  struct Case
  {
    // from is made current directly through the probe, with -1 for no current preset; zone is the
    // strip zone clicked.
    int from, zone, expected;
  };
  const Case cases[] = {
      {-1, Strip::kPreviousZone, n - 1}, // no current preset: previous loads the last entry
      {-1, Strip::kNextZone, 0}, // and next the first
      {n - 1, Strip::kNextZone, 0}, // wraps forwards
      {0, Strip::kPreviousZone, n - 1}, // and backwards
      {4, Strip::kNextZone, 5},
  };
  for (const Case& c : cases)
  {
    // The start index is set without a click, so each case checks one step from a known place.
    yarvo::PresetManagerProbe::makeCurrent(manager(), c.from);
    clickZone(c.zone);
    EXPECT_EQ(manager().currentIndex(), c.expected) << c.from << " zone " << c.zone;
  }
  // A last step checks that a move loads the sound too, not only the index: 1 back to 0 gives
  // index 0's cutoff.
  yarvo::PresetManagerProbe::makeCurrent(manager(), 1);
  clickZone(Strip::kPreviousZone);
  EXPECT_EQ(manager().currentIndex(), 0);
  EXPECT_DOUBLE_EQ(cutoff(), 20000.0) << "CLEAN MOOG is heard";
}

TEST_F(PresetControls, TheLabelShowsTheCurrentSoundAndItsModifiedMark)
{
  // The edit is made before any preset is current.
  editCutoff(500.0);
  ASSERT_TRUE(manager().hasPendingEdit());
  EXPECT_EQ(strip->labelText(), "custom preset") << "no mark without a current preset";
  EXPECT_EQ(strip->numberText(), "");

  // List index 4 shows as "5 : ", so the numbers shown count from one.
  manager().loadIndex(4);
  EXPECT_EQ(strip->numberText(), "5 : ");
  EXPECT_EQ(strip->labelText(), "CLAWS");
  editCutoff(600.0);
  EXPECT_EQ(strip->labelText(), "CLAWS *") << "a pending edit";
  // Committing the edit does not clear the mark, because the sound still differs from the stored
  // preset.
  manager().commitPendingEdit();
  EXPECT_EQ(strip->labelText(), "CLAWS *") << "a committed edit";

  const std::string path = savePreset(presetFolder() / "drums" / "kicks" / "Big Kick.fxp");
  // A file loaded before a rescan shows only its own folder as prefix; after the rescan it shows
  // the full path below the preset folder.
  ASSERT_TRUE(manager().loadFile(path));
  EXPECT_EQ(strip->labelText(), "kicks/Big Kick") << "a file new to the list: its folder's name";
  manager().rescan();
  EXPECT_EQ(strip->labelText(), "drums/kicks/Big Kick");
  EXPECT_EQ(strip->numberText(), "") << "user presets have no number";

  // An override with an empty name and the modified flag falls back to "custom preset" and adds
  // the mark.
  strip->setNameOverrideProvider([] { return Strip::NameOverride{"", true}; });
  EXPECT_EQ(strip->labelText(), "custom preset *");
  strip->setNameOverrideProvider([] { return Strip::NameOverride{"pad/Glass", false}; });
  EXPECT_EQ(strip->labelText(), "pad/Glass");
}

// The strip follows the manager without being told, and works its texts out again only when
// what they are made of moved: each change below draws it again, and a frame with nothing new
// leaves it clean.
TEST_F(PresetControls, TheStripDrawsAgainWhenWhatItShowsChangedAndOnlyThen)
{
  // The file is written before the loop, so that only the listed changes mark the strip dirty.
  const std::string path = savePreset(presetFolder() / "drums" / "kicks" / "Big Kick.fxp");
  struct Change
  {
    const char* name;
    std::function<void()> apply;
    const char* label;
  };
  const Change changes[] = {
      {"a preset load", [&] { manager().loadIndex(4); }, "CLAWS"},
      {"a pending edit", [&] { editCutoff(600.0); }, "CLAWS *"},
      {"a file load", [&] { ASSERT_TRUE(manager().loadFile(path)); }, "kicks/Big Kick"},
      {"a rescan that finds the file's whole folder path", [&] { manager().rescan(); }, "drums/kicks/Big Kick"},
      {"a name override",
       [&] { strip->setNameOverrideProvider([] {
               return Strip::NameOverride{"pad/Glass", false};
             }); }, "pad/Glass"},
  };
  // The changes build on each other in order, and each label assumes the ones before have been
  // applied. A frame first clears the strip's dirty state, so each dirty flag that follows comes
  // from that change alone.
  for (const Change& change : changes)
  {
    SCOPED_TRACE(change.name);
    input->Frame();
    EXPECT_FALSE(strip->IsDirty()) << "nothing changed";
    change.apply();
    EXPECT_TRUE(strip->IsDirty());
    EXPECT_EQ(strip->labelText(), change.label);
  }
}

TEST_F(PresetControls, ALongLabelLosesLeadingFoldersThenLeadingCharacters)
{
  // Width is measured in bytes, so a width equals a byte count; the full label is 22 bytes and
  // fits at 22.
  const auto bytes = [](const std::string& s) { return static_cast<float>(s.size()); };
  const std::string label = "drums/kicks/Big Kick *";
  struct Case
  {
    float width;
    const char* expected;
  };
  // At 21, dropping "drums/" for "..." gives ".../kicks/Big Kick *", 4 + 6 + 10 = 20 bytes; at 15,
  // dropping "kicks/" gives ".../Big Kick *", 14 bytes. At 2, only the bare "..." is left, though
  // it is 3 bytes.
  const Case cases[] = {
      {22.f, "drums/kicks/Big Kick *"}, {21.f, ".../kicks/Big Kick *"}, {15.f, ".../Big Kick *"},
      {13.f, "...ig Kick *"},           {11.f, "...g Kick *"},          {2.f, "..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Strip::shortenLabel(label, c.width, bytes), c.expected) << c.width;
  // "é" is two bytes: a cut never lands between them, though "..." and its second byte would fit.
  EXPECT_EQ(Strip::shortenLabel("aaaébc", 6.f, bytes), "...bc");
  // An empty label stays empty even at zero width.
  EXPECT_EQ(Strip::shortenLabel("", 0.f, bytes), "");
}

TEST_F(PresetControls, ZonesFollowTheShowFlagsAndTheCollapsedState)
{
  // Zones sit side by side: redo's right edge is save's left and save's right is load's left,
  // while the name rect spans from previous to next.
  EXPECT_EQ(strip->zoneRect(Strip::kLoadZone).L, strip->zoneRect(Strip::kSaveZone).R) << "load right of save";
  EXPECT_EQ(strip->zoneRect(Strip::kRedoZone).R, strip->zoneRect(Strip::kSaveZone).L);
  strip->showRedo = false;
  EXPECT_TRUE(strip->zoneRect(Strip::kRedoZone).Empty());
  // Hiding redo leaves its rect empty, and undo closes the gap.
  EXPECT_EQ(strip->zoneRect(Strip::kUndoZone).R, strip->zoneRect(Strip::kSaveZone).L) << "undo moves up to save";
  EXPECT_EQ(strip->nameRect().L, strip->zoneRect(Strip::kPreviousZone).L);
  EXPECT_EQ(strip->nameRect().R, strip->zoneRect(Strip::kNextZone).R);

  std::vector<bool> told;
  // told collects each value passed to the collapse handler, one entry per change.
  strip->setCollapseHandler([&](bool collapsed) { told.push_back(collapsed); });
  // The tooltip setters return the strip, so they chain.
  strip->setNextTooltip("load next preset").setCollapseTooltip("collapse/expand the strip");
  const IRECT next = strip->zoneRect(Strip::kNextZone);
  input->MoveTo(next.MW(), next.MH());
  EXPECT_STREQ(strip->tooltipText(), "load next preset");
  EXPECT_EQ(strip->tooltipRect(), next);

  // A collapse click sets collapsed and calls the handler once, with true.
  clickZone(Strip::kCollapseZone);
  EXPECT_TRUE(strip->collapsed);
  EXPECT_EQ(told, std::vector<bool>{true});
  input->Click(next.MW(), next.MH()); // where next was: nothing there now
  EXPECT_EQ(manager().currentIndex(), -1);
  input->MoveTo(next.MW(), next.MH());
  EXPECT_STREQ(strip->tooltipText(), "") << "no tooltip outside the collapse zone";

  // With collapsible off, the click changes nothing and the handler is not called again, so told
  // keeps one entry.
  strip->collapsible = false;
  clickZone(Strip::kCollapseZone);
  EXPECT_TRUE(strip->collapsed) << "not collapsible: the click does nothing";
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(PresetControls, SaveWritesTheFileAndMakesItTheCleanCurrentPreset)
{
  manager().loadIndex(2);
  const double stored = cutoff();
  editCutoff(700.0);
  // The step count is taken after the pending edit but before the save; the save adds exactly one
  // step.
  const size_t depth = manager().undoStepCount();

  platform.answer = (presetFolder() / "mine").string(); // typed without the extension
  clickZone(Strip::kSaveZone);
  EXPECT_EQ(platform.asked, "save|fxp");
  EXPECT_TRUE(std::filesystem::exists(presetFolder() / "mine.fxp"));
  // User files are listed after the factory entries, so the first user file is at factoryCount() +
  // 0.
  EXPECT_EQ(manager().currentIndex(), manager().factoryCount() + 0);
  EXPECT_EQ(strip->labelText(), "mine") << "clean after the save";
  EXPECT_EQ(manager().undoStepCount(), depth + 1) << "the saved edit stays undoable";

  manager().undo();
  EXPECT_DOUBLE_EQ(cutoff(), stored) << "undo returns to the sound before the edit";

  platform.answer.clear(); // cancelled
  // After a cancelled save the current index stays the same, and the next prompt starts in the
  // folder of the last save.
  const int current = manager().currentIndex();
  clickZone(Strip::kSaveZone);
  EXPECT_EQ(manager().currentIndex(), current);
  clickZone(Strip::kLoadZone);
  EXPECT_EQ(platform.askedDir, manager().currentFolder()) << "prompts start where the last file went";
  EXPECT_EQ(std::filesystem::path(platform.askedDir), presetFolder());

  // A folder that cannot be made (a file is in the way) or a write-protected file (for the
  // superuser too): refused with the reason shown, nothing changes.
  savePreset(home.path() / "blocker");
  const std::string saved = yarvo::test::readBytes((presetFolder() / "mine.fxp").string());
  ASSERT_EQ(chmod((presetFolder() / "mine.fxp").c_str(), 0444), 0);
  const struct
  {
    std::filesystem::path file;
    const char* notice;
  } refusals[] = {
      {home.path() / "blocker" / "x.fxp", "preset not saved: Not a directory"},
      {presetFolder() / "mine.fxp", "preset not saved: Permission denied"},
  };
  for (const auto& r : refusals)
  {
    platform.answer = r.file.string();
    clickZone(Strip::kSaveZone);
    EXPECT_EQ(manager().currentIndex(), current) << r.file;
    EXPECT_EQ(strip->notice(), r.notice) << r.file;
  }
  // Both refusals leave the saved file's bytes untouched.
  EXPECT_EQ(yarvo::test::readBytes((presetFolder() / "mine.fxp").string()), saved);
}

TEST_F(PresetControls, ASaveNameWithoutAFileNameIsRefusedWithItsReason)
{
  manager().loadIndex(2);
  editCutoff(700.0);
  const int current = manager().currentIndex();
  // The trailing slash leaves no file name. The save is refused before any folder is made, so
  // "sub" never appears.
  platform.answer = (presetFolder() / "sub").string() + "/";
  clickZone(Strip::kSaveZone);
  EXPECT_EQ(strip->notice(), "the preset needs a name");
  EXPECT_EQ(manager().currentIndex(), current);
  EXPECT_FALSE(std::filesystem::exists(presetFolder() / "sub"));
}

TEST_F(PresetControls, LoadTakesAPresetFileAndRefusesOthersLeavingEverythingAsItWas)
{
  // The saved file carries cutoff 1234, a value the loads of index 0 and 1 replace. The undo of
  // the second load leaves index 0 current with one redo step.
  plugin->GetParam(yarvo::par_main_cutoff_hz)->Set(1234.0);
  const std::string good = savePreset(presetFolder() / "bright.fxp");
  manager().loadIndex(0);
  manager().loadIndex(1);
  manager().undo(); // something to redo
  ASSERT_EQ(manager().redoStepCount(), 1u);

  const std::string garbage = presetFolder() / "garbage.fxp";
  yarvo::test::writeBytes(garbage, "not a preset at all");
  std::string foreign = yarvo::test::readBytes(good);
  foreign[16] = 'X'; // another plug-in's id
  const std::string other = presetFolder() / "other.fxp";
  yarvo::test::writeBytes(other, foreign);
  std::string truncatedBytes = yarvo::test::readBytes(good);
  // Keeps only the first half of a valid file.
  truncatedBytes.resize(truncatedBytes.size() / 2);
  const std::string truncated = presetFolder() / "truncated.fxp";
  yarvo::test::writeBytes(truncated, truncatedBytes);

  // Each refused file must leave the snapshot, index, undo and redo counts, notice and label as
  // they were; a file that does not exist is one of the four cases.
  for (const std::string& bad : {garbage, other, truncated, (presetFolder() / "missing.fxp").string()})
  {
    const IByteChunk before = manager().snapshot();
    const size_t undo = manager().undoStepCount();
    platform.answer = bad;
    clickZone(Strip::kLoadZone);
    EXPECT_EQ(platform.asked, "open|fxp");
    EXPECT_TRUE(sameState(before, manager().snapshot())) << bad;
    EXPECT_EQ(manager().currentIndex(), 0) << bad;
    EXPECT_EQ(manager().undoStepCount(), undo) << bad;
    EXPECT_EQ(manager().redoStepCount(), 1u) << "redo survives a refused file: " << bad;
    EXPECT_EQ(strip->notice(), "cannot load this file") << bad;
    EXPECT_EQ(strip->labelText(), "CLEAN MOOG");
  }

  // The good file loads 1234, the strip's undo goes back to index 0's 20000, and redo brings 1234
  // back.
  platform.answer = good;
  clickZone(Strip::kLoadZone);
  EXPECT_DOUBLE_EQ(cutoff(), 1234.0);
  EXPECT_EQ(strip->labelText(), "bright");
  EXPECT_EQ(strip->notice(), "") << "a press clears the notice";
  clickZone(Strip::kUndoZone);
  EXPECT_DOUBLE_EQ(cutoff(), 20000.0);
  EXPECT_EQ(strip->labelText(), "CLEAN MOOG");
  clickZone(Strip::kRedoZone);
  EXPECT_DOUBLE_EQ(cutoff(), 1234.0);
}

TEST_F(PresetControls, OpenFolderAndScanFolderGoThroughThePlatform)
{
  // The open-folder click creates the preset folder and passes the default folder to OpenURL.
  clickZone(Strip::kOpenFolderZone);
  EXPECT_TRUE(std::filesystem::is_directory(presetFolder())) << "made before it is opened";
  EXPECT_EQ(platform.GetLastURL(), manager().defaultFolder());

  yarvo::test::TempFolder elsewhere;
  savePreset(elsewhere.path() / "sub" / "deep.fxp");
  platform.answer = elsewhere.path().string();
  clickZone(Strip::kScanFolderZone);
  EXPECT_EQ(platform.asked, "folder");
  // The scan finds deep.fxp in the "sub" folder below the chosen folder; a second scan of the same
  // folder adds nothing and says so.
  EXPECT_EQ(manager().userCount(), 1);
  clickZone(Strip::kScanFolderZone);
  EXPECT_EQ(strip->notice(), "no new presets found");
  // A typed path that names no folder is said as such, and nothing is added.
  for (const auto& [answer, notice] : {std::pair{elsewhere.path() / "not there", "folder not found"},
                                       std::pair{elsewhere.path() / "sub" / "deep.fxp", "not a folder"}})
  {
    platform.answer = answer.string();
    // Time is advanced past the notice's life, so the next check sees the new notice and not the
    // last one.
    input->RunFor(Strip::kNoticeMs + 1.);
    clickZone(Strip::kScanFolderZone);
    EXPECT_EQ(strip->notice(), notice) << answer;
    EXPECT_EQ(manager().userCount(), 1);
  }

  // A preset folder that cannot be made: told, nothing opened, nothing thrown.
  std::filesystem::remove_all(presetFolder());
  // The preset folder is replaced by a file of the same name, so it can no longer be created.
  yarvo::test::writeBytes(presetFolder().string(), "a file in the way");
  yarvo::PresetManagerProbe::forgetCurrentFolder(manager());
  platform.answer.clear();
  // The last URL is kept, so an unchanged URL afterwards shows that no folder was opened.
  const std::string opened = platform.GetLastURL();
  clickZone(Strip::kOpenFolderZone);
  EXPECT_EQ(strip->notice(), "cannot create the preset folder");
  EXPECT_EQ(platform.GetLastURL(), opened);
}

class PresetControlsMorphing : public PresetControls
{
protected:
  // Set in the constructor so SetUp switches the morph on before the editor is built.
  PresetControlsMorphing() { morphOn = true; }
};

TEST_F(PresetControlsMorphing, LoadsGoToTheSelectedPoint)
{
  ASSERT_TRUE(manager().navigationLocked());
  const auto& state = plugin->morph()->state();
  const double live = cutoff();

  // With no point selected, a step loads nothing.
  plugin->morph()->clearSelection();
  clickZone(Strip::kNextZone);
  EXPECT_EQ(manager().currentIndex(), -1) << "no point to take it: refused";

  // Bit 0 of the mask selects point 0, the point the next assertions read.
  plugin->morph()->setSelection(0b1);
  const auto before = state.rig.points[0].values;
  clickZone(Strip::kNextZone); // the point takes the preset
  EXPECT_EQ(manager().currentIndex(), 0);
  EXPECT_NE(state.rig.points[0].values, before) << "the preset went into point 0";
  EXPECT_DOUBLE_EQ(plugin->GetParam(yarvo::par_main_cutoff_hz)->Value(), live) << "the sound was not replaced";

  clickZone(Strip::kNameZone);
  EXPECT_TRUE(browser->isOpen()) << "a chosen point takes presets: the name area opens the list";
}

// ---- the browser ----

TEST_F(PresetControls, TheBrowserShowsFactoryAndUserFoldersAsATree)
{
  // Three user files, one per folder depth, give the tree USER, Plain, drums, Snare, kicks and Big
  // Kick.
  savePreset(presetFolder() / "Plain.fxp");
  savePreset(presetFolder() / "drums" / "Snare.fxp");
  savePreset(presetFolder() / "drums" / "kicks" / "Big Kick.fxp");
  strip->collapsed = true; // the editor opened with the strip collapsed; the user expands it
  clickZone(Strip::kCollapseZone);
  openBrowser();
  EXPECT_EQ(browser->GetRECT(), graphics->GetBounds()) << "covers the editor";
  EXPECT_EQ(browser->panelRect().T, strip->nameRect().B);
  EXPECT_EQ(browser->panelRect().L, strip->nameRect().L) << "below the name area of the expanded strip";
  EXPECT_GT(browser->panelRect().L, 0.f);

  // Factory rows are skipped, so the list compares only folder rows and user presets.
  std::vector<std::string> texts;
  for (const auto& row : browser->rows())
    if (row.isFolder)
      texts.push_back("[" + browser->nodes()[static_cast<size_t>(row.node)].name + "]");
    else if (!browser->entries()[static_cast<size_t>(row.entry)].isFactory)
      texts.push_back(browser->entries()[static_cast<size_t>(row.entry)].name);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"[FACTORY]", "[USER]", "Plain", "[drums]", "Snare", "[kicks]", "Big Kick"}));
  // The row count is 1 FACTORY folder row, 73 factory entries and 6 rows under USER.
  EXPECT_EQ(browser->rows().size(), 1u + 73u + 6u);
  EXPECT_EQ(browser->rowLabel(browser->entries()[0]), "1 : CLEAN MOOG");
  // Empty path parts from doubled or trailing slashes are dropped.
  EXPECT_EQ(PresetBrowserControl::splitCategoryPath("a//b/"), (std::vector<std::string>{"a", "b"}));

  // A folder click collapses it and keeps the list open; the next opening shows it expanded.
  clickRow(0);
  EXPECT_TRUE(browser->isOpen());
  EXPECT_EQ(browser->rows().size(), 1u + 6u);
  // Key 27 is Esc. It closes the list, and once the list is closed it is not taken.
  input->Key(27);
  EXPECT_FALSE(browser->isOpen());
  EXPECT_FALSE(input->Key(27)) << "Esc is not taken while closed";
  openBrowser();
  EXPECT_EQ(browser->rows().size(), 1u + 73u + 6u);
}

TEST_F(PresetControls, ARowLoadsItsPresetClosesTheListAndUndoReturns)
{
  // A control attached after the browser (as a rebuilt user tab's are) lies under the open list.
  struct Cover : IControl
  {
    using IControl::IControl;
    void Draw(IGraphics&) override {}
    void OnMouseDown(float, float, const IMouseMod&) override { ++presses; }
    int presses = 0;
  };
  // Covers the editor below the strip, which includes the rows of the open list.
  auto* cover = new Cover(graphics->GetBounds().GetReducedFromTop(strip->GetRECT().B));
  graphics->AttachControl(cover);

  manager().loadIndex(40);
  openBrowser();
  input->Frame();
  // Opened with the current preset centred.
  const auto& current = browser->rows()[static_cast<size_t>(rowOf(40))];
  const IRECT inner = browser->innerRect();
  // The allowed error is half a folder row, because scrolling lands on whole rows.
  EXPECT_NEAR(inner.T - browser->scroll() + current.y + current.height / 2, inner.MH(), browser->folderRowHeight / 2)
      << "as near the middle as whole rows allow";

  const double before = cutoff();
  clickRow(rowOf(0));
  EXPECT_FALSE(browser->isOpen());
  EXPECT_EQ(cover->presses, 0);
  EXPECT_EQ(manager().currentIndex(), 0);
  EXPECT_DOUBLE_EQ(cutoff(), 20000.0);
  EXPECT_EQ(strip->labelText(), "CLEAN MOOG");

  // The strip's undo returns to index 40 and its cutoff.
  clickZone(Strip::kUndoZone);
  EXPECT_EQ(manager().currentIndex(), 40);
  EXPECT_DOUBLE_EQ(cutoff(), before);

  // With no current preset the list opens at the top.
  yarvo::PresetManagerProbe::makeCurrent(manager(), -1);
  openBrowser();
  EXPECT_EQ(browser->scroll(), 0.f);
}

TEST_F(PresetControls, ClicksOutsideOnlyCloseAndTheThumbScrollsTheList)
{
  openBrowser();
  input->Frame();
  const IRECT thumb = browser->thumbRect();
  // The thumb must be non-empty: the factory list alone is taller than the panel.
  ASSERT_FALSE(thumb.Empty()) << "73 presets do not fit";
  const IRECT inner = browser->innerRect();
  // inner.H() - thumb.H() is the thumb's full travel, so the drag, done in 6 steps, ends at the
  // last scroll position.
  input->Drag(thumb.MW(), thumb.MH(), thumb.MW(), thumb.MH() + (inner.H() - thumb.H()), 6);
  input->Frame();
  EXPECT_FLOAT_EQ(browser->scroll(), browser->maxScroll(inner.H())) << "dragged to the end";
  EXPECT_TRUE(browser->isOpen());

  // The next button lies outside the panel: the click closes the list and goes no further.
  const IRECT next = strip->zoneRect(Strip::kNextZone);
  input->Advance(1000.);
  // A click outside the panel only closes the list; next is not pressed and no preset becomes
  // current.
  input->Click(next.MW(), next.MH());
  EXPECT_FALSE(browser->isOpen());
  EXPECT_EQ(manager().currentIndex(), -1);
  EXPECT_LE(browser->panelRect().B, static_cast<float>(graphics->Height())) << "the panel stays inside the editor";
}

TEST_F(PresetControls, ARowWhoseFileIsGoneIsRefusedAndDropped)
{
  // The first user file sits at index factoryCount().
  const std::string path = savePreset(presetFolder() / "gone.fxp");
  manager().loadIndex(3);
  openBrowser();
  const int gone = manager().factoryCount();
  const IByteChunk before = manager().snapshot();
  const size_t undo = manager().undoStepCount();
  // The file is removed after the list opened, so its row is still shown when clicked.
  std::filesystem::remove(path);

  clickRow(rowOf(gone));
  EXPECT_TRUE(sameState(before, manager().snapshot()));
  EXPECT_EQ(manager().currentIndex(), 3) << "the current preset stays current";
  EXPECT_EQ(manager().undoStepCount(), undo);
  // The failed row is dropped from the manager, which leaves no user files.
  EXPECT_EQ(manager().userCount(), 0);
  openBrowser();
  EXPECT_EQ(rowOf(gone), -1);
  input->Key(27);

  // The same through the strip's next button: refused, told, nothing loaded.
  const std::string next = savePreset(presetFolder() / "next.fxp");
  manager().rescan();
  yarvo::PresetManagerProbe::makeCurrent(manager(), gone - 1);
  const IByteChunk still = manager().snapshot();
  std::filesystem::remove(next);
  clickZone(Strip::kNextZone);
  EXPECT_TRUE(sameState(still, manager().snapshot()));
  EXPECT_EQ(manager().currentIndex(), gone - 1);
  EXPECT_EQ(strip->notice(), "preset file missing");
}

TEST_F(PresetControls, ARowAlwaysLoadsThePresetItShowsWhileTheListChangesBeneathIt)
{
  // User files a to e; one is gone before its row is clicked, or the list is rescanned while open
  // (a file added before them all). Every later click loads the preset its row shows.
  struct Case
  {
    const char* what;
    const char* missing; ///< removed, then its row clicked; nullptr for none
    const char* damaged; ///< written as garbage; nullptr for none
    const char* added; ///< saved and rescanned while the list is open; nullptr for none
  };
  for (const Case& c :
       {Case{"a missing file", "b", nullptr, nullptr}, Case{"one before a damaged file", "b", "c", nullptr},
        Case{"the first of them", "a", "b", nullptr}, Case{"a rescan", nullptr, nullptr, "0"}})
  {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(presetFolder());
    // Each case starts from a fresh folder holding a to e.
    for (const char* name : {"a", "b", "c", "d", "e"})
      savePreset(presetFolder() / (std::string(name) + ".fxp"));
    if (c.damaged)
    {
      std::FILE* f = std::fopen((presetFolder() / (std::string(c.damaged) + ".fxp")).string().c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("CcnK but not a program", f);
      std::fclose(f);
    }
    manager().loadIndex(3);
    openBrowser();
    // Looks a user row up by name rather than by index, since indices move when files are dropped
    // or added.
    const auto rowNamed = [this](const std::string& name) {
      for (size_t i = 0; i < browser->rows().size(); ++i)
      {
        const auto& row = browser->rows()[i];
        if (!row.isFolder && !browser->entries()[static_cast<size_t>(row.entry)].isFactory &&
            browser->entries()[static_cast<size_t>(row.entry)].name == name)
          return static_cast<int>(i);
      }
      return -1;
    };
    if (c.missing)
    {
      std::filesystem::remove(presetFolder() / (std::string(c.missing) + ".fxp"));
      clickRow(rowNamed(c.missing));
      EXPECT_EQ(manager().currentIndex(), 3);
      EXPECT_FALSE(browser->isOpen()) << "a row whose file is gone closes the list, as any preset row";
    }
    if (c.added)
    {
      savePreset(presetFolder() / (std::string(c.added) + ".fxp"));
      manager().rescan();
    }
    for (const char* name : {"d", "e"})
    {
      if (!browser->isOpen())
        openBrowser();
      // Rows for d and e must stay listed whatever happened to the files before them.
      ASSERT_NE(rowNamed(name), -1) << name;
      clickRow(rowNamed(name));
      if (c.added && browser->isOpen())
        clickRow(rowNamed(name)); // the first click only brought the list up to date
      EXPECT_EQ(manager().currentName(), name);
    }
    if (browser->isOpen())
      input->Key(27);
  }
}

TEST_F(PresetControls, ADoubleClickOnARowEndsOnTheList)
{
  // A row lying over a switch: the second press used to reach it and flip it.
  openBrowser();
  // Walks the controls from the last attached down, skipping the browser, the strip and hidden
  // ones. The first control hit counts only if it is a switch bound to a parameter; any other
  // control hit first blocks what lies beneath.
  const auto controlUnder = [this](float x, float y) -> IControl* {
    for (int i = graphics->NControls() - 1; i >= 0; --i)
    {
      IControl* c = graphics->GetControl(i);
      if (c != browser && c != strip && !c->IsHidden() && c->IsHit(x, y))
        return dynamic_cast<ISwitchControlBase*>(c) && c->GetParamIdx() >= 0 ? c : nullptr;
    }
    return nullptr;
  };
  int target = -1;
  float x = 0.f, y = 0.f;
  // Searches the factory rows in order for one whose area, with the browser hidden, lies over such
  // a switch.
  for (int i = 0; i < manager().factoryCount() && target < 0; ++i)
  {
    if (rowOf(i) < 0)
      continue;
    const IRECT r = rowOnScreen(rowOf(i));
    // The browser is hidden only for the probe and shown again before the next row.
    browser->Hide(true); // what lies beneath once the list has closed
    for (x = r.L + 2.f; x < r.R - 2.f && target < 0; x += 3.f)
      if (controlUnder(x, r.MH()))
      {
        target = i;
        y = r.MH();
      }
    browser->Hide(false);
  }
  ASSERT_GE(target, 0) << "no row lies over a switch";
  // The loop moved x on by one more step after the hit, so 3 is taken back.
  x -= 3.f;

  // The double click, press by press: the first loads and closes the list, the second is its own.
  const auto values = [this] {
    std::vector<double> v;
    for (int i = 0; i < plugin->NParams(); ++i)
      v.push_back(plugin->GetParam(i)->Value());
    return v;
  };
  input->Click(x, y);
  EXPECT_FALSE(browser->isOpen());
  EXPECT_EQ(manager().currentIndex(), target);
  const std::vector<double> loaded = values();
  // The second press comes 50 ms after the first click, at the same point.
  input->Advance(50.);
  input->Press(x, y);
  input->Release(x, y);
  input->Frame();
  EXPECT_EQ(values(), loaded) << "the second press reached the control beneath";
  EXPECT_EQ(manager().currentIndex(), target);
  EXPECT_FALSE(manager().hasPendingEdit());
}

TEST_F(PresetControls, ADamagedFileStaysListedMarkedAndIsNamedAsDamaged)
{
  // The file is named like a preset but its contents are not a valid preset.
  std::filesystem::create_directories(presetFolder());
  const std::string damaged = (presetFolder() / "damaged.fxp").string();
  std::FILE* f = std::fopen(damaged.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("CcnK but not a program", f);
  std::fclose(f);
  manager().loadIndex(3);
  const IByteChunk before = manager().snapshot();
  const size_t undo = manager().undoStepCount();

  // The browser: nothing loads, the row stays and is marked while the list stays open.
  openBrowser();
  // The damaged file is the only user file, so it sits at index factoryCount().
  const int index = manager().factoryCount();
  ASSERT_NE(rowOf(index), -1);
  clickRow(rowOf(index));
  EXPECT_TRUE(sameState(before, manager().snapshot()));
  EXPECT_EQ(manager().currentIndex(), 3);
  EXPECT_EQ(manager().undoStepCount(), undo);
  EXPECT_TRUE(browser->isOpen());
  // The row label gains " (damaged)", and the entry stays in the list.
  EXPECT_EQ(browser->rowLabel(browser->entries()[static_cast<size_t>(index)]), "damaged (damaged)");
  input->Key(27);
  openBrowser(); // a rescan keeps it listed and marked
  ASSERT_NE(rowOf(index), -1);
  EXPECT_TRUE(browser->entries()[static_cast<size_t>(index)].damaged);
  input->Key(27);

  // The strip's "<": told what is wrong the first time, stepped over afterwards.
  manager().loadIndex(0);
  yarvo::PresetManagerProbe::forgetDamage(manager());
  clickZone(Strip::kPreviousZone);
  EXPECT_EQ(strip->notice(), "preset file damaged");
  EXPECT_EQ(manager().currentIndex(), 0);
  EXPECT_EQ(manager().userCount(), 1);
  // Once the notice has run out, the next "<" steps over the damaged file to the last factory
  // entry, index - 1.
  input->RunFor(3100.);
  clickZone(Strip::kPreviousZone);
  EXPECT_EQ(manager().currentIndex(), index - 1);
  EXPECT_EQ(strip->notice(), "");
}

TEST_F(PresetControls, TheOpenListPaintsTheCurrentAndTheHoveredRow)
{
  // Formats a pixel as "R,G,B" so that colours compare as strings.
  const auto rgb = [this](float x, float y) {
    const IColor c = graphics->GetPixel(x, y);
    return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
  };
  manager().loadIndex(40);
  input->Frame();
  const IRECT name = strip->zoneRect(Strip::kNameZone);
  // Takes the largest red value anywhere in the name zone.
  int brightest = 0;
  for (float x = name.L; x < name.R; x += 1.f)
    for (float y = name.T; y < name.B; y += 1.f)
      brightest = std::max(brightest, static_cast<int>(graphics->GetPixel(x, y).R));
  EXPECT_GT(brightest, 200) << "the label is drawn in white";

  openBrowser();
  input->Frame();
  const IRECT current = rowOnScreen(rowOf(40));
  const IRECT other = rowOnScreen(rowOf(41));
  // With the pointer on another row, the current row and the hovered row each show their own fill.
  input->MoveTo(other.MW(), other.MH());
  input->Frame();
  EXPECT_EQ(rgb(current.L + 2, current.MH()), "95,55,200");
  EXPECT_EQ(rgb(other.L + 2, other.MH()), "70,70,70");
  input->MoveTo(current.MW(), current.MH());
  input->Frame();
  EXPECT_EQ(rgb(current.L + 2, current.MH()), "95,55,200") << "the current row keeps its colour while hovered";

  input->Key(27);
  input->Frame();
  // After Esc and a frame, the pixel no longer has the current-row fill.
  EXPECT_NE(rgb(current.L + 2, current.MH()), "95,55,200") << "the closed list leaves nothing behind";
}

TEST_F(PresetControls, TheHighlightFollowsTheWheelToTheRowUnderThePointer)
{
  const auto rgb = [this](float x, float y) {
    const IColor c = graphics->GetPixel(x, y);
    return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
  };
  manager().loadIndex(0);
  openBrowser();
  input->Frame();
  const IRECT pointed = rowOnScreen(rowOf(3));
  input->MoveTo(pointed.MW(), pointed.MH());
  input->Frame();
  ASSERT_EQ(rgb(pointed.L + 2, pointed.MH()), "70,70,70");
  // Three wheel steps under a still pointer move the list, so a different row comes under the
  // pointer.
  for (int step = 0; step < 3; ++step)
    input->Wheel(pointed.MW(), pointed.MH(), -1.f);
  input->Frame();
  // The row now under the pointer, as the browser computes it, must carry the hover fill without
  // the pointer moving.
  const int under = browser->rowAt(pointed.MW(), pointed.MH());
  ASSERT_GE(under, 0);
  ASSERT_NE(under, rowOf(3)) << "the wheel moved the list";
  const IRECT shown = rowOnScreen(under);
  EXPECT_EQ(rgb(shown.L + 2, shown.MH()), "70,70,70") << "the row under the pointer is highlighted";
}

TEST_F(PresetControls, AListShownWholeThanksToItsRowOfSlackStaysInsideTheEditor)
{
  for (const char* name : {"a", "b", "c", "d", "e"})
    savePreset(presetFolder() / (std::string(name) + ".fxp"));
  // An anchor at the top with a height of 5 and rows of 30 gives the panel most of the editor's
  // height.
  browser->anchorSource = [] { return IRECT{0, 0, 300, 5}; };
  browser->rowHeight = 30.f;
  browser->refresh();
  input->Frame();
  clickRow(0); // FACTORY folds: its folder row, USER's and 5 rows of 30 remain
  input->Frame();
  const float height = static_cast<float>(graphics->Height());
  // As asserted, the content height is two folder rows of 22 each plus five rows of 30: 194.
  ASSERT_FLOAT_EQ(browser->contentHeight(), 22.f + 22.f + 5 * 30.f);
  EXPECT_LE(browser->panelRect().B, height);
  EXPECT_FALSE(browser->thumbRect().Empty()) << "what does not fit scrolls";
}
