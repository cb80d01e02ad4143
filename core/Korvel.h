// The plug-in class. The host owns each instance; the wrapper calls it on the threads PluginBase
// documents (audio thread: ProcessBlock, ProcessMidiMsg, host-sourced OnParamChange; UI thread: the
// rest).
#pragma once

#include "core/HostInfo.h"
#include "core/audio/AudioDriver.h"
#include "core/editor/EditorController.h"
#include "vocab/ParamGroups.h"
#include "core/state/StateCodec.h"
#include "core/state/StateExtras.h"
#include "dsp/NoteModeController.h"
#include "dsp/PatchRandomizer.h"
#include "framework/plugin/PluginBase.h"
#include "framework/realtime/RelaxedValue.h"
#include "midi_cc/CCFileOrchestrator.h"
#include "midi_cc/CCMediator.h"
#include "midi_cc/CCMessageTag.h"
#include "midi_cc/CcModState.h"
#include "morph/MorphController.h"
#include "presets/FactoryPresets.h"
#include "vocab/UserTabModel.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace yarvo
{
class PresetManager;
}

/// A monotonic clock in milliseconds.
double nowMs();

class Korvel : public PluginBase,
               public yarvo::INoteTrackingHost,
               public yarvo::midi_cc::ICcActions,
               public yarvo::morph::IMorphHost,
               public yarvo::editor::IEditorHost,
               public yarvo::audio::IAudioHost,
               public yarvo::state::IStateHost,
               public yarvo::state::IExtrasHost
{
public:
  explicit Korvel(const InstanceInfo& info);
  ~Korvel() override;

  /// Hosts know each parameter by its stable id, so automation survives new versions.
  uint32_t GetParamHostId(int paramIdx) const override;
  int GetParamIdxFromHostId(uint32_t hostId) const override;

  // ---- parameter changes (KorvelParamChange.cpp; the caller's thread) ----
  /// Translates a parameter change into the DSP settings, the note trackers or the oversampling,
  /// couples the pass types with their user blends and marks editor edits for the undo history.
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1) override;
  /// An editor edit outside a gesture waits for the idle commit (UI thread).
  bool editPending() const { return mEditPending; }
  /// True while a random patch is applied (UI thread).
  bool applyingPatch() const { return mApplyingPatch; }
  /// Replaces the clock of the edit times and the idle commit (tests).
  void setClock(std::function<double()> clockMs) { mClockMs = std::move(clockMs); }
  /// 2 raised to the oversampling parameter: 1, 2, 4 or 8, as the audio driver keeps it (any thread).
  double oversamplingFactor() const { return mAudio.oversamplingFactor(); }

private:
  /// Every value-cache entry to the largest finite double: the next call of each parameter counts.
  void resetValueCaches();
  /// An edit waiting for the idle commit becomes its undo step now (before a gesture or a patch).
  void commitWaitingEdit();

  /// The CC modes, absolute flags and modulation rows (built before the CC mediator and the audio
  /// driver, which read it).
  yarvo::midi_cc::CcModState mCcState;

  /// The last value OnParamChange saw per parameter.
  std::array<RelaxedValue<double>, yarvo::kNumParams> mValueCache{};
  /// An editor edit outside a gesture, waiting for the idle commit (UI thread).
  bool mEditPending = false;
  double mLastEditMs = 0.0;
  /// The last idle tick had nothing to do and nothing waits for a later tick (UI thread).
  bool mIdleQuiet = false;
  /// The clock of the edit times and the idle commit (milliseconds, monotonic); tests replace it.
  std::function<double()> mClockMs = nowMs;
  /// Set between the begin and end gesture hooks; set while a random patch is applied.
  bool mInGesture = false;
  bool mApplyingPatch = false;

public:
  // ---- MIDI CC (KorvelCc.cpp) ----
  /// The CC modes, absolute flags and modulation rows (also the editor controller's, IEditorHost).
  yarvo::midi_cc::CcModState& ccState() { return mCcState; }
  const yarvo::midi_cc::CcModState& ccState() const override { return mCcState; }
  /// The plain value after the parameter's CC modulation (any thread).
  double ccModulatedValue(int param, double plainValue) const;
  /// The learnable controls' CC actions (ICcActions; UI thread).
  void ccAction(yarvo::midi_cc::CCMessageTag action, int32_t param) override;
  void ccDepthChange(int32_t param, float change) override;
  /// A CC action sent as a framework message (tag and payload, CCMessageTag.h), decoded into the
  /// calls above; other messages are the framework's.
  bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* pData) override;
  void updateParamLock(int param, int mode) { mCCMediator.updateParamLock(param, mode); }
  /// True for a tracked cutoff (main, pre A, pre B) whose note tracker is on (any thread).
  bool cutoffTracked(int param) const;
  /// True for the parameters whose change handler must run on the UI thread: none (the CC
  /// mediator asks).
  bool paramChangeNeedsUiThread(int param) const;
  /// The CC map piece and the CC-modulation piece of the state chunk. Reading applies both or
  /// neither and returns the position after them, or -1.
  bool writeCcPieces(IByteChunk& chunk) const;
  int readCcPieces(const IByteChunk& chunk, int pos, int32_t version);
  /// The editor's clear-CC-map button: undo step, every binding gone, learn disarmed, every
  /// modulation row (kCcModParams) back at its defaults.
  void clearCcMap();

private:
  /// The CC part of the idle routine's sync (UI thread): CC locks, the trackers' CC records and
  /// the controls' CC state and displays.
  void ccIdle();
  void resetParamCcState(int param) { mCCMediator.resetParamCcState(param); }
  /// After CC state was read: refreshes the controls, the CC locks and the trackers' CC records.
  void afterCcStateRead();
  yarvo::midi_cc::CCMediator<Korvel> mCCMediator{*this};
  using CcFiles = yarvo::midi_cc::CCFileOrchestrator<yarvo::midi_cc::CCMediator<Korvel>>;
  std::unique_ptr<CcFiles> mCCFileOrchestrator;
  /// The controller bound to each tracked cutoff (main, pre A, pre B), -1 for none.
  std::array<int32_t, yarvo::kNumNoteTrackerGroups> mTrackerCcRecords{-1, -1, -1};

public:
  /// The CC mediator (also the editor controller's, through IEditorHost).
  yarvo::midi_cc::CCMediator<Korvel>& ccMediator() override { return mCCMediator; }
  /// The CC map's files: the save and load prompts and the file reader.
  CcFiles& ccFiles() { return *mCCFileOrchestrator; }
  const std::array<int32_t, yarvo::kNumNoteTrackerGroups>& trackerCcRecords() const { return mTrackerCcRecords; }

  yarvo::NoteModeController& noteModeController() { return mNoteModeController; }

  // ---- the audio driver (core/audio/; audio thread unless noted) ----
  void ProcessBlock(sample** inputs, sample** outputs, int nFrames) override
  {
    mAudio.processBlock(inputs, outputs, nFrames);
  }
  void ProcessMidiMsg(const IMidiMsg& msg) override { mAudio.processMidiMsg(msg); }
  /// Processing (re)starts (the host's setup thread): clears the value caches and the driver's
  /// states, prepares every buffer for the host's block size and marks the host information.
  void OnReset() override;
  /// The host starts or stops processing (its calling thread): the driver prepares its buffers and
  /// the morph's audio copy and reports the latency.
  void OnActivate(bool active) override { mAudio.activate(active); }
  /// UI thread, every 20 ms: saves editor preferences, reports a changed oversampling latency,
  /// commits edits made without a gesture and, with the editor open, brings its controls up to
  /// date (host information, tracked cutoffs, enabled states, hover help).
  void OnIdle() override;
  /// After a tick (UI thread): the last ticks found nothing to do and nothing waits for time (an
  /// edit's commit, a preference save), so the idle timer may rest until something wakes it.
  bool IdleCanRest() const override { return mIdleQuiet; }
  yarvo::audio::AudioDriver& audio() { return mAudio; }
  uint32_t GetTailSamples() const override { return mAudio.tailSamples(); }

protected:
  /// The three note trackers' settings and states; built before the audio driver, which keeps a
  /// reference to them.
  yarvo::NoteModeController mNoteModeController{*this};

private:
  /// The audio driver: DSP settings records, smoothing, processing, quiet detection and tail.
  yarvo::audio::AudioDriver mAudio{*this, mNoteModeController, mCcState};

protected:
  /// What the audio thread changes that the idle tick shows, beyond the parameter values: CC
  /// modulation and modes, a learn that captured, the trackers' notes and readouts, the host's rate,
  /// block size and channels (audio thread).
  uint64_t IdleInputsGeneration() const override;

private:
  // The steps of OnParamChange, in order.
  /// 1. The repeat filter: false for a value the handler saw last, unless an editor click on the
  /// selected pass type still leaves its user blend. Caches a new value.
  bool passesRepeatFilter(int paramIdx, double value, EParamSource source);
  /// 2. An editor edit marks an undo step; host automation of a cutoff releases its note anchor.
  void recordEditOrReleaseAnchor(int paramIdx, EParamSource source, bool isMorphXY);
  /// 4. Writes a parameter's plain value into the audio driver's DspSettings (after 3., the note
  /// trackers' parameters, which end in the note-mode controller).
  void writeDspSetting(int paramIdx, double value);
  /// 5./6. Tells the morph of the edit; a main pass-type, depth or tilt edit from the editor while
  /// the main shape is a user blend leaves the blend (a pass type takes its depth and tilt from the
  /// blend's mix). True when it left the blend.
  bool leaveMainUserBlend(int paramIdx, double value, EParamSource source);
  /// 7. A pre-filter pass-type edit leaves that pre-filter's user blend.
  void leavePreFilterUserBlend(int paramIdx);
  /// Switches the user blend ubOnParam off when it is on (always with the morph on). Called only
  /// for edits of passTypeParam.
  void sendCoupledParam(int passTypeParam, int ubOnParam);
  /// 8. Starts the idle commit's clock for edits outside gestures and patches.
  void startIdleCommitClock(bool isMorphXY);
  /// Whether a repeated kUI value of a pass type still leaves its user blend (click on the
  /// selected pass type).
  bool repeatLeavesUserBlend(int paramIdx) const;

  // ---- presets, history and gestures (KorvelPresets.cpp; UI thread) ----
public:
  using PresetValue = yarvo::PresetValue;
  /// Stores one preset built from the current values changed by `entries` in the next free slot;
  /// every parameter is set back afterwards. Returns the state writer's result.
  bool addFactoryPreset(std::string_view name, std::span<const PresetValue> entries);
  /// The preset manager's list: factory presets, then the user files of the preset folders.
  std::vector<HostPreset> PresetsForHost() override;
  /// A preset chosen by the host loads like one chosen in the editor: one undoable step that keeps
  /// the MIDI mapping, the oversampling and the morph; the morph refuses it while it is on.
  bool LoadPresetForHost(const char* path, const char* name, std::string* refusal = nullptr) override;
  /// True when a binding of the CC map answers the controller on the channel.
  bool ControllerActs(int controller, int channel) const override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;
  /// The idle routine's commit: an editor edit without a gesture becomes one undo step 200 ms
  /// after the last such edit.
  void idleCommitPendingEdit(double now);
  yarvo::PresetManager* presetManager() const { return mPresetManager.get(); }

  /// The factory presets defined, seed presets included.
  int factoryPresetCount() const { return mFactoryPresetCount; }
  /// The seed presets' values and their preset slots (the morph's start sounds; IMorphHost).
  const std::vector<std::map<int, double>>& seedSounds() const override;
  const std::vector<int>& seedSoundSlots() const override;

  // ---- random patches (KorvelRandomPatches.cpp; UI thread) ----
  void randomize();
  void mutate();
  /// The generator of the random patches (IMorphHost).
  yarvo::PatchRandomizer& patchRandomizer() override;
  const yarvo::MutationHistory& mutationHistory() const { return mMutationHistory; }

private:
  void applyPatch(const yarvo::ParamValueMap& patch, bool fromRandomize);
  void sendPatchValue(int paramIdx, double plainValue);
  std::vector<int> seedPresetIndices;
  std::vector<std::map<int, double>> seedPresetValues;
  int mFactoryPresetCount = 0;
  yarvo::PatchRandomizer mPatchRandomizer{yarvo::randomDeviceSeed()};
  yarvo::MutationHistory mMutationHistory;

  /// Defines the 73 factory presets into the framework's preset slots.
  void initializePresets();
  /// As addFactoryPreset, and records the preset as a start candidate.
  void addSeedPreset(std::string_view name, std::span<const PresetValue> entries);
  /// The morph switch ("morph active") is on: presets, randomize and mutate belong to the morph.
  bool morphSwitchedOn() const;
  /// True when the morph blend drives the parameter, so the user's gestures on it are ignored.
  bool morphDrivesParam(int paramIdx) const;

  /// The preset manager with its hooks, the stored preset folder and the start preset.
  void createPresetManager();
  void loadStartPreset();
  /// The preset manager's session hook: the morph chunk, with the kept oversampling handed on.
  void readSessionPart(const IByteChunk& chunk);
  yarvo::ParamGetter paramGetter() const;
  std::unique_ptr<yarvo::PresetManager> mPresetManager;

  // ---- the note trackers' and the driver's CC calls (KorvelCc.cpp) ----
  void forceCcModulate(int cutoffParam) override;
  void releaseCcModulate(int cutoffParam) override;
  void setCutoffCcChannel(int cutoffParam, int channel) override;
  /// A control change of the current span for the CC mediator (audio thread).
  void dispatchControlChange(const IMidiMsg& msg);

  // ---- the morph's host (yarvo::morph::IMorphHost, KorvelMorph.cpp) ----
  IParam* param(int paramIdx) override;
  const IParam* param(int paramIdx) const override;
  void beginEditorGesture(int paramIdx) override;
  void sendEditorValue(int paramIdx, double normalized) override;
  void endEditorGesture(int paramIdx) override;
  void beginHostGesture(int paramIdx) override;
  void endHostGesture(int paramIdx) override;
  void informHostOfValue(int paramIdx, double normalized) override;
  void noteParamSeen(int paramIdx, double value) override;
  bool ccOwnsParam(int paramIdx) const override;
  bool cutoffNoteTracked(int paramIdx) const override;
  IEditorView* editorView() const override;
  void sendValuesToEditor() override;
  void requestEditorSync() override;
  void requestLookSave() override;
  bool saveState(IByteChunk& chunk) const override;
  int restoreState(const IByteChunk& chunk) override;
  int checkFullState(const IByteChunk& chunk) const override;
  bool writeStateExtras(IByteChunk& chunk) const override;
  int readStateExtras(const IByteChunk& chunk, int pos) override;
  void markStateChanged() override;
  void markValuesReloaded() override;
  int32_t pluginId() const override;
  int pluginVersion() const override;
  yarvo::PresetManager* presets() const override;
  const IPreset* presetSlot(int slot) const override;
  yarvo::midi_cc::CCMap& ccMap() override;
  void refreshCcDisplays() override;
  void clearCcState(int paramIdx) override;
  yarvo::morph::MorphController& morphController() override;

  // ---- the audio driver's host (yarvo::audio::IAudioHost, KorvelAudio.cpp; param above) ----
  double sampleRate() const override;
  int blockSize() const override;
  int maxChannels(ERoute route) const override;
  int channelsConnected(ERoute route) const override;
  double samplePos() const override;
  int64_t steadyFrame() const override;
  bool outputQuiet() const override;
  void setOutputQuiet(bool quiet) override;
  void setLatency(int samples) override;
  std::atomic<bool>& hostInfoChanged() override;
  bool morphPlaying() const override;
  bool breakMayTakeTable() const override;
  void prepareMorphAudio() override;
  const yarvo::morph::Values* morphBlock(yarvo::morph::MorphAudioBlend& shapes) override;
  void controlChange(const IMidiMsg& msg) override;
  bool controlChangeSetsParam(const IMidiMsg& msg) override;
  double ccModulated(int param, double plainValue) const override;

  // ---- the state codec's host (yarvo::state::IStateHost, KorvelState.cpp; the parameters, the
  // extras, the morph, the presets and the editor's view are the morph's host's above) ----
  void paramChanged(int paramIdx, EParamSource source) override;
  void paramChangedUI(int paramIdx, EParamSource source) override;
  void valuesRead() override;
  void setOversamplingFactor(double factor) override;
  bool writeCcState(IByteChunk& chunk) const override;
  int readCcState(const IByteChunk& chunk, int pos, int32_t version) override;
  void afterCcStateApplied() override;
  // ---- the extras piece's host (yarvo::state::IExtrasHost, KorvelState.cpp; the editor's view and
  // the morph are the morph's host's above) ----
  const yarvo::editor::EditorState& editorState() const override;
  void restoreEditorView(const yarvo::editor::StoredView& view) override;
  void restoreUserTabColumns(std::optional<std::vector<yarvo::ui::UserTabSlot>> columns, bool editorOpen) override;

  // ---- hooks into the morph controller (KorvelMorph.cpp) ----
  bool morphActive() const;
  bool morphApplyingParams() const;
  void morphParamChange(int paramIdx, double value, EParamSource source);
  void morphParamEdited(int paramIdx, EParamSource source);
  bool presetManagerExists() const;
  /// Marks an undo step as pending in the preset manager (and clears its redo steps unless busy).
  void markPresetManagerEditPending();

  void initializeCc();
  void updateTrackerCcRecords();
  /// Records the mapping undo step once the preset manager's history exists.
  void recordMappingUndoStep();

  /// Defines the parameters from the parameter table, with their display texts, and tells the CC
  /// state which modulation rows work on normalised values.
  void initializeParams();
  /// Installs the editor's graphics factory, layout function and window.
  void installEditor();

public:
  // ---- the editor (core/editor/; UI thread) ----
  /// The editor was opened: every value to its controls, its size for the morph's state, and a
  /// full editor sync at the next idle tick.
  void OnUIOpen() override { mEditor.onUIOpen(); }
  yarvo::editor::EditorController& editor() { return mEditor; }
  using MainShapeInfo = yarvo::morph::MainFilterShape;
  using PassTypeMix = yarvo::morph::MainClassMix;
  /// The main filter's shape as it sounds (morph::soundingMainShape).
  MainShapeInfo blendedMainStageCoeffs(PassTypeMix& entries) const;
  void snapMainPassType() { mEditor.snapMainPassType(); }
  void snapPreFilterPassType(int passTypeParam) { mEditor.snapPreFilterPassType(passTypeParam); }
  void pulseMorphPadForParam(int param) { mEditor.pulseMorphPadForParam(param); }
  void initializeTooltips(IGraphics* graphics) { mEditor.initializeTooltips(graphics); }

private:
  // ---- the editor controller's host (yarvo::editor::IEditorHost, KorvelEditorHost.cpp; the rest of
  // it is the morph's host above) ----
  yarvo::HostInfo::Reading takeHostInfo() override;
  /// The audio driver's (IAudioHost, KorvelAudio.cpp), which keeps the block the editor takes.
  yarvo::HostInfo& hostInfo() override;
  void setLayoutFunction(std::function<void(IGraphics*)> layout) override;
  void runLayout(IGraphics* graphics) override;
  void sendValueToEditor(int paramIdx, double value, bool normalized) override;
  uint64_t paramValuesGeneration() const override;
  const yarvo::NoteModeController& noteTrackers() const override;
  const yarvo::midi_cc::CCMap& ccMap() const override;
  void syncCcState() override;
  void refreshTrackerCcRecords() override;
  void clearCcMapFromEditor() override;
  bool ccFilesReady() const override;
  std::string ccFileName() const override;
  std::string ccFileFolder() const override;
  bool saveCcFile(const std::string& path) override;
  yarvo::midi_cc::CCFileLoadResult loadCcFile(const std::string& path, std::string& refusal) override;
  bool morphIsActive() const override;
  bool morphDrives(int paramIdx) const override;
  yarvo::morph::IMorphHost& morphHost() override;
  void randomizeSound() override;
  void mutateSound() override;

private:
  /// Kept by the driver at every block (audio thread) and by OnReset; read at the idle tick.
  yarvo::HostInfo mHostInfo;
  /// Raised when the host information changed; taken by the idle tick.
  std::atomic<bool> mHostInfoChanged{false};

public:
  // ---- the state chunk: the framework's calls answered by the state codec (core/state/) ----
  bool SerializeState(IByteChunk& chunk) const override { return mStateCodec.write(chunk); }
  int UnserializeState(const IByteChunk& chunk, int startPos) override { return mStateCodec.read(chunk, startPos); }
  bool LastStateReadApplied() const override { return mStateCodec.lastReadApplied(); }
  void OnRestoreState() override;
  /// Whether UnserializeState would take the state at startPos (see StateCodec::check).
  int checkState(const IByteChunk& chunk, int startPos) const { return mStateCodec.check(chunk, startPos); }
  yarvo::state::StateCodec& stateCodec() { return mStateCodec; }
  /// The extras piece of the state chunk: the editor's state record, the morph's look and locks.
  yarvo::StateExtras& stateExtras() { return mStateExtras; }

  /// The morph (null only while the instance is built; also the editor controller's, IEditorHost).
  yarvo::morph::MorphController* morph() override { return mMorphController.get(); }
  const yarvo::morph::MorphController* morph() const { return mMorphController.get(); }

private:
  /// The morph: points, field, selection, the hand-off to the audio thread (built by the
  /// constructor after the parameters and the CC file object).
  std::unique_ptr<yarvo::morph::MorphController> mMorphController;

  yarvo::state::StateCodec mStateCodec{*this};
  yarvo::StateExtras mStateExtras{*this};
  /// The editor's controller: layout, callbacks, idle sync, readouts and hover help.
  yarvo::editor::EditorController mEditor{*this};
};
