// Set-ups of a preset manager that tests need and its operations do not reach directly: a
// current entry chosen without loading it, a floor at any depth, a forgotten damage mark, and the
// baseline and newest step to compare.
#pragma once

#include "presets/PresetManager.h"

namespace yarvo
{

struct PresetManagerProbe
{
  /// The list entry becomes current as if it had been loaded (-1: none), without its sound.
  static void makeCurrent(PresetManager& manager, int listIndex) { manager.mCurrentIndex = listIndex; }
  static void setHistoryFloor(PresetManager& manager, size_t floor) { manager.mUndoFloor = floor; }
  /// The user files marked damaged are taken for sound again (as after a repair outside).
  static void forgetDamage(PresetManager& manager) { manager.mDamagedFiles.clear(); }
  /// No folder was chosen yet (the prompts start in the default folder).
  static void forgetCurrentFolder(PresetManager& manager) { manager.mCurrentFolder.clear(); }
  static const IByteChunk& baseline(const PresetManager& manager) { return manager.mBaseline; }
  static const PresetManager::HistoryEntry& newestUndoStep(const PresetManager& manager)
  {
    return manager.mUndoSteps.front();
  }
  static const std::vector<int>& factorySlots(const PresetManager& manager) { return manager.mFactorySlots; }
};

} // namespace yarvo
