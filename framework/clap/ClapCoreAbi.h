// Our declarations of the CLAP binary interface, part 1: version, module entry, plug-in factory,
// descriptor, plug-in and host. Layouts follow the published ABI (C structs, natural alignment, the
// platform's C calling convention); names follow the published C names so a reader can check them.
// ClapAbiLayout.cpp checks the size and member offsets of every struct at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

// A GCC and Clang attribute that exports a symbol from the shared module even when the build hides
// symbols by default.
#define CLAP_EXPORT __attribute__((visibility("default")))

extern "C"
{

  typedef uint32_t clap_id;
  // UINT32_MAX, 4294967295, the one clap_id value reserved as invalid.
  static const clap_id CLAP_INVALID_ID = UINT32_MAX;

  enum
  {
    // Byte sizes of inline char arrays in the structs: names take 256 bytes,
    // clap_param_info_t::module takes 1024.
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024
  };

  typedef struct clap_version
  {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
  } clap_version_t;

// CLAP_VERSION_INIT expands to {1, 2, 7}, a brace initializer for a clap_version_t.
#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 7
#define CLAP_VERSION_INIT                                                                                              \
  {                                                                                                                    \
    CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION                                                      \
  }

  // Only the major number is tested: {1, 0, 0} and {1, 9, 3} are compatible and {0, 9, 9} is not;
  // minor and revision never matter.
  static inline bool clap_version_is_compatible(const clap_version_t v) { return v.major >= 1; }

  // Forward declarations let the factory and plug-in function pointers name these struct types
  // before their definitions.
  struct clap_host;
  struct clap_plugin;
  struct clap_process;

  typedef struct clap_plugin_entry
  {
    clap_version_t clap_version;
    bool (*init)(const char* plugin_path);
    void (*deinit)(void);
    const void* (*get_factory)(const char* factory_id);
  } clap_plugin_entry_t;

  typedef struct clap_plugin_descriptor
  {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated
  } clap_plugin_descriptor_t;

#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"
#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"

  typedef struct clap_plugin_factory
  {
    uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory, uint32_t index);
    const struct clap_plugin* (*create_plugin)(const struct clap_plugin_factory* factory, const struct clap_host* host,
                                               const char* plugin_id);
  } clap_plugin_factory_t;

  // A process call returns one of these values in an int32_t; CLAP_PROCESS_ERROR is 0.
  typedef int32_t clap_process_status;
  enum
  {
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4
  };

  // desc and plugin_data come before the function pointers, and every function receives the
  // clap_plugin itself, so per-instance data can be reached through plugin_data.
  typedef struct clap_plugin
  {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (*init)(const struct clap_plugin* plugin);
    void (*destroy)(const struct clap_plugin* plugin);
    bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const struct clap_plugin* plugin);
    bool (*start_processing)(const struct clap_plugin* plugin);
    void (*stop_processing)(const struct clap_plugin* plugin);
    void (*reset)(const struct clap_plugin* plugin);
    clap_process_status (*process)(const struct clap_plugin* plugin, const struct clap_process* process);
    const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const struct clap_plugin* plugin);
  } clap_plugin_t;

  // host_data and get_extension mirror plugin_data and get_extension on clap_plugin_t, and the
  // three request functions take only the host.
  typedef struct clap_host
  {
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
    void (*request_restart)(const struct clap_host* host);
    void (*request_process)(const struct clap_host* host);
    void (*request_callback)(const struct clap_host* host);
  } clap_host_t;

} // extern "C"
