// What the morph needs of the plug-in that owns it: parameter reads and writes, gestures, state
// saves and restores, state-change marks, the preset manager, the CC map, the random patches and
// the start sounds. The plug-in class implements it; morph/ knows nothing else of the plug-in.
//
// Threads: param (a read) and requestEditorSync may be called on the thread of a parameter change,
// the audio thread among them; everything else is UI-thread work.
#pragma once

#include "dsp/PatchRandomizer.h"
#include "framework/plugin/EParamSource.h"
#include "framework/plugin/IByteChunk.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IParam.h"
#include "framework/plugin/IPreset.h"

#include <cstdint>
#include <map>
#include <vector>

namespace yarvo
{
class PresetManager;
namespace midi_cc
{
class CCMap;
}
} // namespace yarvo

namespace yarvo::morph
{

class MorphController;

class IMorphHost
{
public:
  virtual ~IMorphHost() = default;

  // ---- parameters ----
  virtual IParam* param(int param) = 0;
  virtual const IParam* param(int param) const = 0;
  /// A normalised value from the editor's side, inside its gesture (the framework's UI path).
  virtual void beginEditorGesture(int param) = 0;
  virtual void sendEditorValue(int param, double normalized) = 0;
  virtual void endEditorGesture(int param) = 0;
  /// A gesture and a value told to the host directly (the pad's drags, a restored position).
  virtual void beginHostGesture(int param) = 0;
  virtual void endHostGesture(int param) = 0;
  virtual void informHostOfValue(int param, double normalized) = 0;
  /// The parameter handler has seen value for param: the next change of the same value is no news.
  virtual void noteParamSeen(int param, double value) = 0;
  /// True when an absolute CC binding owns the parameter.
  virtual bool ccOwnsParam(int param) const = 0;
  /// True when param is a cutoff whose note tracker is on.
  virtual bool cutoffNoteTracked(int param) const = 0;

  // ---- editor ----
  virtual IEditorView* editorView() const = 0;
  /// Every parameter value to the open editor.
  virtual void sendValuesToEditor() = 0;
  /// Asks the idle tick for a full editor sync.
  virtual void requestEditorSync() = 0;
  /// Asks the idle tick to save the morph's look (line brightness, iso levels, grid step) as
  /// preferences, once no control holds the mouse.
  virtual void requestLookSave() = 0;

  // ---- state ----
  virtual bool saveState(IByteChunk& chunk) const = 0;
  virtual int restoreState(const IByteChunk& chunk) = 0;
  /// What restoreState would answer, without applying anything.
  virtual int checkFullState(const IByteChunk& chunk) const = 0;
  /// The extras piece of the state chunk, written and read on its own.
  virtual bool writeStateExtras(IByteChunk& chunk) const = 0;
  virtual int readStateExtras(const IByteChunk& chunk, int pos) = 0;
  /// The host is told that the state changed (not reloaded).
  virtual void markStateChanged() = 0;
  /// The host is told that a whole state was read back, so it reads every value again.
  virtual void markValuesReloaded() = 0;
  virtual int32_t pluginId() const = 0;
  virtual int pluginVersion() const = 0;

  // ---- presets, CC map, sounds ----
  /// The preset manager, or null before it exists.
  virtual PresetManager* presets() const = 0;
  virtual const IPreset* presetSlot(int slot) const = 0;
  virtual midi_cc::CCMap& ccMap() = 0;
  /// The CC displays show the map again.
  virtual void refreshCcDisplays() = 0;
  /// The CC modes and values of param forgotten (its bindings were removed).
  virtual void clearCcState(int param) = 0;
  virtual PatchRandomizer& patchRandomizer() = 0;
  /// The start sounds of the points and the factory slots they came from.
  virtual const std::vector<std::map<int, double>>& seedSounds() const = 0;
  virtual const std::vector<int>& seedSoundSlots() const = 0;
  virtual MorphController& morphController() = 0;
};

} // namespace yarvo::morph
