// What the host tells the plug-in about its processing (rate, block size, connected channels,
// transport position), kept by the audio driver at the start of every block and shown by the
// editor's host-information texts at the idle tick. The block is written on the audio thread (and
// on the host's thread by a reset) and read on the UI thread: every field is a relaxed atomic and
// each change flag is raised by the writer and taken by the reader with an exchange, so no change
// is lost between the two.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class IGraphics;

namespace yarvo
{

class HostInfo
{
public:
  enum Change
  {
    kTransport,
    kSampleRate,
    kBlockSize,
    kIo,
    kNumChanges
  };

  /// The values with the flags taken by one read.
  struct Reading
  {
    std::array<bool, kNumChanges> changed{};
    uint64_t samplePosition = 0;
    uint64_t sampleRate = 0;
    uint64_t blockSize = 0;
    uint64_t inputs = 0;
    uint64_t outputs = 0;
  };

  /// Start of a block (audio thread): stores what differs and raises its flag. True when any flag
  /// is up (the caller then asks the UI thread for a refresh). Never allocates or locks.
  bool update(int nFrames, double sampleRate, int nInputs, int nOutputs, double samplePos);
  /// Processing restarts: the transport and rate are taken again and the transport, rate and block
  /// size flags are raised, so the next refresh shows them.
  void reset(double sampleRate, double samplePos);
  /// The transport position (negative or not a number counts as 0); raises its flag when it moved.
  void updateTransport(double samplePos);

  /// UI thread: takes the four flags and reads the values.
  Reading take();
  /// A rate, block size or channel change waits to be taken (any thread; the transport, which
  /// moves with every block while it plays, left out).
  bool changedBeyondTransport() const
  {
    return mChanged[kSampleRate].load(std::memory_order_relaxed) ||
        mChanged[kBlockSize].load(std::memory_order_relaxed) || mChanged[kIo].load(std::memory_order_relaxed);
  }

private:
  void raise(Change c) { mChanged[c].store(true, std::memory_order_release); }
  /// Stores value and raises the flag when it differs from what is stored.
  void store(std::atomic<uint64_t>& field, uint64_t value, Change c);

  std::atomic<double> mLastSamplePosition{-1.0};
  std::atomic<uint64_t> mSamplePosition{0};
  std::atomic<uint64_t> mSampleRate{0};
  std::atomic<uint64_t> mBlockSize{0};
  std::atomic<uint64_t> mInputs{0};
  std::atomic<uint64_t> mOutputs{0};
  std::array<std::atomic<bool>, kNumChanges> mChanged{true, true, true, true};
};

/// What the editor shows of the host information (UI thread). The about box's host-information
/// text (kTagHostInfo) reads "sr RATE buf size FRAMES" once both are known; the four single lines
/// (kTagHostTimeLine to kTagIoLine) are filled when an editor carries them.
class HostInfoLines
{
public:
  /// Takes the values whose flags were raised in reading.
  void apply(const HostInfo::Reading& reading);
  /// Writes the texts into the text controls of g that carry their tags; a control whose text is
  /// unchanged is left alone, missing controls are skipped.
  void show(IGraphics& g) const;

  /// The about box's text, or empty while the rate or the block size is not known.
  std::string hostInfoText() const;

private:
  uint64_t mSamplePosition = 0;
  uint64_t mSampleRate = 0;
  uint64_t mBlockSize = 0;
  uint64_t mInputs = 0;
  uint64_t mOutputs = 0;
};

} // namespace yarvo
