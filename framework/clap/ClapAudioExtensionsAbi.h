// Our declarations of the CLAP binary interface, part 3: the extensions of the audio side (audio
// ports and their configurations, note ports, parameters, latency, state).
#pragma once

#include "framework/clap/ClapEventsAbi.h"

// C linkage keeps these struct and function-pointer types identical to the C declarations a host
// compiles against; the anonymous enums below only supply integer constants.
extern "C"
{

// ---- audio ports ----
#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
// Candidate string values for the const char* port type fields of the port info and port
// configuration structs.
#define CLAP_PORT_MONO "mono"
#define CLAP_PORT_STEREO "stereo"

  enum
  {
    // Bits of clap_audio_port_info_t::flags, combined with bitwise OR; a main port that supports
    // 64-bit samples, for example, has flags 1 | 2 = 3.
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3
  };

  typedef struct clap_audio_port_info
  {
    clap_id id;
    // A fixed CLAP_NAME_SIZE array of 256 bytes held inline, which is most of the struct's 288
    // bytes.
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
  } clap_audio_port_info_t;

  typedef struct clap_plugin_audio_ports
  {
    // Both functions take is_input, so inputs and outputs are counted and indexed separately; get
    // writes into the caller's info struct and reports through its bool result.
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
  } clap_plugin_audio_ports_t;

  enum
  {
    // Single-bit flags, bit 0 to bit 5, passed to clap_host_audio_ports_t::rescan; several can be
    // ORed, so names plus flags is 1 | 2 = 3.
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5
  };

  typedef struct clap_host_audio_ports
  {
    // is_rescan_flag_supported takes one flag value, while rescan takes an ORed set.
    bool (*is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
    void (*rescan)(const clap_host_t* host, uint32_t flags);
  } clap_host_audio_ports_t;

// ---- audio port configurations ----
#define CLAP_EXT_AUDIO_PORTS_CONFIG "clap.audio-ports-config"

  typedef struct clap_audio_ports_config
  {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    // A bool sits before each 4-byte channel count, so 3 bytes of padding follow it in memory.
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
  } clap_audio_ports_config_t;

  typedef struct clap_plugin_audio_ports_config
  {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config);
    // select names a configuration by its clap_id, not by the index that get takes.
    bool (*select)(const clap_plugin_t* plugin, clap_id config_id);
  } clap_plugin_audio_ports_config_t;

  typedef struct clap_host_audio_ports_config
  {
    void (*rescan)(const clap_host_t* host);
  } clap_host_audio_ports_config_t;

// ---- note ports ----
#define CLAP_EXT_NOTE_PORTS "clap.note-ports"

  enum clap_note_dialect
  {
    // Distinct single bits, so supported_dialects can hold a set of them, for example CLAP and
    // MIDI as 1 | 2 = 3.
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3
  };

  typedef struct clap_note_port_info
  {
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
  } clap_note_port_info_t;

  typedef struct clap_plugin_note_ports
  {
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
  } clap_plugin_note_ports_t;

// ---- parameters ----
#define CLAP_EXT_PARAMS "clap.params"

  enum
  {
    // Bits of clap_param_info_flags, from 1 << 0 up to CLAP_PARAM_IS_ENUM at 1 << 16 = 65536, so
    // all of them fit the 32-bit flags field.
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16
  };
  typedef uint32_t clap_param_info_flags;

  typedef struct clap_param_info
  {
    clap_id id;
    clap_param_info_flags flags;
    // An untyped pointer held in the info struct; the value and modulation events also carry a
    // cookie field.
    void* cookie;
    char name[CLAP_NAME_SIZE];
    // module uses CLAP_PATH_SIZE, 1024 bytes, four times the 256 bytes of name.
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
  } clap_param_info_t;

  typedef struct clap_plugin_params
  {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // The caller supplies out_buffer together with its capacity in bytes.
    bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                          uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                          double* out_value);
    // flush receives both an input and an output event queue, the same types the process call
    // uses.
    void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
  } clap_plugin_params_t;

  enum
  {
    // Flags passed to clap_host_params_t::rescan, typed as clap_param_rescan_flags.
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3
  };
  typedef uint32_t clap_param_rescan_flags;

  enum
  {
    // Flags passed to clap_host_params_t::clear together with a parameter id, typed as
    // clap_param_clear_flags.
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2
  };
  typedef uint32_t clap_param_clear_flags;

  typedef struct clap_host_params
  {
    void (*rescan)(const clap_host_t* host, clap_param_rescan_flags flags);
    void (*clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
    void (*request_flush)(const clap_host_t* host);
  } clap_host_params_t;

// ---- latency ----
#define CLAP_EXT_LATENCY "clap.latency"

  typedef struct clap_plugin_latency
  {
    uint32_t (*get)(const clap_plugin_t* plugin);
  } clap_plugin_latency_t;

  typedef struct clap_host_latency
  {
    void (*changed)(const clap_host_t* host);
  } clap_host_latency_t;

// ---- tail ----
#define CLAP_EXT_TAIL "clap.tail"

  typedef struct clap_plugin_tail
  {
    uint32_t (*get)(const clap_plugin_t* plugin); // INT32_MAX or more: infinite
  } clap_plugin_tail_t;

  typedef struct clap_host_tail
  {
    void (*changed)(const clap_host_t* host);
  } clap_host_tail_t;

// ---- state ----
#define CLAP_EXT_STATE "clap.state"

  typedef struct clap_istream
  {
    void* ctx;
    int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size); // 0 = end, < 0 = error
  } clap_istream_t;

  typedef struct clap_ostream
  {
    void* ctx;
    int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size); // < 0 = error
  } clap_ostream_t;

  // save writes through an output stream and load reads from an input stream, each a ctx pointer
  // plus one function pointer.
  typedef struct clap_plugin_state
  {
    bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
  } clap_plugin_state_t;

  typedef struct clap_host_state
  {
    void (*mark_dirty)(const clap_host_t* host);
  } clap_host_state_t;

} // extern "C"
