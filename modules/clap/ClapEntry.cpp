// The CLAP module's entry points: clap_entry and the plug-in factory clap_factory, the only symbols
// the module exports. init and deinit are counted: a host may initialise the module more than once
// (several scanners or instances of its own loader), and only the deinit that balances the first
// init withdraws the factory; a deinit without an init changes nothing. Before init, get_factory
// answers null. create_plugin may be called from any thread and builds instances one at a time
// under the creation lock.
#include "core/Korvel.h"
#include "vocab/KorvelIdentity.h"
#include "framework/clap/ClapPluginWrapper.h"
#include "framework/graphics/FontLibrary.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace
{
clap_plugin_descriptor_t makeDescriptor()
{
  clap_plugin_descriptor_t d{};
  d.clap_version = CLAP_VERSION_INIT;
  d.id = yarvo::kClapId;
  d.name = yarvo::kPluginName;
  d.vendor = yarvo::kMfrName;
  d.url = yarvo::kUrl;
  d.manual_url = yarvo::kManualUrl;
  d.support_url = yarvo::kSupportUrl;
  d.version = yarvo::kVersionText;
  d.description = yarvo::kDescription;
  d.features = yarvo::kClapFeatures;
  return d;
}

struct ModuleState
{
  std::mutex initLock; ///< init and deinit (never called at once by a conforming host)
  int initCount = 0;
  std::string pluginPath;
  /// The descriptor's strings are constants, so it is built once and outlives every deinit: a
  /// plug-in still holding it never reads freed memory. ready says whether the factory offers it.
  const clap_plugin_descriptor_t descriptor = makeDescriptor();
  std::atomic<bool> ready{false};
};

ModuleState& moduleState()
{
  static ModuleState state;
  return state;
}

/// Instances are constructed one at a time under this lock.
std::mutex& creationLock()
{
  static std::mutex lock;
  return lock;
}

bool moduleReady() { return moduleState().ready.load(std::memory_order_acquire); }

const clap_plugin_descriptor_t* descriptorAt(uint32_t index)
{
  return index == 0 && moduleReady() ? &moduleState().descriptor : nullptr;
}

bool initModule(const char* pluginPath)
{
  ModuleState& state = moduleState();
  std::lock_guard<std::mutex> lock(state.initLock);
  if (state.initCount++ == 0)
  {
    try
    {
      state.pluginPath = pluginPath ? pluginPath : "";
    }
    catch (...)
    {
      state.pluginPath.clear(); // the path is informational; the module works without it
    }
    state.ready.store(true, std::memory_order_release);
  }
  return true;
}

void deinitModule()
{
  ModuleState& state = moduleState();
  std::lock_guard<std::mutex> lock(state.initLock);
  if (state.initCount == 0)
    return; // a deinit without init
  if (--state.initCount == 0)
  {
    state.ready.store(false, std::memory_order_release);
    state.pluginPath.clear();
    // Every plug-in, and so every editor, is gone: the fonts and FreeType go too, so that a host that
    // unloads the module after this keeps nothing of them (a later init makes them anew).
    FontLibrary::Release();
  }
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

extern "C"
{

  // Declared extern first: a const object at namespace scope would otherwise stay private to this file.
  CLAP_EXPORT extern const clap_plugin_factory_t clap_factory;
  CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;

  const clap_plugin_factory_t clap_factory = {
      [](const clap_plugin_factory_t*) -> uint32_t { return moduleReady() ? 1 : 0; },
      [](const clap_plugin_factory_t*, uint32_t index) { return descriptorAt(index); },
      createPlugin,
  };

  const clap_plugin_entry_t clap_entry = {
      CLAP_VERSION_INIT,
      initModule,
      deinitModule,
      [](const char* factoryId) -> const void* {
        return moduleReady() && factoryId && !std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) ? &clap_factory : nullptr;
      },
  };

} // extern "C"
