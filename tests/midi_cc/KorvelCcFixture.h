// A Korvel instance with helpers for sending the controls' CC messages and MIDI.
#pragma once

#include "CcTestSupport.h"

#include "core/Korvel.h"
#include "midi_cc/CCMessageTag.h"

#include <gtest/gtest.h>

#include <memory>

// Each test gets its own Korvel and talks to it the way the controls and MIDI input do. The CC
// map, CC state and undo history all belong to that one instance.
class KorvelCc : public testing::Test
{
protected:
  // The payload is one int32 passed as four bytes, with -1 as the control tag. The return value
  // says whether the plugin took the tag.
  bool send(int tag, int32_t param) { return plugin->OnMessage(tag, -1, 4, &param); }
  /// The controls send the target first, then the action.
  bool action(int tag, int32_t param)
  {
    // The target message's result is dropped, so the return value reports only the action.
    send(yarvo::midi_cc::kCCTarget, param);
    return send(tag, param);
  }
  void setNormalized(int param, double n) { plugin->GetParam(param)->SetNormalized(n); }
  void setValue(int param, double v) { plugin->GetParam(param)->Set(v); }
  double value(int param) const { return plugin->GetParam(param)->Value(); }
  void cc(int controller, int v, int channel = 1)
  {
    const IMidiMsg msg = cc_test::ccMsg(controller, v, channel);
    // While a learn is armed for audio, the message goes through the learning path. Otherwise it
    // only drives the bindings already in the map.
    if (map().learnArmedForAudio())
      plugin->ccMediator().applyMidiCCWhileLearning(msg);
    else
      plugin->ccMediator().applyMidiCC(msg);
  }
  yarvo::midi_cc::CCMap& map() { return plugin->ccMediator().map(); }
  void bind(const std::vector<yarvo::midi_cc::CCBinding>& bindings)
  {
    cc_test::fill(map(), bindings);
    // Filling the map alone is not enough; the mediator's CC locks are refreshed after every fill.
    plugin->ccMediator().refreshCcLocks();
  }

  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
};
