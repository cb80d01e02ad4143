/*
 * Checks CCMap's learn, lookup, edit and bound rules through the cc_test helpers. fill loads
 * bindings, and targets runs a controller message (number, value, optional channel) and returns
 * the CCTarget list the map yields. A learn is armed by startLearn and bound by a qualifying
 * message on the audio side. It shows in bindings() only after takeChanged, which stands in for
 * the idle tick, so several tests look at both sides of that merge. The bounds tests check that
 * boundBindings and replace trim oversized maps to the kMax limits in the same way.
 */
#include "CcTestSupport.h"

#include "midi_cc/CCMap.h"

#include <gtest/gtest.h>

using namespace yarvo::midi_cc;
using cc_test::fill;
using cc_test::targets;

namespace
{
// Keeps only the parameter numbers, in the order the map produced them, so tests can compare order
// as well as membership.
std::vector<int> params(const std::vector<CCTarget>& ts)
{
  std::vector<int> out;
  for (const auto& t : ts)
    out.push_back(t.param);
  return out;
}
} // namespace

TEST(CCMapLearn, ModeZeroBindsTheFirstMessageOnAnyChannelAndAppliesIt)
{
  CCMap map;
  map.startLearn(13, 0);
  // Mode 0 binds on the first message and applies it at once with the default 0..1 range: value
  // 100 gives 100/127.
  const auto ts = targets(map, 7, 100, 9);
  ASSERT_EQ(ts.size(), 1u);
  EXPECT_EQ(ts[0].param, 13);
  EXPECT_DOUBLE_EQ(ts[0].value, 100 / 127.0);
  EXPECT_FALSE(map.isLearnArmed());
  // Before the UI thread merged it, the learned binding already acts, on every channel.
  EXPECT_EQ(params(targets(map, 7, 10, 3)), std::vector<int>{13});
  EXPECT_TRUE(map.takeChanged());
  ASSERT_NE(map.findEntry(13), nullptr);
  // The merged binding has channel 0, although it was learned from a message on channel 9; that is
  // why channel 16 reaches it next.
  EXPECT_EQ(*map.findEntry(13), (CCBinding{13, 7, 0.0, 1.0, 0}));
  EXPECT_EQ(params(targets(map, 7, 10, 16)), std::vector<int>{13});
  // The first takeChanged cleared the flag, so with nothing new it returns false.
  EXPECT_FALSE(map.takeChanged());
}

TEST(CCMapLearn, ModeOneBindsOnlyAControllerThatMovedSixteenSteps)
{
  struct Case
  {
    int first, second;
    bool binds;
  } cases[] = {{64, 79, false}, {64, 80, true}, {64, 49, false}, {64, 48, true}, {0, 127, true}};
  for (const Case& c : cases)
  {
    CCMap map;
    map.startLearn(57, 1);
    // The first message only records the controller's starting value, so it yields no target.
    EXPECT_TRUE(targets(map, 20, c.first).empty());
    const auto ts = targets(map, 20, c.second);
    EXPECT_EQ(!map.isLearnArmed(), c.binds) << c.first << " -> " << c.second;
    EXPECT_EQ(ts.size(), c.binds ? 1u : 0u);
  }
}

TEST(CCMapLearn, ModeOneTracksEveryControllerOnItsOwnAndRearmingRestartsTracking)
{
  CCMap map;
  map.startLearn(58, 1);
  targets(map, 1, 0);
  targets(map, 2, 64);
  targets(map, 2, 70); // controller 2 moved 6 steps: nothing
  map.startLearn(58, 1); // restarts: 1's first value is forgotten
  targets(map, 1, 100); // the first value of this learn
  EXPECT_TRUE(map.isLearnArmed());
  targets(map, 2, 90); // first value again
  targets(map, 2, 106); // 16 steps from 90
  EXPECT_FALSE(map.isLearnArmed());
  map.takeChanged();
  // Controller 2 bound because 90 to 106 is 16 steps within the rearmed learn. Controller 1 had
  // only one value after the restart.
  EXPECT_EQ(map.ccForParam(58), 2);
}

TEST(CCMapLearn, LearningABoundControllerAddsTheParameterAfterTheOthers)
{
  CCMap map;
  fill(map, {{11, 5, 0.0, 1.0, 0}});
  map.startLearn(13, 0);
  // The learned parameter goes after parameter 11 on controller 5, and the order is the same
  // before and after the merge.
  EXPECT_EQ(params(targets(map, 5, 64)), (std::vector<int>{11, 13}));
  map.takeChanged();
  EXPECT_EQ(params(targets(map, 5, 64)), (std::vector<int>{11, 13}));
}

TEST(CCMapLearn, CancelPutsBackTheBindingsTheArmingRemoved)
{
  CCMap map;
  fill(map, {{13, 3, 0.2, 0.8, 5}, {20, 3, 0.0, 1.0, 0}, {13, 9, 0.0, 1.0, 0}});
  const CCBindings before = map.bindings();
  map.startLearn(13, 0);
  // Arming a learn for 13 removes every binding of 13, on controllers 3 and 9, while 20 stays.
  EXPECT_EQ(map.findEntry(13), nullptr);
  EXPECT_TRUE(map.cancelLearn());
  // Cancel restores them exactly, including 13's 0.2..0.8 range and channel 5.
  EXPECT_EQ(map.bindings(), before);
  // With nothing left to restore, a second cancel returns false.
  EXPECT_FALSE(map.cancelLearn());

  // Arming another learn abandons the first one the same way.
  map.startLearn(13, 0);
  map.startLearn(20, 0);
  // Arming 20 abandons the learn of 13, bringing 13 back, and removes 20's own binding.
  EXPECT_NE(map.findEntry(13), nullptr);
  EXPECT_EQ(map.findEntry(20), nullptr);
}

TEST(CCMapLearn, ALearnThatBoundKeepsTheOldBindingRemoved)
{
  CCMap map;
  fill(map, {{13, 3, 0.0, 1.0, 0}});
  map.startLearn(13, 0);
  targets(map, 4, 1);
  // Once a message has bound, cancel has nothing to undo. The old binding stays removed, and after
  // the merge controller 3 has no entry at all.
  EXPECT_FALSE(map.cancelLearn());
  map.takeChanged();
  EXPECT_EQ(map.ccForParam(13), 4);
  EXPECT_EQ(map.bindings().count(3), 0u);
}

TEST(CCMapLearn, ClearingTheMapDisarmsSoTheNextControllerBindsNothing)
{
  CCMap map;
  fill(map, {{13, 3, 0.0, 1.0, 0}});
  map.startLearn(20, 0);
  map.clearAll();
  EXPECT_FALSE(map.isLearnArmed());
  EXPECT_EQ(map.learnParam(), -1);
  // clearAll also disarms (learnParam back to -1), so controller 3 neither binds 20 nor reaches
  // the removed 13.
  EXPECT_TRUE(targets(map, 3, 64).empty());
  map.takeChanged();
  EXPECT_TRUE(map.bindings().empty());
}

TEST(CCMapLearn, ACaptureVoidedByClearingIsNeitherMergedNorApplied)
{
  CCMap map;
  map.startLearn(20, 0);
  targets(map, 3, 64); // bound on the audio side, not yet merged
  map.clearAll();
  // The capture made before clearAll is dropped on both sides: the message no longer hits it, and
  // takeChanged merges nothing.
  EXPECT_TRUE(targets(map, 3, 64).empty());
  map.takeChanged();
  EXPECT_TRUE(map.bindings().empty());
}

TEST(CCMapLookup, ChannelsMatchTheirOwnChannelOrAny)
{
  CCMap map;
  fill(map, {{13, 1, 0.0, 1.0, 5}, {14, 1, 0.0, 1.0, 0}});
  // A binding on channel 5 answers only channel 5, while channel 0 answers every channel.
  EXPECT_EQ(params(targets(map, 1, 0, 6)), std::vector<int>{14});
  EXPECT_EQ(params(targets(map, 1, 0, 5)), (std::vector<int>{13, 14}));
  std::vector<int> any;
  // A message on channel 0 reaches the bindings of every channel.
  map.onControlChange(1, 0.0, 0, [&](const CCTarget& t) { any.push_back(t.param); });
  EXPECT_EQ(any, (std::vector<int>{13, 14}));
}

// A tracker's CC channel holds for whatever becomes its cutoff's first binding later: one a file
// brings, one learned (before and after the idle tick merges it).
TEST(CCMapLookup, ATrackersChannelHoldsForEveryLaterFirstBindingOfItsCutoff)
{
  const int32_t cutoff = kTrackedCutoffs[0];
  struct Case
  {
    const char* how;
    void (*bind)(CCMap&);
  };
  const Case cases[] = {
      {"replaced",
       [](CCMap& m) {
         fill(m, {{kTrackedCutoffs[0], 74, 0.0, 1.0, 3}});
       }},
      {"learned",
       [](CCMap& m) {
         m.startLearn(kTrackedCutoffs[0], 0);
         targets(m, 74, 64, 3);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.how);
    CCMap map;
    // The tracker's channel 5 is set and merged before the cutoff has any binding on controller
    // 74. Each case then brings a binding that arrives with channel 3.
    map.setCutoffChannel(0, 5);
    map.takeChanged(); // an idle tick before the binding comes
    c.bind(map);
    for (const bool merged : {false, true})
    {
      if (merged)
        map.takeChanged();
      EXPECT_EQ(params(targets(map, 74, 10, 3)), std::vector<int>{}) << merged;
      EXPECT_EQ(params(targets(map, 74, 10, 5)), std::vector<int>{cutoff}) << merged;
      // actingBindings shows what the audio side uses: channel 5, not the 3 the binding came with.
      EXPECT_EQ(map.actingBindings().at(74).at(0).channel, 5) << merged;
    }
  }
}

TEST(CCMapLookup, ValuesFollowTheRangeIncludingInvertedRanges)
{
  CCMap map;
  fill(map, {{13, 1, 0.2, 0.8, 0}, {14, 1, 0.8, 0.2, 0}});
  const auto top = targets(map, 1, 127);
  const auto bottom = targets(map, 1, 0);
  // Targets come in binding order, so index 1 is parameter 14. Its inverted range maps 127 to 0.2
  // and 0 to 0.8.
  EXPECT_DOUBLE_EQ(top[0].value, 0.8);
  EXPECT_DOUBLE_EQ(bottom[0].value, 0.2);
  EXPECT_DOUBLE_EQ(top[1].value, 0.2);
  EXPECT_DOUBLE_EQ(bottom[1].value, 0.8);
}

TEST(CCMapEdit, ClearRemovesEveryBindingOfTheParameterAndEmptyControllersGo)
{
  CCMap map;
  fill(map, {{13, 3, 0.0, 1.0, 0}, {13, 9, 0.0, 1.0, 0}, {20, 9, 0.0, 1.0, 0}});
  map.removeParam(13);
  EXPECT_EQ(map.findEntry(13), nullptr);
  EXPECT_EQ(map.bindings().count(3), 0u);
  // Controller 3, left empty, is erased, while controller 9 keeps parameter 20.
  EXPECT_EQ(params(targets(map, 9, 1)), std::vector<int>{20});
}

TEST(CCMapEdit, EveryReaderAndRangeEditUsesTheFirstBinding)
{
  CCMap map;
  fill(map, {{13, 9, 0.0, 1.0, 0}, {13, 3, 0.0, 1.0, 0}});
  // The first binding is the one under controller 3, not the first one filled, because the lookup
  // goes by controller order.
  EXPECT_EQ(map.ccForParam(13), 3);
  EXPECT_EQ(map.findEntry(13), &map.bindings().at(3)[0]);
  EXPECT_EQ(map.findEntry(99), nullptr);
  EXPECT_TRUE(map.setEntryRange(13, 0.3, 0.4));
  EXPECT_DOUBLE_EQ(targets(map, 3, 0)[0].value, 0.3);
  // Only that first binding took 0.3..0.4. Controller 3 at value 0 gives 0.3, while controller 9
  // still gives 0.0.
  EXPECT_DOUBLE_EQ(targets(map, 9, 0)[0].value, 0.0);
  EXPECT_FALSE(map.setEntryRange(99, 0.3, 0.4));
  EXPECT_TRUE(map.setEntryChannel(13, 2));
  EXPECT_FALSE(map.setEntryChannel(13, 17));
  // Channel 17 was refused but 2 took effect, so a channel-1 message on controller 3 no longer
  // matches.
  EXPECT_TRUE(targets(map, 3, 0, 1).empty());
}

TEST(CCMapEdit, SwapExchangesTwoParametersAndMarksTheMapChanged)
{
  CCMap map;
  fill(map, {{57, 1, 0.0, 1.0, 0}, {58, 2, 0.0, 1.0, 0}});
  map.takeChanged();
  map.swapParams(57, 58);
  EXPECT_EQ(map.ccForParam(57), 2);
  EXPECT_EQ(map.ccForParam(58), 1);
  // The flag was cleared before the swap, so true here comes from swapParams itself.
  EXPECT_TRUE(map.takeChanged());
}

TEST(CCMapEdit, ReplaceTakesTheOtherBindingsAndLeavesTheLearnArmed)
{
  CCMap map;
  map.startLearn(30, 0);
  CCBindings other{{4, {{13, 4, 0.0, 1.0, 0}}}};
  map.replace(std::move(other));
  // replace moves out of its argument, leaving it empty, and does not touch an armed learn.
  EXPECT_TRUE(other.empty());
  EXPECT_TRUE(map.isLearnArmed());
  EXPECT_EQ(map.ccForParam(13), 4);
}

TEST(CCMapBounds, DuplicatesFoldAndWhatIsOverTheBoundsIsLeftOut)
{
  const auto many = [](int count, auto binding) {
    CCBindings bindings;
    for (int i = 0; i < count; ++i)
    {
      const CCBinding b = binding(i);
      bindings[b.cc].push_back(b);
    }
    return bindings;
  };
  const auto total = [](const CCBindings& bindings) {
    size_t n = 0;
    for (const auto& [cc, list] : bindings)
      n += list.size();
    return n;
  };
  const struct
  {
    const char* what;
    CCBindings bindings;
    size_t kept;
    size_t leftOut;
  } cases[] = {
      {"exact duplicates",
       many(5000,
            [](int) {
              // 5000 equal bindings fold to one, and folding does not count as leaving anything
              // out.
              return CCBinding{13, 7, 0.0, 1.0, 0};
            }),
       1, 0},
      {"one parameter on every controller and channel",
       many(128 * 17,
            [](int i) {
              // 128 times 17 is 2176 bindings of one parameter, over every controller and channel
              // 0..16. Only kMaxBindingsPerParam stay.
              return CCBinding{13, i % 128, 0.0, 1.0, i / 128};
            }),
       kMaxBindingsPerParam, 128 * 17 - kMaxBindingsPerParam},
      {"one controller for many ranges",
       many(300,
            [](int i) {
              // Parameters 0..78 with distinct mins make all 300 bindings differ on controller 7,
              // which keeps kMaxBindingsPerController.
              return CCBinding{i % 79, 7, i / 300.0, 1.0, 0};
            }),
       kMaxBindingsPerController, 300 - kMaxBindingsPerController},
      {"a map file of 200,000 lines",
       many(200000,
            [](int i) {
              // 200,000 varied bindings are cut to the overall kMaxBindings.
              return CCBinding{i % 79, (i / 79) % 128, (i % 997) / 997.0, 1.0, i % 17};
            }),
       kMaxBindings, 200000 - kMaxBindings},
  };
  for (const auto& c : cases)
  {
    CCBindings bindings = c.bindings;
    // boundBindings trims in place and returns how many bindings it dropped.
    EXPECT_EQ(boundBindings(bindings), c.leftOut) << c.what;
    EXPECT_EQ(total(bindings), c.kept) << c.what;
    std::map<int32_t, size_t> perParam;
    for (const auto& [cc, list] : bindings)
    {
      EXPECT_LE(list.size(), kMaxBindingsPerController) << c.what;
      EXPECT_FALSE(list.empty()) << c.what;
      for (const CCBinding& b : list)
        EXPECT_LE(++perParam[b.param], kMaxBindingsPerParam) << c.what;
    }
    // The map takes the same bounds, and the audio thread walks at most a controller's bound.
    CCMap map;
    // replace applies the same bounds and returns the same count, and the map then holds exactly
    // the trimmed copy.
    EXPECT_EQ(map.replace(CCBindings(c.bindings)), c.leftOut) << c.what;
    EXPECT_EQ(map.bindings(), bindings) << c.what;
    for (int cc = 0; cc < 128; ++cc)
      EXPECT_LE(targets(map, cc, 64).size(), kMaxBindingsPerController) << c.what;
  }
}

TEST(CCMapBounds, ALearnOnAFullControllerBindsNothing)
{
  CCMap map;
  CCBindings full;
  for (size_t i = 0; i < kMaxBindingsPerController; ++i)
    full[7].push_back({static_cast<int32_t>(i % 79), 7, static_cast<double>(i) / kMaxBindingsPerController, 1.0, 0});
  map.replace(std::move(full));
  map.startLearn(78, 0);
  targets(map, 7, 64);
  map.takeChanged();
  EXPECT_EQ(map.bindings().at(7).size(), kMaxBindingsPerController);
  // The learn of 78 on the full controller binds nothing: the list stays at the bound, and 78 is
  // not on controller 7.
  EXPECT_NE(map.ccForParam(78), 7);
}
