/*
 * Checks the plug-in's fixed configuration record and what a newly built instance reports: its
 * channel layouts, preset count, MIDI input and zero latency.
 */
#include "core/Korvel.h"
#include "vocab/KorvelIdentity.h"

#include <gtest/gtest.h>

#include <memory>

TEST(KorvelIdentity, ConfigurationRecord)
{
  const PluginConfig config = yarvo::makePluginConfig();
  EXPECT_EQ(config.nParams, yarvo::kNumParams);
  EXPECT_EQ(config.nPresets, 73);
  EXPECT_STREQ(config.channelIOStr, "1-1 2-2");
  EXPECT_STREQ(config.pluginName, "Korvel");
  EXPECT_EQ(config.vendorVersion, 0x00010300);
  EXPECT_EQ(config.uniqueID, 0x4B72766C); // 'Krvl'
  EXPECT_TRUE(config.plugDoesMidiIn);
  EXPECT_FALSE(config.plugDoesMidiOut);
  // VersionText writes the packed vendor version into a 16-byte buffer, and that text must equal
  // the version string kept beside the identity.
  char version[16];
  VersionText(config.vendorVersion, version, sizeof(version));
  EXPECT_STREQ(version, yarvo::kVersionText);
}

TEST(KorvelIdentity, NewInstanceIsMonoOrStereoWithMidiInAndNoLatency)
{
  const auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  EXPECT_EQ(plugin->GetChannelIOConfigs(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
  EXPECT_EQ(plugin->GetLatency(), 0);
  EXPECT_TRUE(plugin->DoesMIDIIn());
  EXPECT_EQ(plugin->NPresets(), 73);
}
