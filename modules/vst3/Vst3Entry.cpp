// The VST3 module's entry points: GetPluginFactory, and ModuleEntry / ModuleExit as Linux hosts
// call them around it. Entry and exit are counted; the first entry keeps the module handle. The
// factory is built on the first GetPluginFactory and lives as long as the module.
#include "core/Korvel.h"
#include "vocab/KorvelIdentity.h"
#include "vocab/Params.h"
#include "framework/graphics/FontLibrary.h"
#include "framework/plugin/WrapperSupport.h"
#include "framework/vst3/Vst3Factory.h"
#include "framework/vst3/Vst3ParamIds.h"

#include <mutex>

// VST3 hosts see every stable parameter id with its top bit cleared: the ids must stay apart,
// below the host's range and clear of the hidden MIDI controller parameters.
static_assert(vst3::Vst3IdsUsable(yarvo::kParamIds), "a parameter key gives a VST3 id that clashes");

namespace
{
std::mutex gEntryLock;
int gEntryCount = 0;
void* gModuleHandle = nullptr;

vst3::ClassInfo2 makeClassInfo()
{
  vst3::ClassInfo2 info{};
  const vst3::UidBytes id = Vst3ComClassId(0xF2AEE70D, 0x00DE4F4E, static_cast<uint32_t>(yarvo::kMfrId),
                                           static_cast<uint32_t>(yarvo::kUniqueId));
  std::copy(std::begin(id.bytes), std::end(id.bytes), std::begin(info.classId));
  info.cardinality = vst3::kManyInstances;
  wrapper::copyText(info.category, sizeof(info.category), "Audio Module Class");
  wrapper::copyText(info.name, sizeof(info.name), yarvo::kPluginName);
  info.classFlags = vst3::kClassSimpleModeSupported;
  wrapper::copyText(info.subCategories, sizeof(info.subCategories), "Fx");
  wrapper::copyText(info.vendor, sizeof(info.vendor), yarvo::kMfrName);
  wrapper::copyText(info.version, sizeof(info.version), yarvo::kVersionText);
  wrapper::copyText(info.sdkVersion, sizeof(info.sdkVersion), "VST 3.7.14");
  return info;
}

vst3::FactoryInfo makeFactoryInfo()
{
  vst3::FactoryInfo info{};
  wrapper::copyText(info.vendor, sizeof(info.vendor), yarvo::kMfrName);
  wrapper::copyText(info.url, sizeof(info.url), yarvo::kUrl);
  wrapper::copyText(info.email, sizeof(info.email), yarvo::kEmail);
  info.flags = vst3::kFactoryUnicode;
  return info;
}

std::unique_ptr<PluginBase> createKorvel() { return std::make_unique<Korvel>(InstanceInfo{}); }
} // namespace

extern "C"
{

  __attribute__((visibility("default"))) vst3::PluginFactory* GetPluginFactory()
  {
    static Vst3Factory factory(makeFactoryInfo(), makeClassInfo(), createKorvel);
    factory.addRef();
    return &factory;
  }

  __attribute__((visibility("default"))) bool ModuleEntry(void* moduleHandle)
  {
    std::lock_guard<std::mutex> lock(gEntryLock);
    if (gEntryCount++ == 0)
      gModuleHandle = moduleHandle;
    return true;
  }

  __attribute__((visibility("default"))) bool ModuleExit()
  {
    std::lock_guard<std::mutex> lock(gEntryLock);
    if (gEntryCount > 0 && --gEntryCount == 0)
    {
      gModuleHandle = nullptr;
      // Every object of the module is released: the fonts and FreeType go too (see ClapEntry.cpp).
      FontLibrary::Release();
    }
    return true;
  }

} // extern "C"
