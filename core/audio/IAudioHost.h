// What the audio driver may touch of the plug-in that owns it: the host's processing setup and
// latency, the host information block, the quiet flag, the morph's blend
// of a block, the CC mediator's control changes, the CC-modulated value and the definition of a
// parameter. The plug-in class implements it with one-line forwards; core/audio/ knows nothing else
// of the plug-in.
//
// Threads: the audio thread (reset also the host's setup thread; activation, setLatency and
// prepareMorphAudio the host's calling thread on start, breakMayTakeTable also a load's thread;
// maxChannels and blockSize any thread that prepares the buffers). Every call here is made once per
// block, per chunk, per message or at setup, except ccModulated, which the span loop calls only for
// a parameter in CC mode 1. The two collaborators the span loop reads on every span, the note
// trackers and the CC state, are handed to the driver's constructor as references (AudioDriver.h),
// so that no virtual call sits in that loop.
#pragma once

#include "framework/plugin/PluginBase.h"
#include "morph/MorphController.h"

#include <atomic>

namespace yarvo
{
class HostInfo;
}

namespace yarvo::audio
{

class IAudioHost
{
public:
  // ---- the host's processing setup ----
  virtual double sampleRate() const = 0;
  virtual int blockSize() const = 0;
  virtual int maxChannels(ERoute route) const = 0;
  virtual int channelsConnected(ERoute route) const = 0;
  virtual double samplePos() const = 0;
  /// The host's steady count of frames at the start of the block (counting those of the calls it
  /// skipped), or -1 where it gives none.
  virtual int64_t steadyFrame() const = 0;
  /// The framework's quiet flag: the host may stop calling while it is set.
  virtual bool outputQuiet() const = 0;
  virtual void setOutputQuiet(bool quiet) = 0;
  /// Tells the host the latency in samples (only a changed value reaches it).
  virtual void setLatency(int samples) = 0;

  // ---- the plug-in's members the driver keeps or follows ----
  /// The host information block the driver keeps at every block, and its change flag.
  virtual HostInfo& hostInfo() = 0;
  virtual std::atomic<bool>& hostInfoChanged() = 0;

  // ---- the morph and MIDI CC ----
  /// The morph switch is on: the block takes the morph's blend.
  virtual bool morphPlaying() const = 0;
  /// The morph's audio copy takes its rig (activation, while no audio runs).
  virtual void prepareMorphAudio() = 0;
  /// True when the patch as it stands can read a break table: its break's level above 0 and its
  /// character on a shape worth a table for some settings (BreakTable::characterMayTabulate),
  /// after their CC modulation; or the morph on, whatever its points hold (activation, while no
  /// audio runs, and a load, on the main thread).
  virtual bool breakMayTakeTable() const = 0;
  /// The morph's blend of a chunk (per chunk while morphPlaying), read from the rig the morph
  /// published last: the filter shapes into shapes, and the blended values of the morphable
  /// parameters (normalised, in kMorphParams order) returned; null when no point sounds, so the
  /// parameters go on sounding.
  virtual const morph::Values* morphBlock(morph::MorphAudioBlend& shapes) = 0;
  /// A control change of the current span for the CC mediator.
  virtual void controlChange(const IMidiMsg& msg) = 0;
  /// True when the control change, handed over now, may set a parameter rather than only
  /// modulate one (the driver then starts a chunk at its span). Changes nothing.
  virtual bool controlChangeSetsParam(const IMidiMsg& msg) = 0;
  /// The plain value after the parameter's CC modulation.
  virtual double ccModulated(int param, double plainValue) const = 0;
  /// A parameter's definition (the morph's blended values are normalised).
  virtual const IParam* param(int param) const = 0;

protected:
  ~IAudioHost() = default;
};

} // namespace yarvo::audio
