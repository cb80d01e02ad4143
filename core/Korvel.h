// The plug-in class. The host owns each instance; the wrapper calls it on the threads PluginBase
// documents (audio thread: ProcessBlock, ProcessMidiMsg, host-sourced OnParamChange; UI thread: the
// rest).
#pragma once

#include "core/ParamGroups.h"
#include "dsp/PatchRandomizer.h"
#include "framework/plugin/PluginBase.h"
#include "presets/FactoryPresets.h"
#include "ui/UserTabSlots.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace yarvo
{
class PresetManager;
}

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

  // ---- presets, history and gestures (KorvelPresets.cpp) ----
  using PresetValue = yarvo::PresetValue;
  /// Defines the 73 factory presets into the framework's preset slots.
  void initializePresets();
  /// Stores one preset built from the current values changed by `entries` in the next free slot;
  /// every parameter is set back afterwards. Returns the state writer's result.
  bool addFactoryPreset(std::string_view name, std::span<const PresetValue> entries);
  /// The same, and records the preset as a start candidate.
  void addSeedPreset(std::string_view name, std::span<const PresetValue> entries);
  void OnRestoreState() override;
  /// The preset manager's list: factory presets, then the user files of the preset folders.
  std::vector<HostPreset> PresetsForHost() override;
  /// A preset chosen by the host loads like one chosen in the editor: one undoable step that keeps
  /// the MIDI mapping, the oversampling and the morph; the morph refuses it while it is on.
  bool LoadPresetForHost(const char* path, const char* name) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;
  /// The history side of an editor edit (the parameter handler calls it for every kUI change):
  /// the manager's edit becomes pending and, outside gestures and patches, the idle commit's
  /// 200 ms clock restarts.
  void noteEditForHistory(int paramIdx, EParamSource source, double nowMs);
  /// The idle routine's commit: an edit without a gesture becomes one undo step 200 ms after the
  /// last such edit.
  void idleCommitPendingEdit(double nowMs);
  /// True when the morph blend drives the parameter, so the user's gestures on it are ignored.
  bool morphDrivesParam(int paramIdx) const;
  yarvo::PresetManager* presetManager() const { return mPresetManager.get(); }

  std::vector<int> seedPresetIndices;
  std::vector<std::map<int, double>> seedPresetValues;
  int factoryPresetCount = 0;
  std::vector<yarvo::ui::UserTabSlot> mUserTabSlots;
  /// The process-wide hover-help switch, shared by every instance.
  static inline std::atomic<bool> hoverHelpEnabled{true};
  bool mInGesture = false;
  bool mEditPending = false;
  double mLastEditMs = 0.0;
  bool mApplyingPatch = false;

  // ---- random patches (KorvelRandomPatches.cpp) ----
  void randomize();
  void mutate();
  void applyPatch(const yarvo::ParamValueMap& patch, bool fromRandomize);
  void sendPatchValue(int paramIdx, double plainValue);
  yarvo::PatchRandomizer mPatchRandomizer;
  yarvo::MutationHistory mMutationHistory;

private:
  /// The preset manager with its hooks, the stored preset folder and the start preset.
  void createPresetManager();
  void loadStartPreset();
  void writeSessionChunk(IByteChunk& chunk) const;
  void readSessionChunk(const IByteChunk& chunk);
  yarvo::ParamGetter paramGetter() const;

  std::unique_ptr<yarvo::PresetManager> mPresetManager;
  /// Defines the 79 parameters from the parameter table, with their display texts, and fills
  /// mCcModNormalized.
  void initializeParams();
};
