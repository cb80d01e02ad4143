// Our declarations of the CLAP preset interfaces the wrapper offers: the published preset-load
// extension (a host asks the plug-in to load a preset file or one of its own presets) and this
// plug-in family's own preset-list extension (the names a host or tool may pass to preset-load).
#pragma once

#include "framework/clap/ClapCoreAbi.h"

extern "C"
{

/// The published id of preset-load, and the id of its last draft, which hosts written against the
/// draft still ask for; both name the same interface.
#define CLAP_EXT_PRESET_LOAD "clap.preset-load/2"
#define CLAP_EXT_PRESET_LOAD_COMPAT "clap.preset-load.draft/2"

  enum
  {
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0, ///< location: a file path; load_key: unused
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1, ///< location: null; load_key: the preset's name
  };

  typedef struct clap_plugin_preset_load
  {
    /// Main thread. True when the preset was loaded.
    bool (*from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                          const char* load_key);
  } clap_plugin_preset_load_t;

  /// The host's side of preset-load, under the same ids.
  typedef struct clap_host_preset_load
  {
    /// Main thread. A from_location call failed: msg says why; os_error is 0 when no system error
    /// applies.
    void (*on_error)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key,
                     int32_t os_error, const char* msg);
    /// Main thread. The plug-in loaded a preset on its own (chosen in its editor), so that the host's
    /// browser follows: a file by its location, a preset of the plug-in by its load_key.
    void (*loaded)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key);
  } clap_host_preset_load_t;

#define YARVO_EXT_PRESET_LIST "io.YarvoAudio.preset-list"

  typedef struct yarvo_plugin_preset_list
  {
    /// Main thread. Rebuilds the list (user folders are scanned again) and returns its length.
    uint32_t (*count)(const clap_plugin_t* plugin);
    /// Main thread. Copies entry index's name and, for a user preset, its file path (empty for a
    /// preset of the plug-in) into the buffers, zero-terminated and cut to their capacities.
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, char* name, uint32_t name_capacity, char* path,
                uint32_t path_capacity);
  } yarvo_plugin_preset_list_t;

} // extern "C"

/// The wrapper's preset extension (or controller extension, ClapControllerAbi.h) for the id, or null.
const void* ClapPresetExtension(const char* id);
