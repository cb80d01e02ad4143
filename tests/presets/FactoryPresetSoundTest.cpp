// Renders a test signal through every factory preset with the real plug-in and measures the result:
// every preset is audible, none clips, and no two sound alike.
#include "core/Korvel.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace yarvo;

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kFrames = 19200; // 0.4 s
constexpr int kSkip = 7200; // the first 0.15 s settle (smoothing, resonances building up)

/// Two sawtooth notes a fifth apart with a little noise: a bright, busy source like a synth part.
std::vector<double> sourceSignal()
{
  std::vector<double> x(kFrames);
  uint32_t noise = 12345u;
  double phaseA = 0.0, phaseB = 0.0;
  for (double& v : x)
  {
    phaseA += 110.0 / kRate;
    phaseB += 164.81 / kRate;
    phaseA -= std::floor(phaseA);
    phaseB -= std::floor(phaseB);
    noise = noise * 1664525u + 1013904223u;
    const double white = static_cast<double>(noise) / 4294967296.0 * 2.0 - 1.0;
    v = 0.2 * (2.0 * phaseA - 1.0) + 0.15 * (2.0 * phaseB - 1.0) + 0.05 * white;
  }
  return x;
}

/// The left output of the preset at list index `index`, after the settling part.
std::vector<double> render(int index, const std::vector<double>& input)
{
  Korvel korvel{InstanceInfo{}};
  korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
  korvel.presetManager()->loadIndex(index);
  EXPECT_EQ(korvel.presetManager()->currentIndex(), index);
  korvel.SetSampleRateAndBlockSize(kRate, kBlock);
  korvel.SetChannelConnections(2, 2);
  korvel.ResetAllParams();
  korvel.OnActivate(true);
  korvel.OnReset();

  std::vector<double> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock), result;
  result.reserve(kFrames - kSkip);
  for (int start = 0; start < kFrames; start += kBlock)
  {
    std::copy_n(input.begin() + start, kBlock, left.begin());
    std::copy_n(input.begin() + start, kBlock, right.begin());
    double* in[2] = {left.data(), right.data()};
    double* out[2] = {outL.data(), outR.data()};
    korvel.ProcessBlock(in, out, kBlock);
    for (int i = 0; i < kBlock; ++i)
      if (start + i >= kSkip)
        result.push_back(outL[static_cast<size_t>(i)]);
  }
  return result;
}

double rms(const std::vector<double>& x)
{
  double sum = 0.0;
  for (double v : x)
    sum += v * v;
  return std::sqrt(sum / static_cast<double>(x.size()));
}

double db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

} // namespace

TEST(FactoryPresetSound, EveryPresetIsAudibleUnclippedAndDistinct)
{
  const std::vector<double> input = sourceSignal();
  const double inputDb = db(rms(std::vector<double>(input.begin() + kSkip, input.end())));
  const bool print = std::getenv("KORVEL_PRESET_LEVELS") != nullptr;
  const auto definitions = factoryPresetDefinitions();

  std::vector<std::vector<double>> outputs;
  for (int i = 0; i < static_cast<int>(definitions.size()); ++i)
  {
    const std::string name(definitions[static_cast<size_t>(i)].name);
    std::vector<double> y = render(i, input);
    double peak = 0.0;
    bool finite = true;
    for (double v : y)
    {
      peak = std::max(peak, std::abs(v));
      finite = finite && std::isfinite(v);
    }
    const double level = db(rms(y)) - inputDb;
    if (print)
    {
      int crossings = 0;
      for (size_t k = 1; k < y.size(); ++k)
        crossings += (y[k - 1] < 0.0) != (y[k] < 0.0);
      std::printf("%2d %-20s level %6.1f dB  peak %6.1f dBFS  zero crossings %5.0f Hz\n", i, name.c_str(), level,
                  db(peak), 0.5 * crossings * kRate / static_cast<double>(y.size()));
    }
    ASSERT_TRUE(finite) << name;
    EXPECT_GT(level, -30.0) << name << " is nearly silent";
    EXPECT_LT(level, 12.0) << name << " is far louder than its input";
    EXPECT_LT(peak, 1.0) << name << " clips";
    outputs.push_back(std::move(y));
  }

  // Distinct: the difference between any two outputs is a sizeable part of the louder one.
  for (size_t a = 0; a < outputs.size(); ++a)
    for (size_t b = a + 1; b < outputs.size(); ++b)
    {
      std::vector<double> diff(outputs[a].size());
      for (size_t i = 0; i < diff.size(); ++i)
        diff[i] = outputs[a][i] - outputs[b][i];
      const double louder = std::max(rms(outputs[a]), rms(outputs[b]));
      EXPECT_GT(rms(diff), 0.1 * louder) << definitions[a].name << " sounds like " << definitions[b].name;
    }
}
