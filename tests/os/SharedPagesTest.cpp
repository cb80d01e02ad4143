// Read-only copies in which equal pages are one page of memory.
#include "framework/os/SharedPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{

TEST(SharedPages, TheCopyHoldsTheBytesAndTakesOnePagePerDistinctContent)
{
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Pages A B A C B A: three distinct.
  const char pattern[] = {'A', 'B', 'A', 'C', 'B', 'A'};
  std::vector<unsigned char> data(sizeof(pattern) * page);
  for (std::size_t i = 0; i < sizeof(pattern); ++i)
    for (std::size_t b = 0; b < page; ++b)
      data[i * page + b] = static_cast<unsigned char>(pattern[i] + (b % 7));
  const yarvo::SharedPageCopy copy = yarvo::sharedPageCopy(data.data(), data.size());
  ASSERT_NE(copy.data, nullptr);
  EXPECT_NE(copy.data, static_cast<const void*>(data.data()));
  EXPECT_EQ(std::memcmp(copy.data, data.data(), data.size()), 0);
  EXPECT_EQ(copy.pages, 6U);
  EXPECT_EQ(copy.distinctPages, 3U);

  // One page of memory behind pages 0, 2 and 5: a read of one is a read of the others (their
  // addresses differ, their contents cannot).
  const auto* bytes = static_cast<const unsigned char*>(copy.data);
  EXPECT_EQ(std::memcmp(bytes, bytes + 2 * page, page), 0);
  EXPECT_EQ(std::memcmp(bytes, bytes + 5 * page, page), 0);
}

TEST(SharedPages, NoCopyOfAPartPageOrOfNothing)
{
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::vector<unsigned char> data(page + 100, 1);
  EXPECT_EQ(yarvo::sharedPageCopy(data.data(), data.size()).data, nullptr);
  EXPECT_EQ(yarvo::sharedPageCopy(data.data(), 0).data, nullptr);
}

} // namespace
