/*
 * Drives a NoteModeController through a fixture that records host callbacks and feeds it note
 * events, then checks where tracker 0's pitch and cutoff end up. The fixture's calls go in order.
 * start sets note mode, note channel, glide time and the always flag, then runs one block, so the
 * tracker begins at the start cutoff's pitch. run then mixes note events with spans, and each span
 * is one advanceGlide call. block copies every tracker's settings before updateCutoffs, so a
 * parameter write takes effect in the next block.
 */
#include "dsp/NoteModeController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace yarvo;

namespace
{

struct FakeHost : INoteTrackingHost
{
  void forceCcModulate(int cutoffParam) override { forced.push_back(cutoffParam); }
  void releaseCcModulate(int cutoffParam) override { released.push_back(cutoffParam); }
  void setCutoffCcChannel(int cutoffParam, int channel) override { channels.push_back({cutoffParam, channel}); }
  std::vector<int> forced, released;
  std::vector<std::pair<int, int>> channels;
};

// Note 69 gives 440 Hz and each 12 notes double it, so note 57 gives 220 Hz.
double hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// 16 kHz oversampled rate: one 16-sample span per millisecond, so glide times read as span counts.
constexpr double kTrackerRate = 16000.0;

struct Step
{
  enum Kind
  {
    On,
    Off,
    Spans
  } kind;
  int value; ///< note number, or the count of spans to run
  int channel = 1; ///< 1..16
};

struct Sequence
{
  const char* name;
  double glideMs;
  bool always;
  int noteChannel;
  std::vector<Step> steps;
  double expectedNote; ///< the tracked pitch at the end, as a MIDI note number
};

class NoteTracking : public testing::Test
{
protected:
  void set(int param, double v) { ctl->setParam(param, v); }

  /// Note mode on for the main tracker, starting from the cutoff startHz.
  void start(double startHz, double glideMs, bool always, int noteChannel = 0)
  {
    // The three trackers' cutoffs are passed to updateCutoffs by address, so the controller can
    // write tracked frequencies back into them.
    current = {startHz, 20000.0, 1.0};
    set(32, 1.0);
    set(33, noteChannel);
    set(37, glideMs);
    set(38, always ? 1.0 : 0.0);
    block();
  }
  void block()
  {
    for (int t = 0; t < 3; ++t)
      ctl->copySettings(t, ctl->tracker(t).settings.glideMs);
    ctl->updateCutoffs(kTrackerRate, {&current[0], &current[1], &current[2]});
  }
  double spans(int n)
  {
    double cutoff = 0.0;
    // Returns the cutoff of the last advance, or 0.0 when n is 0.
    for (int i = 0; i < n; ++i)
      cutoff = ctl->tracker(0).advanceGlide();
    return cutoff;
  }
  void run(const std::vector<Step>& steps)
  {
    for (const Step& s : steps)
    {
      if (s.kind == Step::Spans)
        spans(s.value);
      else
        ctl->handleNote(s.channel, s.value, s.kind == Step::On, kTrackerRate);
    }
  }

  FakeHost host;
  // Declared after host, so it is destroyed before the host it was constructed with.
  std::unique_ptr<NoteModeController> ctl = std::make_unique<NoteModeController>(host);
  std::array<double, 3> current{};
};

} // namespace

TEST_F(NoteTracking, SequencesEndOnTheExpectedFrequency)
{
  using S = Step;
  // Spans are milliseconds at this rate, so a 100 ms glide takes 100 spans. From 60, pressing 72
  // and running 50 spans covers half the glide, so the pitch is 66. With always on, the first note
  // 57 glides from the start pitch 69 and sits at 63 after 50 spans. The release case stops at 25
  // spans, at 69 - 3 = 66, and stays there. A note on an excluded channel leaves the start pitch
  // 69.
  const std::vector<Sequence> table = {
      {"legato first note jumps", 100, false, 0, {{S::On, 60}, {S::Spans, 1}}, 60},
      {"legato second note glides halfway",
       100,
       false,
       0,
       {{S::On, 60}, {S::Spans, 1}, {S::On, 72}, {S::Spans, 50}},
       66},
      {"legato second note arrives", 100, false, 0, {{S::On, 60}, {S::Spans, 1}, {S::On, 72}, {S::Spans, 100}}, 72},
      {"release glides back to the held note",
       100,
       false,
       0,
       {{S::On, 60}, {S::Spans, 1}, {S::On, 72}, {S::Spans, 100}, {S::Off, 72}, {S::Spans, 100}},
       60},
      {"always glides the first note", 100, true, 0, {{S::On, 57}, {S::Spans, 50}}, 63},
      {"glide 0 jumps", 0, true, 0, {{S::On, 48}, {S::Spans, 1}, {S::On, 84}, {S::Spans, 1}}, 84},
      {"same span: a farther note does not win", 0, true, 0, {{S::On, 48}, {S::On, 84}, {S::Spans, 1}}, 48},
      {"release of the last note stays mid-glide",
       100,
       true,
       0,
       {{S::On, 57}, {S::Spans, 25}, {S::Off, 57}, {S::Spans, 100}},
       66},
      {"legato after silence jumps from there",
       100,
       false,
       0,
       {{S::On, 60}, {S::Spans, 1}, {S::Off, 60}, {S::Spans, 1}, {S::On, 64}, {S::Spans, 1}},
       64},
      {"a held note arriving again is ignored",
       100,
       false,
       0,
       {{S::On, 60}, {S::Spans, 1}, {S::On, 60}, {S::Off, 60}, {S::Spans, 1}, {S::On, 62}, {S::Spans, 1}},
       62},
      {"chord in one span: closest to the pitch wins",
       100,
       true,
       0,
       {{S::On, 50}, {S::On, 64}, {S::On, 60}, {S::Spans, 100}},
       64},
      {"chord release retargets to the latest held",
       100,
       true,
       0,
       {{S::On, 50}, {S::On, 64}, {S::On, 60}, {S::Spans, 100}, {S::Off, 64}, {S::Spans, 100}},
       60},
      {"note channel 3 ignores channel 4", 0, false, 3, {{S::On, 60, 4}, {S::Spans, 1}}, 69},
      {"note channel 3 takes channel 3", 0, false, 3, {{S::On, 60, 3}, {S::Spans, 1}}, 60},
      {"all channels take channel 16", 0, false, 0, {{S::On, 60, 16}, {S::Spans, 1}}, 60},
  };
  for (const Sequence& seq : table)
  {
    // A new controller per row keeps held notes and glide state from leaking between sequences,
    // while the same host goes on recording.
    ctl = std::make_unique<NoteModeController>(host);
    start(hz(69), seq.glideMs, seq.always, seq.noteChannel);
    run(seq.steps);
    EXPECT_NEAR(ctl->tracker(0).pitch, seq.expectedNote, 1e-6) << seq.name;
    EXPECT_NEAR(NoteTracker::cutoffForPitch(ctl->tracker(0).pitch), hz(seq.expectedNote), 1e-6 * hz(seq.expectedNote))
        << seq.name;
  }
}

TEST_F(NoteTracking, ShiftsMoveTheTrackedPitchAtOnceWithoutAGlide)
{
  start(hz(69), 0, false);
  run({{Step::On, 60}, {Step::Spans, 1}});
  set(34, 1.0); // octave +1
  set(35, -2.0); // semitone -2
  set(36, 50.0); // cent +50
  block();
  // Octave +1, semitone -2 and +50 cents move note 60 to 70.5. The first span reaches it because
  // glide is 0.
  EXPECT_NEAR(ctl->tracker(0).advanceGlide(), hz(60 + 12 - 2 + 0.5), 1e-6);
}

TEST_F(NoteTracking, SwitchingNoteModeOffHandsTheTrackedFrequencyToTheSmoothing)
{
  start(1000.0, 0, false);
  // 1000 Hz is pitch 12·log2(1000/440) + 69 ≈ 83.2, and its nearest whole note is 83.
  EXPECT_NEAR(ctl->tracker(0).pitch, 12.0 * std::log2(1000.0 / 440.0) + 69.0, 1e-9); // starts at the cutoff
  EXPECT_EQ(ctl->tracker(0).note, 83);
  run({{Step::On, 45}, {Step::Spans, 1}});
  set(32, 0.0);
  block();
  // With note mode off, the block writes the last tracked frequency into the main cutoff: note 45,
  // which is 110 Hz.
  EXPECT_NEAR(current[0], hz(45), 1e-9);
}

TEST_F(NoteTracking, HundredTwentyEightHeldNotesFitAndTheLastWinsOnRelease)
{
  start(hz(69), 0, false);
  for (int n = 0; n < 128; ++n)
    ctl->handleNote(1, n, true, kTrackerRate);
  EXPECT_EQ(ctl->tracker(0).heldCount, 128);
  ctl->handleNote(1, 127, false, kTrackerRate);
  EXPECT_EQ(ctl->tracker(0).heldCount, 127);
  // Releasing 127 of 128 held notes retargets to the latest note still held, 126. With glide 0 the
  // pitch is there before any span runs.
  EXPECT_NEAR(ctl->tracker(0).pitch, 126.0, 1e-9);
}

TEST_F(NoteTracking, NoteModeOnForcesTheCutoffsCcIntoModulationAndOffReleasesIt)
{
  set(40, 1.0);
  set(48, 0.0);
  set(55, 5.0);
  // Each parameter write reaches the host at once, with no block. Writing 40 forces cutoff
  // parameter 0 into modulation, 48 at 0 releases parameter 4, and 55 sets parameter 4's CC
  // channel to 5.
  EXPECT_EQ(host.forced, std::vector<int>{0});
  EXPECT_EQ(host.released, std::vector<int>{4});
  EXPECT_EQ(host.channels, (std::vector<std::pair<int, int>>{{4, 5}}));
  // The writes to 56 and 31 are refused and return false.
  EXPECT_FALSE(ctl->setParam(56, 1.0));
  EXPECT_FALSE(ctl->setParam(31, 1.0));
}

TEST_F(NoteTracking, CcModulationRampsOverTheGivenSpans)
{
  NoteTracker& t = ctl->tracker(0);
  double out = 0.0;
  for (int i = 0; i < 3; ++i)
    out = t.modulateCutoff(1000.0, 1.0, 6.0);
  // Each call advances the ramp one span. After 3 of 6 spans the depth 1.0 is half applied, giving
  // 1000 · 2^0.5.
  EXPECT_NEAR(out, 1000.0 * std::exp2(0.5), 1e-9); // halfway after 3 of 6 spans
  for (int i = 0; i < 3; ++i)
    out = t.modulateCutoff(1000.0, 1.0, 6.0);
  EXPECT_NEAR(out, 2000.0, 1e-9);
  // The ramp is complete, so 15000 doubles to 30000 and is clamped to 20000.
  EXPECT_EQ(t.modulateCutoff(15000.0, 1.0, 6.0), 20000.0); // clamped
}
