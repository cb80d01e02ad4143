// The CLAP module's entry points: clap_entry and the plug-in factory clap_factory, the only symbols
// the module exports. init and deinit run on the host's main thread; create_plugin may be called
// from any thread and builds instances one at a time under the creation lock.
#include "core/Korvel.h"
#include "core/KorvelIdentity.h"
#include "framework/clap/ClapPluginWrapper.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace
{
struct ModuleState
{
  std::string pluginPath;
  std::optional<clap_plugin_descriptor_t> descriptor;
};

ModuleState& moduleState()
{
  static ModuleState state;
  return state;
}

/// The one lock of the plug-in's own code: instances are constructed one at a time.
std::mutex& creationLock()
{
  static std::mutex lock;
  return lock;
}

clap_plugin_descriptor_t makeDescriptor()
{
  clap_plugin_descriptor_t d{};
  d.clap_version = CLAP_VERSION_INIT;
  d.id = korvel::kClapId;
  d.name = korvel::kPluginName;
  d.vendor = korvel::kMfrName;
  d.url = korvel::kUrl;
  d.manual_url = korvel::kManualUrl;
  d.support_url = korvel::kSupportUrl;
  d.version = korvel::kVersionText;
  d.description = korvel::kDescription;
  d.features = korvel::kClapFeatures;
  return d;
}

const clap_plugin_descriptor_t* descriptorAt(uint32_t index)
{
  ModuleState& state = moduleState();
  return index == 0 && state.descriptor ? &*state.descriptor : nullptr;
}

const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
  const clap_plugin_descriptor_t* descriptor = descriptorAt(0);
  if (!descriptor || !host || !pluginId || std::strcmp(pluginId, descriptor->id) != 0 ||
      !clap_version_is_compatible(host->clap_version))
    return nullptr;
  try
  {
    std::lock_guard<std::mutex> lock(creationLock());
    auto plugin = std::make_unique<Korvel>(InstanceInfo{descriptor, host});
    auto* wrapper = new ClapPluginWrapper(descriptor, host, std::move(plugin));
    return wrapper->GetClapPlugin();
  }
  catch (...)
  {
    return nullptr; // nothing may unwind into the host
  }
}
} // namespace

extern "C" {

// Declared extern first: a const object at namespace scope would otherwise stay private to this file.
CLAP_EXPORT extern const clap_plugin_factory_t clap_factory;
CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;

const clap_plugin_factory_t clap_factory = {
  [](const clap_plugin_factory_t*) -> uint32_t { return 1; },
  [](const clap_plugin_factory_t*, uint32_t index) { return descriptorAt(index); },
  createPlugin,
};

const clap_plugin_entry_t clap_entry = {
  CLAP_VERSION_INIT,
  [](const char* pluginPath) {
    ModuleState& state = moduleState();
    state.pluginPath = pluginPath ? pluginPath : "";
    state.descriptor = makeDescriptor();
    return true;
  },
  [] {
    ModuleState& state = moduleState();
    state.pluginPath.clear();
    state.descriptor.reset();
  },
  [](const char* factoryId) -> const void* {
    return factoryId && !std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) ? &clap_factory : nullptr;
  },
};

} // extern "C"
