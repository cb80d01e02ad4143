// Host side: a CLAP module loaded with dlopen, its entry initialised and its plug-in factory found.
// Main thread.
#pragma once

#include "framework/clap/ClapCoreAbi.h"

#include <memory>
#include <string>

class ClapModule
{
public:
  /// Loads the module at path; null with a reason in error when it is not a usable CLAP module.
  /// keepMapped: the module's code stays mapped after unloading (RTLD_NODELETE), as in most hosts;
  /// without it, unloading unmaps the module when nothing else holds it, as some scanners do.
  static std::unique_ptr<ClapModule> Load(const std::string& path, std::string& error, bool keepMapped = true);
  /// Calls the entry's deinit and unloads the module. Every plug-in made from it must be gone.
  ~ClapModule();
  ClapModule(const ClapModule&) = delete;
  ClapModule& operator=(const ClapModule&) = delete;

  const clap_plugin_entry_t& Entry() const { return *mEntry; }
  const clap_plugin_factory_t& Factory() const { return *mFactory; }
  uint32_t PluginCount() const;
  const clap_plugin_descriptor_t* Descriptor(uint32_t index) const;

private:
  ClapModule() = default;

  void* mHandle = nullptr;
  const clap_plugin_entry_t* mEntry = nullptr;
  const clap_plugin_factory_t* mFactory = nullptr;
  bool mInitialised = false;
};
