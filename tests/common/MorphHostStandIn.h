// A small stand-in for the plug-in as the morph sees it (morph/IMorphHost.h): linear parameters 0 to
// 1, a CC map that owns nothing, no editor, no presets, and a record of what the morph asked of it.
// The morph controller and the rooms that hold one are tested through it without a whole plug-in.
#pragma once

#include "midi_cc/CCMap.h"
#include "morph/IMorphHost.h"
#include "morph/MorphController.h"
#include "vocab/Params.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace yarvo::test
{

class MorphHostStandIn : public morph::IMorphHost
{
public:
  MorphHostStandIn()
  {
    for (auto& p : mParams)
    {
      p = std::make_unique<IParam>();
      p->InitDouble("p", 0.5, 0.0, 1.0, 1e-12);
    }
  }

  /// What the morph asked of the plug-in.
  struct Calls
  {
    int gesturesBegun = 0;
    int gesturesEnded = 0;
    int editorValues = 0;
    int valuesToEditor = 0;
    int editorSyncs = 0;
    std::vector<int> seenParams;
  };
  Calls calls;

  IParam* param(int param) override { return inRange(param) ? mParams[static_cast<size_t>(param)].get() : nullptr; }
  const IParam* param(int param) const override
  {
    return inRange(param) ? mParams[static_cast<size_t>(param)].get() : nullptr;
  }
  /// The parameter itself, for the tests' own reads and writes.
  IParam& paramAt(int param) { return *mParams.at(static_cast<size_t>(param)); }
  void beginEditorGesture(int) override { ++calls.gesturesBegun; }
  void sendEditorValue(int param, double normalized) override
  {
    ++calls.editorValues;
    paramAt(param).SetNormalized(normalized);
  }
  void endEditorGesture(int) override { ++calls.gesturesEnded; }
  void beginHostGesture(int) override {}
  void endHostGesture(int) override {}
  void informHostOfValue(int, double) override {}
  void noteParamSeen(int param, double) override { calls.seenParams.push_back(param); }
  bool ccOwnsParam(int) const override { return false; }
  bool cutoffNoteTracked(int) const override { return false; }

  IEditorView* editorView() const override { return nullptr; }
  void sendValuesToEditor() override { ++calls.valuesToEditor; }
  void requestEditorSync() override { ++calls.editorSyncs; }
  void requestLookSave() override {}

  bool saveState(IByteChunk&) const override { return false; }
  int restoreState(const IByteChunk&) override { return -1; }
  int checkFullState(const IByteChunk&) const override { return -1; }
  bool writeStateExtras(IByteChunk&) const override { return false; }
  int readStateExtras(const IByteChunk&, int) override { return -1; }
  void markStateChanged() override {}
  void markValuesReloaded() override {}
  int32_t pluginId() const override { return 1; }
  int pluginVersion() const override { return 1; }

  PresetManager* presets() const override { return nullptr; }
  const IPreset* presetSlot(int) const override { return nullptr; }
  midi_cc::CCMap& ccMap() override { return mCcMap; }
  void refreshCcDisplays() override {}
  void clearCcState(int) override {}
  PatchRandomizer& patchRandomizer() override { return mRandomizer; }
  const std::vector<std::map<int, double>>& seedSounds() const override { return mSeedSounds; }
  const std::vector<int>& seedSoundSlots() const override { return mSeedSlots; }
  morph::MorphController& morphController() override { return mMorph; }

private:
  static bool inRange(int param) { return param >= 0 && param < kNumParams; }

  std::array<std::unique_ptr<IParam>, kNumParams> mParams;
  midi_cc::CCMap mCcMap;
  PatchRandomizer mRandomizer{1};
  std::vector<std::map<int, double>> mSeedSounds;
  std::vector<int> mSeedSlots;
  morph::MorphController mMorph{*this};
};

} // namespace yarvo::test
