// A stand-in for the ALSA sequencer on machines without one (no sound card, no /dev/snd/seq: a
// container or a CI machine), preloaded into Qtractor by qtractor_test.sh. Qtractor starts its audio
// engine only when its MIDI engine opens too; with this library the MIDI engine gets a sequencer that
// has no other clients and never delivers an event, so the audio engine runs on JACK. The calls that
// only fill or read ALSA's own records stay with the real library.
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct
{
  int pipe[2]; // never written: its read end is the descriptor the MIDI input thread polls
  int nextPort;
} stub_seq;

typedef stub_seq snd_seq_t;
typedef struct snd_seq_event snd_seq_event_t;

int snd_seq_open(snd_seq_t** handle, const char* name, int streams, int mode)
{
  (void)name, (void)streams, (void)mode;
  stub_seq* seq = calloc(1, sizeof *seq);
  if (!seq)
    return -ENOMEM;
  if (pipe(seq->pipe) != 0)
  {
    free(seq);
    return -errno;
  }
  *handle = seq;
  return 0;
}

int snd_seq_close(snd_seq_t* seq)
{
  close(seq->pipe[0]);
  close(seq->pipe[1]);
  free(seq);
  return 0;
}

int snd_seq_client_id(snd_seq_t* seq) { return (void)seq, 128; }
int snd_seq_create_simple_port(snd_seq_t* seq, const char* name, unsigned caps, unsigned type)
{
  (void)name, (void)caps, (void)type;
  return seq->nextPort++;
}
int snd_seq_poll_descriptors_count(snd_seq_t* seq, short events) { return (void)seq, (void)events, 1; }
int snd_seq_poll_descriptors(snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events)
{
  if (space < 1)
    return 0;
  pfds[0].fd = seq->pipe[0];
  pfds[0].events = events ? events : POLLIN;
  pfds[0].revents = 0;
  return 1;
}
int snd_seq_event_input(snd_seq_t* seq, snd_seq_event_t** ev)
{
  (void)seq;
  *ev = NULL;
  return -EAGAIN;
}

// No other clients, ports or subscribers to list.
#define STUB_NONE(name, ...)                                                                                           \
  int name(snd_seq_t* seq, __VA_ARGS__) { return (void)seq, -ENOENT; }
STUB_NONE(snd_seq_query_next_client, void* info)
STUB_NONE(snd_seq_query_next_port, void* info)
STUB_NONE(snd_seq_query_port_subscribers, void* subs)

// Everything else succeeds and changes nothing.
int snd_seq_alloc_queue(snd_seq_t* seq) { return (void)seq, 0; }
int snd_seq_drain_output(snd_seq_t* seq) { return (void)seq, 0; }
int snd_seq_drop_input(snd_seq_t* seq) { return (void)seq, 0; }
int snd_seq_drop_output(snd_seq_t* seq) { return (void)seq, 0; }
#define STUB_OK(name, ...)                                                                                             \
  int name(snd_seq_t* seq, __VA_ARGS__) { return (void)seq, 0; }
STUB_OK(snd_seq_set_client_name, const char* name)
STUB_OK(snd_seq_free_queue, int q)
STUB_OK(snd_seq_control_queue, int q, int type, int value, snd_seq_event_t* ev)
STUB_OK(snd_seq_delete_simple_port, int port)
STUB_OK(snd_seq_event_input_pending, int fetch)
STUB_OK(snd_seq_event_output, snd_seq_event_t* ev)
STUB_OK(snd_seq_event_output_direct, snd_seq_event_t* ev)
STUB_OK(snd_seq_get_any_client_info, int client, void* info)
STUB_OK(snd_seq_get_any_port_info, int client, int port, void* info)
STUB_OK(snd_seq_get_port_info, int port, void* info)
STUB_OK(snd_seq_set_port_info, int port, void* info)
STUB_OK(snd_seq_get_queue_status, int q, void* status)
STUB_OK(snd_seq_get_queue_tempo, int q, void* tempo)
STUB_OK(snd_seq_set_queue_tempo, int q, void* tempo)
STUB_OK(snd_seq_set_queue_timer, int q, void* timer)
STUB_OK(snd_seq_remove_events, void* rmp)
STUB_OK(snd_seq_subscribe_port, void* sub)
STUB_OK(snd_seq_unsubscribe_port, void* sub)
