// Running korvel-host from the tests and reading the WAV files it writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace yarvo::test
{

inline int run(const std::string& command, std::string* output = nullptr)
{
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return -1;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    if (output)
      output->append(buffer, n);
  return pclose(pipe);
}

/// The first channel of a 32-bit float WAV file (what korvel-host writes); empty when unreadable.
inline std::vector<float> readFloatWav(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  const auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return {};
  int channels = 0;
  for (size_t pos = 12; pos + 8 <= bytes.size();)
  {
    const uint32_t size = u32(pos + 4);
    if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0 && pos + 12 <= bytes.size())
      channels = u16(pos + 10);
    if (std::memcmp(bytes.data() + pos, "data", 4) == 0 && channels > 0)
    {
      std::vector<float> samples;
      for (size_t at = pos + 8;
           at + 4 * static_cast<size_t>(channels) <= std::min<size_t>(bytes.size(), pos + 8 + size);
           at += 4 * static_cast<size_t>(channels))
      {
        float v;
        std::memcpy(&v, bytes.data() + at, 4);
        samples.push_back(v);
      }
      return samples;
    }
    pos += 8 + size + (size & 1);
  }
  return {};
}

} // namespace yarvo::test
