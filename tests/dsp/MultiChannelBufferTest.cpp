/*
 * Exercises MultiChannelBuffer's owned storage, where channels sit back to back and copies get
 * their own samples, and its spans and views, which alias another buffer's samples. Arithmetic
 * must touch only the channels and frames both buffers have.
 */
#include "dsp/MultiChannelBuffer.h"

#include <gtest/gtest.h>

namespace
{

TEST(MultiChannelBuffer, OwnedChannelsAreContiguousAndCopiesOwnTheirStorage)
{
  MultiChannelBuffer a(2, 4);
  EXPECT_FALSE(a.isView());
  EXPECT_EQ(a.channel(1), a.channel(0) + 4);
  EXPECT_EQ(a.channel(2), nullptr);
  a.channel(1)[3] = 5.0;
  MultiChannelBuffer b = a;
  EXPECT_NE(b.channel(0), a.channel(0));
  EXPECT_EQ(b.channel(1)[3], 5.0);
  MultiChannelBuffer c = std::move(b);
  EXPECT_EQ(c.channel(1)[3], 5.0);
}

TEST(MultiChannelBuffer, ArithmeticActsOverCommonChannelsAndFrames)
{
  MultiChannelBuffer a(2, 4);
  MultiChannelBuffer b(1, 2);
  b.channel(0)[0] = 2.0;
  b.channel(0)[1] = 3.0;
  a.clear();
  a.addFrom(b);
  // Two adds of b give channel 0 frame 0 the value 2 + 2 = 4. Frame 2 lies past b's two frames and
  // channel 1 past its one channel, so both stay 0.
  a.addFrom(b);
  EXPECT_EQ(a.channel(0)[0], 4.0);
  EXPECT_EQ(a.channel(0)[2], 0.0);
  EXPECT_EQ(a.channel(1)[0], 0.0);
  a.multiplyBy(b);
  // Frame 1 held 3 + 3 = 6, and times b's 3 it gives 18.
  EXPECT_EQ(a.channel(0)[1], 18.0);
  a.copyFrom(b);
  EXPECT_EQ(a.channel(0)[0], 2.0);
}

TEST(MultiChannelBuffer, SpansAndViewsShareTheSamples)
{
  MultiChannelBuffer a(2, 32);
  MultiChannelBuffer s = a.span(16, 8);
  EXPECT_TRUE(s.isView());
  EXPECT_EQ(s.numFrames(), 8u);
  s.channel(1)[0] = 7.0;
  EXPECT_EQ(a.channel(1)[16], 7.0);
  // Without a length the span runs to the end, 32 - 30 = 2 frames. A start past the end gives an
  // empty span.
  EXPECT_EQ(a.span(30).numFrames(), 2u);
  EXPECT_EQ(a.span(40, 4).numFrames(), 0u);

  double left[3] = {1, 2, 3};
  double* ptrs[1] = {left};
  MultiChannelBuffer v = MultiChannelBuffer::view(ptrs, 1, 3);
  v.resize(2, 100);
  EXPECT_EQ(v.numFrames(), 3u);
  EXPECT_EQ(v.channel(0), left);
}

TEST(MultiChannelBuffer, ResizeWithinReserveKeepsTheStorage)
{
  MultiChannelBuffer a(2, 16);
  a.reserve(2, 4096);
  const double* before = a.channel(0);
  a.resize(2, 4096);
  a.resize(1, 100);
  EXPECT_EQ(a.channel(0), before);
  EXPECT_EQ(a.numChannels(), 1u);
  EXPECT_EQ(a.channel(1), nullptr);
}

} // namespace
