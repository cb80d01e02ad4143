// The plug-in's side of MIDI CC: runs controller messages through the CC map on the audio thread,
// sets absolutely bound parameters or stores modulation amounts, and keeps the CC state consistent
// on the UI thread.
//
// Threads: applyMidiCC / applyMidiCCWhileLearning run on the audio thread and never lock, allocate
// or touch a control: an absolute set stores the value, runs the parameter handler and tells the
// host (begin, value, end: the wrapper turns these into output events or defers them), and queues
// the parameter for the editor. Everything else runs on the UI thread; onIdle hands the queued
// values to the editor and merges learned bindings.
//
// The editor's controls see it only as ICCMediator (the maker of learnable controls).
//
// T is the plug-in type. It offers the plug-in base's parameter, handler, host and editor
// (GetEditorView) calls, plus:
//   CcModState& ccState();                          // the CC modes, flags and modulation rows (and const)
//   bool cutoffTracked(int param) const;            // a cutoff whose note tracker is on
//   bool paramChangeNeedsUiThread(int param) const; // its handler must not run on the audio thread
#pragma once

#include "framework/plugin/EParamSource.h"
#include "framework/plugin/IMidiMsg.h"
#include "framework/plugin/IParam.h"
#include "framework/realtime/SpscQueue.h"
#include "midi_cc/CCControlsRefresh.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CCMessageTag.h"
#include "midi_cc/CcModState.h"
#include "midi_cc/ICCMediator.h"
#include "midi_cc/IControllable.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <functional>
#include <type_traits>

namespace yarvo::midi_cc
{

template <class T>
class CCMediator : public ICCMediator
{
public:
  /// Parameters an absolute CC can set between two idle ticks before the editor falls back to a
  /// full refresh.
  static constexpr size_t kEditorQueueSize = 512;
  using ParamSet = std::bitset<kNumParams>;

  explicit CCMediator(T& plug)
    : mPlug(plug)
  {}

  CCMap& map() { return mMap; }
  const CCMap& map() const { return mMap; }

  // ---- audio thread ----

  /// A control-change message while no learn is armed. Other messages are ignored.
  void applyMidiCC(const IMidiMsg& msg) { apply(msg); }

  /// A control-change message while a learn is armed: the map binds the controller (when it
  /// qualifies) and the same message acts through the new binding. A tracked cutoff keeps its
  /// protection: arming a learn does not make unrelated bindings set it.
  void applyMidiCCWhileLearning(const IMidiMsg& msg) { apply(msg); }

  /// True when msg, applied now, may set a parameter (not only modulate one): a binding answers
  /// it and sets its parameter, or a learn is armed, which may bind it. Changes nothing.
  bool setsParameter(const IMidiMsg& msg)
  {
    if ((msg.mStatus & 0xF0) != 0xB0)
      return false;
    if (mMap.learnArmedForAudio())
      return true;
    bool sets = false;
    mMap.lookUp(msg.mData1, 0.0, (msg.mStatus & 0x0F) + 1,
                [&](const CCTarget& target) { sets = sets || actionOf(target.param) == Action::kSet; });
    return sets;
  }

  // ---- UI thread ----

  /// The controller number of param's first binding, -1 for none.
  int ccForParam(int param) const { return mMap.ccForParam(param); }

  /// Pushes the bindings and the learn state to the open editor's learnable controls (nothing
  /// without an editor), then runs refreshUIHook when set.
  void refreshUI()
  {
    refreshControls(mPlug.GetEditorView(), mMap);
    if (refreshUIHook)
      refreshUIHook();
  }

  /// The idle timer's CC work: writes the trackers' CC channels into the bindings, hands the values absolute
  /// CCs set to the editor (running the handlers that must not run on the audio thread), merges
  /// learned bindings, refreshes the controls when the map changed and, with syncControls,
  /// recomputes the CC locks and pushes the rows' CC state to the controls (a caller that knows
  /// nothing they read changed skips that). True when the map changed.
  bool onIdle(bool syncControls = true)
  {
    mMap.applyCutoffChannels();
    EditorUpdate update;
    while (mEditorUpdates.Pop(update))
      sendToEditor(update.param, update.runHandler);
    if (mEditorUpdatesOverflowed.exchange(false))
      for (int p = 0; p < kNumParams; ++p)
        sendToEditor(p, mPlug.paramChangeNeedsUiThread(p));
    const bool changed = mMap.takeChanged();
    if (changed)
      refreshUI();
    if (syncControls)
    {
      refreshCcLocks();
      pushControlStates();
    }
    return changed;
  }

  /// Pushes the CC state of every kCcModParams row to its learnable controls: mode, mode lock (a
  /// tracked cutoff), depth (normalised: for a cutoff the distance from its value to the value
  /// the depth reaches), bipolar flag and, in mode 1, the modulated value (normalised).
  void pushControlStates()
  {
    forEachLearnableControl(mPlug.GetEditorView(), [&](IControllable& control, int p) {
      const int row = ccModRow(p);
      if (row < 0)
        return;
      const IParam& param = *mPlug.GetParam(p);
      const int mode = mPlug.ccState().ccMode(p);
      const double value = param.Value();
      const double depth = mPlug.ccState().modDepth(row);
      control.setMode(mode);
      control.setModeLocked(mPlug.cutoffTracked(p));
      control.setDepth(kCcModParams[static_cast<size_t>(row)].isFrequency
                           ? param.ToNormalized(value * std::exp2(depth)) - param.ToNormalized(value)
                           : depth);
      control.setBipolar(mPlug.ccState().modBipolar(row));
      if (mode == 1)
        control.setModulatedValue(param.ToNormalized(mPlug.ccState().modulatedValue(p, value, param)));
    });
  }

  /// Any thread (the note trackers' CC-channel setting changes wherever parameters change): the
  /// first binding of tracker's cutoff answers only channel (0 = any) from the next controller
  /// message on; the idle tick writes it into the bindings (CCMap::setCutoffChannel).
  void setTrackerCcChannel(int tracker, int32_t channel) { mMap.setCutoffChannel(tracker, channel); }

  /// Gives param its own CC mode (1 modulate, 0 set); 1 takes effect instead while it is a
  /// tracked cutoff. Sets its absolute flag. Nothing for an index that names no parameter.
  void updateParamLock(int param, int mode)
  {
    if (!isParam(param))
      return;
    mPlug.ccState().setCcOwnMode(param, mode); // the mode in effect follows below, never 0 on a tracked cutoff
    const bool bound = mMap.ccForParam(param) != -1;
    applyCcLocks(
        param, param + 1, [bound](int) { return bound; }, true);
  }

  /// Any thread (a note tracker switched off wherever parameters change): param, a cutoff no
  /// longer tracked, takes its own mode at once and its absolute flag from the bindings the last
  /// lock refresh saw, so the next controller message acts in that mode whether or not an idle
  /// tick comes first; the next refresh arrives at the same.
  void releaseTrackedCutoff(int param)
  {
    if (!isParam(param) || mPlug.cutoffTracked(param))
      return;
    const int32_t mode = mPlug.ccState().ccOwnMode(param);
    mPlug.ccState().setCcModeInEffect(param, mode);
    mPlug.ccState().setCcAbsolute(
        param, mBoundAtRefresh[static_cast<size_t>(param)].load(std::memory_order_relaxed) && mode == 0);
  }

  /// Returns param's CC state to its defaults: mode 0 (1 in effect while tracked), the absolute
  /// flag from its binding, and for a kCcModParams row depth 0, scale 0 and bipolar off; the
  /// amount stays.
  void resetParamCcState(int param)
  {
    if (!isParam(param))
      return;
    updateParamLock(param, 0);
    if (const int row = ccModRow(param); row >= 0)
    {
      mPlug.ccState().setModDepth(row, 0.0);
      mPlug.ccState().setModScale(row, 0);
      mPlug.ccState().setModBipolar(row, false);
    }
  }

  /// Every parameter's mode in effect: 1 for a tracked cutoff, else its own mode (so switching a
  /// tracker off gives the binding its mode back); then its absolute flag = it has a binding and
  /// its mode in effect is 0. Readers and the idle tick use it: a state read brings the values of
  /// its parameters, and a learned controller sets its parameter itself.
  void refreshCcLocks() { refreshAllCcLocks(false); }

  /// The same for a mapping the user put in place as a whole (a loaded CC map): beforeCcOwns runs
  /// first.
  void refreshCcLocksKeepingSound() { refreshAllCcLocks(true); }

  /// Runs before parameters become owned by an absolute binding through updateParamLock (a
  /// message: a learn started, the absolute mode chosen) or refreshCcLocksKeepingSound, with the
  /// set of them, while their absolute flags are still off. UI thread.
  std::function<void(const ParamSet&)> beforeCcOwns;

  /// Runs after every refreshUI (for parts of the editor that show CC state by other means).
  std::function<void()> refreshUIHook;

protected:
  /// A press on a disabled learnable control pulses the morph pad, where the plug-in has one.
  std::function<void(int)> disabledPressHook() const override
  {
    if constexpr (requires(T & plug, int param) { plug.pulseMorphPadForParam(param); })
    {
      T* plug = &mPlug;
      return [plug](int param) { plug->pulseMorphPadForParam(param); };
    }
    else
      return {};
  }
  /// The learnable controls' CC actions go to the plug-in, where it takes them.
  ICcActions* ccActions() const override
  {
    if constexpr (std::is_base_of_v<ICcActions, T>)
      return &mPlug;
    else
      return nullptr;
  }

private:
  struct EditorUpdate
  {
    int32_t param = -1;
    bool runHandler = false;
  };

  static bool isParam(int param) { return param >= 0 && param < kNumParams; }

  void refreshAllCcLocks(bool keepSound)
  {
    std::array<bool, kNumParams> bound{};
    for (const auto& [cc, list] : mMap.bindings())
      for (const CCBinding& binding : list)
        if (isParam(binding.param))
          bound[static_cast<size_t>(binding.param)] = true;
    applyCcLocks(
        0, kNumParams, [&bound](int p) { return bound[static_cast<size_t>(p)]; }, keepSound);
  }

  int32_t modeInEffect(int param) const { return mPlug.cutoffTracked(param) ? 1 : mPlug.ccState().ccOwnMode(param); }

  /// The mode in effect and the absolute flag of the parameters first..end-1 from their own
  /// modes, their trackers and isBound; with keepSound, beforeCcOwns sees those about to be owned.
  template <class Bound>
  void applyCcLocks(int first, int end, const Bound& isBound, bool keepSound)
  {
    if (keepSound && beforeCcOwns)
    {
      ParamSet taken;
      for (int p = first; p < end; ++p)
        if (isBound(p) && modeInEffect(p) == 0 && !mPlug.ccState().ccAbsolute(p))
          taken.set(static_cast<size_t>(p));
      if (taken.any())
        beforeCcOwns(taken);
    }
    for (int p = first; p < end; ++p)
    {
      const int32_t mode = modeInEffect(p);
      const bool bound = isBound(p);
      mBoundAtRefresh[static_cast<size_t>(p)].store(bound, std::memory_order_relaxed);
      mPlug.ccState().setCcModeInEffect(p, mode);
      mPlug.ccState().setCcAbsolute(p, bound && mode == 0);
    }
  }

  void apply(const IMidiMsg& msg)
  {
    if ((msg.mStatus & 0xF0) != 0xB0)
      return;
    const double ccValue = msg.mData2 / 127.0;
    const int channel = (msg.mStatus & 0x0F) + 1;
    mMap.onControlChange(msg.mData1, ccValue, channel, [&](const CCTarget& target) { applyTarget(target, ccValue); });
  }

  enum class Action
  {
    kNone,
    kModulate,
    kSet
  };

  /// What a target of param does.
  Action actionOf(int p) const
  {
    if (!isParam(p) || !mPlug.GetParam(p))
      return Action::kNone; // a binding read from outside that names no parameter
    const bool modulates = ccModRow(p) >= 0 && mPlug.ccState().ccMode(p) == 1;
    if (modulates)
      return Action::kModulate;
    return mPlug.cutoffTracked(p) ? Action::kNone : Action::kSet; // a tracked cutoff is only ever modulated
  }

  void applyTarget(const CCTarget& target, double ccValue)
  {
    const int p = target.param;
    const Action action = actionOf(p);
    if (action == Action::kNone)
      return;
    if (action == Action::kModulate)
    {
      mPlug.ccState().setModAmount(ccModRow(p), ccValue);
      return;
    }
    IParam* param = mPlug.GetParam(p);
    const bool handlerOnUi = mPlug.paramChangeNeedsUiThread(p);
    mPlug.BeginInformHostOfParamChange(p);
    param->SetNormalized(target.value);
    if (!handlerOnUi)
      mPlug.OnParamChange(p, kDelegate, -1);
    mPlug.InformHostOfParamChange(p, param->GetNormalized());
    mPlug.EndInformHostOfParamChange(p);
    if (!mEditorUpdates.Push({p, handlerOnUi}))
      mEditorUpdatesOverflowed.store(true, std::memory_order_relaxed);
    mPlug.RequestIdleTick(); // the idle tick hands it over
  }

  void sendToEditor(int p, bool runHandler)
  {
    if (runHandler)
      mPlug.OnParamChange(p, kDelegate, -1);
    mPlug.SendParameterValueFromDelegate(p, mPlug.GetParam(p)->GetNormalized(), true);
    mPlug.OnParamChangeUI(p, kDelegate);
  }

  T& mPlug;
  CCMap mMap;
  SpscQueue<EditorUpdate> mEditorUpdates{kEditorQueueSize};
  std::atomic<bool> mEditorUpdatesOverflowed{false};
  /// Per parameter: it had a binding at the last lock refresh (written on the UI thread).
  std::array<std::atomic<bool>, kNumParams> mBoundAtRefresh{};
};

} // namespace yarvo::midi_cc
