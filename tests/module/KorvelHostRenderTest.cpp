// Renders generated signals through the built module with `korvel-host render`.
#include "../common/TempFolder.h"
#include "KorvelHostSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using yarvo::test::kHostPath;
using yarvo::test::kModule;
using yarvo::test::readFloatWav;
using yarvo::test::run;

namespace
{

// Root mean square of the samples from index skip on, leaving out the start; it is 0 when skip
// reaches the size, so there is no division by zero. Example: {3, 4} with skip 0 gives sqrt(25 /
// 2) ≈ 3.54.
double rmsAfter(const std::vector<float>& x, size_t skip)
{
  double sum = 0.0;
  for (size_t i = skip; i < x.size(); ++i)
    sum += static_cast<double>(x[i]) * x[i];
  return x.size() > skip ? std::sqrt(sum / static_cast<double>(x.size() - skip)) : 0.0;
}

} // namespace

TEST(KorvelHostRender, LowPassPatchAttenuatesASineAboveTheCutoff)
{
  yarvo::test::TempFolder folder;
  // Makes a one-second sine at hz and renders it with the morph off, no tail, cutoff 1000 Hz and
  // no resonance. It returns the output level against the input in dB, 20·log10 of the RMS ratio,
  // so a tenth of the input RMS gives -20 dB.
  const auto levelDb = [&](double hz, int oversampling) {
    const std::string in = folder.file("sine.wav"), out = folder.file("out.wav");
    EXPECT_EQ(run(kHostPath + " gen " + in + " --seconds 1 --sine " + std::to_string(hz)), 0);
    std::string log;
    EXPECT_EQ(run(kHostPath + " render " + in + " " + out + kModule + " --quiet --tail 0 --set par_morph_active=0" +
                      " --set \"main hz=1000\" --set \"par_main_resonance=0\" --oversampling " +
                      std::to_string(oversampling),
                  &log),
              0)
        << log;
    const std::vector<float> x = readFloatWav(in), y = readFloatWav(out);
    EXPECT_EQ(x.size(), y.size()); // the latency is taken off: one output frame per input frame
    // The first 12000 samples are left out so the filter's start-up transient counts toward
    // neither level.
    return 20.0 * std::log10(rmsAfter(y, 12000) / rmsAfter(x, 12000));
  };
  // Both oversampling factors must give the same low-pass shape.
  for (const int oversampling : {1, 4})
  {
    const double pass = levelDb(250.0, oversampling);
    const double stop = levelDb(8000.0, oversampling);
    EXPECT_GT(pass, -6.0) << oversampling;
    // At 24 dB per octave the ideal drop is about 72 dB, so asking for 40 dB below the pass level
    // leaves room.
    EXPECT_LT(stop, pass - 40.0) << oversampling; // three octaves above a four-pole cutoff
  }
}

TEST(KorvelHostRender, RefusesABadEventLineWithItsPosition)
{
  yarvo::test::TempFolder folder;
  const std::string in = folder.file("sine.wav"), events = folder.file("bad.events");
  ASSERT_EQ(run(kHostPath + " gen " + in + " --seconds 0.1 --sine 100"), 0);
  std::ofstream(events) << "# fine\n0.0 note-on 60\n0.5 note-on 200\n";
  std::string log;
  EXPECT_NE(run(kHostPath + " render " + in + " " + folder.file("out.wav") + kModule + " --events " + events, &log), 0);
  EXPECT_NE(log.find("bad.events:3"), std::string::npos) << log;
  log.clear();
  // A --set with an unknown parameter name fails the same way instead of being ignored.
  EXPECT_NE(run(kHostPath + " render " + in + " " + folder.file("out.wav") + kModule + " --set \"no such=1\"", &log),
            0);
  EXPECT_NE(log.find("no parameter"), std::string::npos) << log;
}

TEST(KorvelHostRender, PresetByNameShapesTheSound)
{
  yarvo::test::TempFolder folder;
  const std::string in = folder.file("sine.wav"), out = folder.file("out.wav");
  ASSERT_EQ(run(kHostPath + " gen " + in + " --seconds 0.5 --sine 4000"), 0);
  // Renders the 4000 Hz sine through a factory preset chosen by name and returns its level in dB
  // against the input, skipping the first 6000 samples.
  const auto levelDb = [&](const std::string& preset) {
    std::string log;
    EXPECT_EQ(
        run(kHostPath + " render " + in + " " + out + kModule + " --quiet --tail 0 --preset \"" + preset + "\"", &log),
        0)
        << log;
    return 20.0 * std::log10(rmsAfter(readFloatWav(out), 6000) / rmsAfter(readFloatWav(in), 6000));
  };
  const double open = levelDb("CLEAN MOOG"); // low-pass wide open
  const double dark = levelDb("SLUDGE"); // low-pass at 180 Hz
  EXPECT_GT(open, -6.0);
  EXPECT_LT(dark, open - 30.0);

  std::string log;
  // An unknown preset name is an error, not a render with defaults.
  EXPECT_NE(run(kHostPath + " render " + in + " " + out + kModule + " --preset \"NO SUCH PRESET\"", &log), 0);
  EXPECT_NE(log.find("no preset named"), std::string::npos) << log;
}

TEST(KorvelHostRender, AStateSavedAfterARenderGivesTheSameRenderWhenLoaded)
{
  yarvo::test::TempFolder folder;
  const std::string in = folder.file("sweep.wav"), state = folder.file("state.bin");
  const std::string first = folder.file("first.wav"), second = folder.file("second.wav");
  ASSERT_EQ(run(kHostPath + " gen " + in + " --seconds 0.5 --sine 3000"), 0);
  std::string log;
  // The state is saved after this render, so it holds the settings given by --set here.
  ASSERT_EQ(run(kHostPath + " render " + in + " " + first + kModule + " --quiet --tail 0 --set par_morph_active=0" +
                    " --set \"main hz=700\" --set par_main_resonance=0.6 --oversampling 2 --save-state " + state,
                &log),
            0)
      << log;
  // This render gets no --set, only the loaded state, so an equal output shows that the state
  // carried every setting that shapes the sound.
  ASSERT_EQ(run(kHostPath + " render " + in + " " + second + kModule + " --quiet --tail 0 --load-state " + state, &log),
            0)
      << log;
  const std::vector<float> a = readFloatWav(first), b = readFloatWav(second), x = readFloatWav(in);
  ASSERT_FALSE(a.empty());
  // Compared sample for sample, so the same input and state must give exactly the same output.
  EXPECT_EQ(a, b);
  EXPECT_LT(rmsAfter(a, 4000), 0.5 * rmsAfter(x, 4000)); // the saved settings were in effect

  std::ofstream(folder.file("broken.bin"), std::ios::binary) << "not a state";
  log.clear();
  EXPECT_NE(
      run(kHostPath + " render " + in + " " + second + kModule + " --quiet --load-state " + folder.file("broken.bin"),
          &log),
      0);
  EXPECT_NE(log.find("refused the state"), std::string::npos) << log;

  // A state cut short is refused too, not read as a state of defaults.
  std::ifstream whole(state, std::ios::binary);
  // The first 28 bytes of a valid state start like one but hold almost none of it.
  std::string head(28, '\0');
  ASSERT_TRUE(whole.read(head.data(), 28));
  std::ofstream(folder.file("cut.bin"), std::ios::binary) << head;
  log.clear();
  EXPECT_NE(
      run(kHostPath + " render " + in + " " + second + kModule + " --quiet --load-state " + folder.file("cut.bin"),
          &log),
      0);
  EXPECT_NE(log.find("refused the state"), std::string::npos) << log;
}

TEST(KorvelHostRender, AStoppedRenderLeavesTheOldOutputAndStateFilesWhole)
{
  // A file-size limit stops the process in the middle of a write (SIGXFSZ), as a full disk or a kill
  // would: the WAV and the state file already at the paths stay as they were.
  yarvo::test::TempFolder folder;
  const std::string out = folder.file("out.wav"), state = folder.file("state.bin");
  const struct
  {
    const char* what;
    const char* input; // the WAV is over the limit at 0.5 s; at 0.01 s and 8 kHz only the state is
    bool wavOverLimit;
  } cases[] = {{"output over the limit", "--seconds 0.5", true},
               {"state over the limit", "--seconds 0.01 --rate 8000", false}};
  for (const auto& c : cases)
  {
    const std::string in = folder.file("in.wav");
    ASSERT_EQ(run(kHostPath + " gen " + in + " " + c.input + " --sine 1000"), 0) << c.what;
    const std::string render =
        kHostPath + " render " + in + " " + out + kModule + " --quiet --tail 0 --save-state " + state;
    std::string log;
    ASSERT_EQ(run(render, &log), 0) << log;
    const std::string goodWav = yarvo::test::readBytes(out), goodState = yarvo::test::readBytes(state);
    // The state must be larger than ulimit -f 8 allows, whether the shell counts 512- or 1024-byte
    // blocks, so that the limited run is stopped during that write.
    ASSERT_GT(goodState.size(), 8192u);
    // A changed cutoff makes the new render differ, so an old file that stays equal was not
    // replaced.
    EXPECT_NE(run("ulimit -f 8 && " + render + " --set \"main hz=900\""), 0) << c.what;
    // Only a WAV over the limit must keep its old bytes; a small WAV is finished before the state
    // write is stopped, and with no tail it has one frame per input frame.
    if (c.wavOverLimit)
      EXPECT_TRUE(yarvo::test::readBytes(out) == goodWav) << c.what;
    else
      EXPECT_EQ(readFloatWav(out).size(), readFloatWav(in).size()) << c.what; // the new render, whole
    // Whichever write is stopped, the state file at the path keeps its old bytes.
    EXPECT_TRUE(yarvo::test::readBytes(state) == goodState) << c.what;
  }
}
