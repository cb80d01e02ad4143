// Our declarations of the CLAP binary interface, part 2: events, event lists, audio buffers and the
// process call.
#pragma once

#include "framework/clap/ClapCoreAbi.h"

// C linkage; the field order and types of these structs are the binary layout shared with plug-ins
// and must not be reordered.
extern "C"
{

  typedef struct clap_event_header
  {
    uint32_t size; // size of the whole event, header included
    uint32_t time; // sample offset within the block
    // space_id selects which numbering the type field follows; the type enum below is for the core
    // space, 0.
    uint16_t space_id;
    uint16_t type;
    // Bits from clap_event_flags, combined with OR.
    uint32_t flags;
  } clap_event_header_t;

  static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

  enum clap_event_flags
  {
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1
  };

  enum
  {
    // Values stored in header.type for core-space events; ClapInputEventList builds note on, note
    // off, param value and MIDI.
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12
  };

  typedef struct clap_event_note
  {
    clap_event_header_t header;
    // -1 when the event names no particular note, as ClapInputEventList sets it.
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
  } clap_event_note_t;

  typedef struct clap_event_param_value
  {
    clap_event_header_t header;
    clap_id param_id;
    // Left null by ClapInputEventList's value-initialized event.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
  } clap_event_param_value_t;

  typedef struct clap_event_param_mod
  {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
  } clap_event_param_mod_t;

  typedef struct clap_event_param_gesture
  {
    clap_event_header_t header;
    clap_id param_id;
  } clap_event_param_gesture_t;

  typedef int64_t clap_beattime;
  typedef int64_t clap_sectime;
  // Beat and second positions are fixed point with 31 fractional bits: 1.5 beats is 1.5 * 2^31 =
  // 3221225472.
  static const clap_beattime CLAP_BEATTIME_FACTOR = 1LL << 31;
  static const clap_sectime CLAP_SECTIME_FACTOR = 1LL << 31;

  enum clap_transport_flags
  {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7
  };

  typedef struct clap_event_transport
  {
    clap_event_header_t header;
    // Bits from clap_transport_flags telling which of the following fields hold data.
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
  } clap_event_transport_t;

  typedef struct clap_event_midi
  {
    clap_event_header_t header;
    uint16_t port_index;
    // The three bytes of a MIDI message: status byte, then two data bytes.
    uint8_t data[3];
  } clap_event_midi_t;

  typedef struct clap_event_midi_sysex
  {
    clap_event_header_t header;
    uint16_t port_index;
    // Only the pointer sits in the event; the event lists copy the struct bytes alone, so the
    // bytes it points to must outlive every copy.
    const uint8_t* buffer;
    uint32_t size;
  } clap_event_midi_sysex_t;

  typedef struct clap_input_events
  {
    // Opaque pointer each callback casts back to its owner, as the event lists do with their own
    // this.
    void* ctx;
    uint32_t (*size)(const struct clap_input_events* list);
    // Returns a pointer into the list's storage; ClapInputEventList returns null for an index out
    // of range.
    const clap_event_header_t* (*get)(const struct clap_input_events* list, uint32_t index);
  } clap_input_events_t;

  typedef struct clap_output_events
  {
    void* ctx;
    // False means the event was not taken; ClapOutputEventList refuses null events and sizes below
    // the header.
    bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
  } clap_output_events_t;

  typedef struct clap_audio_buffer
  {
    // ClapHostedPlugin fills only the 32-bit channel pointers and leaves data64 null.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
  } clap_audio_buffer_t;

  typedef struct clap_process
  {
    int64_t steady_time; // -1 when not available
    uint32_t frames_count;
    const clap_event_transport_t* transport; // null when the transport is not running
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    // ClapHostedPlugin points these at the lists returned by ClapInputEventList::Get and
    // ClapOutputEventList::Get.
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
  } clap_process_t;

} // extern "C"
