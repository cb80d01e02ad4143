// Our declarations of the VST3 binary interface, part 3: the edit controller (parameters, texts,
// editor), the host's component handler, MIDI controller mapping and the Linux run loop.
// See Vst3BaseAbi.h for the conventions.
#pragma once

#include "framework/vst3/Vst3BaseAbi.h"

namespace vst3
{

struct ParamInfo
{
  ParamId id;
  Text128 title;
  Text128 shortTitle;
  Text128 units;
  int32_t stepCount;
  ParamNumber defaultNormalizedValue;
  int32_t unitId;
  int32_t flags;
};
inline constexpr int32_t kParamCanAutomate = 1 << 0;
inline constexpr int32_t kParamReadOnly = 1 << 1;
inline constexpr int32_t kParamIsList = 1 << 3;
inline constexpr int32_t kParamHidden = 1 << 4;

/// What the host is asked to reload by restartComponent.
inline constexpr int32_t kRestartParamValuesChanged = 1 << 2;
inline constexpr int32_t kRestartLatencyChanged = 1 << 3;

class ComponentHandler : public Unknown
{
public:
  virtual Result beginEdit(ParamId id) = 0;
  virtual Result performEdit(ParamId id, ParamNumber normalized) = 0;
  virtual Result endEdit(ParamId id) = 0;
  virtual Result restartComponent(int32_t flags) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

protected:
  ~ComponentHandler() = default;
};

/// The component handler's second interface, asked for from the first: the dirty flag and group edits.
class ComponentHandler2 : public Unknown
{
public:
  virtual Result setDirty(Bool8 state) = 0;
  virtual Result requestOpenEditor(IdText name) = 0;
  virtual Result startGroupEdit() = 0;
  virtual Result finishGroupEdit() = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

protected:
  ~ComponentHandler2() = default;
};

class PlugView;

class EditController : public Lifecycle
{
public:
  virtual Result setComponentState(Stream* state) = 0;
  virtual Result setState(Stream* state) = 0;
  virtual Result getState(Stream* state) = 0;
  virtual int32_t getParameterCount() = 0;
  virtual Result getParameterInfo(int32_t index, ParamInfo& info) = 0;
  virtual Result getParamStringByValue(ParamId id, ParamNumber normalized, Text128 text) = 0;
  virtual Result getParamValueByString(ParamId id, Utf16* text, ParamNumber& normalized) = 0;
  virtual ParamNumber normalizedParamToPlain(ParamId id, ParamNumber normalized) = 0;
  virtual ParamNumber plainParamToNormalized(ParamId id, ParamNumber plain) = 0;
  virtual ParamNumber getParamNormalized(ParamId id) = 0;
  virtual Result setParamNormalized(ParamId id, ParamNumber normalized) = 0;
  virtual Result setComponentHandler(ComponentHandler* handler) = 0;
  virtual PlugView* createView(IdText name) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

protected:
  ~EditController() = default;
};

/// Lets the host turn MIDI controllers of the event input into parameter changes.
class MidiMapping : public Unknown
{
public:
  virtual Result getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t controller, ParamId& id) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

protected:
  ~MidiMapping() = default;
};

// ---- the editor view ----

struct ViewRect
{
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

/// The platform type of an X11 parent window handed to PlugView::attached.
inline constexpr const char* kPlatformX11 = "X11EmbedWindowID";

class PlugFrame;

class PlugView : public Unknown
{
public:
  virtual Result isPlatformTypeSupported(IdText type) = 0;
  virtual Result attached(void* parent, IdText type) = 0;
  virtual Result removed() = 0;
  virtual Result onWheel(float distance) = 0;
  virtual Result onKeyDown(Utf16 key, int16_t keyCode, int16_t modifiers) = 0;
  virtual Result onKeyUp(Utf16 key, int16_t keyCode, int16_t modifiers) = 0;
  virtual Result getSize(ViewRect* size) = 0;
  virtual Result onSize(ViewRect* newSize) = 0;
  virtual Result onFocus(Bool8 state) = 0;
  virtual Result setFrame(PlugFrame* frame) = 0;
  virtual Result canResize() = 0;
  virtual Result checkSizeConstraint(ViewRect* rect) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

protected:
  ~PlugView() = default;
};

/// The host's side of a view: resizes the host window that holds it.
class PlugFrame : public Unknown
{
public:
  virtual Result resizeView(PlugView* view, ViewRect* newSize) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

protected:
  ~PlugFrame() = default;
};

// ---- Linux run loop (offered by hosts through the editor's frame or the host context) ----

class TimerHandler : public Unknown
{
public:
  virtual void onTimer() = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

protected:
  ~TimerHandler() = default;
};

class FdHandler : public Unknown
{
public:
  virtual void onFDIsSet(int fd) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

protected:
  ~FdHandler() = default;
};

class RunLoop : public Unknown
{
public:
  virtual Result registerEventHandler(FdHandler* handler, int fd) = 0;
  virtual Result unregisterEventHandler(FdHandler* handler) = 0;
  virtual Result registerTimer(TimerHandler* handler, uint64_t milliseconds) = 0;
  virtual Result unregisterTimer(TimerHandler* handler) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

protected:
  ~RunLoop() = default;
};

} // namespace vst3
