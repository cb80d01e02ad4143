// The messages learnable controls send to the plug-in (through SendArbitraryMsgFromUI) and their
// payloads. Every payload starts with the int32 parameter index; kCCSetDepth adds a float32 depth
// change in normalised units.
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

} // namespace yarvo::midi_cc
