// Helpers shared by the CC tests: controller messages and collecting a map's targets.
#pragma once

#include "vocab/Params.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IMidiMsg.h"
#include "framework/plugin/IParam.h"
#include "midi_cc/CCMap.h"

#include <array>
#include <memory>
#include <vector>

namespace cc_test
{

/// A control change of controller cc with value 0 to 127 on channel 1 to 16.
inline IMidiMsg ccMsg(int cc, int value, int channel = 1)
{
  return IMidiMsg(0, static_cast<uint8_t>(0xB0 | ((channel - 1) & 0x0F)), static_cast<uint8_t>(cc),
                  static_cast<uint8_t>(value));
}

/// The targets the map yields for one message (value / 127), learn capture included.
inline std::vector<yarvo::midi_cc::CCTarget> targets(yarvo::midi_cc::CCMap& map, int cc, int value, int channel = 1)
{
  std::vector<yarvo::midi_cc::CCTarget> out;
  map.onControlChange(cc, value / 127.0, channel, [&](const yarvo::midi_cc::CCTarget& t) { out.push_back(t); });
  return out;
}

/// A map holding the given bindings, each filed under its own cc.
inline void fill(yarvo::midi_cc::CCMap& map, const std::vector<yarvo::midi_cc::CCBinding>& bindings)
{
  yarvo::midi_cc::CCBindings all;
  for (const auto& b : bindings)
    all[b.cc].push_back(b);
  map.replace(std::move(all));
}

/// The parameters of a fake plug-in: kNumParams linear parameters 0 to 1 at 0.5.
struct LinearParams
{
  LinearParams()
  {
    for (auto& p : params)
    {
      p = std::make_unique<IParam>();
      p->InitDouble("p", 0.5, 0.0, 1.0, 0.001);
    }
  }
  IParam* GetParam(int i) { return i >= 0 && i < yarvo::kNumParams ? params[static_cast<size_t>(i)].get() : nullptr; }
  IEditorView* GetEditorView() const { return nullptr; }
  void RequestIdleTick() {}

  std::array<std::unique_ptr<IParam>, yarvo::kNumParams> params;
};

} // namespace cc_test
