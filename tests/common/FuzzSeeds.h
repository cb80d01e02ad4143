// Seeds for the fuzz targets in fuzz/: the tests write inputs they know to be valid into
// <build>/fuzz-corpus/<target>/, and scripts/test starts each target from its folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace yarvo::test
{

inline void writeFuzzSeed(const std::string& target, const std::string& name, std::string_view bytes)
{
  const std::filesystem::path folder = std::filesystem::path(KORVEL_BINARY_DIR) / "fuzz-corpus" / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << target << "/" << name;
}

} // namespace yarvo::test
