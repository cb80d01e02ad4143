// The CC binding records shared by the CC map, its stored forms and the mediator. Plain value types.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace yarvo::midi_cc
{

/// One binding of a MIDI controller to a parameter.
struct CCBinding
{
  int32_t param = -1; ///< parameter index (below kNumParams for a binding that can act)
  int32_t cc = -1; ///< controller number as recorded with the binding
  double min = 0.0; ///< normalised value for controller value 0
  double max = 1.0; ///< normalised value for controller value 127 (may be below min: inverted)
  int32_t channel = 0; ///< 0 = any MIDI channel, 1 to 16 = only that one

  bool operator==(const CCBinding&) const = default;
};

/// One parameter value asked for by a controller message.
struct CCTarget
{
  int32_t param = -1;
  double value = 0.0; ///< normalised: min + (max - min) * controller value
};

/// Controller number (ascending) to its bindings, in the order they were added.
using CCBindings = std::map<int32_t, std::vector<CCBinding>>;

/// Controller numbers a MIDI message can carry.
inline constexpr int kNumControllers = 128;
/// Highest MIDI channel; 0 stands for any channel.
inline constexpr int kMaxChannel = 16;

/// True when a binding on bindingChannel answers a message on messageChannel (either being 0
/// matches everything).
constexpr bool channelMatches(int32_t bindingChannel, int32_t messageChannel)
{
  return messageChannel == 0 || bindingChannel == 0 || bindingChannel == messageChannel;
}

/// True when a binding's range and channel can be used as stored (finite range inside 0..1,
/// channel 0 to 16). Readers of outside input refuse bindings that fail this.
bool isSoundBinding(const CCBinding& binding);

} // namespace yarvo::midi_cc
