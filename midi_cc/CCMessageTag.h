// The CC actions learnable controls ask of the plug-in, and the typed call that carries them
// (ICcActions, UI thread). The same actions may also come as framework messages (the tag, and a
// payload that starts with the int32 parameter index; kCCSetDepth adds a float32 depth change in
// normalised units), which the plug-in decodes into the typed call.
#pragma once

#include <cstdint>

namespace yarvo::midi_cc
{

enum CCMessageTag : int32_t
{
  kCCTarget = 7777, ///< names the parameter whose binding the range edits change
  kCCLearn = 7778, ///< arms a learn (undo step of kind Mapping first)
  kCCClear = 7779, ///< removes every binding of the parameter (undo step first)
  kCCInvert = 7780, ///< swaps min and max of the target's binding
  kCCSetMin = 7781, ///< the target's binding's min = the parameter's normalised value
  kCCSetMax = 7782, ///< the target's binding's max = the parameter's normalised value
  kCCAbsolute = 7783, ///< the parameter's CC sets it
  kCCModulate = 7784, ///< the parameter's CC modulates it
  kCCSetDepth = 7785, ///< int32 parameter, float32 depth change (8 bytes)
  kCCNegateDepth = 7786, ///< depth = -depth (not while bipolar)
  kCCToggleBipolar = 7787, ///< flips the bipolar flag
  kCCCancelLearn = 7788, ///< disarms a learn; the bindings it removed come back
};

inline constexpr int32_t kFirstCCMessageTag = kCCTarget;
inline constexpr int32_t kLastCCMessageTag = kCCCancelLearn;

/// Bytes a message's payload must hold at least.
constexpr int ccMessagePayloadSize(int32_t tag) { return tag == kCCSetDepth ? 8 : 4; }

/// Where a learnable control's CC actions go: the plug-in, called at once on the UI thread.
class ICcActions
{
public:
  /// Every action but kCCSetDepth on param; the range edits change the binding of the parameter
  /// the last kCCTarget named.
  virtual void ccAction(CCMessageTag action, int32_t param) = 0;
  /// kCCSetDepth: the depth change of param's modulation row, in normalised units.
  virtual void ccDepthChange(int32_t param, float change) = 0;

protected:
  ~ICcActions() = default;
};

} // namespace yarvo::midi_cc
