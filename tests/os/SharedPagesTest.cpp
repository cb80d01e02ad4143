// Read-only copies in which equal pages are one page of memory.
#include "framework/os/SharedPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The offset in the shared memory of the page at address, from this process's memory map; -1
// where no mapping of it holds the address.
long long fileOffsetOf(const void* address)
{
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  const std::string name = std::string("/memfd:") + yarvo::kSharedPagesName + " ";
  for (std::string line; std::getline(maps, line);)
  {
    if (line.find(name) == std::string::npos)
      continue;
    std::istringstream fields(line);
    std::string range, permissions, offset;
    fields >> range >> permissions >> offset;
    const std::size_t dash = range.find('-');
    const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (at >= start && at < end)
      return static_cast<long long>(std::stoull(offset, nullptr, 16) + (at - start));
  }
  return -1;
}

TEST(SharedPages, TheCopyHoldsTheBytesAndTakesOnePagePerDistinctContent)
{
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Pages A B A C B A: three distinct.
  const char pattern[] = {'A', 'B', 'A', 'C', 'B', 'A'};
  std::vector<unsigned char> data(sizeof(pattern) * page);
  for (std::size_t i = 0; i < sizeof(pattern); ++i)
    for (std::size_t b = 0; b < page; ++b)
      data[i * page + b] = static_cast<unsigned char>(pattern[i] + (b % 7));
  yarvo::SharedPageCopy copy = yarvo::sharedPageCopy(data.data(), data.size());
  ASSERT_NE(copy.data, nullptr);
  EXPECT_NE(copy.data, static_cast<const void*>(data.data()));
  EXPECT_EQ(std::memcmp(copy.data, data.data(), data.size()), 0);
  EXPECT_EQ(copy.pages, 6U);
  EXPECT_EQ(copy.distinctPages, 3U);

  // The memory behind each page, as the process's map tells it: pages 0, 2 and 5 are one page of
  // memory, so are 1 and 4, and 3 is another.
  const auto* bytes = static_cast<const unsigned char*>(copy.data);
  std::vector<long long> offsets;
  for (std::size_t i = 0; i < sizeof(pattern); ++i)
    offsets.push_back(fileOffsetOf(bytes + i * page));
  EXPECT_NE(offsets[0], -1);
  EXPECT_EQ(offsets[2], offsets[0]);
  EXPECT_EQ(offsets[5], offsets[0]);
  EXPECT_EQ(offsets[4], offsets[1]);
  EXPECT_NE(offsets[1], offsets[0]);
  EXPECT_NE(offsets[3], offsets[0]);
  EXPECT_NE(offsets[3], offsets[1]);

  yarvo::releaseSharedPageCopy(copy);
  EXPECT_EQ(copy.data, nullptr);
  EXPECT_EQ(fileOffsetOf(bytes), -1);
}

TEST(SharedPages, NoCopyOfAPartPageOrOfNothing)
{
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::vector<unsigned char> data(page + 100, 1);
  EXPECT_EQ(yarvo::sharedPageCopy(data.data(), data.size()).data, nullptr);
  EXPECT_EQ(yarvo::sharedPageCopy(data.data(), 0).data, nullptr);
}

} // namespace
