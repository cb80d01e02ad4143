// What the editor's controller needs of the plug-in that owns it: the idle tick's sync request and
// the host information, the open editor and its layout function, parameters and the host's state
// mark, the note trackers' readouts, the CC mediator, CC state and CC map files, the
// morph, the preset manager and the random patches. The plug-in class implements it with one-line
// forwards (core/KorvelEditorHost.cpp); the controller knows nothing else of the plug-in.
//
// Some calls ask the same of the plug-in as the morph's seam does (morph/IMorphHost.h: param,
// sendEditorValue, markStateChanged, editorView, sendValuesToEditor, requestEditorSync, presets,
// refreshCcDisplays); they carry the same names there, and the plug-in answers each once.
//
// Threads: UI thread only.
#pragma once

#include "core/HostInfo.h"
#include "framework/plugin/IEditorDelegate.h"

#include <cstdint>
#include <functional>
#include <string>

class IGraphics;

namespace yarvo
{
class NoteModeController;
class PresetManager;
namespace midi_cc
{
class CCMap;
class CcModState;
class ICCMediator;
enum class CCFileLoadResult;
} // namespace midi_cc
namespace morph
{
class IMorphHost;
class MorphController;
} // namespace morph
} // namespace yarvo

namespace yarvo::editor
{

class IEditorHost
{
public:
  virtual ~IEditorHost() = default;

  // ---- the idle tick and the host ----
  /// Asks the idle tick for a full editor sync.
  virtual void requestEditorSync() = 0;
  /// Takes what changed of the host information the audio thread keeps (its flags are lowered).
  virtual HostInfo::Reading takeHostInfo() = 0;

  // ---- the open editor ----
  virtual IEditorView* editorView() const = 0;
  /// Installs the layout function the framework runs at each opening (the controller's).
  virtual void setLayoutFunction(std::function<void(IGraphics*)> layout) = 0;
  /// Runs the installed layout function on graphics; nothing when none is installed.
  virtual void runLayout(IGraphics* graphics) = 0;
  /// Every parameter value to the open editor's controls.
  virtual void sendValuesToEditor() = 0;
  /// One value (plain, or normalised when normalized) to the controls of param; no host, no handler.
  virtual void sendValueToEditor(int param, double value, bool normalized) = 0;

  // ---- parameters and the host ----
  virtual IParam* param(int param) = 0;
  virtual const IParam* param(int param) const = 0;
  /// A normalised value from the editor's side (stored, told to the host, handled at once).
  virtual void sendEditorValue(int param, double normalized) = 0;
  /// Counts every change of any parameter's value.
  virtual uint64_t paramValuesGeneration() const = 0;
  /// The host is told that the state changed (not reloaded).
  virtual void markStateChanged() = 0;

  // ---- note trackers ----
  /// The three note trackers: their note modes, sounding notes and tracked frequencies.
  virtual const NoteModeController& noteTrackers() const = 0;

  // ---- CC mediator and CC state ----
  /// What the editor's learnable controls need of the CC mediator (their maker and colours).
  virtual midi_cc::ICCMediator& ccMediator() = 0;
  virtual const midi_cc::CCMap& ccMap() const = 0;
  /// The CC displays show the map again.
  virtual void refreshCcDisplays() = 0;
  /// The CC modes and modulation rows, and their generation.
  virtual const midi_cc::CcModState& ccState() const = 0;
  /// The CC part of the idle sync: CC locks, the trackers' CC records, the controls' CC state.
  virtual void syncCcState() = 0;
  /// The controller bound to each tracked cutoff, taken from the map again.
  virtual void refreshTrackerCcRecords() = 0;
  /// The clear-CC-map button's work: one undo step, every binding gone, the modulation rows reset.
  virtual void clearCcMapFromEditor() = 0;

  // ---- CC map files ----
  /// False until the plug-in made its CC file object; the file calls below need it.
  virtual bool ccFilesReady() const = 0;
  /// The file name and folder the file prompts start from.
  virtual std::string ccFileName() const = 0;
  virtual std::string ccFileFolder() const = 0;
  /// True only when the whole file is on the disk.
  virtual bool saveCcFile(const std::string& path) = 0;
  /// Loads a CC map file; a refused one sets refusal to which line is wrong and why.
  virtual midi_cc::CCFileLoadResult loadCcFile(const std::string& path, std::string& refusal) = 0;

  // ---- the morph ----
  /// The morph controller, or null before it is built.
  virtual morph::MorphController* morph() = 0;
  /// The morph is built and switched on.
  virtual bool morphIsActive() const = 0;
  /// The morph blend drives param, so the user's gestures on it are ignored.
  virtual bool morphDrives(int param) const = 0;
  /// The plug-in as the morph sees it, for the morph pad the layout builds.
  virtual morph::IMorphHost& morphHost() = 0;

  // ---- presets and random patches ----
  /// The preset manager, or null before it exists.
  virtual PresetManager* presets() const = 0;
  virtual void randomizeSound() = 0;
  virtual void mutateSound() = 0;
};

} // namespace yarvo::editor
