/*
 * Checks the byte layout and the reader's checks for a stored patch identity, which is written as
 * a count of ints, those ints in order (kind, index, a modified flag), then a name length and that
 * many name bytes; any ints past the three the reader uses are skipped, and a refused record
 * leaves the output as it was.
 */
#include "framework/plugin/IByteChunk.h"
#include "presets/PatchIdentity.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using yarvo::PatchIdentity;

namespace
{

// Writes the record by hand, each int and then exactly the name's bytes, so a test can give a name
// length that disagrees with the bytes that follow.
IByteChunk record(std::initializer_list<int32_t> ints, int32_t nameLength, const std::string& name)
{
  IByteChunk chunk;
  for (int32_t v : ints)
    chunk.Put(&v);
  chunk.Put(&nameLength);
  chunk.PutBytes(name.data(), static_cast<int>(name.size()));
  return chunk;
}

} // namespace

TEST(PatchIdentity, RoundTripsWithTheFixedLayout)
{
  const PatchIdentity identity{2, "/home/u/Presets/Bass.fxp", -1, true};
  IByteChunk chunk;
  ASSERT_TRUE(yarvo::writePatchIdentity(chunk, identity));
  // The writer puts count 3, kind 2, index -1, modified 1, then 24 (the path's byte count) and the
  // path bytes with no terminator.
  EXPECT_EQ(chunk, record({3, 2, -1, 1}, 24, "/home/u/Presets/Bass.fxp"));
  PatchIdentity back;
  // A read returns the position just past the record; starting at 0 on a whole record, that is the
  // chunk's size.
  EXPECT_EQ(yarvo::readPatchIdentity(chunk, 0, back), chunk.Size());
  EXPECT_EQ(back, identity);
}

TEST(PatchIdentity, ReaderRulesAndRefusals)
{
  // Each case starts from this value so a refusal can be seen to change nothing.
  const PatchIdentity untouched{1, "KEEP", 4, true};
  const struct
  {
    const char* what;
    IByteChunk chunk;
    bool taken;
    PatchIdentity expected;
  } cases[] = {
      {"five ints: the extra two are skipped", record({5, 1, 7, 0, 99, 98}, 4, "SLAG"), true, {1, "SLAG", 7, false}},
      {"no ints: defaults", record({0}, 0, ""), true, {0, "", -1, false}},
      {"name ends at its first zero", record({3, 1, 0, 1}, 5, std::string("AB\0CD", 5)), true, {1, "AB", 0, true}},
      {"count 257", record({257, 1, 0, 0}, 0, ""), false, untouched},
      {"negative count", record({-1, 1, 0, 0}, 0, ""), false, untouched},
      {"kind 3", record({3, 3, 0, 0}, 0, ""), false, untouched},
      {"negative name length", record({3, 1, 0, 0}, -8, ""), false, untouched},
      {"name longer than the chunk", record({3, 1, 0, 0}, 50, "short"), false, untouched},
      {"huge name length", record({3, 1, 0, 0}, 0x7FFFFFFF, "x"), false, untouched},
      {"ints missing", record({3, 1}, 0, ""), false, untouched},
  };
  for (const auto& c : cases)
  {
    PatchIdentity out = untouched;
    const int end = yarvo::readPatchIdentity(c.chunk, 0, out);
    // An accepted record is read to the end of its chunk; a refused one returns 0.
    EXPECT_EQ(end, c.taken ? c.chunk.Size() : 0) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
  PatchIdentity out = untouched;
  // A negative start position comes back unchanged, even for an empty chunk.
  EXPECT_EQ(yarvo::readPatchIdentity(IByteChunk{}, -1, out), -1);
}
