// See GenCommand.h. Main thread.
#include "GenCommand.h"

#include "AudioFileOutput.h"
#include "Numbers.h"
#include "SameFile.h"
#include "framework/os/AtomicFileWrite.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{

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

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

/// A numeric option of gen with its range, as the refusal states it.
struct NumberOption
{
  const char* name;
  double GenOptions::*value;
  double lo, hi;
  const char* unit;
};
constexpr NumberOption kNumberOptions[] = {
    {"--seconds", &GenOptions::seconds, 0.01, 3600.0, " seconds"},
    {"--rate", &GenOptions::rate, 8000.0, 384000.0, " Hz"},
    {"--bpm", &GenOptions::bpm, 20.0, 400.0, ""},
    {"--sine", &GenOptions::sineHz, 1.0, 100000.0, " Hz"},
    {"--amplitude", &GenOptions::amplitude, 0.0, 1.0, ""},
};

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
      const char* text = i + 1 < argc ? argv[++i] : nullptr;
      if (!text || !parseNumberIn<double>(text, number->lo, number->hi, o.*number->value))
      {
        fmt::print(stderr, "korvel-host gen: {} takes {} to {}{}, got {}\n", a, number->lo, number->hi, number->unit,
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
      fmt::print(stderr, "korvel-host gen: {} {}\n", a == "--events" ? "no value after" : "bad argument", a);
      return false;
    }
  }
  if (o.out.empty())
  {
    fmt::print(stderr, "korvel-host gen: no output file\n");
    return false;
  }
  std::string error;
  if (AudioFileOutput::FormatForName(o.out, error) == 0)
  {
    fmt::print(stderr, "korvel-host gen: {}\n", error);
    return false;
  }
  if (const auto clash = sameFileClash({{"the output", o.out}, {"--events", o.events}}))
  {
    fmt::print(stderr, "korvel-host gen: {}\n", *clash);
    return false;
  }
  return true;
}

} // namespace

const char* genUsage()
{
  return "  korvel-host gen OUT.wav [--seconds S] [--rate HZ] [--bpm BPM] [--events FILE]\n"
         "         [--sine HZ] [--amplitude A]\n"
         "         writes a stereo saw bass line in eighth notes (and, with --events, its notes as an\n"
         "         event file for render), or with --sine a plain sine; the format follows OUT's\n"
         "         extension as for render\n";
}

int runGenCommand(int argc, char** argv)
{
  GenOptions o;
  if (!parse(argc, argv, o))
    return 2;
  const auto frames = static_cast<size_t>(o.seconds * o.rate);
  std::vector<float> samples(frames * 2);
  std::string events = "# korvel-host gen: the notes of the bass line\n";

  if (o.sineHz > 0.0)
  {
    for (size_t i = 0; i < frames; ++i)
      samples[2 * i] = samples[2 * i + 1] = static_cast<float>(
          o.amplitude * std::sin(2.0 * std::numbers::pi * o.sineHz * static_cast<double>(i) / o.rate));
  }
  else
  {
    static constexpr int kPattern[] = {33, 33, 45, 33, 36, 33, 31, 38, 33, 33, 45, 40, 43, 40, 38, 36};
    const double step = 60.0 / o.bpm / 2.0; // eighth notes
    const double gate = 0.8 * step;
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
      const double t = static_cast<double>(i) / o.rate;
      const auto index = static_cast<size_t>(t / step);
      const double inStep = t - static_cast<double>(index) * step;
      const double dt = noteHz(kPattern[index % std::size(kPattern)]) / o.rate;
      // 2 ms attack, 10 ms release after the gate.
      const double env = std::min(inStep / 0.002, 1.0) * std::clamp(1.0 - (inStep - gate) / 0.01, 0.0, 1.0);
      const double saw = 2.0 * phase - 1.0 - polyBlep(phase, dt);
      samples[2 * i] = samples[2 * i + 1] = static_cast<float>(o.amplitude * env * saw);
      phase += dt;
      if (phase >= 1.0)
        phase -= 1.0;
    }
    for (size_t n = 0; static_cast<double>(n) * step < o.seconds; ++n)
    {
      const int note = kPattern[n % std::size(kPattern)];
      events += fmt::format("{:.6f} note-on {} 100\n", static_cast<double>(n) * step, note);
      events += fmt::format("{:.6f} note-off {}\n", static_cast<double>(n) * step + gate, note);
    }
  }

  std::string error;
  const auto out = AudioFileOutput::Create(o.out, static_cast<int>(o.rate), 2, error);
  if (!out || !out->Write(samples.data(), static_cast<sf_count_t>(frames), error) || !out->Commit(error))
  {
    fmt::print(stderr, "korvel-host gen: {}\n", error);
    return 1;
  }
  if (!o.events.empty() && o.sineHz <= 0.0 && !WriteFileAtomically(o.events, events))
  {
    fmt::print(stderr, "korvel-host gen: cannot write {}\n", o.events);
    return 1;
  }
  return 0;
}
