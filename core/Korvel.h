// The plug-in class. The host owns each instance; the wrapper calls it on the threads PluginBase
// documents (audio thread: ProcessBlock, ProcessMidiMsg, host-sourced OnParamChange; UI thread: the
// rest).
#pragma once

#include "core/ParamGroups.h"
#include "framework/plugin/PluginBase.h"
#include "midi_cc/CCFileOrchestrator.h"
#include "midi_cc/CCMediator.h"
#include "midi_cc/CcModState.h"

#include <array>
#include <memory>

class Korvel : public PluginBase, public yarvo::midi_cc::CcModState
{
public:
  explicit Korvel(const InstanceInfo& info);
  ~Korvel() override;

  /// Hosts know each parameter by its stable id, so automation survives new versions.
  uint32_t GetParamHostId(int paramIdx) const override;
  int GetParamIdxFromHostId(uint32_t hostId) const override;

  // ProcessBlock: the base passes the audio through until the processing driver is built.

  // ---- MIDI CC (core/KorvelCc.cpp); the CC arrays are CcModState's ----
  bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* pData) override;
  void OnIdle() override;
  /// The value the processing uses for parameter param at plain value (any thread).
  double ccModulatedValue(int param, double value) const;
  void updateParamLock(int param, int mode) { mCCMediator.updateParamLock(param, mode); }
  void resetParamCcState(int param) { mCCMediator.resetParamCcState(param); }
  /// True for a cutoff (11, 0, 4) whose note tracker is on (any thread).
  bool cutoffTracked(int param) const;
  /// True for the parameters whose change handler must run on the UI thread (56 to 58).
  bool paramChangeNeedsUiThread(int param) const;
  /// The CC map piece and the CC-modulation piece of the state chunk (also the preset manager's
  /// mapping part). Reading applies both or neither; -1 when refused.
  void writeCcPieces(IByteChunk& chunk) const;
  int readCcPieces(const IByteChunk& chunk, int pos, int32_t version);
  /// After CC state was read: refreshes the controls, the CC locks and the trackers' CC records.
  void afterCcStateRead();
  /// The preset manager's mapping part: both CC pieces from position 0; false when refused.
  bool readCcMapping(const IByteChunk& chunk);
  /// The editor's clear-CC-map button: undo step, every binding gone, learn disarmed, the 27
  /// modulation rows back at their defaults.
  void clearCcMap();

  yarvo::midi_cc::CCMediator<Korvel> mCCMediator{*this};
  std::unique_ptr<yarvo::midi_cc::CCFileOrchestrator<yarvo::midi_cc::CCMediator<Korvel>>> mCCFileOrchestrator;
  /// The controller bound to each tracked cutoff (kTrackedCutoffs order), -1 for none.
  std::array<int32_t, yarvo::kNumNoteTrackerGroups> mTrackerCcRecords{-1, -1, -1};

private:
  void initializeCc();
  void updateTrackerCcRecords();
  /// Records the mapping undo step once the preset manager's history exists.
  void recordMappingUndoStep();

  /// Defines the 79 parameters from the parameter table, with their display texts, and fills
  /// mCcModNormalized.
  void initializeParams();
};
