/*
 * Tests IByteChunk: numbers are stored little-endian, and each Get returns the position after what
 * it read, or -1 with the destination left as it was.
 */
#include "framework/plugin/IByteChunk.h"

#include <gtest/gtest.h>

TEST(IByteChunk, StoresNumbersLittleEndian)
{
  IByteChunk chunk;
  const int32_t word = 0x01020304;
  // Put returns the new end position, here 4, and the bytes come out 04 03 02 01.
  EXPECT_EQ(chunk.Put(&word), 4);
  const uint8_t expected[] = {4, 3, 2, 1};
  ASSERT_EQ(chunk.Size(), 4);
  EXPECT_EQ(std::memcmp(chunk.GetData(), expected, 4), 0);

  const double d = -1.5;
  chunk.Put(&d);
  int32_t w = 0;
  double e = 0;
  EXPECT_EQ(chunk.Get(&w, 0), 4);
  // The double sits at offset 4 and takes 8 bytes, so the next position is 12.
  EXPECT_EQ(chunk.Get(&e, 4), 12);
  EXPECT_EQ(w, word);
  EXPECT_EQ(e, d);
}

TEST(IByteChunk, ReadsPastTheEndOrFromANegativePositionFailWithoutTouchingTheDestination)
{
  IByteChunk chunk;
  const int16_t s = 7;
  chunk.Put(&s);
  int32_t value = 42;
  const struct
  {
    int pos;
  } cases[] = {{-1}, {-4}, {1}, {2}, {1 << 30}, {INT32_MAX}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(chunk.Get(&value, c.pos), -1) << c.pos;
    EXPECT_EQ(value, 42);
  }
  uint8_t bytes[4] = {};
  EXPECT_EQ(chunk.GetBytes(bytes, 3, 0), -1);
  EXPECT_EQ(chunk.GetBytes(bytes, 2, 0), 2);
  // A zero-byte read at the end position succeeds; asking for one byte more than remains is
  // refused.
  EXPECT_EQ(chunk.GetBytes(bytes, 0, 2), 2); // zero bytes at the end are there
  EXPECT_EQ(chunk.GetBytes(bytes, -1, 0), -1);
}

TEST(IByteChunk, StringsRoundTripAndRefuseBadCounts)
{
  IByteChunk chunk;
  chunk.PutStr("Korvel");
  chunk.PutStr("");
  WDL_String a("x"), b("y");
  int pos = chunk.GetStr(a, 0);
  // Each string is an int32 count then its bytes: 4 + 6 = 10 for "Korvel", then 4 more for the
  // empty string gives 14.
  EXPECT_EQ(pos, 10);
  pos = chunk.GetStr(b, pos);
  EXPECT_EQ(pos, 14);
  EXPECT_STREQ(a.Get(), "Korvel");
  EXPECT_STREQ(b.Get(), "");

  // Counts that are negative, larger than the 4 bytes that follow, or near the int limit are all
  // refused.
  for (int32_t count : {-1, 5, INT32_MAX})
  {
    IByteChunk bad;
    bad.Put(&count);
    bad.PutBytes("abcd", 4);
    WDL_String s("keep");
    EXPECT_EQ(bad.GetStr(s, 0), -1) << count;
    EXPECT_STREQ(s.Get(), "keep");
  }
}

TEST(IByteChunk, AppendsChunksCopiesAndResizes)
{
  IByteChunk a, b;
  const int32_t one = 1, two = 2;
  a.Put(&one);
  b.Put(&two);
  EXPECT_EQ(a.PutChunk(&b), 8);
  EXPECT_EQ(a.PutChunk(&a), 16); // appending itself doubles the content
  IByteChunk copy = a;
  EXPECT_TRUE(copy.IsEqual(a));
  int32_t v = 0;
  // After appending a to itself it holds 1, 2, 1, 2, so the int at offset 12 is 2.
  EXPECT_EQ(copy.Get(&v, 12), 16);
  EXPECT_EQ(v, 2);
  copy.Resize(2);
  EXPECT_EQ(copy.Size(), 2);
  EXPECT_FALSE(copy.IsEqual(a));
  copy.Clear();
  EXPECT_EQ(copy.Size(), 0);
}
