// See GenCommand.h. Main thread.
#include "GenCommand.h"

#include "AudioFileOutput.h"
#include "Numbers.h"
#include "SameFile.h"
#include "Say.h"
#include "OutputFile.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// The options parse fills, with their defaults: 8 seconds at 48 kHz and 120 bpm, the bass line
// rather than a sine (sineHz 0) at half amplitude; out and events stay empty until named.
struct GenOptions
{
  std::string out;
  std::string events;
  double seconds = 8.0;
  double rate = 48000.0;
  double bpm = 120.0;
  double sineHz = 0.0; ///< above 0: a plain sine instead of the bass line
  double amplitude = 0.5;
};

/// The residual of a band-limited step (polyBLEP) at phase t (0..1) for a phase increment dt.
double polyBlep(double t, double dt)
{
  // Just after the wrap (t below dt), t is rescaled to 0..1 over that one increment and the
  // residual rises from -1 to 0; just before it (t above 1 - dt), t is rescaled to -1..0 and the
  // residual rises from 0 to 1, as (t + 1) squared. Elsewhere it is 0, so only the two samples
  // around each jump change.
  if (t < dt)
  {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt)
  {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Equal temperament with note 69 at 440 Hz: note 33, the lowest of the pattern, is 440 / 8 = 55
// Hz.
double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

/// A numeric option of gen with its range, as the refusal states it.
struct NumberOption
{
  const char* name;
  double GenOptions::*value;
  double lo, hi;
  const char* unit;
};
// Each word is matched exactly; its next word must lie within lo .. hi, and the unit is only
// appended to the refusal.
constexpr NumberOption kNumberOptions[] = {
    {"--seconds", &GenOptions::seconds, 0.01, 3600.0, " seconds"},
    {"--rate", &GenOptions::rate, 8000.0, 384000.0, " Hz"},
    {"--bpm", &GenOptions::bpm, 20.0, 400.0, ""},
    {"--sine", &GenOptions::sineHz, 1.0, 100000.0, " Hz"},
    {"--amplitude", &GenOptions::amplitude, 0.0, 1.0, ""},
};

// The words after "gen": each numeric option takes the next word, the first word not starting with
// '-' is the output, and a second such word or any other word is refused. A repeated option keeps
// its last value. The cross-checks run only after all words are read, so the order of the options
// does not matter.
bool parse(int argc, char** argv, GenOptions& o)
{
  for (int i = 0; i < argc; ++i)
  {
    const std::string a = argv[i];
    const NumberOption* number = nullptr;
    for (const NumberOption& option : kNumberOptions)
      if (a == option.name)
        number = &option;
    if (number)
    {
      // When the option is the last word there is no value, and the refusal says so.
      const char* text = i + 1 < argc ? argv[++i] : nullptr;
      if (!text || !parseNumberIn<double>(text, number->lo, number->hi, o.*number->value))
      {
        say(stderr, "korvel-host gen: {} takes {} to {}{}, got {}\n", a, number->lo, number->hi, number->unit,
            text ? text : "no value");
        return false;
      }
    }
    else if (a == "--events" && i + 1 < argc)
      o.events = argv[++i];
    else if (!a.empty() && a[0] != '-' && o.out.empty())
      o.out = a;
    else
    {
      // "--events" only gets here as the last word, with no file after it.
      say(stderr, "korvel-host gen: {} {}\n", a == "--events" ? "no value after" : "bad argument", a);
      return false;
    }
  }
  if (o.out.empty())
  {
    say(stderr, "korvel-host gen: no output file\n");
    return false;
  }
  if (o.events.size() > 0 && o.sineHz > 0.0)
  {
    say(stderr,
        "korvel-host gen: --events writes the notes of the bass line and a sine has none; leave out "
        "--events or --sine\n");
    return false;
  }
  // The default sineHz of 0 always passes, since the rate is at least 8000 Hz.
  if (o.sineHz >= o.rate / 2.0)
  {
    say(stderr, "korvel-host gen: --sine {} Hz is not below half the rate ({} Hz); lower it or raise --rate\n",
        o.sineHz, o.rate / 2.0);
    return false;
  }
  std::string error;
  // A result of 0 means OUT's extension names no format; the reason is then in error.
  if (AudioFileOutput::FormatForName(o.out, error) == 0)
  {
    say(stderr, "korvel-host gen: {}\n", error);
    return false;
  }
  // The output and the events file are checked against each other as paths, and the clash message
  // is the refusal.
  if (const auto clash = sameFileClash({{"the output", o.out}, {"--events", o.events}}))
  {
    say(stderr, "korvel-host gen: {}\n", *clash);
    return false;
  }
  return true;
}

/// The signal, written block by block: a plain sine, or the bass line with its notes as events.
class Generator
{
public:
  // Keeps a reference to the options, so they must outlive it. One step is an eighth note: at 120
  // bpm, 60 / 120 / 2 = 0.25 s.
  explicit Generator(const GenOptions& o)
    : mO(o),
      mStep(60.0 / o.bpm / 2.0) // eighth notes
  {}

  /// The next frames, interleaved stereo.
  void Fill(float* interleaved, size_t frames)
  {
    // The frame counter carries over between calls, so t is the time from the start of the file
    // and not of the block.
    for (size_t k = 0; k < frames; ++k, ++mFrame)
    {
      const double t = static_cast<double>(mFrame) / mO.rate;
      const auto value =
          static_cast<float>(mO.sineHz > 0.0 ? mO.amplitude * std::sin(2.0 * std::numbers::pi * mO.sineHz * t)
                                             : mO.amplitude * bassLine(t));
      // Both channels get the same sample.
      interleaved[2 * k] = interleaved[2 * k + 1] = value;
    }
  }

  /// The notes of the bass line as an event file for render.
  std::string Events() const
  {
    std::string events = "# korvel-host gen: the notes of the bass line\n";
    // One note-on at each step start and its note-off at 0.8 of the step, for every step that
    // starts before the end. For 8 seconds at 120 bpm that is 32 steps and 64 lines. The last
    // note-off may fall after the end.
    for (size_t n = 0; static_cast<double>(n) * mStep < mO.seconds; ++n)
    {
      const int note = kPattern[n % std::size(kPattern)];
      // Six decimals put each time to the microsecond, as readEventFile reads it back.
      events += fmt::format("{:.6f} note-on {} 100\n", static_cast<double>(n) * mStep, note);
      events += fmt::format("{:.6f} note-off {}\n", static_cast<double>(n) * mStep + kGate * mStep, note);
    }
    return events;
  }

private:
  // The MIDI notes of the 16 steps, repeated for as long as the signal runs.
  static constexpr int kPattern[] = {33, 33, 45, 33, 36, 33, 31, 38, 33, 33, 45, 40, 43, 40, 38, 36};
  static constexpr double kGate = 0.8; ///< of a step

  /// A band-limited saw of the step's note at time t, 2 ms attack, 10 ms release after the gate.
  double bassLine(double t)
  {
    // The step t falls in and the time since that step began.
    const auto index = static_cast<size_t>(t / mStep);
    const double inStep = t - static_cast<double>(index) * mStep;
    const double dt = noteHz(kPattern[index % std::size(kPattern)]) / mO.rate;
    // The attack reaches 1 after 2 ms; the release holds 1 until the gate at 0.8 of the step, then
    // falls to 0 over 10 ms. At 0.25 s steps, a note sounds from 0 to 0.2 s and is silent from
    // 0.21 s to the next step.
    const double env = std::min(inStep / 0.002, 1.0) * std::clamp(1.0 - (inStep - kGate * mStep) / 0.01, 0.0, 1.0);
    // The naive saw 2 * phase - 1 with the jump at the wrap smoothed. The phase runs on across
    // note changes, and only its increment changes.
    const double saw = 2.0 * mPhase - 1.0 - polyBlep(mPhase, dt);
    mPhase += dt;
    if (mPhase >= 1.0)
      mPhase -= 1.0;
    return env * saw;
  }

  const GenOptions& mO;
  const double mStep;
  double mPhase = 0.0;
  // A 64-bit count, because an hour at 384 kHz is over a billion frames.
  int64_t mFrame = 0;
};

} // namespace

const char* genUsage()
{
  return "  korvel-host gen OUT.wav [--seconds S] [--rate HZ] [--bpm BPM] [--events FILE]\n"
         "         [--sine HZ] [--amplitude A]\n"
         "         writes a stereo saw bass line in eighth notes (and, with --events, its notes as an\n"
         "         event file for render), or with --sine a plain sine below half the rate; the format\n"
         "         follows OUT's extension as for render\n";
}

// Exit code 2 for bad arguments, 1 when a file cannot be written, and 0 when done.
int runGenCommand(int argc, char** argv)
{
  GenOptions o;
  if (!parse(argc, argv, o))
    return 2;
  std::string error;
  const auto fail = [&error] {
    say(stderr, "korvel-host gen: {}\n", error);
    return 1;
  };
  // Both files found writable before either is written.
  std::string eventsTarget;
  // outputTarget checks that the events path can be written and fills in the file it resolves to.
  // It runs before any audio is written, so a bad events path leaves no audio file.
  if (!o.events.empty() && !outputTarget(o.events, eventsTarget, error))
    return fail();
  // Truncated to whole frames: 0.01 s at 8000 Hz is 80 frames.
  const auto frames = static_cast<int64_t>(o.seconds * o.rate);
  const auto out = AudioFileOutput::Create(o.out, static_cast<int>(o.rate), 2, frames, error);
  if (!out)
    return fail();
  // Streamed: an hour at the highest rate is gigabytes of samples.
  Generator generator(o);
  constexpr int64_t kBlock = 4096;
  std::vector<float> block(2 * kBlock);
  // The last block is shorter. For 10000 frames the blocks are 4096, 4096 and 1808.
  for (int64_t done = 0; done < frames; done += kBlock)
  {
    const int64_t n = std::min(kBlock, frames - done);
    generator.Fill(block.data(), static_cast<size_t>(n));
    if (!out->Write(block.data(), n, error))
      return fail();
  }
  if (!out->Commit(error))
    return fail();
  // The events are written only after the audio is committed. If this write fails, the audio file
  // stays, and errno is what the failed write left.
  if (!o.events.empty() && !writeWholeFile(eventsTarget, generator.Events()))
  {
    error = fmt::format("cannot write {}: {}", o.events, std::strerror(errno));
    return fail();
  }
  return 0;
}
