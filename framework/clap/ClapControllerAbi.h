// This plug-in family's own CLAP extension that tells a host or tool whether a MIDI controller
// acts on the plug-in, so that a render can say when its control changes would do nothing.
#pragma once

#include "framework/clap/ClapCoreAbi.h"

extern "C"
{

#define YARVO_EXT_CONTROLLERS "io.YarvoAudio.controllers"

  typedef struct yarvo_plugin_controllers
  {
    /// Main thread. True when a control change of controller (0 to 127) on channel (1 to 16)
    /// acts on the plug-in now.
    bool (*acts)(const clap_plugin_t* plugin, uint8_t controller, uint8_t channel);
  } yarvo_plugin_controllers_t;

} // extern "C"
