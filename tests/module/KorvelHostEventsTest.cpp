// korvel-host's timed events and values: a change heard from its own frame whatever --block is,
// one reader for --set and event files, inputs that fail part-way, and what the render says about
// what the user will not hear as asked.
#include "../common/FullState.h"
#include "../common/TempFolder.h"
#include "KorvelHostSupport.h"
#include "tools/korvel-host/EventFile.h"
#include "core/Korvel.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using yarvo::test::kHostPath;
using yarvo::test::kModule;
using yarvo::test::readFloatWav;

namespace
{

const std::string kMorphOff = " --set \"morph active=off\"";

struct Result
{
  int code = -1;
  std::string log; ///< stdout and stderr
};

/// Runs `korvel-host ARGS` in folder.
Result host(const yarvo::test::TempFolder& folder, const std::string& args)
{
  Result r;
  const int status = yarvo::test::run("cd " + folder.path().string() + " && " + kHostPath + " " + args, &r.log);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// The first frame where a and b differ, or their common length.
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  return i;
}

/// The largest magnitude in the audio file at path as libsndfile reads it back, or -1.
float peakOf(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    return -1.0f;
  float peak = 0.0f, block[4096];
  for (sf_count_t n = 0; (n = sf_read_float(file, block, 4096)) > 0;)
    for (sf_count_t i = 0; i < n; ++i)
      peak = std::max(peak, std::abs(block[i]));
  sf_close(file);
  return peak;
}

} // namespace

// A '#' starts a comment only where a word would start; inside a word or quotes it is the word's.
TEST(KorvelHostEvents, AHashInsideAWordIsPartOfIt)
{
  using Words = std::vector<std::string>;
  const struct
  {
    const char* line;
    Words words;
  } cases[] = {
      {"0 note-on F#3", {"0", "note-on", "F#3"}},
      {"0 param \"main hz\" c#3", {"0", "param", "main hz", "c#3"}},
      {"0 param \"a # b\" 1", {"0", "param", "a # b", "1"}},
      {"0 note-on 60 # a comment", {"0", "note-on", "60"}},
      {"0 note-on 60\t#tab", {"0", "note-on", "60"}},
      {"# a line of comment", {}},
      {"  #indented", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(splitWords(c.line), c.words) << c.line;
}

TEST(KorvelHostEvents, AChangeIsHeardFromItsFrameWithEveryBlockSize)
{
  yarvo::test::TempFolder folder;
  // 0.3 s is frame 14400 at 48 kHz, on a 16-frame span of the plug-in, and frame 13230 at 44.1 kHz,
  // 14 frames into one. The cutoff and the morph position move (the morph from a state, so that its
  // points' sounds are the same on every run); a note arrives before the change.
  std::ofstream(folder.file("cutoff.events")) << "0.1 note-on 48\n0.3 param \"main hz\" 300\n";
  std::ofstream(folder.file("morph.events")) << "0.3 morph 0,9 0,1\n";
  std::ofstream(folder.file("empty.events")) << "# nothing\n";
  for (const int rate : {48000, 44100})
  {
    ASSERT_EQ(host(folder, "gen in.wav --seconds 0.5 --rate " + std::to_string(rate)).code, 0);
    ASSERT_EQ(host(folder, "render in.wav o.wav --quiet --tail 0 --save-state morph.state" + kModule).code, 0);
    const size_t frame = static_cast<size_t>(std::lround(0.3 * rate));
    const struct
    {
      const char* events;
      std::string settings;
    } cases[] = {
        {"cutoff.events", kMorphOff + " --set \"main hz=2000\""},
        {"morph.events", " --load-state morph.state"},
    };
    for (const auto& c : cases)
    {
      const std::string where = std::string(c.events) + " at " + std::to_string(rate) + " Hz";
      const auto render = [&](const std::string& events, int block) {
        const Result r = host(folder,
                              "render in.wav out.wav --quiet --tail 0 --events " + events + " --block " +
                                  std::to_string(block) + c.settings + kModule);
        EXPECT_EQ(r.code, 0) << where << "\n" << r.log;
        return readFloatWav(folder.file("out.wav"));
      };
      const std::vector<float> unchanged = render("empty.events", 512);
      const std::vector<float> changed = render(c.events, 512);
      ASSERT_EQ(changed.size(), unchanged.size()) << where;
      // Nothing of the change before its frame; something of it within the plug-in's span there.
      const size_t heard = firstDifference(changed, unchanged);
      EXPECT_GE(heard, frame) << where;
      EXPECT_LT(heard, frame + 16) << where;
      for (const int block : {64, 65536})
      {
        EXPECT_TRUE(render(c.events, block) == changed) << where << " --block " << block;
      }
    }
  }
}

TEST(KorvelHostEvents, SetAndEventFilesReadValuesAlikeAndRefuseAlike)
{
  // Each text is read through --set and through an event at 0 s; it gives what the plain value
  // (or display text) gives, or both refuse it with the same reason.
  yarvo::test::TempFolder folder;
  ASSERT_EQ(host(folder, "gen in.wav --seconds 0.05 --sine 3000").code, 0);
  const std::optional<std::string> refused;
  const struct
  {
    const char* name;
    const char* text;
    std::optional<std::string> same; ///< a value that reads as text does
    const char* reason = ""; ///< what a refusal says
  } cases[] = {
      {"gain", "-6 dB", "-6"},
      {"gain", "-6,5dB", "-6.5"},
      {"main hz", "A4", "440"},
      {"main hz", "1,5 kHz", "1500"},
      {"mix", "0,5", "0.5"},
      {"oversampling", "2x", "os 2x"},
      {"oversampling", "4X", "os 4x"},
      {"oversampling", "8", "os 8x"},
      {"oversampling", "0", "os 1x"}, // an index that no text holds as a number
      {"main pass type", "2", "AP"},
      {"main UB on", "1", "on"},
      {"damping release", "3 s", "R inf"}, // beyond the longest time shown: held for ever
      {"damping release", "1,5 s", "1500"},
      {"oversampling", "2", refused,
       "2 reads two ways for \"oversampling\": as the index of \"os 4x\" and as \"os 2x\""},
      {"oversampling", "1.5", refused, "1.5 is no value of \"oversampling\": it takes whole numbers 0 .. 3"},
      {"main pass type", "1.5", refused, "1.5 is no value of \"main pass type\": it takes whole numbers"},
      {"main pass type", "1,5", refused, "1,5 is no value of \"main pass type\": it takes whole numbers"},
      {"main hz", "c#3", "C#3"},
      {"main UB on", "17", refused, "17 is outside 0 .. 1"},
      {"main UB on", "0.5", refused, "0.5 is no value of \"main UB on\""},
      {"main hz", "1,500", refused, "\"1,500\" is no value of \"main hz\""},
      {"gain", "99 dB", refused, "\"99 dB\" is outside -24.0 dB .. 24.0 dB"},
  };
  const auto render = [&](const std::string& name, const std::string& text, bool viaEvents) {
    std::string args = "render in.wav out.wav --quiet --tail 0" + kMorphOff + kModule;
    if (viaEvents)
    {
      std::ofstream(folder.file("value.events")) << "0 param \"" << name << "\" " << text << "\n";
      args += " --events value.events";
    }
    else
      args += " --set \"" + name + "=" + text + "\"";
    std::filesystem::remove(folder.file("out.wav"));
    Result r = host(folder, args);
    return std::pair{r, readFloatWav(folder.file("out.wav"))};
  };
  for (const auto& c : cases)
  {
    const std::string where = std::string(c.name) + "=" + c.text;
    for (const bool viaEvents : {false, true})
    {
      const auto [result, samples] = render(c.name, c.text, viaEvents);
      if (!c.same)
      {
        EXPECT_EQ(result.code, 1) << where << " " << viaEvents << "\n" << result.log;
        EXPECT_NE(result.log.find(c.reason), std::string::npos) << where << " " << viaEvents << "\n" << result.log;
        continue;
      }
      const auto [plain, expected] = render(c.name, *c.same, viaEvents);
      EXPECT_EQ(result.code, 0) << where << " " << viaEvents << "\n" << result.log;
      EXPECT_EQ(plain.code, 0) << *c.same << " " << viaEvents << "\n" << plain.log;
      EXPECT_TRUE(result.code == 0 && samples == expected) << where << " " << viaEvents;
    }
  }
}

TEST(KorvelHostEvents, EventLinesReadNumbersAsTypedAndNameTheWrongWord)
{
  yarvo::test::TempFolder folder;
  ASSERT_EQ(host(folder, "gen in.wav --seconds 0.2 --sine 200").code, 0);
  // Note names and decimal commas read as the numbers they stand for.
  std::ofstream(folder.file("named.events"))
      << "0,05 note-on C4 100\n0.10 note-off c4\n0.12 note-on F#4 90 # F sharp\n0,15 morph 0,2 0,3\n";
  std::ofstream(folder.file("numbered.events"))
      << "0.05 note-on 60 100\n0.1 note-off 60\n0.12 note-on 66 90\n0.15 morph 0.2 0.3\n";
  const std::string render = "render in.wav out.wav --quiet --tail 0 --set \"main hz midi note mode=on\"" + kModule;
  ASSERT_EQ(host(folder, render + " --save-state s.state").code, 0);
  const std::string again = render + " --load-state s.state --events ";
  ASSERT_EQ(host(folder, again + "numbered.events").code, 0);
  const std::vector<float> numbered = readFloatWav(folder.file("out.wav"));
  const Result named = host(folder, again + "named.events");
  ASSERT_EQ(named.code, 0) << named.log;
  EXPECT_TRUE(readFloatWav(folder.file("out.wav")) == numbered);

  const struct
  {
    std::string line;
    const char* says;
  } cases[] = {
      {"0.5 note-on 200", "bad.events:1: \"200\" is no note (0 to 127 or a name such as C4 or F#3); note-on NOTE"},
      {"0.5 note-on H4", "\"H4\" is no note"},
      {"0.5 note-on 60 0", "\"0\" is no velocity (1 to 127)"},
      {"0.5 note-on 60 100 17", "\"17\" is no MIDI channel (1 to 16)"},
      {"0.5 note-on 60 100 1 x", "\"x\" is more than note-on takes"},
      {"0.5 note-off", "note-off wants 1 value; note-off NOTE [CHANNEL 1-16]"},
      {"half note-on 60", "\"half\" is no time in seconds"},
      {"1,500 note-on 60", "\"1,500\" is no time in seconds"},
      {"0.5 note-of 60", "\"note-of\" is no event; a line is SECONDS EVENT (note-on, note-off, cc, param, morph)"},
      {"0.5 cc 74 128", "\"128\" is no controller value (0 to 127); cc NUMBER VALUE(0-127) [CHANNEL 1-16]"},
      {"0.5 morph 0.5", "morph wants 2 values; morph X Y (each 0 to 1)"},
      {"0.5 morph 1.5 0.5", "bad.events:1: 1.5 is outside 0 .. 1"},
      {"0.5 param \"main hz\" 1 MHz", "bad.events:1: \"1 MHz\" is no value of \"main hz\""},
      {"0.5 param gain nan", "bad.events:1: nan is not a number; \"gain\" takes -24 .. 24"},
      // A byte order mark before the first line is no part of its first word.
      {"\xEF\xBB\xBF"
       "0.5 note-of 60",
       "bad.events:1: \"note-of\" is no event"},
      // Control characters of the file reach the terminal escaped.
      {"0.5 note-on \x1B]0;pwned\x07", "\"\\x1B]0;pwned\\x07\" is no note"},
      {std::string("0.5 note-on C\0", 14) + "4", "\"C\\x004\" is no note"},
  };
  for (const auto& c : cases)
  {
    std::ofstream(folder.file("bad.events")) << c.line << "\n";
    const Result r = host(folder, again + "bad.events");
    EXPECT_EQ(r.code, 1) << c.line << "\n" << r.log;
    EXPECT_NE(r.log.find(c.says), std::string::npos) << c.line << "\n" << r.log;
    EXPECT_EQ(r.log.find_first_of(std::string("\x1B\x07\0", 3)), std::string::npos) << r.log;
  }
  // A byte order mark before a good first line is read past.
  std::ofstream(folder.file("marked.events")) << "\xEF\xBB\xBF"
                                                 "0.05 note-on 60\n";
  const Result marked = host(folder, again + "marked.events");
  EXPECT_EQ(marked.code, 0) << marked.log;
}

TEST(KorvelHostEvents, AnInputThatFailsPartWayOrAnOutputNameTooLongIsAnError)
{
  yarvo::test::TempFolder folder;
  ASSERT_EQ(host(folder, "gen in.wav --seconds 2 --sine 440").code, 0);
  // A name longer than the file system takes is refused before the render: the output is not
  // written when the state's name is the long one, and no note of the render comes first.
  const std::string longName(300, 'n');
  Result r =
      host(folder, "render in.wav out.wav --quiet" + kMorphOff + " --save-state " + longName + ".state" + kModule);
  EXPECT_EQ(r.code, 1) << r.log;
  EXPECT_NE(r.log.find("File name too long"), std::string::npos) << r.log;
  EXPECT_FALSE(std::filesystem::exists(folder.file("out.wav")));
  r = host(folder, "render in.wav " + longName + ".wav --quiet" + kModule);
  EXPECT_EQ(r.code, 1) << r.log;
  EXPECT_NE(r.log.find("File name too long"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("differs from run to run"), std::string::npos) << r.log;

  // A WAV file cut short, whose header still promises every frame: the part present is rendered,
  // and the render says so once.
  const std::string wav = yarvo::test::readBytes(folder.file("in.wav"));
  yarvo::test::writeBytes(folder.file("short.wav"), wav.substr(0, wav.size() / 2));
  r = host(folder, "render short.wav out.wav --quiet --tail 0" + kMorphOff + kModule);
  EXPECT_EQ(r.code, 0) << r.log;
  const size_t said = r.log.find("short.wav holds less sound than its header says");
  EXPECT_NE(said, std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("korvel-host", said + 1), std::string::npos) << r.log;
  EXPECT_FALSE(readFloatWav(folder.file("out.wav")).empty());
}

namespace
{
/// The frames of the audio file at path as libsndfile reads them, or -1.
int64_t framesOf(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file)
    sf_close(file);
  return file ? info.frames : -1;
}

void putLittle32(std::string& bytes, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
} // namespace

// An input is read to its end whatever its header counts: a length it leaves open is found by
// reading, a file cut short renders the frames present and says so once, from the header of each
// format that counts its frames; a sound the header gives no length is refused with the reason.
TEST(KorvelHostEvents, AnInputIsReadToItsEndAndOneCutShortIsSaidOnce)
{
  yarvo::test::TempFolder folder;
  ASSERT_EQ(host(folder, "gen in.wav --seconds 2 --rate 8000 --sine 440").code, 0);
  for (const char* format : {"flac", "aiff", "ogg"})
    ASSERT_EQ(
        host(folder, std::string("render in.wav whole.") + format + " --quiet --tail 0" + kMorphOff + kModule).code, 0);
  const std::string wav = yarvo::test::readBytes(folder.file("in.wav"));
  const std::string flac = yarvo::test::readBytes(folder.file("whole.flac"));
  const std::string aiff = yarvo::test::readBytes(folder.file("whole.aiff"));
  const std::string ogg = yarvo::test::readBytes(folder.file("whole.ogg"));
  yarvo::test::writeBytes(folder.file("cut.ogg"), ogg.substr(0, ogg.size() * 9 / 10));
  const size_t data = wav.find("data");
  ASSERT_NE(data, std::string::npos);
  // A FLAC file as a piped encoder leaves it: 0 frames counted in its stream information.
  std::string piped = flac;
  piped[21] = static_cast<char>(piped[21] & 0xF0);
  putLittle32(piped, 22, 0);
  yarvo::test::writeBytes(folder.file("piped.flac"), piped);
  yarvo::test::writeBytes(folder.file("cut.flac"), flac.substr(0, flac.size() / 2));
  // Its sound chunk comes last: half the sound is cut off.
  yarvo::test::writeBytes(folder.file("cut.aiff"), aiff.substr(0, aiff.size() - 64000));
  // A WAV file whose writer never put the sound's size in (0), the sound after it.
  std::string open = wav;
  putLittle32(open, data + 4, 0);
  yarvo::test::writeBytes(folder.file("open.wav"), open);
  // An RF64 file whose ds64 chunk counts twice the sound it holds.
  {
    const size_t fmt = wav.find("fmt ");
    const std::string fmtChunk = wav.substr(fmt, data - fmt);
    const std::string sound = wav.substr(data + 8);
    std::string ds64 = "ds64" + std::string(32, '\0');
    putLittle32(ds64, 4, 28);
    putLittle32(ds64, 16, static_cast<uint32_t>(2 * sound.size()));
    std::string rf64 = "RF64" + std::string(4, '\xFF') + "WAVE" + ds64 + fmtChunk + "data" + std::string(4, '\xFF');
    yarvo::test::writeBytes(folder.file("cut.rf64.wav"), rf64 + sound);
  }
  const struct
  {
    const char* in;
    std::string options;
    int code;
    const char* says; ///< said once, or nothing at all when empty
    int64_t frames; ///< the output's frames, -1 for none
  } cases[] = {
      {"piped.flac", " --tail 0", 0, "", 16000},
      // Counts the file bears out are taken without decoding it first: the same length.
      {"whole.flac", " --tail 0", 0, "", 16000},
      {"whole.ogg", " --tail 0", 0, "", 16000},
      {"piped.flac", " --tail 0.5", 0, "", 20000},
      {"cut.flac", " --tail 0", 0, "cut.flac cannot be read past ", -2},
      {"cut.aiff", " --tail 0", 0, "cut.aiff holds less sound than its header says (8000 of 16000 frames", 8000},
      {"cut.rf64.wav", " --tail 0", 0, "cut.rf64.wav holds less sound than its header says (16000 of 32000 frames",
       16000},
      {"cut.ogg", " --tail 0", 1, "cannot read cut.ogg: no sound can be read from it (a file cut short or damaged?)",
       -1},
      {"open.wav", " --tail 0", 1, "open.wav says its sound is 0 bytes long, yet 128000 bytes follow", -1},
  };
  for (const auto& c : cases)
  {
    std::filesystem::remove(folder.file("out.wav"));
    const Result r = host(folder, std::string("render ") + c.in + " out.wav --quiet" + c.options + kMorphOff + kModule);
    EXPECT_EQ(r.code, c.code) << c.in << "\n" << r.log;
    const size_t said = r.log.find(c.says);
    EXPECT_NE(said, std::string::npos) << c.in << "\n" << r.log;
    EXPECT_EQ(r.log.find("korvel-host", *c.says ? said + 1 : 0), std::string::npos) << c.in << "\n" << r.log;
    const int64_t frames = framesOf(folder.file("out.wav"));
    if (c.frames == -2) // some frames, fewer than the whole
      EXPECT_TRUE(frames > 0 && frames < 16000) << c.in << " " << frames;
    else
      EXPECT_EQ(frames, c.frames) << c.in;
  }
}

TEST(KorvelHostEvents, TheRenderSaysWhatWillNotBeHeardAsAsked)
{
  yarvo::test::TempFolder folder;
  const yarvo::test::ScopedEnv dataHome{"XDG_DATA_HOME", (folder.path() / "data").string()};
  ASSERT_EQ(host(folder, "gen in.wav --seconds 0.2 --sine 440 --amplitude 1").code, 0);
  std::ofstream(folder.file("late.events")) << "0.1 param gain 0\n0.9 param gain 3\n1.5 note-on 60\n";
  // A state whose one binding answers controller 74 on channel 3.
  const std::vector<uint8_t> state = yarvo::test::fullStateBytes();
  yarvo::test::writeBytes(folder.file("bound.state"), std::string(state.begin(), state.end()));
  std::ofstream(folder.file("cc.events")) << "# controllers\n0.05 cc 74 100 3\n0.06 cc 74 0 1\n0.07 cc 75 0 3\n";
  std::ofstream(folder.file("bound.events")) << "0.05 cc 74 100 3\n";
  // A state whose main cutoff answers controller 74 on its CC channel, 3.
  {
    Korvel source{InstanceInfo{}};
    yarvo::midi_cc::CCBindings bindings;
    bindings[74].push_back({yarvo::par_main_cutoff_hz, 74, 0.0, 1.0, 3});
    source.ccMediator().map().replace(std::move(bindings));
    source.GetParam(yarvo::par_main_midi_cc_channel)->Set(3);
    source.GetParam(yarvo::par_morph_active)->Set(0);
    IByteChunk chunk;
    ASSERT_TRUE(source.SerializeState(chunk));
    yarvo::test::writeBytes(folder.file("cutoff.state"),
                            std::string(reinterpret_cast<const char*>(chunk.GetData()), chunk.Size()));
  }
  const std::string render = "render in.wav out.";
  const std::string loud = " --quiet" + kMorphOff + " --set \"gain=12 dB\"" + kModule;
  const struct
  {
    std::string args;
    const char* says; ///< stderr holds this (once), or nothing at all when empty
    const char* file = nullptr; ///< an output the message describes, read back
    bool above = false; ///< whether that file holds a sample above full scale
  } cases[] = {
      {render + "flac" + loud, "dBFS and out.flac holds nothing above full scale, so it is clipped there", "out.flac"},
      {render + "ogg" + loud,
       "and out.ogg holds it above full scale, where a player that plays whole-number samples clips it; lower the "
       "level by",
       "out.ogg", true},
      {render + "wav" + loud, ""},
      {render + "flac --quiet --set \"gain=-6 dB\"" + kMorphOff + kModule, ""},
      {render + "wav --events late.events --quiet" + kMorphOff + kModule,
       "2 events of late.events from line 2 (0.900 s) come after the end of the output at 0.700 s"},
      {render + "wav --events late.events --tail 1.2 --quiet" + kMorphOff + kModule,
       "1 event of late.events from line 3 (1.500 s)"},
      {render + "wav --events late.events --tail 2 --quiet" + kMorphOff + kModule, ""},
      {render + "wav --events cc.events --quiet" + kMorphOff + kModule,
       "3 cc events of cc.events from line 2 (controller 74 on channel 3) do nothing: no controller is bound"},
      {render + "wav --events cc.events --load-state bound.state --quiet" + kModule,
       "2 cc events of cc.events from line 3 (controller 74 on channel 1) do nothing: controller 74 is bound on "
       "channel 3 only"},
      {render + "wav --events bound.events --load-state bound.state --quiet" + kModule, ""},
      {render + "wav --events bound.events --load-state cutoff.state --quiet" + kModule, ""},
      {render + "wav --events bound.events --load-state cutoff.state --set \"main CC ch=5\" --quiet" + kModule,
       "1 cc event of bound.events from line 1 (controller 74 on channel 3) does nothing: controller 74 is bound "
       "on channel 5 only"},
  };
  for (const auto& c : cases)
  {
    const Result r = host(folder, c.args);
    EXPECT_EQ(r.code, 0) << c.args << "\n" << r.log;
    if (*c.says == '\0')
    {
      EXPECT_EQ(r.log, "") << c.args;
      continue;
    }
    const size_t at = r.log.find(c.says);
    EXPECT_NE(at, std::string::npos) << c.args << "\n" << r.log;
    if (c.file)
    {
      EXPECT_EQ(peakOf(folder.file(c.file)) > 1.0f, c.above) << c.file << " " << peakOf(folder.file(c.file));
    }
    EXPECT_EQ(r.log.find("korvel-host", r.log.find("korvel-host") + 1), std::string::npos) << c.args << "\n" << r.log;
  }
}

TEST(KorvelHostEvents, APresetFileTheRenderLoadsLeavesTheEditorsPresetFolderAlone)
{
  yarvo::test::TempFolder folder;
  const yarvo::test::ScopedEnv dataHome{"XDG_DATA_HOME", (folder.path() / "data").string()};
  ASSERT_EQ(host(folder, "gen in.wav --seconds 0.05").code, 0);
  // A preset file in a folder of its own, saved as the editor saves one; the save's own note of
  // the folder goes with the data home, made afresh for the render.
  std::filesystem::create_directories(folder.path() / "elsewhere");
  {
    Korvel plugin{InstanceInfo{}};
    ASSERT_TRUE(plugin.presetManager()->saveFile(folder.file("elsewhere/mine.fxp")));
  }
  std::filesystem::remove_all(folder.path() / "data");
  const Result r = host(folder, "render in.wav out.wav --quiet --preset elsewhere/mine.fxp" + kModule);
  ASSERT_EQ(r.code, 0) << r.log;
  std::error_code noData; // a render that writes nothing there leaves no data home at all
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path() / "data", noData))
  {
    if (entry.is_regular_file())
    {
      EXPECT_EQ(yarvo::test::readBytes(entry.path().string()).find("elsewhere"), std::string::npos) << entry.path();
    }
  }
}
