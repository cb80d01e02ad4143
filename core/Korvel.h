// The plug-in class. The host owns each instance; the wrapper calls it on the threads PluginBase
// documents (audio thread: ProcessBlock, ProcessMidiMsg, host-sourced OnParamChange; UI thread: the
// rest).
#pragma once

#include "core/MorphStandIn.h"
#include "core/ParamGroups.h"
#include "core/StateExtras.h"
#include "framework/plugin/PluginBase.h"
#include "ui/UserTabSlots.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class Korvel : public PluginBase
{
public:
  explicit Korvel(const InstanceInfo& info);
  ~Korvel() override;

  /// Hosts know each parameter by its stable id, so automation survives new versions.
  uint32_t GetParamHostId(int paramIdx) const override;
  int GetParamIdxFromHostId(uint32_t hostId) const override;

  // ProcessBlock: the base passes the audio through until the processing driver is built.

  /// Per kCcModParams row: true when the parameter's shape is not linear, so CC modulation works on
  /// normalised values.
  std::array<bool, yarvo::kNumCcModParams> mCcModNormalized{};

private:
  /// Defines the 79 parameters from the parameter table, with their display texts, and fills
  /// mCcModNormalized.
  void initializeParams();

public:
  // ---- the state chunk (StateChunk.cpp) ----
  bool SerializeState(IByteChunk& chunk) const override;
  int UnserializeState(const IByteChunk& chunk, int startPos) override;
  bool LastStateReadApplied() const override { return mStateReadApplied; }
  void OnRestoreState() override;
  /// Sets every parameter to its default, then reads count id/value pairs at pos; returns the
  /// position after the last pair read.
  int readParamValues(const IByteChunk& chunk, int pos, int count);
  /// The preset manager's mapping part: the CC map and CC-modulation pieces.
  bool writeMappingPart(IByteChunk& chunk) const;
  void readMappingPart(const IByteChunk& chunk);
  /// The preset manager's session part: oversampling, the morph parameters, extras and morph block.
  bool writeMorphChunk(IByteChunk& chunk) const;
  void readMorphChunk(const IByteChunk& chunk);

  // ---- editor and preset state that the state chunk carries ----
  float mUiScale = 1.0f;
  bool mUiScalePending = false;
  std::atomic<bool> mEditorSyncRequest{false};
  int mCurrentTab = 2;
  bool mUserTabEditing = false;
  bool mStripCollapsed = false;
  std::vector<yarvo::ui::UserTabSlot> mUserTabSlots;
  std::unique_ptr<korvel::StateExtras> mStateExtras;
  /// The morph's stored state, kept here until the morph controller holds it.
  korvel::MorphStandIn mMorphStandIn;

private:
  bool mStateReadApplied = false;
};
