/*
 * Checks CCMediator against FakePlug, whose callbacks each append a string to calls, so a test can
 * compare the exact order of host, handler and editor calls. applyMidiCC and
 * applyMidiCCWhileLearning stand in for the audio thread. onIdle stands in for the UI tick, where
 * editor updates and UI-thread handlers run and learned bindings are merged. Per-parameter CC
 * state (mode, absolute flag, modulation rows) lives in the CcModState base, which the mediator
 * reaches through ccState.
 */
#include "CcTestSupport.h"

#include "framework/plugin/EParamSource.h"
#include "framework/plugin/IParam.h"
#include "midi_cc/CCMediator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace yarvo;
using namespace yarvo::midi_cc;
using cc_test::ccMsg;
using cc_test::fill;

namespace
{

// A plug-in with linear 0..1 parameters that logs every call the mediator makes.
struct FakePlug : CcModState, cc_test::LinearParams
{
  void OnParamChange(int i, EParamSource s, int offset) { log("change " + std::to_string(i), s, offset); }
  void OnParamChangeUI(int i, EParamSource s) { log("changeUI " + std::to_string(i), s, -1); }
  void BeginInformHostOfParamChange(int i) { calls.push_back("begin " + std::to_string(i)); }
  void EndInformHostOfParamChange(int i) { calls.push_back("end " + std::to_string(i)); }
  void InformHostOfParamChange(int i, double v)
  {
    calls.push_back("host " + std::to_string(i) + " " + std::to_string(v));
  }
  void SendParameterValueFromDelegate(int i, double v, bool normalized)
  {
    calls.push_back("editor " + std::to_string(i) + " " + std::to_string(v) + (normalized ? " n" : " p"));
  }
  CcModState& ccState() { return *this; }
  const CcModState& ccState() const { return *this; }
  // Only the main cutoff can count as tracked, and only while mainTracked is set.
  bool cutoffTracked(int p) const { return p == par_main_cutoff_hz && mainTracked; }
  // Makes par_morph_active the parameter whose change handler has to wait for onIdle.
  bool paramChangeNeedsUiThread(int p) const { return p == par_morph_active; }

  void log(const std::string& what, EParamSource s, int offset)
  {
    // The number after src is the EParamSource, and the one after @ is the sample offset; the UI
    // handler logs -1.
    calls.push_back(what + " src" + std::to_string(s) + " @" + std::to_string(offset));
  }

  std::vector<std::string> calls;
  bool mainTracked = false;
};

class Mediator : public testing::Test
{
protected:
  // Reads the value stored in the parameter, which the tests compare with the normalized values
  // the bindings produce.
  double value(int p) { return plug.GetParam(p)->Value(); }
  FakePlug plug;
  CCMediator<FakePlug> mediator{plug};
};

} // namespace

TEST_F(Mediator, AbsoluteSetTellsTheHostBeginValueEndAndTheEditorOnlyAtIdle)
{
  fill(mediator.map(), {{13, 3, 0.2, 0.8, 0}});
  mediator.applyMidiCC(ccMsg(3, 127));
  EXPECT_DOUBLE_EQ(value(13), 0.8);
  // The audio-side call brackets the value with begin and end for the host and runs the handler
  // with source 4.
  EXPECT_EQ(plug.calls, (std::vector<std::string>{"begin 13", "change 13 src4 @-1", "host 13 0.800000", "end 13"}));
  plug.calls.clear();
  mediator.onIdle();
  // The editor hears only at onIdle, as a normalized value, followed by the UI handler.
  EXPECT_EQ(plug.calls, (std::vector<std::string>{"editor 13 0.800000 n", "changeUI 13 src4 @-1"}));
}

TEST_F(Mediator, RangesMapTheControllerValueBothWays)
{
  fill(mediator.map(), {{13, 3, 0.2, 0.8, 0}, {14, 3, 0.8, 0.2, 0}});
  mediator.applyMidiCC(ccMsg(3, 0));
  EXPECT_DOUBLE_EQ(value(13), 0.2);
  EXPECT_DOUBLE_EQ(value(14), 0.8);
  mediator.applyMidiCC(ccMsg(3, 127));
  EXPECT_DOUBLE_EQ(value(13), 0.8);
  EXPECT_DOUBLE_EQ(value(14), 0.2);
}

TEST_F(Mediator, AModulatingBindingStoresTheRawControllerValue)
{
  fill(mediator.map(), {{13, 3, 0.2, 0.8, 0}});
  plug.setCcMode(13, 1);
  mediator.applyMidiCC(ccMsg(3, 127));
  EXPECT_DOUBLE_EQ(plug.modAmount(ccModRow(13)), 1.0);
  // In mode 1, value 127 is stored as 1.0 in the parameter's modulation row, ignoring the 0.2..0.8
  // range. The parameter keeps 0.5, and nothing is reported to the host or handler.
  EXPECT_DOUBLE_EQ(value(13), 0.5);
  EXPECT_TRUE(plug.calls.empty());
  // Mode 1 on a parameter without a modulation row sets it.
  fill(mediator.map(), {{par_main_pt_tilt, 3, 0.0, 1.0, 0}});
  plug.setCcMode(par_main_pt_tilt, 1);
  mediator.applyMidiCC(ccMsg(3, 0));
  // par_main_pt_tilt has no modulation row, so mode 1 falls back to setting it, and 0 becomes 0.0.
  EXPECT_DOUBLE_EQ(value(par_main_pt_tilt), 0.0);
}

TEST_F(Mediator, ATrackedCutoffIsOnlyModulatedAlsoWhileALearnIsArmed)
{
  plug.mainTracked = true;
  fill(mediator.map(), {{par_main_cutoff_hz, 3, 0.0, 1.0, 0}});
  mediator.applyMidiCC(ccMsg(3, 127));
  // A tracked cutoff in mode 0 is still not set; it stays at 0.5.
  EXPECT_DOUBLE_EQ(value(par_main_cutoff_hz), 0.5);
  mediator.map().startLearn(20, 0);
  mediator.applyMidiCCWhileLearning(ccMsg(3, 127));
  EXPECT_DOUBLE_EQ(value(par_main_cutoff_hz), 0.5);
  EXPECT_DOUBLE_EQ(value(20), 1.0); // the learned parameter took the same message
  plug.setCcMode(par_main_cutoff_hz, 1);
  mediator.applyMidiCC(ccMsg(3, 64));
  // In mode 1 the value 64 becomes 64/127 in row 0, which is the row the cutoff's message reaches
  // here.
  EXPECT_DOUBLE_EQ(plug.modAmount(0), 64 / 127.0);
}

TEST_F(Mediator, TargetsThatNameNoParameterAndOtherMessagesAreIgnored)
{
  // -1, kNumParams and 5000 are all outside 0..kNumParams-1, so none of them leads to any call.
  fill(mediator.map(), {{-1, 3, 0.0, 1.0, 0}, {kNumParams, 3, 0.0, 1.0, 0}, {5000, 3, 0.0, 1.0, 0}});
  mediator.applyMidiCC(ccMsg(3, 127));
  mediator.applyMidiCC(IMidiMsg(0, 0x93, 3, 127)); // a note on
  EXPECT_TRUE(plug.calls.empty());
}

TEST_F(Mediator, HandlersThatMustRunOnTheUiThreadWaitForTheIdleTick)
{
  fill(mediator.map(), {{par_morph_active, 3, 0.0, 1.0, 0}});
  mediator.applyMidiCC(ccMsg(3, 127));
  // The host hears begin, value and end at once, but the change handler for this UI-thread
  // parameter waits for onIdle.
  EXPECT_EQ(plug.calls, (std::vector<std::string>{"begin 56", "host 56 1.000000", "end 56"}));
  plug.calls.clear();
  mediator.onIdle();
  EXPECT_EQ(plug.calls.front(), "change 56 src4 @-1");
}

TEST_F(Mediator, AFullEditorQueueFallsBackToSendingEveryValue)
{
  fill(mediator.map(), {{13, 3, 0.0, 1.0, 0}});
  // kEditorQueueSize + 5 values overflow the editor queue.
  for (size_t i = 0; i < CCMediator<FakePlug>::kEditorQueueSize + 5; ++i)
    mediator.applyMidiCC(ccMsg(3, static_cast<int>(i % 128)));
  plug.calls.clear();
  mediator.onIdle();
  size_t editorCalls = 0;
  for (const auto& c : plug.calls)
    editorCalls += c.rfind("editor ", 0) == 0 ? 1 : 0;
  // onIdle then sends the queued values plus every parameter once, kEditorQueueSize + kNumParams
  // editor calls in all.
  EXPECT_EQ(editorCalls, CCMediator<FakePlug>::kEditorQueueSize + kNumParams);
}

TEST_F(Mediator, LocksFollowTrackersBindingsAndModes)
{
  fill(mediator.map(), {{par_main_cutoff_hz, 3, 0.0, 1.0, 0}, {13, 4, 0.0, 1.0, 0}});
  plug.mainTracked = true;
  // On a tracked cutoff the lock forces mode 1 and clears absolute; the untracked parameter 13
  // stays absolute.
  mediator.updateParamLock(par_main_cutoff_hz, 0);
  EXPECT_EQ(plug.ccMode(par_main_cutoff_hz), 1);
  EXPECT_FALSE(plug.ccAbsolute(par_main_cutoff_hz));
  mediator.updateParamLock(13, 0);
  EXPECT_TRUE(plug.ccAbsolute(13));
  mediator.updateParamLock(-4, 0); // ignored
  // Indices outside 0..kNumParams-1, as here and on the line before, are passed without any check
  // following.
  mediator.updateParamLock(kNumParams, 0);

  // Readers of stored settings reset every mode; the idle work puts the tracker's lock back.
  plug.resetModTable();
  // After resetModTable, refreshCcLocks recomputes the same locks from the bindings and the
  // tracking state.
  mediator.refreshCcLocks();
  EXPECT_EQ(plug.ccMode(par_main_cutoff_hz), 1);
  EXPECT_FALSE(plug.ccAbsolute(par_main_cutoff_hz));
  EXPECT_TRUE(plug.ccAbsolute(13));

  const int row = ccModRow(13);
  plug.setCcMode(13, 1);
  plug.setModDepth(row, 0.5);
  plug.setModBipolar(row, true);
  plug.setModAmount(row, 0.3);
  mediator.resetParamCcState(13);
  EXPECT_EQ(plug.ccMode(13), 0);
  EXPECT_TRUE(plug.ccAbsolute(13));
  EXPECT_EQ(plug.modDepth(row), 0.0);
  EXPECT_FALSE(plug.modBipolar(row));
  // The reset puts mode back to 0, sets absolute, and clears the row's depth and bipolar flag. It
  // keeps the live amount 0.3.
  EXPECT_EQ(plug.modAmount(row), 0.3);
}

TEST_F(Mediator, ALearnIsMergedAndShownAtTheNextIdleTick)
{
  int refreshes = 0;
  mediator.refreshUIHook = [&] { ++refreshes; };
  mediator.map().startLearn(13, 0);
  mediator.applyMidiCCWhileLearning(ccMsg(9, 127, 4));
  // The learn binds on the audio side without any UI refresh.
  EXPECT_EQ(refreshes, 0);
  // The first idle tick merges the learn, calls refreshUIHook once and returns true; a second one
  // with nothing new returns false.
  EXPECT_TRUE(mediator.onIdle());
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(mediator.ccForParam(13), 9);
  EXPECT_FALSE(mediator.onIdle());
  EXPECT_EQ(refreshes, 1);
}

TEST_F(Mediator, ATrackersCcChannelIsTheCutoffsFirstBindingsFromTheNextMessageWithoutIdle)
{
  fill(mediator.map(), {{par_preFlt_A_hz, 3, 0.0, 1.0, 0}, {par_preFlt_A_hz, 9, 0.0, 1.0, 0}});
  // Channel 7 goes to tracker 1, whose cutoff par_preFlt_A_hz is bound on controllers 3 and 9.
  mediator.setTrackerCcChannel(1, 7);
  mediator.setTrackerCcChannel(1, 17); // no such channel: ignored
  struct Case
  {
    int cc, channel;
    double heard; ///< the cutoff's value after the message (each starts from 0.5)
  };
  // Only the first binding, on controller 3, takes channel 7. So 3 on channel 6 is ignored, 3 on
  // channel 7 sets 1.0, and controller 9 still answers channel 6.
  const Case cases[] = {{3, 6, 0.5}, {3, 7, 1.0}, {9, 6, 1.0}};
  for (const Case& c : cases)
  {
    plug.GetParam(par_preFlt_A_hz)->Set(0.5);
    mediator.applyMidiCC(ccMsg(c.cc, 127, c.channel));
    EXPECT_EQ(value(par_preFlt_A_hz), c.heard) << c.cc << " on " << c.channel;
  }
  // The idle tick writes it into that binding; the channel is the binding's own from then on.
  mediator.onIdle();
  // After onIdle the first binding stores channel 7 itself, while the one on controller 9 keeps 0.
  EXPECT_EQ(mediator.map().findEntry(par_preFlt_A_hz)->channel, 7);
  EXPECT_EQ(mediator.map().bindings().at(9)[0].channel, 0);
  // Set while the cutoff has no binding, it holds for the binding made later: the tab's channel
  // is the one that acts.
  mediator.map().removeParam(par_preFlt_A_hz);
  mediator.setTrackerCcChannel(1, 3);
  fill(mediator.map(), {{par_preFlt_A_hz, 9, 0.0, 1.0, 0}});
  // The channel set while the cutoff had no binding is given to the binding filled in afterwards.
  EXPECT_EQ(mediator.map().findEntry(par_preFlt_A_hz)->channel, 3);
  plug.GetParam(par_preFlt_A_hz)->Set(0.5);
  mediator.applyMidiCC(ccMsg(9, 127, 6));
  // Channel 6 is not heard; the next message, on channel 3, is.
  EXPECT_EQ(value(par_preFlt_A_hz), 0.5);
  mediator.applyMidiCC(ccMsg(9, 127, 3));
  EXPECT_EQ(value(par_preFlt_A_hz), 1.0);
}
