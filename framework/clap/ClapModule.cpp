// See ClapModule.h.
#include "framework/clap/ClapModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

std::unique_ptr<ClapModule> ClapModule::Load(const std::string& path, std::string& error, bool keepMapped)
{
  std::unique_ptr<ClapModule> module(new ClapModule());
  // dlopen would wait for ever in open() on a FIFO with no writer.
  struct stat st
  {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
  {
    error = "cannot load " + path + ": " +
        (S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file (a device, FIFO or socket)");
    return nullptr;
  }
  // RTLD_NODELETE: the module's code stays mapped after dlclose, as in most hosts. Libraries it
  // depends on (cairo, glib) keep process-wide state that unloading would tear away.
  // A name without a slash is a file in the working folder, as for any other file named to a host:
  // dlopen would search the library path for it instead.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  module->mHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0));
  if (!module->mHandle)
  {
    const char* reason = dlerror();
    error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }
  module->mEntry = static_cast<const clap_plugin_entry_t*>(dlsym(module->mHandle, "clap_entry"));
  if (!module->mEntry)
  {
    error = path + " has no clap_entry";
    return nullptr;
  }
  if (!clap_version_is_compatible(module->mEntry->clap_version) || !module->mEntry->init || !module->mEntry->deinit ||
      !module->mEntry->get_factory)
  {
    error = path + ": incompatible CLAP entry";
    return nullptr;
  }
  if (!module->mEntry->init(path.c_str()))
  {
    error = path + ": the entry's init failed";
    return nullptr;
  }
  module->mInitialised = true;
  module->mFactory = static_cast<const clap_plugin_factory_t*>(module->mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (!module->mFactory || !module->mFactory->get_plugin_count || !module->mFactory->get_plugin_descriptor ||
      !module->mFactory->create_plugin)
  {
    error = path + " offers no plug-in factory";
    return nullptr;
  }
  return module;
}

ClapModule::~ClapModule()
{
  if (mInitialised)
    mEntry->deinit();
  if (mHandle)
    dlclose(mHandle);
}

uint32_t ClapModule::PluginCount() const { return mFactory->get_plugin_count(mFactory); }

const clap_plugin_descriptor_t* ClapModule::Descriptor(uint32_t index) const
{
  return mFactory->get_plugin_descriptor(mFactory, index);
}
