// A state that holds something in every piece of the state chunk, for the tests that cut states
// short: a CC binding, a CC-modulation row, every parameter off its default, user-tab columns, the
// look, a morph point moved and named, and a factory preset named at the end.
#pragma once

#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "presets/PresetManager.h"
#include "tests/common/PresetManagerProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace yarvo::test
{

/// Puts the state into source and returns the chunk it writes.
inline IByteChunk fullStateOf(Korvel& source)
{
  for (int i = 0; i < yarvo::kNumParams; ++i)
  {
    IParam* param = source.GetParam(i);
    param->Set(param->Constrain(param->GetMin() + 0.37 * param->GetRange()));
  }
  yarvo::midi_cc::CCBindings bindings;
  bindings[74].push_back({yarvo::par_main_drive, 74, 0.25, 0.75, 3});
  source.ccMediator().map().replace(std::move(bindings));
  source.ccState().setModDepth(0, 0.5);
  yarvo::test::setUserTabColumns(source.editor(), {{yarvo::par_main_drive, 10003}, {yarvo::par_main_gain}});
  yarvo::test::changeView(source.editor(), [](yarvo::editor::StoredView& view) { view.currentTab = 1; });
  yarvo::test::changeRig(*source.morph(), [](yarvo::morph::MorphRig& rig) { rig.points[5].x = 0.125; });
  source.morph()->setPointIdentity(5, {yarvo::PatchIdentity::kUserFile, "/presets/lead.fxp", -1, true});
  if (yarvo::PresetManager* manager = source.presetManager())
    yarvo::PresetManagerProbe::makeCurrent(*manager, 2);
  IByteChunk chunk;
  EXPECT_TRUE(source.SerializeState(chunk));
  return chunk;
}

inline std::vector<uint8_t> fullStateBytes()
{
  Korvel source(InstanceInfo{});
  const IByteChunk chunk = fullStateOf(source);
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

} // namespace yarvo::test
