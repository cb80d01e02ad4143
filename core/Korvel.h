// The plug-in class. The host owns each instance; the wrapper calls it on the threads PluginBase
// documents (audio thread: ProcessBlock, ProcessMidiMsg, host-sourced OnParamChange; UI thread: the
// rest).
#pragma once

#include "core/ParamGroups.h"
#include "framework/plugin/PluginBase.h"

#include <array>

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

  /// The editor scale, and whether it came from a state and waits for the next opening.
  double mUiScale = 1.0;
  bool mUiScalePending = false;

private:
  /// Defines the 79 parameters from the parameter table, with their display texts, and fills
  /// mCcModNormalized.
  void initializeParams();
  /// Installs the editor's graphics factory, layout function and window.
  void installEditor();
};
