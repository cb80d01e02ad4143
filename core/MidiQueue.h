// The MIDI messages of the coming block, filled by ProcessMidiMsg and emptied by ProcessBlock, both
// on the audio thread. Fixed capacity: it never allocates; messages past the capacity are dropped.
#pragma once

#include "framework/plugin/IMidiMsg.h"

#include <array>
#include <cstddef>

class MidiQueue
{
public:
  static constexpr std::size_t kCapacity = 2048;

  /// False (and the message dropped) when the queue is full.
  bool push(const IMidiMsg& msg) noexcept
  {
    if (mCount == kCapacity)
      return false;
    mMessages[mCount++] = msg;
    return true;
  }
  void clear() noexcept { mCount = 0; }
  std::size_t size() const noexcept { return mCount; }
  const IMidiMsg* begin() const noexcept { return mMessages.data(); }
  const IMidiMsg* end() const noexcept { return mMessages.data() + mCount; }

private:
  std::array<IMidiMsg, kCapacity> mMessages{};
  std::size_t mCount = 0;
};
