// The MIDI messages of the coming block, filled by ProcessMidiMsg and emptied by ProcessBlock, both
// on the audio thread. Fixed capacity: it never allocates.
//
// Notes keep their order; past kNoteCapacity notes in one block the newest notes are dropped.
// Controller changes are never lost as a value: every channel and controller keeps its latest
// value whatever the load. Each change is queued in order while there is room; once the room left
// is only what the channel/controller pairs not yet seen in this block may still need, a change of
// a pair already queued overwrites that pair's latest entry (value and offset) instead of adding
// one. The room for controller changes is sized so that every pair always finds a place.
#pragma once

#include "framework/plugin/IMidiMsg.h"

#include <array>
#include <cstddef>
#include <cstdint>

class MidiQueue
{
public:
  /// Notes (and any other message that is not a controller change) per block.
  static constexpr std::size_t kNoteCapacity = 2048;
  /// Every channel and controller pair.
  static constexpr std::size_t kControllerPairs = 16 * 128;
  /// Controller changes per block: one per pair plus as many again queued one by one.
  static constexpr std::size_t kControllerCapacity = 2 * kControllerPairs;
  static constexpr std::size_t kCapacity = kNoteCapacity + kControllerCapacity;

  /// False when the message was dropped: a note past kNoteCapacity. A controller change is always
  /// taken (queued, or folded into the latest queued change of its channel and controller).
  bool push(const IMidiMsg& msg) noexcept
  {
    if (msg.StatusMsg() != IMidiMsg::kControlChange)
    {
      if (mNotes == kNoteCapacity)
        return false;
      ++mNotes;
      mMessages[mCount++] = msg;
      return true;
    }
    const std::size_t pair = pairOf(msg);
    const uint16_t latest = mLatest[pair];
    if (latest != kNone)
    {
      // Room for the pairs not yet seen stays reserved: a repeated pair folds into its entry once
      // only that room is left.
      const std::size_t unseen = kControllerPairs - mPairsSeen;
      if (mControllers + unseen >= kControllerCapacity)
      {
        mMessages[latest] = msg;
        return true;
      }
    }
    else
      ++mPairsSeen;
    ++mControllers;
    mLatest[pair] = static_cast<uint16_t>(mCount);
    mMessages[mCount++] = msg;
    return true;
  }
  void clear() noexcept
  {
    for (std::size_t i = 0; i < mCount; ++i)
      if (mMessages[i].StatusMsg() == IMidiMsg::kControlChange)
        mLatest[pairOf(mMessages[i])] = kNone;
    mCount = 0;
    mNotes = 0;
    mControllers = 0;
    mPairsSeen = 0;
  }
  std::size_t size() const noexcept { return mCount; }
  const IMidiMsg* begin() const noexcept { return mMessages.data(); }
  const IMidiMsg* end() const noexcept { return mMessages.data() + mCount; }

private:
  static constexpr uint16_t kNone = 0xFFFF;
  static_assert(kCapacity < kNone);

  static std::size_t pairOf(const IMidiMsg& msg) noexcept
  {
    return static_cast<std::size_t>(msg.Channel()) * 128 + (msg.mData1 & 0x7F);
  }

  std::array<IMidiMsg, kCapacity> mMessages{};
  /// Index of the latest queued change of each channel/controller pair, or kNone.
  std::array<uint16_t, kControllerPairs> mLatest = [] {
    std::array<uint16_t, kControllerPairs> all{};
    all.fill(kNone);
    return all;
  }();
  std::size_t mCount = 0;
  std::size_t mNotes = 0;
  std::size_t mControllers = 0;
  std::size_t mPairsSeen = 0;
};
