// A VST3 plug-in factory offering one class: a PluginBase presented through Vst3PluginWrapper.
// The module owns one factory for its whole life; references are counted for the host's sake.
// createInstance may be called from any thread and builds instances one at a time under a lock.
#pragma once

#include "framework/plugin/PluginBase.h"
#include "framework/vst3/Vst3BaseAbi.h"

#include <atomic>
#include <memory>
#include <mutex>

/// The class id of a plug-in made of four 32-bit words, in the byte order of COM ids: the first
/// word little endian, the second as two little-endian 16-bit halves, the last two big endian.
vst3::UidBytes Vst3ComClassId(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

class Vst3Factory final : public vst3::PluginFactory2
{
public:
  using CreateFunc = std::unique_ptr<PluginBase> (*)();

  Vst3Factory(const vst3::FactoryInfo& factoryInfo, const vst3::ClassInfo2& classInfo, CreateFunc create);

  vst3::Result queryInterface(const vst3::Uid iid, void** object) override;
  uint32_t addRef() override;
  uint32_t release() override;
  vst3::Result getFactoryInfo(vst3::FactoryInfo* info) override;
  int32_t countClasses() override;
  vst3::Result getClassInfo(int32_t index, vst3::ClassInfo* info) override;
  vst3::Result createInstance(vst3::IdText classId, vst3::IdText iid, void** object) override;
  vst3::Result getClassInfo2(int32_t index, vst3::ClassInfo2* info) override;

private:
  const vst3::FactoryInfo mFactoryInfo;
  const vst3::ClassInfo2 mClassInfo;
  const CreateFunc mCreate;
  std::atomic<uint32_t> mRefs{0};
  std::mutex mCreationLock;
};
