// What the state codec may touch of the plug-in that owns it: the parameters and their change
// handlers, the oversampling factor, the CC pieces, the extras piece, the morph, the preset manager
// and the editor's view. The plug-in class implements it with one-line forwards; core/state/ knows
// nothing else of the plug-in. UI/main thread.
#pragma once

#include "framework/plugin/EParamSource.h"
#include "framework/plugin/IByteChunk.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IParam.h"

#include <cstdint>

namespace yarvo
{
class PresetManager;
namespace morph
{
class MorphController;
}
} // namespace yarvo

namespace yarvo::state
{

class IStateHost
{
public:
  // ---- parameters ----
  virtual IParam* param(int param) = 0;
  /// The plug-in's parameter handlers (OnParamChange without a sample offset, OnParamChangeUI).
  virtual void paramChanged(int param, EParamSource source) = 0;
  virtual void paramChangedUI(int param, EParamSource source) = 0;
  /// The parameters hold a state's values, before their handlers hand them on: what the audio
  /// side needs for them is prepared now (AudioDriver::valuesLoaded).
  virtual void valuesRead() = 0;
  /// Sets the plug-in's oversampling factor (2 raised to the oversampling parameter).
  virtual void setOversamplingFactor(double factor) = 0;

  // ---- the pieces other parts of the plug-in write and read ----
  /// The CC map piece and the CC-modulation piece; reading applies both or neither and returns
  /// the position after them, or -1.
  virtual bool writeCcState(IByteChunk& chunk) const = 0;
  virtual int readCcState(const IByteChunk& chunk, int pos, int32_t version) = 0;
  /// After CC state was read: the controls, the CC locks and the trackers' CC records follow.
  virtual void afterCcStateApplied() = 0;
  /// The extras piece (StateExtras).
  virtual bool writeStateExtras(IByteChunk& chunk) const = 0;
  virtual int readStateExtras(const IByteChunk& chunk, int pos) = 0;

  // ---- the morph, the preset manager and the editor ----
  virtual morph::MorphController& morphController() = 0;
  /// The preset manager, or null while the factory presets are built.
  virtual PresetManager* presets() const = 0;
  /// The open editor's view, or null.
  virtual IEditorView* editorView() const = 0;

protected:
  ~IStateHost() = default;
};

} // namespace yarvo::state
