// An impulse through the CLAP module at each oversampling factor: the reported latency and the
// measured delay of the dry path agree, and the wet path adds only the filter's own delay.
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The stable id of a parameter: FNV-1a of its key.
clap_id idOf(const char* key)
{
  uint32_t hash = 2166136261u;
  for (const char* c = key; *c; ++c)
  {
    hash ^= static_cast<uint8_t>(*c);
    hash *= 16777619u;
  }
  return hash;
}

struct Measured
{
  uint32_t reported;
  int dryDelay;
  int wetDelay;
};

Measured measure(const ClapModule& module, int oversamplingParam)
{
  std::string error;
  auto plugin = ClapHostedPlugin::Create(module, "io.YarvoAudio.Korvel", error);
  EXPECT_TRUE(plugin) << error;
  ClapInputEventList setup;
  ClapOutputEventList ignored;
  setup.AddParamValue(0, idOf("par_morph_active"), 0.0);
  setup.AddParamValue(0, idOf("par_oversampling"), oversamplingParam);
  plugin->Flush(setup, ignored);
  constexpr uint32_t n = 256;
  EXPECT_TRUE(plugin->Activate(48000, 1, n));
  EXPECT_TRUE(plugin->StartProcessing());
  Measured m{plugin->LatencySamples(), 0, 0};

  const auto peakDelay = [&](double mix) {
    ClapInputEventList events;
    events.AddParamValue(0, idOf("par_dry_wet"), mix);
    std::vector<float> inL(n, 0.0f), inR(n, 0.0f), outL(n), outR(n);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    ClapOutputEventList outEvents;
    for (int i = 0; i < 20; ++i) // settle the mix and let the last impulse die away
    {
      plugin->Process(in, 2, out, 2, n, events, outEvents);
      events.Clear();
    }
    inL[50] = inR[50] = 1.0f;
    plugin->Process(in, 2, out, 2, n, events, outEvents);
    size_t peak = 0;
    for (size_t i = 0; i < n; ++i)
      if (std::fabs(outL[i]) > std::fabs(outL[peak]))
        peak = i;
    return static_cast<int>(peak) - 50;
  };
  m.dryDelay = peakDelay(0.0);
  m.wetDelay = peakDelay(1.0);
  return m;
}

} // namespace

TEST(LatencyThroughModule, ImpulseDelayMatchesTheReportedLatencyAtEveryFactor)
{
  std::string error;
  const auto module = ClapModule::Load(KORVEL_CLAP_PATH, error);
  ASSERT_TRUE(module) << error;
  const Measured plain = measure(*module, 0);
  const int filterDelay = plain.wetDelay; // the filter's own delay at the host rate
  constexpr int kReported[] = {0, 6, 7, 8};
  for (int os = 0; os < 4; ++os)
  {
    const Measured m = measure(*module, os);
    EXPECT_EQ(static_cast<int>(m.reported), kReported[os]) << "oversampling " << (1 << os);
    EXPECT_EQ(m.dryDelay, kReported[os]) << "oversampling " << (1 << os);
    EXPECT_EQ(m.wetDelay, kReported[os] + filterDelay) << "oversampling " << (1 << os);
  }
}
