// See RenderCommand.h. Loads the CLAP module, sets the parameters, and runs the input file through
// the plug-in block by block with the timed events, all on the main thread. The plug-in runs at the
// input file's sample rate and the output keeps it (no resampling); the output is shifted by the
// plug-in's reported latency so that it lines up with the input, unless --keep-latency is given.
#include "RenderCommand.h"

#include "AudioFileOutput.h"
#include "AudioHeader.h"
#include "EventFile.h"
#include "InputFile.h"
#include "ModulePath.h"
#include "Numbers.h"
#include "ParamNames.h"
#include "PresetLoad.h"
#include "SameFile.h"
#include "Say.h"
#include "StateFile.h"
#include "TextMatch.h"
#include "framework/clap/ClapControllerAbi.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

/// One parameter setting before the render, with the option that asked for it (for messages).
struct Setting
{
  std::string name, text;
  std::string option;
};

struct RenderOptions
{
  std::string in, out, module, events, preset;
  std::string loadState, saveState; ///< state files read before the render, written after it
  std::vector<Setting> sets;
  int blockSize = 512;
  double tailSeconds = 0.5;
  bool keepLatency = false;
  bool quiet = false;
};

/// One option of render: its word, whether a value follows it, and what it does with that value
/// (false when it refuses it, having said why).
struct RenderOption
{
  const char* name;
  bool takesValue;
  bool (*take)(const std::string& value, RenderOptions& o);
};

/// A parameter setting as NAME=VALUE.
bool takeSet(const std::string& s, RenderOptions& o)
{
  const size_t eq = s.find('=');
  if (eq == std::string::npos || eq == 0)
  {
    say(stderr, "korvel-host render: --set wants NAME=VALUE, got {}\n", s);
    return false;
  }
  o.sets.push_back({s.substr(0, eq), s.substr(eq + 1), fmt::format("--set \"{}\"", s)});
  return true;
}

/// The morph position as X,Y in 0..1.
bool takeMorph(const std::string& s, RenderOptions& o)
{
  const size_t comma = s.find(',');
  double x = 0.0, y = 0.0;
  if (comma == std::string::npos || !parseNumberIn(std::string_view(s).substr(0, comma), 0.0, 1.0, x) ||
      !parseNumberIn(std::string_view(s).substr(comma + 1), 0.0, 1.0, y))
  {
    say(stderr, "korvel-host render: --morph wants X,Y (each 0 to 1), got {}\n", s);
    return false;
  }
  const std::string option = "--morph " + s;
  o.sets.push_back({"par_morph_x", s.substr(0, comma), option});
  o.sets.push_back({"par_morph_y", s.substr(comma + 1), option});
  return true;
}

bool takeOversampling(const std::string& f, RenderOptions& o)
{
  if (f != "1" && f != "2" && f != "4" && f != "8")
  {
    say(stderr, "korvel-host render: --oversampling takes 1, 2, 4 or 8\n");
    return false;
  }
  o.sets.push_back({"par_oversampling", f + "x", "--oversampling " + f});
  return true;
}

bool takeBlock(const std::string& v, RenderOptions& o)
{
  if (parseNumberIn(v, 1, 65536, o.blockSize))
    return true;
  say(stderr, "korvel-host render: --block takes 1 to 65536 frames, got {}\n", v);
  return false;
}

bool takeTail(const std::string& v, RenderOptions& o)
{
  if (parseNumberIn(v, 0.0, 600.0, o.tailSeconds))
    return true;
  say(stderr, "korvel-host render: --tail takes 0 to 600 seconds, got {}\n", v);
  return false;
}

constexpr RenderOption kRenderOptions[] = {
    {"--module", true, [](const std::string& v, RenderOptions& o) { return o.module = v, true; }},
    {"--events", true, [](const std::string& v, RenderOptions& o) { return o.events = v, true; }},
    {"--preset", true, [](const std::string& v, RenderOptions& o) { return o.preset = v, true; }},
    {"--load-state", true, [](const std::string& v, RenderOptions& o) { return o.loadState = v, true; }},
    {"--save-state", true, [](const std::string& v, RenderOptions& o) { return o.saveState = v, true; }},
    {"--set", true, takeSet},
    {"--morph", true, takeMorph},
    {"--oversampling", true, takeOversampling},
    {"--block", true, takeBlock},
    {"--tail", true, takeTail},
    {"--keep-latency", false, [](const std::string&, RenderOptions& o) { return o.keepLatency = true; }},
    {"--quiet", false, [](const std::string&, RenderOptions& o) { return o.quiet = true; }},
};

bool parse(int argc, char** argv, const std::string& defaultModulePath, RenderOptions& o)
{
  std::vector<std::string> files;
  for (int i = 0; i < argc; ++i)
  {
    const std::string a = argv[i];
    const RenderOption* option = nullptr;
    for (const RenderOption& candidate : kRenderOptions)
      if (a == candidate.name)
        option = &candidate;
    if (option && (!option->takesValue || i + 1 < argc))
    {
      if (!option->take(option->takesValue ? argv[++i] : "", o))
        return false;
    }
    else if (!option && !a.empty() && a[0] != '-')
      files.push_back(a);
    else
    {
      say(stderr, "korvel-host render: {} {}\n", option ? "no value after" : "unknown option", a);
      return false;
    }
  }
  if (files.size() != 2)
  {
    say(stderr, "korvel-host render: needs IN and OUT files (korvel-host render --help)\n");
    return false;
  }
  o.in = files[0];
  o.out = files[1];
  std::string error;
  if (AudioFileOutput::FormatForName(o.out, error) == 0)
  {
    say(stderr, "korvel-host render: {}\n", error);
    return false;
  }
  // A slip that names one file twice would replace a file the render reads or writes.
  const bool presetFile = o.preset.size() > 4 && equalsIgnoringCase(o.preset.substr(o.preset.size() - 4), ".fxp");
  if (const auto clash = sameFileClash(
          {{"the input", o.in},
           {"the output", o.out},
           {"--events", o.events},
           {"--load-state", o.loadState},
           {"--save-state", o.saveState},
           {"--preset", presetFile ? o.preset : std::string()},
           {o.module.empty() ? "the module" : "--module", o.module.empty() ? defaultModulePath : o.module}}))
  {
    say(stderr, "korvel-host render: {}\n", *clash);
    return false;
  }
  return true;
}

struct SndFile
{
  SNDFILE* file = nullptr;
  ~SndFile()
  {
    if (file)
      sf_close(file);
  }
};

/// A parameter change at a frame of the render (the settings before it at frame -1).
struct Change
{
  int64_t frame;
  clap_id id;
  double value;
  std::string origin; ///< the option or event line, for messages
};

/// Finds a setting or event that the morph makes ineffective: a value of a parameter the morph
/// drives while the morph stays on to the end, or a morph position while it stays off to the end.
/// morphOn: the switch before the settings; morphPlays: whether the morph is on at any time of the
/// render. presetGiven names --preset as the reason the morph is off.
std::optional<std::string> morphConflict(const std::vector<Change>& changes, bool morphOn, bool presetGiven,
                                         bool& morphPlays)
{
  const clap_id active = paramIdOfKey("par_morph_active"), x = paramIdOfKey("par_morph_x"),
                y = paramIdOfKey("par_morph_y");
  // The switch in effect for each change. The settings apply at once, before the render: the
  // switch they leave behind counts for each of them.
  std::vector<char> on(changes.size());
  size_t settings = 0;
  for (; settings < changes.size() && changes[settings].frame < 0; ++settings)
    if (changes[settings].id == active)
      morphOn = changes[settings].value >= 0.5;
  const bool startOn = morphOn;
  morphPlays = startOn;
  for (size_t i = 0; i < changes.size(); ++i)
  {
    if (i >= settings && changes[i].id == active)
      morphOn = changes[i].value >= 0.5;
    on[i] = i < settings ? startOn : morphOn;
    morphPlays = morphPlays || on[i];
  }
  // Whether the morph is off (on) at some change after each one; the first conflict is reported.
  std::vector<char> offLater(changes.size() + 1), onLater(changes.size() + 1);
  for (size_t i = changes.size(); i-- > 0;)
  {
    const bool last = i + 1 == changes.size();
    offLater[i] = !last && (offLater[i + 1] || !on[i + 1]);
    onLater[i] = !last && (onLater[i + 1] || on[i + 1]);
  }
  for (size_t i = 0; i < changes.size(); ++i)
  {
    const Change& c = changes[i];
    if (morphDrivesParam(c.id) && on[i] && !offLater[i])
      return fmt::format("{} changes nothing: the morph is on and drives that parameter to the end of the render; "
                         "switch the morph off first with --set \"morph active=off\", or load a sound with --preset",
                         c.origin);
    if ((c.id == x || c.id == y) && !on[i] && !onLater[i])
      return fmt::format("{} changes nothing: the morph is off{} to the end of the render; switch it on with "
                         "--set \"morph active=on\"{}",
                         c.origin, presetGiven ? " (--preset switches it off)" : "",
                         presetGiven ? " or leave out --preset" : "");
  }
  return std::nullopt;
}

/// Says that the render plays the random start sounds of a new instance's morph points, which is
/// the one thing that makes two runs of one command differ, and what makes it repeatable: points
/// with saved sounds, or (when only the new instance's default switched the morph on) the morph off.
void warnOfRandomSounds(const std::vector<Change>& changes)
{
  const clap_id active = paramIdOfKey("par_morph_active");
  const bool switchedOn =
      std::any_of(changes.begin(), changes.end(), [&](const Change& c) { return c.id == active && c.value >= 0.5; });
  say(stderr,
      "korvel-host render: the morph plays the random start sounds of a new instance's points, so this render "
      "differs from run to run; to repeat it, save the state once with --save-state FILE and give --load-state "
      "FILE (or --preset a user preset that holds the points){}\n",
      switchedOn ? "" : ", or switch the morph off with --preset NAME or --set \"morph active=off\"");
}

/// The input file, open, with its frame count, rate and channel count.
struct Input
{
  SndFile file;
  SF_INFO info{};
};

/// The bytes of one frame where every frame takes the same (whole-number, float, A-law and mu-law
/// samples), else 0.
int64_t fixedFrameBytes(const SF_INFO& info)
{
  int64_t sample = 0;
  switch (info.format & SF_FORMAT_SUBMASK)
  {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: sample = 1; break;
    case SF_FORMAT_PCM_16: sample = 2; break;
    case SF_FORMAT_PCM_24: sample = 3; break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: sample = 4; break;
    case SF_FORMAT_DOUBLE: sample = 8; break;
    default: break;
  }
  return sample * info.channels;
}

/// The frames the audio file open at fd holds: the count libsndfile gives where the file's length
/// bounds it (samples of a fixed size), else those it decodes reading the file to its end (a FLAC
/// file from a pipe counts none, an Ogg file's count may be wrong). A read that fails part way
/// ends the count, with libsndfile's reason in failure, as does a file of which nothing decodes
/// though it counts frames or leaves their count open. -1 when libsndfile cannot open the file.
int64_t framesHeld(int fd, int64_t size, std::string& failure)
{
  SF_INFO info{};
  SndFile file;
  file.file = openFromStart(fd, info);
  if (!file.file)
    return -1;
  const int64_t frameBytes = fixedFrameBytes(info);
  if (frameBytes > 0 && info.frames >= 0 && info.frames <= size / frameBytes)
    return info.frames;
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> buffer(static_cast<size_t>(kBlock * info.channels));
  // A count that the file bears out (its last frame read, and none after it) is taken as it is,
  // without decoding the whole file; otherwise the decoding starts again from the start.
  const sf_count_t count = info.frames;
  if (count > 0 && count != SF_COUNT_MAX && info.seekable)
  {
    if (sf_seek(file.file, count - 1, SEEK_SET) == count - 1 && sf_readf_float(file.file, buffer.data(), 2) == 1)
      return count;
    sf_close(file.file);
    file.file = openFromStart(fd, info);
    if (!file.file)
      return -1;
  }
  int64_t frames = 0;
  for (sf_count_t got = 0; (got = sf_readf_float(file.file, buffer.data(), kBlock)) > 0;)
    frames += got;
  if (sf_error(file.file) != SF_ERR_NO_ERROR)
    failure = sf_strerror(file.file);
  else if (frames == 0 && info.frames != 0) // an Ogg file cut short: its length open, nothing decodes
    failure = "no sound can be read from it";
  return frames;
}

/// Opens the input: a mono or stereo file at 8000 to 384000 Hz, with the frames it holds in
/// in.info.frames. Says when the file holds less sound than its header counts (a file cut short)
/// or a read fails part way: the render reads the frames before that. False with the reason in
/// error.
bool openInput(const std::string& path, Input& in, std::string& error)
{
  InputFile file;
  std::string reason;
  if (!file.Open(path, reason))
  {
    error = fmt::format("cannot read {}: {}", path, reason);
    return false;
  }
  const HeaderLength header = readHeaderLength(file.Fd(), file.Size());
  std::string failure;
  const int64_t held = framesHeld(file.Fd(), file.Size(), failure);
  if (held >= 0 && ::lseek(file.Fd(), 0, SEEK_SET) == 0)
    in.file.file = sf_open_fd(file.Fd(), SFM_READ, &in.info, SF_TRUE);
  if (in.file.file)
    file.Release(); // libsndfile closes it
  if (!in.file.file)
    error = fmt::format("cannot read {}: {}", path, sf_strerror(nullptr));
  else if (in.info.channels < 1 || in.info.channels > 2)
    error = fmt::format("{} has {} channels; mono and stereo files are supported", path, in.info.channels);
  else if (in.info.samplerate < 8000 || in.info.samplerate > 384000)
    error = fmt::format("{} has a sample rate of {} Hz; 8000 to 384000 Hz are supported", path, in.info.samplerate);
  else if (held == 0 && !failure.empty())
    error = fmt::format("cannot read {}: {} (a file cut short or damaged?)", path, failure);
  else if (held == 0 && header.uncountedBytes > 0)
    error = fmt::format("{} says its sound is 0 bytes long, yet {} bytes follow where it starts (a file whose writer "
                        "did not finish it?), so where its sound ends is unknown",
                        path, header.uncountedBytes);
  else
  {
    in.info.frames = held;
    const double rate = in.info.samplerate;
    if (!failure.empty())
      say(stderr,
          "korvel-host render: {} cannot be read past {:.3f} s ({}); the file is cut short or damaged there, and the "
          "render reads the {} frames before it\n",
          path, static_cast<double>(held) / rate, failure, held);
    else if (header.frames && held < *header.frames)
      say(stderr,
          "korvel-host render: {} holds less sound than its header says ({} of {} frames: a file cut short?); the "
          "render reads the {} frames present\n",
          path, held, *header.frames, held);
    return true;
  }
  return false;
}

/// The module and its first plug-in (declared in this order, so the plug-in is destroyed first).
struct Hosted
{
  std::unique_ptr<ClapModule> module;
  std::unique_ptr<ClapHostedPlugin> plugin;
};

/// Loads the module at path and creates its first plug-in. False with the reason in error.
bool loadPlugin(const std::string& path, Hosted& hosted, std::string& error)
{
  hosted.module = ClapModule::Load(path, error);
  if (!hosted.module)
    return false;
  if (hosted.module->PluginCount() < 1)
  {
    error = "the module offers no plug-in";
    return false;
  }
  hosted.plugin = ClapHostedPlugin::Create(*hosted.module, hosted.module->Descriptor(0)->id, error);
  return hosted.plugin != nullptr;
}

/// Switches the morph off (it otherwise keeps presets for its points) and loads the preset. A user
/// preset or preset file brings its own morph switch and points.
LoadedPreset loadPresetWithMorphOff(ClapHostedPlugin& plugin, const std::string& preset, std::string& error)
{
  ClapInputEventList morphOff;
  morphOff.AddParamValue(0, paramIdOfKey("par_morph_active"), 0.0);
  ClapOutputEventList unused;
  plugin.Flush(morphOff, unused);
  return loadPresetIntoPlugin(plugin, preset, error);
}

/// One event of the events file at its frame; a parameter event with its resolved id and value.
struct Timed
{
  int64_t frame;
  const RenderEvent* event;
  clap_id id;
  double value;
};

/// The settings (frame -1, in option order) and then the parameter events as changes, and every
/// event at its frame, resolved up front so that a bad name stops the render before it starts.
/// False with the reason in error.
bool resolveChanges(const RenderOptions& o, const ParamResolver& params, const std::vector<RenderEvent>& events,
                    double rate, std::vector<Change>& changes, std::vector<Timed>& timed, std::string& error)
{
  for (const Setting& set : o.sets)
  {
    const auto resolved = params.resolve(set.name, set.text, error);
    if (!resolved)
      return false;
    changes.push_back({-1, resolved->first, resolved->second, set.option});
  }
  for (const RenderEvent& e : events)
  {
    Timed t{static_cast<int64_t>(std::llround(e.seconds * rate)), &e, 0, 0.0};
    if (e.kind == RenderEvent::Kind::Param)
    {
      const auto resolved = params.resolve(e.param, e.text, error);
      if (!resolved)
      {
        error = fmt::format("{}:{}: {}", o.events, e.line, error);
        return false;
      }
      t.id = resolved->first;
      t.value = resolved->second;
      changes.push_back({t.frame, t.id, t.value, fmt::format("{}:{} ({} {})", o.events, e.line, e.param, e.text)});
    }
    timed.push_back(t);
  }
  return true;
}

/// Applies the first `settings` changes (those of the options) at once, before activation, so that
/// the latency of the oversampling is known from the start.
void applySettings(ClapHostedPlugin& plugin, const std::vector<Change>& changes, size_t settings)
{
  ClapInputEventList setup;
  for (size_t i = 0; i < settings; ++i)
    setup.AddParamValue(0, changes[i].id, changes[i].value);
  ClapOutputEventList ignored;
  plugin.Flush(setup, ignored);
}

/// The render's buffers: one block of the input and output channels, and an interleaved block
/// for the files.
struct Buffers
{
  explicit Buffers(uint32_t block)
    : interleaved(static_cast<size_t>(block) * 2),
      inL(block),
      inR(block),
      outL(block),
      outR(block)
  {}
  Buffers(const Buffers&) = delete; // inputs and outputs point into this object's vectors
  Buffers& operator=(const Buffers&) = delete;
  std::vector<float> interleaved;
  std::vector<float> inL, inR, outL, outR;
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {outL.data(), outR.data()};
};

/// The next n input frames into inL and inR (a mono file into both), zeros past its end. False
/// with the reason in error when the file gives fewer frames than it held when opened (it shrank
/// or a read failed).
bool readInputBlock(Input& in, const std::string& path, int64_t start, uint32_t n, Buffers& b, std::string& error)
{
  std::fill(b.inL.begin(), b.inL.end(), 0.0f);
  std::fill(b.inR.begin(), b.inR.end(), 0.0f);
  if (start >= in.info.frames)
    return true;
  const int channels = in.info.channels;
  const sf_count_t wanted = std::min<sf_count_t>(n, in.info.frames - start);
  const sf_count_t got = sf_readf_float(in.file.file, b.interleaved.data(), wanted);
  for (sf_count_t i = 0; i < got; ++i)
  {
    b.inL[static_cast<size_t>(i)] = b.interleaved[static_cast<size_t>(i * channels)];
    b.inR[static_cast<size_t>(i)] = b.interleaved[static_cast<size_t>(i * channels + channels - 1)];
  }
  if (got == wanted)
    return true;
  const double rate = in.info.samplerate;
  const std::string reason = sf_error(in.file.file) != SF_ERR_NO_ERROR ? sf_strerror(in.file.file)
                                                                       : "the file is shorter than when it was opened";
  error = fmt::format("cannot read {} past {:.3f} s of its {:.3f} s: {}", path, static_cast<double>(start + got) / rate,
                      static_cast<double>(in.info.frames) / rate, reason);
  return false;
}

/// Adds the events before frame start + n, from timed[next] on, to the block's list at their
/// offsets in the block (an event due earlier at offset 0); next moves past them.
void addBlockEvents(const std::vector<Timed>& timed, size_t& next, int64_t start, uint32_t n, ClapInputEventList& list)
{
  for (; next < timed.size() && timed[next].frame < start + n; ++next)
  {
    const Timed& t = timed[next];
    const auto time = static_cast<uint32_t>(std::max<int64_t>(t.frame - start, 0));
    const RenderEvent& e = *t.event;
    const auto channel = static_cast<int16_t>(e.channel - 1);
    switch (e.kind)
    {
      case RenderEvent::Kind::NoteOn:
        list.AddNoteOn(time, channel, static_cast<int16_t>(e.number), e.value / 127.0);
        break;
      case RenderEvent::Kind::NoteOff: list.AddNoteOff(time, channel, static_cast<int16_t>(e.number)); break;
      case RenderEvent::Kind::ControlChange:
        list.AddMidi(time, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(e.number),
                     static_cast<uint8_t>(e.value));
        break;
      case RenderEvent::Kind::Param: list.AddParamValue(time, t.id, t.value); break;
    }
  }
}

/// Where the render stands: the output frames to write, those written and the time spent in the
/// plug-in's process calls.
struct Progress
{
  int64_t outputFrames = 0;
  int64_t written = 0;
  double processSeconds = 0.0;
  float peak = 0.0f; ///< the largest magnitude written
};

/// Writes the block's output after dropping the first latency frames of the render, so that the
/// output lines up with the input, and no more than the output's length. False with the reason.
bool writeOutputBlock(AudioFileOutput& out, int channels, int64_t latency, int64_t start, uint32_t n, Buffers& b,
                      Progress& progress, std::string& error)
{
  const int64_t skip = std::clamp<int64_t>(latency - start, 0, n);
  const int64_t keep = std::min<int64_t>(n - skip, progress.outputFrames - progress.written);
  for (int64_t i = 0; i < keep; ++i)
  {
    const auto src = static_cast<size_t>(skip + i);
    b.interleaved[static_cast<size_t>(i * channels)] = b.outL[src];
    progress.peak = std::max(progress.peak, std::abs(b.outL[src]));
    if (channels == 2)
    {
      b.interleaved[static_cast<size_t>(i * 2 + 1)] = b.outR[src];
      progress.peak = std::max(progress.peak, std::abs(b.outR[src]));
    }
  }
  if (keep > 0 && !out.Write(b.interleaved.data(), keep, error))
    return false;
  progress.written += std::max<int64_t>(keep, 0);
  return true;
}

/// The frames of one process call are cut at every multiple of this, and at each parameter
/// event: the plug-in takes a parameter change at the start of a call, and its smoothing and
/// quiet detection follow the calls, so calls cut the same way whatever --block is (from this
/// size up) give the same render, with each change from its own frame.
constexpr int64_t kCallGridFrames = 64;

/// The end of the process call that starts at start: the next multiple of the grid (the grid
/// being --block where that is smaller), the frame of the next parameter event after start, or
/// the end of the render.
int64_t callEnd(int64_t start, int64_t grid, const std::vector<Timed>& timed, size_t nextEvent, int64_t totalFrames)
{
  int64_t end = std::min((start / grid + 1) * grid, totalFrames);
  for (size_t i = nextEvent; i < timed.size() && timed[i].frame < end; ++i)
    if (timed[i].event->kind == RenderEvent::Kind::Param && timed[i].frame > start)
      return timed[i].frame;
  return end;
}

/// Runs the input and then silence through the active plug-in call by call, with the timed
/// events, and writes the output; shows the progress on a terminal (showProgress). False with the
/// reason in error.
bool renderBlocks(ClapHostedPlugin& plugin, Input& in, const std::string& inPath, AudioFileOutput& out,
                  const std::vector<Timed>& timed, uint32_t block, int64_t latency, bool showProgress,
                  Progress& progress, std::string& error)
{
  const double rate = in.info.samplerate;
  const int64_t totalFrames = progress.outputFrames + latency;
  const int64_t grid = std::min<int64_t>(kCallGridFrames, block);
  Buffers buffers(block);
  ClapInputEventList blockEvents;
  ClapOutputEventList blockOut;
  size_t nextEvent = 0;
  auto lastShown = std::chrono::steady_clock::now();
  for (int64_t start = 0; start < totalFrames;)
  {
    const int64_t end = callEnd(start, grid, timed, nextEvent, totalFrames);
    const auto n = static_cast<uint32_t>(end - start);
    if (!readInputBlock(in, inPath, start, n, buffers, error))
      return false;
    blockEvents.Clear();
    blockOut.Clear();
    addBlockEvents(timed, nextEvent, start, n, blockEvents);

    const auto before = std::chrono::steady_clock::now();
    if (plugin.Process(buffers.inputs, 2, buffers.outputs, 2, n, blockEvents, blockOut, start) == CLAP_PROCESS_ERROR)
    {
      error = "the plug-in reported a processing error";
      return false;
    }
    const auto after = std::chrono::steady_clock::now();
    progress.processSeconds += std::chrono::duration<double>(after - before).count();

    if (!writeOutputBlock(out, in.info.channels, latency, start, n, buffers, progress, error))
      return false;
    if (showProgress && after - lastShown > std::chrono::milliseconds(200))
    {
      lastShown = after;
      say(stderr, "\rrendering {:3d}%  {:.1f} s of {:.1f} s", static_cast<int>(100 * end / totalFrames),
          static_cast<double>(end) / rate, static_cast<double>(totalFrames) / rate);
    }
    start = end;
  }
  return true;
}

/// Says which events come at or after the end of the output (the input and --tail) and so are
/// not heard.
void warnOfLateEvents(const RenderOptions& o, const std::vector<Timed>& timed, int64_t outputFrames, double rate)
{
  const auto late = std::find_if(timed.begin(), timed.end(), [&](const Timed& t) { return t.frame >= outputFrames; });
  if (late == timed.end())
    return;
  say(stderr,
      "korvel-host render: {} event{} of {} from line {} ({:.3f} s) {} after the end of the output at {:.3f} s "
      "(the input and --tail {}) and {} not heard; a longer --tail plays them\n",
      timed.end() - late, timed.end() - late == 1 ? "" : "s", o.events, late->event->line, late->event->seconds,
      timed.end() - late == 1 ? "comes" : "come", static_cast<double>(outputFrames) / rate, o.tailSeconds,
      timed.end() - late == 1 ? "is" : "are");
}

/// Says which cc events do nothing because no controller binding answers them.
void warnOfUnboundControllers(const ClapHostedPlugin& plugin, const RenderOptions& o, const std::vector<Timed>& timed)
{
  const clap_plugin_t& p = plugin.Plugin();
  const auto* controllers = static_cast<const yarvo_plugin_controllers_t*>(p.get_extension(&p, YARVO_EXT_CONTROLLERS));
  if (!controllers)
    return;
  const RenderEvent* first = nullptr;
  size_t count = 0;
  for (const Timed& t : timed)
  {
    const RenderEvent& e = *t.event;
    if (e.kind == RenderEvent::Kind::ControlChange &&
        !controllers->acts(&p, static_cast<uint8_t>(e.number), static_cast<uint8_t>(e.channel)))
    {
      first = first ? first : &e;
      ++count;
    }
  }
  if (!first)
    return;
  // A controller bound on other channels than the event's: name them, as learning it again would
  // not help.
  std::string boundOn;
  for (uint8_t channel = 1; channel <= 16; ++channel)
    if (controllers->acts(&p, static_cast<uint8_t>(first->number), channel))
      boundOn += (boundOn.empty() ? "" : ", ") + std::to_string(channel);
  if (!boundOn.empty())
    say(stderr,
        "korvel-host render: {} cc event{} of {} from line {} (controller {} on channel {}) {} nothing: "
        "controller {} is bound on channel {} only; send the events there or change the binding's channel\n",
        count, count == 1 ? "" : "s", o.events, first->line, first->number, first->channel, count == 1 ? "does" : "do",
        first->number, boundOn);
  else
    say(stderr,
        "korvel-host render: {} cc event{} of {} from line {} (controller {} on channel {}) {} nothing: no "
        "controller is bound to answer them; bind one with the editor's MIDI learn, save the state and give "
        "it with --load-state\n",
        count, count == 1 ? "" : "s", o.events, first->line, first->number, first->channel, count == 1 ? "does" : "do");
}

/// Says what became of a sound above full scale where the output's format is not 32-bit float:
/// FLAC's whole-number samples clip it, Vorbis keeps it but a player of whole-number samples clips it.
void warnOfClipping(const RenderOptions& o, float peak)
{
  std::string unused;
  const int format = AudioFileOutput::FormatForName(o.out, unused);
  if (peak <= 1.0f || (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
    return;
  const double overDb = 20.0 * std::log10(static_cast<double>(peak));
  const double lower = std::ceil(overDb * 10.0) / 10.0;
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
    say(stderr,
        "korvel-host render: the sound reached {:+.1f} dBFS and {} holds it above full scale, where a player that "
        "plays whole-number samples clips it; lower the level by {:.1f} dB or more (the \"gain\" parameter) to have "
        "it play unclipped everywhere\n",
        overDb, o.out, lower);
  else
    say(stderr,
        "korvel-host render: the sound reached {:+.1f} dBFS and {} holds nothing above full scale, so it is "
        "clipped there; lower the level by {:.1f} dB or more (the \"gain\" parameter) or write .wav or .aiff "
        "(32-bit float), which keep it\n",
        overDb, o.out, lower);
}

} // namespace

const char* renderUsage()
{
  return "  korvel-host render IN.wav OUT.wav [--preset NAME|FILE.fxp] [--set NAME=VALUE]...\n"
         "         [--morph X,Y] [--oversampling 1|2|4|8] [--block FRAMES] [--events FILE] [--tail SECONDS]\n"
         "         [--keep-latency] [--quiet] [--load-state FILE] [--save-state FILE] [--module PATH]\n"
         "         runs a mono or stereo file through the plug-in at the file's sample rate and writes\n"
         "         the result at that rate in the format of OUT's extension: .wav and .aiff (32-bit\n"
         "         float), .flac (24-bit) or .ogg (Vorbis). NAME is a parameter key (par_main_cutoff_hz)\n"
         "         or display name (\"main hz\"), in any case (korvel-host info lists both). VALUE, within\n"
         "         the parameter's range, is a plain number (\"0.5\", \"1000\", a switch's 0 or 1, an enum's\n"
         "         index; a whole one where the parameter steps) or a text as a host's value entry reads\n"
         "         it: the display text or an enum's name in any case, or the number in that name (\"2x\"\n"
         "         or \"8\" for \"os 8x\"; a number that is also another value's index is refused); a\n"
         "         number with '.' or ',' as the decimal point (\"1,500\" is unclear and refused) and a\n"
         "         unit in any case, with or without a space: Hz, kHz or k (\"1,5 kHz\", \"2k\"), ms or s,\n"
         "         dB, % (\"50%\" of a 0 .. 1 value); or a note name for a frequency (\"A4\" = 440 Hz,\n"
         "         \"C#3\", \"Eb2\"). Nothing else. The event file (up to 4 MiB)\n"
         "         holds timed lines \"SECONDS note-on NOTE [VEL] [CH]\", \"SECONDS note-off NOTE [CH]\",\n"
         "         \"SECONDS cc NUMBER VALUE [CH]\", \"SECONDS param NAME VALUE\" and \"SECONDS morph X Y\" (the\n"
         "         morph position, 0 to 1 each; a '#' where a word starts begins a comment). A NOTE is a\n"
         "         number or a name (\"C4\" is 60, \"F#3\"), numbers take '.' or ',' (\"0,5\"), and VALUE, the\n"
         "         rest of the line, and X and Y are read as --set reads a value. --morph X,Y sets the\n"
         "         position at the start. Each change is\n"
         "         heard from its own frame: korvel-host cuts its calls to the plug-in at every 64th frame\n"
         "         and at each parameter event (at every --block frames where --block is below 64; it is\n"
         "         512 by default), so a render is the same for every --block from 64 up.\n"
         "         --preset loads a preset by the name or index korvel-host presets lists (a name in any\n"
         "         case) or a preset file, before the --set values apply: one of the plug-in's own with the\n"
         "         morph off, a user preset or file with the morph switch and points saved in it.\n"
         "         The morph is on in a new instance and drives most parameters: setting one of those, or\n"
         "         the morph position while the morph is off, is an error. A new instance's points have\n"
         "         random sounds: a render that plays them differs from run to run (a note says so); points\n"
         "         from --load-state or a user preset, or the morph off, make it repeatable.\n"
         "         The output is shifted by the reported latency unless --keep-latency; --tail adds\n"
         "         seconds after the input (default 0.5). --load-state restores a saved state before the\n"
         "         settings; --save-state writes the plug-in's state after the render.\n";
}

int runRenderCommand(int argc, char** argv, const std::string& defaultModulePath)
{
  RenderOptions o;
  if (!parse(argc, argv, defaultModulePath, o))
    return 2;
  std::string error;
  const auto fail = [&error] {
    say(stderr, "korvel-host render: {}\n", error);
    return 1;
  };

  Input in;
  if (!openInput(o.in, in, error))
    return fail();
  const double rate = in.info.samplerate;
  const int channels = in.info.channels;
  std::vector<RenderEvent> events;
  if (!o.events.empty())
  {
    auto read = readEventFile(o.events, error);
    if (!read)
      return fail();
    events = std::move(*read);
  }

  Hosted hosted;
  const std::string& modulePath = o.module.empty() ? defaultModulePath : o.module;
  if (modulePath.empty())
    error = moduleNotFoundMessage("--module PATH");
  if (modulePath.empty() || !loadPlugin(modulePath, hosted, error))
    return fail();
  ClapHostedPlugin& plugin = *hosted.plugin;
  const ParamResolver params(plugin);
  if (!o.loadState.empty() && !loadStateFile(plugin, o.loadState, error))
    return fail();
  // A preset first, so that --set can change its values.
  const LoadedPreset preset = o.preset.empty() ? LoadedPreset::Plugin : loadPresetWithMorphOff(plugin, o.preset, error);
  if (preset == LoadedPreset::Failed)
    return fail();
  // The morph points' sounds are random in a new instance unless a state or a preset file set them.
  const bool pointsSaved = !o.loadState.empty() || preset == LoadedPreset::File;

  std::vector<Change> changes;
  std::vector<Timed> timed;
  if (!resolveChanges(o, params, events, rate, changes, timed, error))
    return fail();
  // Nothing that cannot take effect: the morph on (a new instance's default) drives most
  // parameters, and a morph position does nothing while it is off.
  const bool morphOn = plugin.ParamValue(paramIdOfKey("par_morph_active")).value_or(0.0) >= 0.5;
  bool morphPlays = false;
  if (const auto conflict = morphConflict(changes, morphOn, !o.preset.empty(), morphPlays))
  {
    error = *conflict;
    return fail();
  }
  applySettings(plugin, changes, o.sets.size());

  // Where the results go, found writable before the render rather than after it.
  if (!o.saveState.empty() && !AudioFileOutput::CheckWritable(o.saveState, error))
    return fail();
  const int64_t outputFrames = in.info.frames + static_cast<int64_t>(std::llround(o.tailSeconds * rate));
  const auto out = AudioFileOutput::Create(o.out, in.info.samplerate, channels, outputFrames, error);
  if (!out)
    return fail();
  if (morphPlays && !pointsSaved)
    warnOfRandomSounds(changes);

  const auto block = static_cast<uint32_t>(o.blockSize);
  if (!plugin.Activate(rate, 1, block) || !plugin.StartProcessing())
  {
    error = "the plug-in did not start processing";
    return fail();
  }
  const int64_t latency = o.keepLatency ? 0 : plugin.LatencySamples();
  Progress progress;
  progress.outputFrames = outputFrames;
  warnOfLateEvents(o, timed, progress.outputFrames, rate);
  warnOfUnboundControllers(plugin, o, timed);
  const bool showProgress = !o.quiet && isatty(fileno(stderr));
  if (!renderBlocks(plugin, in, o.in, *out, timed, block, latency, showProgress, progress, error))
    return fail();
  plugin.StopProcessing();
  plugin.Deactivate();
  // The output replaces the file at its path only once it is complete.
  if (!out->Commit(error))
    return fail();
  if (!o.saveState.empty() && !saveStateFile(plugin, o.saveState, error))
  {
    error = fmt::format("{} is written, but its state is not: {}", o.out, error);
    return fail();
  }
  if (showProgress)
    say(stderr, "\r{:60}\r", "");
  warnOfClipping(o, progress.peak);

  const double audioSeconds = static_cast<double>(progress.outputFrames + latency) / rate;
  if (!o.quiet)
    say("wrote {} ({} frames, {} Hz, {} channel{}); {:.2f} s of audio in {:.3f} s: real-time factor {:.1f}\n", o.out,
        progress.written, in.info.samplerate, channels, channels == 1 ? "" : "s", audioSeconds, progress.processSeconds,
        progress.processSeconds > 0.0 ? audioSeconds / progress.processSeconds : 0.0);
  return 0;
}
