/*
 * Tests the patch identity record's writer and reader, and the readers that step over the CC map
 * and the CC modulation table. Each is fed hand-built chunks: round trips, short or long records,
 * impossible counts and refused start positions.
 */
#include "tests/core/StateChunkBuilder.h"

#include <gtest/gtest.h>

using namespace yarvo::test;
namespace state = yarvo::state;

TEST(PatchIdentityRecord, RoundTripsAndStopsTheNameAtItsFirstZero)
{
  IByteChunk chunk;
  const state::PatchIdentityRecord written{1, "Bass/Deep", 12, true};
  ASSERT_TRUE(state::writePatchIdentity(chunk, written));
  state::PatchIdentityRecord read;
  EXPECT_EQ(state::readPatchIdentity(chunk, 0, read), chunk.Size());
  EXPECT_EQ(read, written);

  // The layout built here is an int count, that many ints, a name length and its bytes. The ints
  // 2, -1 and 0 fill the record's first, third and fourth fields, and the name stops at the zero
  // after 'a'.
  const IByteChunk zeroInName = Bytes().i32(3).i32(2).i32(-1).i32(0).i32(4).byte('a').byte(0).byte('b').byte('c').get();
  EXPECT_EQ(state::readPatchIdentity(zeroInName, 0, read), zeroInName.Size());
  EXPECT_EQ(read.name, "a");

  // Ints past the three known ones, here 7 and 8, are stepped over.
  const IByteChunk fiveInts = Bytes().i32(5).i32(1).i32(3).i32(1).i32(7).i32(8).i32(0).get();
  EXPECT_EQ(state::readPatchIdentity(fiveInts, 0, read), fiveInts.Size());
  EXPECT_EQ(read, (state::PatchIdentityRecord{1, "", 3, true}));

  // With only one int, the absent fields take -1 and false.
  const IByteChunk oneInt = Bytes().i32(1).i32(2).i32(0).get();
  EXPECT_EQ(state::readPatchIdentity(oneInt, 0, read), oneInt.Size());
  EXPECT_EQ(read, (state::PatchIdentityRecord{2, "", -1, false}));
}

TEST(PatchIdentityRecord, RefusedRecordsChangeNothing)
{
  const std::vector<IByteChunk> refused = {
      Bytes().i32(257).get(), // too many ints
      Bytes().i32(-1).i32(0).get(), // a negative count
      Bytes().i32(3).i32(3).i32(-1).i32(0).i32(0).get(), // kind 3
      Bytes().i32(3).i32(0).i32(-1).i32(0).i32(-5).get(), // a negative name length
      Bytes().i32(3).i32(0).i32(-1).i32(0).i32(0x7FFFFFFF).get(), // a name beyond the bytes
      Bytes().i32(3).i32(0).i32(-1).get(), // cut short
  };
  for (size_t i = 0; i < refused.size(); ++i)
  {
    state::PatchIdentityRecord read{1, "kept", 4, true};
    // A refused record returns 0, not -1, and leaves the record as it was.
    EXPECT_EQ(state::readPatchIdentity(refused[i], 0, read), 0) << i;
    EXPECT_EQ(read, (state::PatchIdentityRecord{1, "kept", 4, true})) << i;
  }
  state::PatchIdentityRecord read;
  EXPECT_EQ(state::readPatchIdentity(IByteChunk(), -1, read), -1);
}

TEST(CcPieces, ReadersStepOverRealDataAndRefuseImpossibleCounts)
{
  const IByteChunk map = Bytes().u64(2).i32(1).u64(1).i32(4).i32(1).f64(0).f64(1).i32(3).i32(9).u64(0).get();
  EXPECT_EQ(state::skipCcMap(map, 0, 66304), map.Size());
  EXPECT_EQ(state::skipCcMap(map, 0, 767), -1); // 24-byte bindings leave the second entry cut short
  EXPECT_EQ(state::skipCcMap(map, -1, 66304), -1);
  EXPECT_EQ(state::skipCcMap(Bytes().u64(~0ull).get(), 0, 66304), -1);
  EXPECT_EQ(state::skipCcMap(Bytes().u64(1).i32(1).u64(1ull << 62).get(), 0, 66304), -1);

  const IByteChunk mod = Bytes().i32(1).u32(123).byte(1).byte(0).f64(0.5).byte(1).get();
  // One entry of 4 + 1 + 1 + 8 + 1 = 15 bytes after the 4-byte count ends at 19.
  EXPECT_EQ(state::skipCcModTable(mod, 0), 19);
  EXPECT_EQ(state::skipCcModTable(Bytes().i32(-1).get(), 0), -1);
  EXPECT_EQ(state::skipCcModTable(Bytes().i32(2).u32(1).get(), 0), -1);
  // A negative start position comes back unchanged, whereas skipCcMap answers -1.
  EXPECT_EQ(state::skipCcModTable(IByteChunk(), -7), -7);
}
