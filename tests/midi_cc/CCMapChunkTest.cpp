/*
 * Checks the binary piece a CCMap writes to and reads from an IByteChunk: its byte layout,
 * bit-exact round trips, the version from which channels are stored, and refusal of truncated,
 * oversized or out-of-range input. serialized captures what a map writes. piece builds a
 * one-controller chunk by hand in the same field order, so tests can feed layouts and values the
 * map itself would never write. For a whole piece read from position 0, unserialize returns
 * chunk.Size(); on refusal it returns -1, and the tests compare against both.
 */
#include "CcTestSupport.h"

#include "framework/plugin/IByteChunk.h"
#include "midi_cc/CCMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace yarvo::midi_cc;
using cc_test::fill;

namespace
{
// Passed as the stored-state version wherever a test wants the current layout. It is above 768,
// the version from which the channel test expects the fifth binding field to be read.
constexpr int32_t kStateVersion = 66304;

IByteChunk serialized(const CCMap& map)
{
  IByteChunk chunk;
  map.serialize(chunk);
  return chunk;
}

// Hand-written piece: one controller entry with the given bindings.
IByteChunk piece(int32_t cc, const std::vector<CCBinding>& bindings, bool withChannel)
{
  IByteChunk chunk;
  // Mirrors what serialize writes: a u64 controller count (here 1), the i32 controller, and a u64
  // binding count. Each binding then adds param, cc, min and max, plus channel only when
  // withChannel is set.
  const uint64_t one = 1, n = bindings.size();
  chunk.Put(&one);
  chunk.Put(&cc);
  chunk.Put(&n);
  for (const CCBinding& b : bindings)
  {
    chunk.Put(&b.param);
    chunk.Put(&b.cc);
    chunk.Put(&b.min);
    chunk.Put(&b.max);
    // Leaving the channel out gives the layout that versions before 768 are read with.
    if (withChannel)
      chunk.Put(&b.channel);
  }
  return chunk;
}

// Three bindings on controllers 3 and 127. They include an inverted range, a 1/3 that only
// survives if doubles are stored bit for bit, and channels 0, 16 and 2, so both ends of the
// accepted channel range are covered.
const std::vector<CCBinding> kSample = {{13, 3, 0.25, 1.0 / 3.0, 0}, {11, 3, 1.0, 0.0, 16}, {100, 127, 0.5, 0.5, 2}};
} // namespace

TEST(CCMapChunk, LayoutAndBitExactRoundTrip)
{
  CCMap map;
  fill(map, kSample);
  // Worked size: 8 + 2*12 + 3*28 = 116 bytes, where 28 is two i32 (param, cc), two doubles (min,
  // max) and one i32 channel.
  const IByteChunk chunk = serialized(map);
  // u64 count, then per controller i32 + u64, then 28 bytes per binding.
  EXPECT_EQ(chunk.Size(), 8 + 2 * 12 + 3 * 28);

  CCMap read;
  EXPECT_EQ(read.unserialize(chunk, 0, kStateVersion), chunk.Size());
  EXPECT_EQ(read.bindings(), map.bindings());
  // Writing what was read must give the same bytes, so order, ranges and channels all come back
  // without change.
  EXPECT_EQ(serialized(read), chunk);
}

TEST(CCMapChunk, ThePieceHoldsTheBindingsAsTheyActBeforeTheIdleTick)
{
  CCMap map;
  fill(map, {{yarvo::par_main_cutoff_hz, 7, 0.0, 1.0, 0}});
  map.setCutoffChannel(0, 5); // the main tracker's CC channel, set off the UI thread
  map.startLearn(20, 0);
  cc_test::targets(map, 3, 64); // bound on the audio thread, not merged yet
  CCBindings read;
  // readPiece decodes without touching a map. The piece already holds the learned binding on
  // controller 3 and channel 5 on the cutoff's binding, although neither takeChanged nor
  // applyCutoffChannels has run yet.
  ASSERT_GT(CCMap::readPiece(serialized(map), 0, kStateVersion, read), 0);
  EXPECT_EQ(read, (CCBindings{{3, {{20, 3, 0.0, 1.0, 0}}}, {7, {{yarvo::par_main_cutoff_hz, 7, 0.0, 1.0, 5}}}}));
  // The merge at the idle tick leaves the piece as it was.
  const IByteChunk before = serialized(map);
  // True shows the learn was still pending. After the merge and applyCutoffChannels, the bytes
  // must equal the earlier ones, so a save never depends on whether the idle tick has run.
  EXPECT_TRUE(map.takeChanged());
  map.applyCutoffChannels();
  EXPECT_EQ(serialized(map), before);
}

TEST(CCMapChunk, AnEmptyMapIsACountOfZero)
{
  CCMap map;
  // Only the u64 controller count, zero, is written.
  EXPECT_EQ(serialized(map).Size(), 8);
}

TEST(CCMapChunk, ChannelsAreStoredFromVersion768On)
{
  const CCBinding b{13, 3, 0.25, 0.75, 7};
  CCMap map;
  const IByteChunk old = piece(3, {b}, false);
  // Version 767 reads the channel-less layout, and the binding gets channel 0 although b carries
  // 7.
  EXPECT_EQ(map.unserialize(old, 0, 767), old.Size());
  EXPECT_EQ(map.findEntry(13)->channel, 0);
  const IByteChunk current = piece(3, {b}, true);
  // From 768 the channel field is read, so the full binding, channel 7 included, comes back.
  EXPECT_EQ(map.unserialize(current, 0, 768), current.Size());
  EXPECT_EQ(*map.findEntry(13), b);
}

TEST(CCMapChunk, AControllerAnnouncedTwiceKeepsTheLaterList)
{
  IByteChunk chunk;
  const uint64_t two = 2, one = 1;
  chunk.Put(&two);
  for (int32_t param : {13, 20})
  {
    const int32_t cc = 3;
    const double lo = 0.0, hi = 1.0;
    const int32_t channel = 0;
    chunk.Put(&cc);
    chunk.Put(&one);
    chunk.Put(&param);
    chunk.Put(&cc);
    chunk.Put(&lo);
    chunk.Put(&hi);
    chunk.Put(&channel);
  }
  CCMap map;
  // Both entries name controller 3; the second list (param 20) replaces the first instead of
  // joining it, so param 13 is gone.
  EXPECT_EQ(map.unserialize(chunk, 0, kStateVersion), chunk.Size());
  EXPECT_EQ(map.findEntry(13), nullptr);
  EXPECT_EQ(map.ccForParam(20), 3);
}

TEST(CCMapChunk, EveryTruncationIsRefusedAndLeavesTheMapAsItWas)
{
  CCMap source;
  fill(source, kSample);
  const IByteChunk whole = serialized(source);
  CCMap map;
  fill(map, {{30, 1, 0.0, 1.0, 0}});
  const CCBindings before = map.bindings();
  // Every shorter prefix, the empty one included, must fail as a whole. It returns -1, and the map
  // keeps its own binding on controller 1, so a failed read never leaves part of a piece behind.
  for (int size = 0; size < whole.Size(); ++size)
  {
    IByteChunk cut = whole;
    cut.Resize(size);
    EXPECT_EQ(map.unserialize(cut, 0, kStateVersion), -1) << size;
    EXPECT_EQ(map.bindings(), before) << size;
  }
  // A negative start position is refused as well.
  EXPECT_EQ(map.unserialize(whole, -1, kStateVersion), -1);
}

TEST(CCMapChunk, HugeCountsAreRefusedBeforeAnythingIsAllocated)
{
  for (const bool entryCount : {true, false})
  {
    IByteChunk chunk = piece(3, {{13, 3, 0.0, 1.0, 0}}, true);
    const uint64_t huge = std::numeric_limits<uint64_t>::max() / 2;
    // Offset 0 is the controller count; offset 12 (8 bytes of count plus 4 of controller) is the
    // binding count. Either way the count is far beyond what the 48-byte chunk holds, and the read
    // must fail with the map still empty.
    std::memcpy(chunk.GetData() + (entryCount ? 0 : 12), &huge, sizeof huge);
    CCMap map;
    EXPECT_EQ(map.unserialize(chunk, 0, kStateVersion), -1);
    EXPECT_TRUE(map.bindings().empty());
  }
}

TEST(CCMapChunk, UnusableRangesAndChannelsAreRefused)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each case breaks one rule: a non-finite min or max, a range end outside 0..1, or a channel
  // outside 0..16.
  const CCBinding bad[] = {{13, 3, nan, 1.0, 0}, {13, 3, 0.0, inf, 0},  {13, 3, -0.5, 1.0, 0},
                           {13, 3, 0.0, 1.5, 0}, {13, 3, 0.0, 1.0, 17}, {13, 3, 0.0, 1.0, -1}};
  for (const CCBinding& b : bad)
  {
    CCMap map;
    const IByteChunk chunk = piece(3, {b}, true);
    EXPECT_EQ(map.unserialize(chunk, 0, kStateVersion), -1) << b.min << " " << b.max << " " << b.channel;
  }
}

TEST(CCMapChunk, OutOfRangeIndicesAreKeptButNeverLookedUp)
{
  // Parameter -5 and controller 300 survive the round trip; the lookup table only knows 0..127.
  CCMap map;
  const IByteChunk chunk = piece(300, {{-5, 300, 0.0, 1.0, 0}}, true);
  EXPECT_EQ(map.unserialize(chunk, 0, kStateVersion), chunk.Size());
  EXPECT_EQ(serialized(map), chunk);
  // 300 & 0x7F is 44. A message on controller 44 finds nothing, so the stored 300 is never folded
  // into the 0..127 lookup.
  EXPECT_TRUE(cc_test::targets(map, 300 & 0x7F, 1).empty());
}
