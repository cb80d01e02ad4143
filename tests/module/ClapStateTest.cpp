// Korvel's state through the built Korvel.clap, as a host saves and restores a project.
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "tests/common/FullState.h"
#include "tests/module/KorvelModuleTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kStateBlock = 512;

class ClapState : public KorvelModuleTest
{
protected:
  /// Every automatable parameter moved to 0.3 of its range, through host events.
  static void editEverything(ClapHostedPlugin& plugin)
  {
    ClapInputEventList events;
    for (const clap_param_info_t& info : plugin.ParamInfos())
      events.AddParamValue(0, info.id, info.min_value + 0.3 * (info.max_value - info.min_value));
    ClapOutputEventList out;
    plugin.Flush(events, out);
  }

  /// A stereo sweep through one activation; the output samples.
  static std::vector<float> render(ClapHostedPlugin& plugin)
  {
    EXPECT_TRUE(plugin.Activate(48000, 1, kStateBlock));
    EXPECT_TRUE(plugin.StartProcessing());
    std::vector<float> l(kStateBlock), r(kStateBlock), ol(kStateBlock), orr(kStateBlock), all;
    for (int block = 0; block < 8; ++block)
    {
      for (uint32_t i = 0; i < kStateBlock; ++i)
      {
        const double t = (block * kStateBlock + i) / 48000.0;
        l[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (100 + 4000 * t) * t));
        r[i] = -l[i];
      }
      float* in[] = {l.data(), r.data()};
      float* outs[] = {ol.data(), orr.data()};
      ClapOutputEventList out;
      plugin.Process(in, 2, outs, 2, kStateBlock, ClapInputEventList(), out);
      all.insert(all.end(), ol.begin(), ol.end());
      all.insert(all.end(), orr.begin(), orr.end());
    }
    plugin.StopProcessing();
    plugin.Deactivate();
    return all;
  }
};
} // namespace

TEST_F(ClapState, ASavedStateRestoresTheSameValuesAndTheSameSound)
{
  auto original = makePlugin();
  editEverything(*original);
  const auto saved = original->SaveState();
  ASSERT_TRUE(saved);
  ASSERT_GT(saved->size(), 1000u);
  const std::vector<float> before = render(*original);

  auto restored = makePlugin();
  ASSERT_TRUE(restored->LoadState(*saved, 100));
  for (const clap_param_info_t& info : original->ParamInfos())
    EXPECT_EQ(restored->ParamValue(info.id), original->ParamValue(info.id)) << info.name;
  EXPECT_EQ(render(*restored), before);
  EXPECT_EQ(restored->SaveState(), saved); // and it saves the same bytes again
}

TEST_F(ClapState, ADamagedStateFailsTheLoad)
{
  auto plugin = makePlugin();
  auto saved = plugin->SaveState();
  ASSERT_TRUE(saved);
  std::vector<uint8_t> damaged = *saved;
  const double count = 1025.0; // the parameter count sits after the version and the two empty CC pieces
  std::memcpy(damaged.data() + 16, &count, sizeof(count));
  EXPECT_FALSE(plugin->LoadState(damaged));
  EXPECT_FALSE(plugin->LoadState({}));
  EXPECT_TRUE(plugin->LoadState(*saved));
}

// A host that hands over a project cut short hears that the load failed, and the instance keeps
// the state it had, byte for byte.
TEST_F(ClapState, EveryProperPrefixOfASavedStateIsRefusedAndChangesNothing)
{
  auto source = makePlugin();
  ASSERT_TRUE(source->LoadState(yarvo::test::fullStateBytes()));
  const auto full = source->SaveState();
  ASSERT_TRUE(full);

  auto plugin = makePlugin();
  editEverything(*plugin);
  const auto before = plugin->SaveState();
  ASSERT_TRUE(before);
  std::vector<size_t> accepted, changed;
  for (size_t size = 0; size < full->size(); ++size)
  {
    const std::vector<uint8_t> prefix(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(size));
    if (plugin->LoadState(prefix))
      accepted.push_back(size);
    if (plugin->SaveState() != before)
      changed.push_back(size);
  }
  EXPECT_EQ(accepted, std::vector<size_t>{});
  EXPECT_EQ(changed, std::vector<size_t>{});
  ASSERT_TRUE(plugin->LoadState(*full));
  EXPECT_EQ(plugin->SaveState(), full);
}
