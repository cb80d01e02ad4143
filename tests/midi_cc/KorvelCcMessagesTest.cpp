/*
 * Drives a Korvel instance through the CC message tags that the controls send, and checks how each
 * tag changes the CC map and the per-parameter CC state. Most tests send a target and then an
 * action through the fixture, then read the map's bindings and the CC state's modes, depths and
 * bipolar flags. Short payloads and parameter indices outside the range are checked to change
 * nothing. The later tests round-trip the CC pieces, the mapping part and the whole host state,
 * and check that damaged data is refused without touching the bindings already present.
 */
#include "KorvelCcFixture.h"

#include <cmath>

using namespace yarvo;
using namespace yarvo::midi_cc;

TEST_F(KorvelCc, OnlyTheTwelveCcTagsAreTaken)
{
  // Two int32s, so the eight-byte sends in the loop read only bytes that exist.
  const int32_t payload[2] = {13, 0};
  // Tags just outside the CC range return false: the plugin does not take them.
  EXPECT_FALSE(plugin->OnMessage(7776, -1, 4, payload));
  EXPECT_FALSE(plugin->OnMessage(7789, -1, 4, payload));
  // Every tag in the range is taken, even with a payload naming parameter 13 and nothing else set
  // up.
  for (int tag = kFirstCCMessageTag; tag <= kLastCCMessageTag; ++tag)
    EXPECT_TRUE(plugin->OnMessage(tag, -1, 8, payload)) << tag;
}

TEST_F(KorvelCc, ShortOrMissingPayloadsChangeNothing)
{
  bind({{13, 3, 0.0, 1.0, 0}});
  int16_t tiny = 13;
  // A two-byte payload and a null payload are both taken (true) but acted on by neither, so the
  // binding of 13 to CC 3 stays.
  EXPECT_TRUE(plugin->OnMessage(kCCClear, -1, 2, &tiny));
  EXPECT_TRUE(plugin->OnMessage(kCCClear, -1, 4, nullptr));
  EXPECT_EQ(map().ccForParam(13), 3);
  const int32_t fourBytes = ccModRow(13);
  // kCCSetDepth wants eight bytes (parameter, then a float change). With only four the depth stays
  // at 0.
  EXPECT_TRUE(plugin->OnMessage(kCCSetDepth, -1, 4, &fourBytes));
  EXPECT_EQ(plugin->ccState().modDepth(ccModRow(13)), 0.0);
}

TEST_F(KorvelCc, IndicesThatNameNoParameterAreHarmless)
{
  // -1, a large negative, kNumParams (one past the last parameter) and 2^30 all name no parameter.
  for (int32_t p : {-1, -100000, int32_t(kNumParams), 1 << 30})
    for (int tag = kFirstCCMessageTag; tag <= kLastCCMessageTag; ++tag)
    {
      const int32_t payload[2] = {p, 0};
      EXPECT_TRUE(plugin->OnMessage(tag, -1, 8, payload));
    }
  EXPECT_FALSE(map().isLearnArmed()); // no learn for a parameter that does not exist
  EXPECT_TRUE(map().bindings().empty());
}

TEST_F(KorvelCc, LearnArmsBindsAndSetsTheMode)
{
  bind({{13, 3, 0.0, 1.0, 0}});
  // Mode 1 is set first so the learn's reset to 0 can be seen.
  plugin->ccState().setCcMode(13, 1);
  EXPECT_TRUE(action(kCCLearn, 13));
  EXPECT_TRUE(map().isLearnArmed());
  // While armed, the old binding leaves the map; a cancel can restore it.
  EXPECT_EQ(map().findEntry(13), nullptr);
  EXPECT_EQ(plugin->ccState().ccMode(13), 0);
  // Controller 9 at 127 sets the parameter to normalised 1.0 at once. The binding itself joins the
  // map only after OnIdle.
  cc(9, 127);
  EXPECT_DOUBLE_EQ(plugin->GetParam(13)->GetNormalized(), 1.0); // the learning message acts at once
  plugin->OnIdle();
  EXPECT_EQ(map().ccForParam(13), 9);
  EXPECT_TRUE(plugin->ccState().ccAbsolute(13));

  // A tracked cutoff learns in mode 1.
  setValue(par_main_midi_note_on, 1.0);
  action(kCCLearn, par_main_cutoff_hz);
  EXPECT_EQ(plugin->ccState().ccMode(par_main_cutoff_hz), 1);
}

TEST_F(KorvelCc, CancelPutsTheOldBindingBack)
{
  // The non-default range 0.25 to 0.5 makes the comparison show that cancel restores the whole
  // binding, not just its CC.
  bind({{13, 3, 0.25, 0.5, 0}});
  action(kCCLearn, 13);
  action(kCCCancelLearn, 13);
  EXPECT_FALSE(map().isLearnArmed());
  ASSERT_NE(map().findEntry(13), nullptr);
  EXPECT_EQ(*map().findEntry(13), (CCBinding{13, 3, 0.25, 0.5, 0}));
}

TEST_F(KorvelCc, AMenuActionOnAnotherControlDoesNotRetargetAnArmedLearn)
{
  bind({{20, 4, 0.0, 1.0, 0}});
  action(kCCLearn, 13);
  setNormalized(20, 0.3);
  // The menu's target is 20, so the min becomes 20's normalised value 0.3 while the learn on 13
  // stays armed.
  action(kCCSetMin, 20); // another control's menu while 13 is armed
  EXPECT_TRUE(map().isLearnArmed());
  EXPECT_DOUBLE_EQ(map().findEntry(20)->min, 0.3);
  cc(9, 64);
  plugin->OnIdle();
  // The learnt controller goes to 13 only; 20 keeps CC 4.
  EXPECT_EQ(map().ccForParam(13), 9);
  EXPECT_EQ(map().ccForParam(20), 4);
}

TEST_F(KorvelCc, ClearRemovesEveryBindingAndResetsTheCcState)
{
  // Two bindings on the same parameter, CCs 3 and 9. A single clear removes both.
  bind({{13, 3, 0.0, 1.0, 0}, {13, 9, 0.0, 1.0, 0}});
  const int row = ccModRow(13);
  plugin->ccState().setCcMode(13, 1);
  plugin->ccState().setModDepth(row, 0.5);
  action(kCCClear, 13);
  EXPECT_EQ(map().findEntry(13), nullptr);
  EXPECT_EQ(plugin->ccState().ccMode(13), 0);
  EXPECT_EQ(plugin->ccState().modDepth(row), 0.0);
  EXPECT_FALSE(plugin->ccState().ccAbsolute(13));
}

TEST_F(KorvelCc, RangeEditsChangeTheTargetsFirstBinding)
{
  bind({{13, 3, 0.0, 1.0, 0}});
  // SetMax takes the parameter's current normalised value, 0.7.
  setNormalized(13, 0.7);
  action(kCCSetMax, 13);
  EXPECT_NEAR(map().findEntry(13)->max, 0.7, 1e-12);
  setNormalized(20, 0.2);
  // Target and payload differ here: target 13 picks the binding, and payload 20 supplies the value
  // 0.2.
  send(kCCTarget, 13);
  send(kCCSetMin, 20); // the payload only supplies the value
  EXPECT_DOUBLE_EQ(map().findEntry(13)->min, plugin->GetParam(20)->GetNormalized());
  const CCBinding before = *map().findEntry(13);
  // Invert swaps the ends, so min 0.2 / max 0.7 becomes min 0.7 / max 0.2.
  action(kCCInvert, 13);
  EXPECT_EQ(map().findEntry(13)->min, before.max);
  EXPECT_EQ(map().findEntry(13)->max, before.min);
  action(kCCInvert, 14); // no binding: nothing
  EXPECT_EQ(map().findEntry(14), nullptr);
}

TEST_F(KorvelCc, AbsoluteAndModulateSetTheModeUnlessTracked)
{
  bind({{13, 3, 0.0, 1.0, 0}, {par_main_cutoff_hz, 4, 0.0, 1.0, 0}});
  // Modulate sets mode 1 and clears absolute. Absolute sets mode 0 and sets absolute.
  action(kCCModulate, 13);
  EXPECT_EQ(plugin->ccState().ccMode(13), 1);
  EXPECT_FALSE(plugin->ccState().ccAbsolute(13));
  action(kCCAbsolute, 13);
  EXPECT_EQ(plugin->ccState().ccMode(13), 0);
  EXPECT_TRUE(plugin->ccState().ccAbsolute(13));
  // With tracking on, Absolute on the cutoff still leaves mode 1, and the tracker records CC 4 in
  // its first slot.
  setValue(par_main_midi_note_on, 1.0);
  action(kCCAbsolute, par_main_cutoff_hz);
  EXPECT_EQ(plugin->ccState().ccMode(par_main_cutoff_hz), 1);
  EXPECT_EQ(plugin->trackerCcRecords()[0], 4);
}

TEST_F(KorvelCc, DepthMessages)
{
  const int res = ccModRow(par_main_resonance);
  // Payload layout: int32 parameter at offset 0, float change at offset 4, eight bytes in all.
  const auto setDepth = [&](int32_t p, float change) {
    unsigned char payload[8];
    std::memcpy(payload, &p, 4);
    std::memcpy(payload + 4, &change, 4);
    return plugin->OnMessage(kCCSetDepth, -1, 8, payload);
  };
  // The row starts bipolar, and the depth message below clears that flag.
  plugin->ccState().setModBipolar(res, true);
  // A change of 1.7 is clamped to 1.0.
  setDepth(par_main_resonance, 1.7f);
  EXPECT_EQ(plugin->ccState().modDepth(res), 1.0);
  EXPECT_FALSE(plugin->ccState().modBipolar(res));
  // -2 is clamped to -1, and a NaN change leaves the depth as it was.
  setDepth(par_main_resonance, -2.0f);
  EXPECT_EQ(plugin->ccState().modDepth(res), -1.0);
  setDepth(par_main_resonance, std::nanf(""));
  EXPECT_EQ(plugin->ccState().modDepth(res), -1.0);

  // On a cutoff the drag's normalised change becomes octaves.
  const IParam& cutoff = *plugin->GetParam(par_main_cutoff_hz);
  setValue(par_main_cutoff_hz, 1000.0);
  // The change equals the normalised distance from 1000 Hz to 2000 Hz, one octave, so row 0 gets
  // depth 1.0.
  setDepth(par_main_cutoff_hz, static_cast<float>(cutoff.ToNormalized(2000.0) - cutoff.ToNormalized(1000.0)));
  EXPECT_NEAR(plugin->ccState().modDepth(0), 1.0, 1e-4);

  // Negate flips -1 to 1.
  action(kCCNegateDepth, par_main_resonance);
  EXPECT_EQ(plugin->ccState().modDepth(res), 1.0);
  action(kCCToggleBipolar, par_main_resonance);
  EXPECT_TRUE(plugin->ccState().modBipolar(res));
  action(kCCNegateDepth, par_main_resonance); // not while bipolar
  EXPECT_EQ(plugin->ccState().modDepth(res), 1.0);
  action(kCCToggleBipolar, par_main_pt_tilt); // no row: nothing
}

TEST_F(KorvelCc, CcPiecesRoundTripAndAreAppliedWholeOrNotAtAll)
{
  // Bindings are {param, cc, min, max, channel}. The first one listens on channel 2.
  bind({{13, 3, 0.25, 0.75, 2}, {par_main_cutoff_hz, 4, 0.0, 1.0, 0}});
  plugin->ccState().setCcMode(par_main_cutoff_hz, 1);
  plugin->ccState().setModDepth(0, 1.5);
  IByteChunk chunk;
  plugin->writeCcPieces(chunk);

  Korvel other{InstanceInfo{}};
  // readCcPieces returns the number of bytes it used; here that is the whole chunk.
  EXPECT_EQ(other.readCcPieces(chunk, 0, 66304), chunk.Size());
  IByteChunk again;
  other.writeCcPieces(again);
  EXPECT_EQ(again, chunk);

  // A damaged modulation piece refuses the mapping too.
  Korvel third{InstanceInfo{}};
  cc_test::fill(third.ccMediator().map(), {{20, 1, 0.0, 1.0, 0}});
  IByteChunk cut = chunk;
  // One byte short: the read returns -1. The third instance keeps CC 1 on 20 and gains nothing
  // from the chunk.
  cut.Resize(chunk.Size() - 1);
  EXPECT_EQ(third.readCcPieces(cut, 0, 66304), -1);
  EXPECT_EQ(third.ccMediator().map().ccForParam(20), 1);
  EXPECT_EQ(third.ccMediator().map().ccForParam(13), -1);
}

TEST_F(KorvelCc, TheClearMapButtonEmptiesDisarmsAndResetsTheRows)
{
  bind({{13, 3, 0.0, 1.0, 0}});
  plugin->ccState().setCcMode(par_main_drive, 1);
  plugin->ccState().setModDepth(ccModRow(par_main_drive), 0.5);
  // An armed learn on 20 shows that the clear also disarms. A later CC 3 plus OnIdle therefore
  // binds nothing.
  action(kCCLearn, 20);
  plugin->clearCcMap();
  EXPECT_FALSE(map().isLearnArmed());
  EXPECT_TRUE(map().bindings().empty());
  EXPECT_EQ(plugin->ccState().ccMode(par_main_drive), 0);
  EXPECT_EQ(plugin->ccState().modDepth(ccModRow(par_main_drive)), 0.0);
  cc(3, 64);
  plugin->OnIdle();
  EXPECT_TRUE(map().bindings().empty());
}

TEST_F(KorvelCc, TheMappingPartKeepsBindingsAcrossASoundChange)
{
  // The preset manager writes the mapping before loading a sound and reads it back after.
  bind({{13, 3, 0.25, 0.75, 2}});
  plugin->ccState().setCcMode(par_main_drive, 1);
  IByteChunk mapping;
  // The mapping part is written, the map cleared, then the part read back. The binding, the
  // drive's mode 1 and 13's absolute flag all return.
  plugin->stateCodec().writeMappingPart(mapping);
  plugin->clearCcMap();
  EXPECT_TRUE(plugin->stateCodec().readMappingPart(mapping));
  EXPECT_EQ(*map().findEntry(13), (CCBinding{13, 3, 0.25, 0.75, 2}));
  EXPECT_EQ(plugin->ccState().ccMode(par_main_drive), 1);
  EXPECT_TRUE(plugin->ccState().ccAbsolute(13));
  IByteChunk empty;
  // An empty part is refused and leaves the current binding in place.
  EXPECT_FALSE(plugin->stateCodec().readMappingPart(empty));
  EXPECT_NE(map().findEntry(13), nullptr);
}

TEST_F(KorvelCc, TheHostStateCarriesBindingsAndModulationRows)
{
  bind({{13, 3, 0.25, 0.75, 2}, {par_main_cutoff_hz, 74, 0.0, 1.0, 0}});
  // The restored mode 1 and tracker record 74 below both follow from this call.
  plugin->updateParamLock(par_main_cutoff_hz, 1);
  plugin->ccState().setModDepth(0, 1.5);
  IByteChunk state;
  ASSERT_TRUE(plugin->SerializeState(state));

  Korvel restored{InstanceInfo{}};
  ASSERT_EQ(restored.UnserializeState(state, 0), state.Size());
  EXPECT_EQ(restored.ccMediator().map().bindings(), map().bindings());
  EXPECT_EQ(restored.ccState().ccMode(par_main_cutoff_hz), 1);
  EXPECT_EQ(restored.ccState().modDepth(0), 1.5);
  EXPECT_TRUE(restored.ccState().ccAbsolute(13));
  EXPECT_EQ(restored.trackerCcRecords()[0], 74);

  // A state whose CC piece is damaged changes no binding.
  IByteChunk damaged = state;
  const double nan = std::nan("");
  // A NaN written over the first binding's min makes UnserializeState return -1. The instance
  // keeps CC 1 on 20 and reports the read as not applied.
  std::memcpy(damaged.GetData() + 4 + 8 + 12 + 8, &nan, sizeof nan); // min of the first binding
  Korvel other{InstanceInfo{}};
  cc_test::fill(other.ccMediator().map(), {{20, 1, 0.0, 1.0, 0}});
  EXPECT_EQ(other.UnserializeState(damaged, 0), -1);
  EXPECT_EQ(other.ccMediator().map().ccForParam(20), 1);
  EXPECT_FALSE(other.LastStateReadApplied());
}

TEST_F(KorvelCc, ALoadedStatesCutoffBindingAnswersTheChannelItsTrackerSays)
{
  // Saved with the main tracker's CC channel at 5 and its cutoff's binding on every channel,
  // loaded into an instance whose tracker already says 5 and into one that says "all".
  bind({{par_main_cutoff_hz, 74, 0.0, 1.0, 0}});
  // Only the parameter is set; the binding was made with channel 0.
  setValue(par_main_midi_cc_channel, 5); // the parameter alone
  IByteChunk state;
  ASSERT_TRUE(plugin->SerializeState(state));
  // Whether the loading instance starts at channel 5 or 0, the loaded binding answers channel 5.
  for (const double before : {5.0, 0.0})
  {
    Korvel loaded{InstanceInfo{}};
    loaded.SetParameterValueFromHost(par_main_midi_cc_channel, before, -1);
    ASSERT_EQ(loaded.UnserializeState(state, 0), state.Size());
    EXPECT_EQ(loaded.ccMediator().map().findEntry(par_main_cutoff_hz)->channel, 5) << before;
  }
}
