// The CLAP state extension of the wrapper, driven through our host side.
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPluginWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Two parameters and a stereo input and output.
PluginConfig stateConfig()
{
  PluginConfig config;
  config.nParams = 2;
  config.channelIOStr = "2-2";
  return config;
}

// Counts restores and records the size of each chunk handed to `UnserializeState`, so tests can
// see how loads reached the plug-in.
struct StatePlugin : PluginBase
{
  int restores = 0;
  bool failAfterApplying = false;
  std::vector<int> chunkSizesRead;

  StatePlugin()
    : PluginBase(stateConfig())
  {
    GetParam(0)->InitDouble("gain", 0, -10, 10, 0.1);
    GetParam(1)->InitEnum("mode", 0, {"a", "b", "c"});
  }
  int UnserializeState(const IByteChunk& chunk, int startPos) override
  {
    chunkSizesRead.push_back(chunk.Size());
    // In failing mode, parameter 0 is moved to its minimum before -1 is returned, which models a
    // read that applied part of the state and then failed.
    return failAfterApplying ? (GetParam(0)->Set(-10.0), -1) : PluginBase::UnserializeState(chunk, startPos);
  }
  // Reports a partly applied state exactly when the failing mode is on.
  bool LastStateReadApplied() const override { return failAfterApplying; }
  void OnRestoreState() override { ++restores; }
};

const clap_plugin_descriptor_t kStateDescriptor = {
    CLAP_VERSION_INIT, "test.state", "test", "", "", "", "", "1.0", "", nullptr};

// Connects a `StatePlugin` to the host side through a wrapper and keeps a raw pointer to the
// plug-in, which the wrapper owns.
struct Instance
{
  StatePlugin* plugin = nullptr;
  std::unique_ptr<ClapHostedPlugin> hosted;

  Instance()
  {
    std::string error;
    hosted = ClapHostedPlugin::CreateWith(
        [this](const clap_host_t* host) {
          auto owned = std::make_unique<StatePlugin>();
          plugin = owned.get();
          return (new ClapPluginWrapper(&kStateDescriptor, host, std::move(owned)))->GetClapPlugin();
        },
        error);
    EXPECT_TRUE(hosted) << error;
  }
  const clap_plugin_state_t& state() const
  {
    // Looks up the state extension through the plug-in's own `get_extension`.
    return *static_cast<const clap_plugin_state_t*>(hosted->Plugin().get_extension(&hosted->Plugin(), CLAP_EXT_STATE));
  }
};

} // namespace

TEST(ClapPluginWrapperState, SaveWritesTheChunkAndLoadReadsItBackInPieces)
{
  Instance a;
  a.plugin->GetParam(0)->Set(3.5);
  a.plugin->GetParam(1)->Set(2.0);
  IByteChunk expected;
  ASSERT_TRUE(a.plugin->SerializeState(expected));
  // A stream that takes 3 bytes per call makes the save loop over many short writes.
  const auto saved = a.hosted->SaveState(3); // a stream that takes 3 bytes per call
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->size(), static_cast<size_t>(expected.Size()));
  EXPECT_TRUE(std::equal(saved->begin(), saved->end(), expected.GetData()));

  Instance b;
  EXPECT_TRUE(b.hosted->LoadState(*saved, 5)); // a stream that hands out 5 bytes per call
  EXPECT_EQ(b.plugin->GetParam(0)->Value(), 3.5);
  EXPECT_EQ(b.plugin->GetParam(1)->Value(), 2.0);
  EXPECT_EQ(b.plugin->restores, 1);
  // Although the stream hands out 5 bytes per read, the plug-in receives the whole chunk in a
  // single call.
  EXPECT_EQ(b.plugin->chunkSizesRead, std::vector<int>{expected.Size()}); // read whole, then restored once
}

TEST(ClapPluginWrapperState, AStreamThatMakesNoProgressOrFailsFailsTheSave)
{
  Instance a;
  // A stream that writes nothing, one that reports an error, and one that claims more bytes than
  // it was offered each fail the save.
  for (int64_t answer : {int64_t{0}, int64_t{-1}, int64_t{1} << 40})
  {
    clap_ostream_t stream{
        &answer, [](const clap_ostream_t* s, const void*, uint64_t) { return *static_cast<int64_t*>(s->ctx); }};
    EXPECT_FALSE(a.state().save(&a.hosted->Plugin(), &stream)) << answer;
  }
  EXPECT_FALSE(a.state().save(&a.hosted->Plugin(), nullptr));
}

TEST(ClapPluginWrapperState, FailedLoadsAreReportedAndRestoreOnlyWhatWasApplied)
{
  Instance a;
  const auto saved = a.hosted->SaveState();
  ASSERT_TRUE(saved);

  Instance b;
  EXPECT_FALSE(b.hosted->LoadState(*saved, 256, 8)); // the stream reports an error
  // The read failed before anything reached the plug-in.
  EXPECT_TRUE(b.plugin->chunkSizesRead.empty());
  EXPECT_FALSE(b.hosted->LoadState({1, 2, 3})); // not a state: nothing applied
  EXPECT_EQ(b.plugin->restores, 0);

  b.plugin->failAfterApplying = true; // part of the state was applied before the read failed
  EXPECT_FALSE(b.hosted->LoadState(*saved));
  // The restore ran once, because part of the state had already been applied when the read failed.
  EXPECT_EQ(b.plugin->restores, 1);
  // A null stream is refused.
  EXPECT_FALSE(b.state().load(&b.hosted->Plugin(), nullptr));
}
