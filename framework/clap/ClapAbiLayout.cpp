// Compile-time proof that our declarations of the CLAP binary interface have the layout a host
// compiled against the published C declarations expects: the size of every struct that crosses the
// module boundary and the offset of each of its members, for 64-bit Linux (LP64: 8-byte pointers,
// long, int64_t and double; natural alignment). The expected numbers are written out by hand from
// the published member order, not computed from our declarations, so a reordered, retyped or
// missing member fails the build.
#include "framework/clap/ClapAudioExtensionsAbi.h"
#include "framework/clap/ClapHostServicesAbi.h"
#include "framework/clap/ClapPresetAbi.h"

#include <cstddef>

#if defined(__LP64__)

// Each check is a static_assert, so a mismatch stops compilation with the type name stringized
// into the message, for example "clap_version_t has the wrong size"; the whole block sits under
// __LP64__, so on any other data model none of these numbers are checked and the file compiles to
// nothing.
#define KORVEL_CLAP_SIZE(type, size) static_assert(sizeof(type) == (size), #type " has the wrong size")
// offsetof is defined for standard-layout types such as these extern "C" structs; the message
// joins type and member, as in "clap_plugin_t::init is at the wrong offset".
#define KORVEL_CLAP_AT(type, member, offset)                                                                           \
  static_assert(offsetof(type, member) == (offset), #type "::" #member " is at the wrong offset")

// ---- core ----
KORVEL_CLAP_SIZE(clap_version_t, 12);
// Three 4-byte fields packed back to back at 0, 4 and 8 give the size 12 and a 4-byte alignment,
// with no padding.
KORVEL_CLAP_AT(clap_version_t, major, 0);
KORVEL_CLAP_AT(clap_version_t, minor, 4);
KORVEL_CLAP_AT(clap_version_t, revision, 8);

KORVEL_CLAP_SIZE(clap_plugin_entry_t, 40);
// The 12-byte version is followed by pointers that need 8-byte alignment, so init starts at 16
// after 4 bytes of padding; three pointers then end at 16 + 3 × 8 = 40.
KORVEL_CLAP_AT(clap_plugin_entry_t, clap_version, 0);
KORVEL_CLAP_AT(clap_plugin_entry_t, init, 16);
KORVEL_CLAP_AT(clap_plugin_entry_t, deinit, 24);
KORVEL_CLAP_AT(clap_plugin_entry_t, get_factory, 32);

KORVEL_CLAP_SIZE(clap_plugin_factory_t, 24);
// Three function pointers at 0, 8 and 16, so 3 × 8 = 24.
KORVEL_CLAP_AT(clap_plugin_factory_t, get_plugin_count, 0);
KORVEL_CLAP_AT(clap_plugin_factory_t, get_plugin_descriptor, 8);
KORVEL_CLAP_AT(clap_plugin_factory_t, create_plugin, 16);

KORVEL_CLAP_SIZE(clap_plugin_descriptor_t, 88);
// The same 16-byte start as the entry, then nine pointers: id at 16 and features at 16 + 8 × 8 =
// 80, ending at 88.
KORVEL_CLAP_AT(clap_plugin_descriptor_t, clap_version, 0);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, id, 16);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, name, 24);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, vendor, 32);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, url, 40);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, manual_url, 48);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, support_url, 56);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, version, 64);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, description, 72);
KORVEL_CLAP_AT(clap_plugin_descriptor_t, features, 80);

KORVEL_CLAP_SIZE(clap_plugin_t, 96);
// Twelve 8-byte pointers in a row, desc at 0 through on_main_thread at 88, so the size is 12 × 8 =
// 96.
KORVEL_CLAP_AT(clap_plugin_t, desc, 0);
KORVEL_CLAP_AT(clap_plugin_t, plugin_data, 8);
KORVEL_CLAP_AT(clap_plugin_t, init, 16);
KORVEL_CLAP_AT(clap_plugin_t, destroy, 24);
KORVEL_CLAP_AT(clap_plugin_t, activate, 32);
KORVEL_CLAP_AT(clap_plugin_t, deactivate, 40);
KORVEL_CLAP_AT(clap_plugin_t, start_processing, 48);
KORVEL_CLAP_AT(clap_plugin_t, stop_processing, 56);
KORVEL_CLAP_AT(clap_plugin_t, reset, 64);
KORVEL_CLAP_AT(clap_plugin_t, process, 72);
KORVEL_CLAP_AT(clap_plugin_t, get_extension, 80);
KORVEL_CLAP_AT(clap_plugin_t, on_main_thread, 88);

KORVEL_CLAP_SIZE(clap_host_t, 88);
// The version is padded to 16, then five data pointers and four function pointers follow, so 16 +
// 9 × 8 = 88.
KORVEL_CLAP_AT(clap_host_t, clap_version, 0);
KORVEL_CLAP_AT(clap_host_t, host_data, 16);
KORVEL_CLAP_AT(clap_host_t, name, 24);
KORVEL_CLAP_AT(clap_host_t, vendor, 32);
KORVEL_CLAP_AT(clap_host_t, url, 40);
KORVEL_CLAP_AT(clap_host_t, version, 48);
KORVEL_CLAP_AT(clap_host_t, get_extension, 56);
KORVEL_CLAP_AT(clap_host_t, request_restart, 64);
KORVEL_CLAP_AT(clap_host_t, request_process, 72);
KORVEL_CLAP_AT(clap_host_t, request_callback, 80);

// ---- events ----
KORVEL_CLAP_SIZE(clap_event_header_t, 16);
// The offsets leave 4 bytes each for size and time, 2 bytes each for space_id at 8 and type at 10,
// and 4 for flags at 12; with nothing wider than 4 bytes the header is 16 bytes with 4-byte
// alignment, which the 20-byte gesture event below depends on.
KORVEL_CLAP_AT(clap_event_header_t, size, 0);
KORVEL_CLAP_AT(clap_event_header_t, time, 4);
KORVEL_CLAP_AT(clap_event_header_t, space_id, 8);
KORVEL_CLAP_AT(clap_event_header_t, type, 10);
KORVEL_CLAP_AT(clap_event_header_t, flags, 12);

KORVEL_CLAP_SIZE(clap_event_note_t, 40);
KORVEL_CLAP_AT(clap_event_note_t, header, 0);
// note_id takes 4 bytes at 16, port_index and channel 2 bytes each at 20 and 22, and key starts at
// 24; velocity is pushed to 32 by 8-byte alignment, so the event ends at 40.
KORVEL_CLAP_AT(clap_event_note_t, note_id, 16);
KORVEL_CLAP_AT(clap_event_note_t, port_index, 20);
KORVEL_CLAP_AT(clap_event_note_t, channel, 22);
KORVEL_CLAP_AT(clap_event_note_t, key, 24);
KORVEL_CLAP_AT(clap_event_note_t, velocity, 32);

KORVEL_CLAP_SIZE(clap_event_param_value_t, 56);
// After the 16-byte header, param_id fills 16 to 20 and 4 bytes of padding put the pointer cookie
// at 24; the note address fields follow from 32 as in the note event, and value is aligned to 48,
// giving 56.
KORVEL_CLAP_AT(clap_event_param_value_t, header, 0);
KORVEL_CLAP_AT(clap_event_param_value_t, param_id, 16);
KORVEL_CLAP_AT(clap_event_param_value_t, cookie, 24);
KORVEL_CLAP_AT(clap_event_param_value_t, note_id, 32);
KORVEL_CLAP_AT(clap_event_param_value_t, port_index, 36);
KORVEL_CLAP_AT(clap_event_param_value_t, channel, 38);
KORVEL_CLAP_AT(clap_event_param_value_t, key, 40);
KORVEL_CLAP_AT(clap_event_param_value_t, value, 48);

KORVEL_CLAP_SIZE(clap_event_param_mod_t, 56);
// The same layout as the value event, with amount in the slot of value at 48, so both events are
// 56 bytes.
KORVEL_CLAP_AT(clap_event_param_mod_t, header, 0);
KORVEL_CLAP_AT(clap_event_param_mod_t, param_id, 16);
KORVEL_CLAP_AT(clap_event_param_mod_t, cookie, 24);
KORVEL_CLAP_AT(clap_event_param_mod_t, note_id, 32);
KORVEL_CLAP_AT(clap_event_param_mod_t, port_index, 36);
KORVEL_CLAP_AT(clap_event_param_mod_t, channel, 38);
KORVEL_CLAP_AT(clap_event_param_mod_t, key, 40);
KORVEL_CLAP_AT(clap_event_param_mod_t, amount, 48);

KORVEL_CLAP_SIZE(clap_event_param_gesture_t, 20);
// A 16-byte header plus a 4-byte param_id, with no 8-byte member to round the size up to, gives
// exactly 20.
KORVEL_CLAP_AT(clap_event_param_gesture_t, header, 0);
KORVEL_CLAP_AT(clap_event_param_gesture_t, param_id, 16);

KORVEL_CLAP_SIZE(clap_event_transport_t, 104);
// flags at 16 is followed by padding to 24, where eight 8-byte fields run up to 88; bar_start sits
// at 88, bar_number takes 4 bytes at 96 and the two time-signature fields 2 bytes each at 100 and
// 102, ending exactly at 104, a multiple of 8.
KORVEL_CLAP_AT(clap_event_transport_t, header, 0);
KORVEL_CLAP_AT(clap_event_transport_t, flags, 16);
KORVEL_CLAP_AT(clap_event_transport_t, song_pos_beats, 24);
KORVEL_CLAP_AT(clap_event_transport_t, song_pos_seconds, 32);
KORVEL_CLAP_AT(clap_event_transport_t, tempo, 40);
KORVEL_CLAP_AT(clap_event_transport_t, tempo_inc, 48);
KORVEL_CLAP_AT(clap_event_transport_t, loop_start_beats, 56);
KORVEL_CLAP_AT(clap_event_transport_t, loop_end_beats, 64);
KORVEL_CLAP_AT(clap_event_transport_t, loop_start_seconds, 72);
KORVEL_CLAP_AT(clap_event_transport_t, loop_end_seconds, 80);
KORVEL_CLAP_AT(clap_event_transport_t, bar_start, 88);
KORVEL_CLAP_AT(clap_event_transport_t, bar_number, 96);
KORVEL_CLAP_AT(clap_event_transport_t, tsig_num, 100);
KORVEL_CLAP_AT(clap_event_transport_t, tsig_denom, 102);

KORVEL_CLAP_SIZE(clap_event_midi_t, 24);
// port_index occupies 16 and 17, data starts at 18, and the struct is rounded up to 24 by the
// header's 4-byte alignment.
KORVEL_CLAP_AT(clap_event_midi_t, header, 0);
KORVEL_CLAP_AT(clap_event_midi_t, port_index, 16);
KORVEL_CLAP_AT(clap_event_midi_t, data, 18);

KORVEL_CLAP_SIZE(clap_event_midi_sysex_t, 40);
// port_index at 16 is followed by padding to 24 for the buffer pointer; size at 32 and the
// struct's 8-byte alignment bring the total to 40.
KORVEL_CLAP_AT(clap_event_midi_sysex_t, header, 0);
KORVEL_CLAP_AT(clap_event_midi_sysex_t, port_index, 16);
KORVEL_CLAP_AT(clap_event_midi_sysex_t, buffer, 24);
KORVEL_CLAP_AT(clap_event_midi_sysex_t, size, 32);

KORVEL_CLAP_SIZE(clap_input_events_t, 24);
// A context pointer plus two function pointers: 3 × 8 = 24.
KORVEL_CLAP_AT(clap_input_events_t, ctx, 0);
KORVEL_CLAP_AT(clap_input_events_t, size, 8);
KORVEL_CLAP_AT(clap_input_events_t, get, 16);

KORVEL_CLAP_SIZE(clap_output_events_t, 16);
// A context pointer and one function pointer, 16 bytes.
KORVEL_CLAP_AT(clap_output_events_t, ctx, 0);
KORVEL_CLAP_AT(clap_output_events_t, try_push, 8);

KORVEL_CLAP_SIZE(clap_audio_buffer_t, 32);
// Two channel-array pointers at 0 and 8, two 4-byte fields at 16 and 20, and constant_mask as an
// 8-byte field at 24 add up to 32 with no padding.
KORVEL_CLAP_AT(clap_audio_buffer_t, data32, 0);
KORVEL_CLAP_AT(clap_audio_buffer_t, data64, 8);
KORVEL_CLAP_AT(clap_audio_buffer_t, channel_count, 16);
KORVEL_CLAP_AT(clap_audio_buffer_t, latency, 20);
KORVEL_CLAP_AT(clap_audio_buffer_t, constant_mask, 24);

KORVEL_CLAP_SIZE(clap_process_t, 64);
// steady_time fills 0 to 8 and frames_count 8 to 12, then 4 bytes of padding align the transport
// pointer to 16; the two count fields sit together at 40 and 44 so that the event pointers fall on
// 48 and 56, for 64 in all.
KORVEL_CLAP_AT(clap_process_t, steady_time, 0);
KORVEL_CLAP_AT(clap_process_t, frames_count, 8);
KORVEL_CLAP_AT(clap_process_t, transport, 16);
KORVEL_CLAP_AT(clap_process_t, audio_inputs, 24);
KORVEL_CLAP_AT(clap_process_t, audio_outputs, 32);
KORVEL_CLAP_AT(clap_process_t, audio_inputs_count, 40);
KORVEL_CLAP_AT(clap_process_t, audio_outputs_count, 44);
KORVEL_CLAP_AT(clap_process_t, in_events, 48);
KORVEL_CLAP_AT(clap_process_t, out_events, 56);

// ---- audio ports and their configurations ----
KORVEL_CLAP_SIZE(clap_audio_port_info_t, 288);
KORVEL_CLAP_AT(clap_audio_port_info_t, id, 0);
// The 256-byte name array starts right after the 4-byte id, at 4, and ends at 260, where flags
// begins.
KORVEL_CLAP_AT(clap_audio_port_info_t, name, 4);
KORVEL_CLAP_AT(clap_audio_port_info_t, flags, 260);
KORVEL_CLAP_AT(clap_audio_port_info_t, channel_count, 264);
// channel_count ends at 268, so port_type is pushed to 272 by pointer alignment; in_place_pair
// ends at 284 and tail padding rounds the size up to 288.
KORVEL_CLAP_AT(clap_audio_port_info_t, port_type, 272);
KORVEL_CLAP_AT(clap_audio_port_info_t, in_place_pair, 280);

KORVEL_CLAP_SIZE(clap_plugin_audio_ports_t, 16);
KORVEL_CLAP_AT(clap_plugin_audio_ports_t, count, 0);
KORVEL_CLAP_AT(clap_plugin_audio_ports_t, get, 8);

KORVEL_CLAP_SIZE(clap_host_audio_ports_t, 16);
KORVEL_CLAP_AT(clap_host_audio_ports_t, is_rescan_flag_supported, 0);
KORVEL_CLAP_AT(clap_host_audio_ports_t, rescan, 8);

KORVEL_CLAP_SIZE(clap_audio_ports_config_t, 304);
KORVEL_CLAP_AT(clap_audio_ports_config_t, id, 0);
KORVEL_CLAP_AT(clap_audio_ports_config_t, name, 4);
// The counts sit at 260 and 264 and the bool has_main_input at 268, then 3 bytes of padding put
// main_input_channel_count at 272; the port type pointer is aligned to 280, and the output trio
// repeats the pattern at 288, 292 and 296 to end at 304.
KORVEL_CLAP_AT(clap_audio_ports_config_t, input_port_count, 260);
KORVEL_CLAP_AT(clap_audio_ports_config_t, output_port_count, 264);
KORVEL_CLAP_AT(clap_audio_ports_config_t, has_main_input, 268);
KORVEL_CLAP_AT(clap_audio_ports_config_t, main_input_channel_count, 272);
KORVEL_CLAP_AT(clap_audio_ports_config_t, main_input_port_type, 280);
KORVEL_CLAP_AT(clap_audio_ports_config_t, has_main_output, 288);
KORVEL_CLAP_AT(clap_audio_ports_config_t, main_output_channel_count, 292);
KORVEL_CLAP_AT(clap_audio_ports_config_t, main_output_port_type, 296);

KORVEL_CLAP_SIZE(clap_plugin_audio_ports_config_t, 24);
KORVEL_CLAP_AT(clap_plugin_audio_ports_config_t, count, 0);
KORVEL_CLAP_AT(clap_plugin_audio_ports_config_t, get, 8);
KORVEL_CLAP_AT(clap_plugin_audio_ports_config_t, select, 16);

// A single function pointer, so 8 bytes.
KORVEL_CLAP_SIZE(clap_host_audio_ports_config_t, 8);

// ---- note ports ----
KORVEL_CLAP_SIZE(clap_note_port_info_t, 268);
// Only 4-byte fields and a char array, so the alignment is 4 and 12 + 256 = 268 needs no tail
// padding.
KORVEL_CLAP_AT(clap_note_port_info_t, id, 0);
KORVEL_CLAP_AT(clap_note_port_info_t, supported_dialects, 4);
KORVEL_CLAP_AT(clap_note_port_info_t, preferred_dialect, 8);
KORVEL_CLAP_AT(clap_note_port_info_t, name, 12);

KORVEL_CLAP_SIZE(clap_plugin_note_ports_t, 16);
KORVEL_CLAP_AT(clap_plugin_note_ports_t, count, 0);
KORVEL_CLAP_AT(clap_plugin_note_ports_t, get, 8);

// ---- parameters ----
KORVEL_CLAP_SIZE(clap_param_info_t, 1320);
KORVEL_CLAP_AT(clap_param_info_t, id, 0);
KORVEL_CLAP_AT(clap_param_info_t, flags, 4);
// The pointer cookie at 8 sets the struct to 8-byte alignment; name runs from 16 to 272 and
// module, 1024 bytes, from 272 to 1296, after which three doubles end at 1296 + 24 = 1320.
KORVEL_CLAP_AT(clap_param_info_t, cookie, 8);
KORVEL_CLAP_AT(clap_param_info_t, name, 16);
KORVEL_CLAP_AT(clap_param_info_t, module, 272);
KORVEL_CLAP_AT(clap_param_info_t, min_value, 1296);
KORVEL_CLAP_AT(clap_param_info_t, max_value, 1304);
KORVEL_CLAP_AT(clap_param_info_t, default_value, 1312);

KORVEL_CLAP_SIZE(clap_plugin_params_t, 48);
// Six function pointers, 6 × 8 = 48.
KORVEL_CLAP_AT(clap_plugin_params_t, count, 0);
KORVEL_CLAP_AT(clap_plugin_params_t, get_info, 8);
KORVEL_CLAP_AT(clap_plugin_params_t, get_value, 16);
KORVEL_CLAP_AT(clap_plugin_params_t, value_to_text, 24);
KORVEL_CLAP_AT(clap_plugin_params_t, text_to_value, 32);
KORVEL_CLAP_AT(clap_plugin_params_t, flush, 40);

KORVEL_CLAP_SIZE(clap_host_params_t, 24);
KORVEL_CLAP_AT(clap_host_params_t, rescan, 0);
KORVEL_CLAP_AT(clap_host_params_t, clear, 8);
KORVEL_CLAP_AT(clap_host_params_t, request_flush, 16);

// ---- latency ----
KORVEL_CLAP_SIZE(clap_plugin_latency_t, 8);
// Each latency struct holds one function pointer, 8 bytes.
KORVEL_CLAP_SIZE(clap_host_latency_t, 8);

// ---- state and its streams ----
KORVEL_CLAP_SIZE(clap_istream_t, 16);
// Both stream structs are a ctx pointer followed by one function pointer, 16 bytes.
KORVEL_CLAP_AT(clap_istream_t, ctx, 0);
KORVEL_CLAP_AT(clap_istream_t, read, 8);

KORVEL_CLAP_SIZE(clap_ostream_t, 16);
KORVEL_CLAP_AT(clap_ostream_t, ctx, 0);
KORVEL_CLAP_AT(clap_ostream_t, write, 8);

KORVEL_CLAP_SIZE(clap_plugin_state_t, 16);
KORVEL_CLAP_AT(clap_plugin_state_t, save, 0);
KORVEL_CLAP_AT(clap_plugin_state_t, load, 8);

// A single function pointer, 8 bytes.
KORVEL_CLAP_SIZE(clap_host_state_t, 8);

// ---- editor ----
KORVEL_CLAP_SIZE(clap_window_t, 16);
// x11 and ptr share offset 8, so they overlay the same 8-byte slot after the api pointer and the
// size stays 16.
KORVEL_CLAP_AT(clap_window_t, api, 0);
KORVEL_CLAP_AT(clap_window_t, x11, 8);
KORVEL_CLAP_AT(clap_window_t, ptr, 8);

KORVEL_CLAP_SIZE(clap_gui_resize_hints_t, 12);
// Three one-byte flags at 0, 1 and 2 are followed by one byte of padding, so the two 4-byte ratio
// fields land on 4 and 8, for 12 in all.
KORVEL_CLAP_AT(clap_gui_resize_hints_t, can_resize_horizontally, 0);
KORVEL_CLAP_AT(clap_gui_resize_hints_t, can_resize_vertically, 1);
KORVEL_CLAP_AT(clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
KORVEL_CLAP_AT(clap_gui_resize_hints_t, aspect_ratio_width, 4);
KORVEL_CLAP_AT(clap_gui_resize_hints_t, aspect_ratio_height, 8);

// Fifteen function pointers, 15 × 8 = 120.
KORVEL_CLAP_SIZE(clap_plugin_gui_t, 120);
KORVEL_CLAP_AT(clap_plugin_gui_t, is_api_supported, 0);
KORVEL_CLAP_AT(clap_plugin_gui_t, get_preferred_api, 8);
KORVEL_CLAP_AT(clap_plugin_gui_t, create, 16);
KORVEL_CLAP_AT(clap_plugin_gui_t, destroy, 24);
KORVEL_CLAP_AT(clap_plugin_gui_t, set_scale, 32);
KORVEL_CLAP_AT(clap_plugin_gui_t, get_size, 40);
KORVEL_CLAP_AT(clap_plugin_gui_t, can_resize, 48);
KORVEL_CLAP_AT(clap_plugin_gui_t, get_resize_hints, 56);
KORVEL_CLAP_AT(clap_plugin_gui_t, adjust_size, 64);
KORVEL_CLAP_AT(clap_plugin_gui_t, set_size, 72);
KORVEL_CLAP_AT(clap_plugin_gui_t, set_parent, 80);
KORVEL_CLAP_AT(clap_plugin_gui_t, set_transient, 88);
KORVEL_CLAP_AT(clap_plugin_gui_t, suggest_title, 96);
KORVEL_CLAP_AT(clap_plugin_gui_t, show, 104);
KORVEL_CLAP_AT(clap_plugin_gui_t, hide, 112);

KORVEL_CLAP_SIZE(clap_host_gui_t, 40);
// Five function pointers, 5 × 8 = 40.
KORVEL_CLAP_AT(clap_host_gui_t, resize_hints_changed, 0);
KORVEL_CLAP_AT(clap_host_gui_t, request_resize, 8);
KORVEL_CLAP_AT(clap_host_gui_t, request_show, 16);
KORVEL_CLAP_AT(clap_host_gui_t, request_hide, 24);
KORVEL_CLAP_AT(clap_host_gui_t, closed, 32);

// ---- timers, file descriptors, log, thread check ----
KORVEL_CLAP_SIZE(clap_plugin_timer_support_t, 8);
KORVEL_CLAP_SIZE(clap_host_timer_support_t, 16);
// Two 8-byte function pointers, register and unregister.
KORVEL_CLAP_AT(clap_host_timer_support_t, register_timer, 0);
KORVEL_CLAP_AT(clap_host_timer_support_t, unregister_timer, 8);

KORVEL_CLAP_SIZE(clap_plugin_posix_fd_support_t, 8);
KORVEL_CLAP_SIZE(clap_host_posix_fd_support_t, 24);
// Three function pointers at 0, 8 and 16, 24 bytes.
KORVEL_CLAP_AT(clap_host_posix_fd_support_t, register_fd, 0);
KORVEL_CLAP_AT(clap_host_posix_fd_support_t, modify_fd, 8);
KORVEL_CLAP_AT(clap_host_posix_fd_support_t, unregister_fd, 16);

KORVEL_CLAP_SIZE(clap_host_log_t, 8);
// The log struct holds a single function pointer (8 bytes), the thread check two (16 bytes).
KORVEL_CLAP_SIZE(clap_host_thread_check_t, 16);
KORVEL_CLAP_AT(clap_host_thread_check_t, is_main_thread, 0);
KORVEL_CLAP_AT(clap_host_thread_check_t, is_audio_thread, 8);

// ---- preset loading ----
KORVEL_CLAP_SIZE(clap_plugin_preset_load_t, 8);
KORVEL_CLAP_SIZE(clap_host_preset_load_t, 16);
// on_error and loaded are the only two members, 16 bytes.
KORVEL_CLAP_AT(clap_host_preset_load_t, on_error, 0);
KORVEL_CLAP_AT(clap_host_preset_load_t, loaded, 8);

#undef KORVEL_CLAP_SIZE
#undef KORVEL_CLAP_AT

#endif // __LP64__
