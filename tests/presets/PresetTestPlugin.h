// A small plug-in for the preset manager's tests: two parameters ("cutoff" and a "session" value
// that stands for the oversampling setting) and a "mapping" number in its state that stands for the
// MIDI CC map. Factory slots: 0 "ONE" (cutoff 10), 1 unfilled ("empty"), 2 "TWO" (20),
// 3 "Cat/THREE" (30), so the list's factory part is ONE, TWO, Cat/THREE.
#pragma once

#include "framework/plugin/PluginBase.h"
#include "presets/PresetManager.h"

#include <memory>
#include <string>

namespace yarvo::test
{

inline constexpr int32_t kTestPluginId = FourCharCode("Krvl");

struct PresetTestPlugin : PluginBase
{
  int mapping = 0;
  int restores = 0;
  /// Set by the test's "editor": the manager to tell about edits, as the plug-in's handler does.
  yarvo::PresetManager* manager = nullptr;

  static PluginConfig config()
  {
    PluginConfig c;
    c.nParams = 2;
    c.nPresets = 4;
    c.uniqueID = kTestPluginId;
    c.vendorVersion = 0x00010300;
    c.channelIOStr = "2-2";
    return c;
  }

  PresetTestPlugin()
    : PluginBase(config())
  {
    GetParam(0)->InitDouble("cutoff", 0, 0, 100, 0.01);
    GetParam(1)->InitInt("session", 0, 0, 3);
    fillSlot(0, "ONE", 10);
    fillSlot(2, "TWO", 20);
    fillSlot(3, "Cat/THREE", 30);
    GetParam(0)->Set(0);
  }

  void fillSlot(int slot, const char* name, double cutoff)
  {
    GetParam(0)->Set(cutoff);
    IPreset* preset = GetPreset(slot);
    preset->mInitialized = true;
    preset->mName = name;
    SerializeState(preset->mChunk);
  }

  bool SerializeState(IByteChunk& chunk) const override
  {
    const int32_t m = mapping;
    chunk.Put(&m);
    return SerializeParams(chunk);
  }

  /// A mapping of -99 marks a damaged state: the mapping is applied, then the read fails.
  int UnserializeState(const IByteChunk& chunk, int pos) override
  {
    int32_t m = 0;
    pos = chunk.Get(&m, pos);
    if (pos < 0)
      return -1;
    mapping = m;
    if (m == -99)
      return -1;
    return UnserializeParams(chunk, pos);
  }
  /// After a failed read: the damaged mark had been applied.
  bool LastStateReadApplied() const override { return mapping == -99; }

  void OnRestoreState() override { ++restores; }

  double cutoff() const { return GetParam(0)->Value(); }

  /// An edit from the editor: the value changes and the manager's edit becomes pending.
  void edit(double cutoff)
  {
    GetParam(0)->Set(cutoff);
    if (manager)
      manager->markEditPending();
  }
};

/// Installs hooks that keep the mapping number and the session parameter across loads and steps.
inline void installKeptPartHooks(yarvo::PresetManager& manager, PresetTestPlugin& plugin)
{
  yarvo::PresetManager::Hooks hooks = manager.hooks();
  hooks.mappingWriter = [&plugin](IByteChunk& chunk) {
    const int32_t m = plugin.mapping;
    chunk.Put(&m);
  };
  hooks.mappingReader = [&plugin](const IByteChunk& chunk) {
    int32_t m = 0;
    if (chunk.Get(&m, 0) > 0)
      plugin.mapping = m;
  };
  hooks.sessionWriter = [&plugin](IByteChunk& chunk) {
    const double v = plugin.GetParam(1)->Value();
    chunk.Put(&v);
  };
  hooks.sessionReader = [&plugin](const IByteChunk& chunk) {
    double v = 0;
    if (chunk.Get(&v, 0) > 0)
      plugin.GetParam(1)->Set(v);
  };
  manager.setHooks(std::move(hooks));
}

} // namespace yarvo::test
