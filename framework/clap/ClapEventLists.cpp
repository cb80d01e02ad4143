// See ClapEventLists.h.
#include "framework/clap/ClapEventLists.h"

#include <algorithm>
#include <cstring>

namespace
{
// Builds a header in the core event space with no flags; size must be the whole event struct,
// header included, because Add copies exactly that many bytes.
clap_event_header_t header(uint32_t size, uint32_t time, uint16_t type)
{
  return {size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

// Rounds a byte count up to whole 8-byte words, so each stored event starts 8-byte aligned in the
// uint64_t storage: 41 bytes gives (41 + 7) / 8 = 6 words, or 48 bytes.
size_t words(uint32_t bytes) { return (bytes + 7) / 8; }
} // namespace

ClapInputEventList::ClapInputEventList()
{
  // The callbacks are captureless lambdas, usable as C function pointers, and find the object
  // through ctx, so the object must stay at this address while the plug-in holds the pointer from
  // Get.
  mList.ctx = this;
  mList.size = [](const clap_input_events_t* list) {
    return static_cast<const ClapInputEventList*>(list->ctx)->Size();
  };
  mList.get = [](const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t* {
    const auto* self = static_cast<const ClapInputEventList*>(list->ctx);
    // An index past the end yields null instead of reading past mOffsets.
    if (index >= self->Size())
      return nullptr;
    // Offsets count words, so adding one to the uint64_t pointer steps 8 bytes.
    return reinterpret_cast<const clap_event_header_t*>(self->mStorage.data() + self->mOffsets[index]);
  };
}

void ClapInputEventList::Add(const clap_event_header_t& event)
{
  const size_t offset = mStorage.size();
  // resize value-initializes the new words, so the padding after event.size bytes is zero.
  mStorage.resize(offset + words(event.size));
  // The header is the first member of every event struct, so copying event.size bytes from it
  // brings the body too; the header must belong to a struct at least that long.
  std::memcpy(mStorage.data() + offset, &event, event.size);
  // keep delivery order sorted by time; a new event goes after every event of the same time
  const auto position = std::upper_bound(mOffsets.begin(), mOffsets.end(), event.time, [this](uint32_t time, size_t o) {
    return time < reinterpret_cast<const clap_event_header_t*>(mStorage.data() + o)->time;
  });
  // Only the offset list is reordered; storage stays in add order.
  mOffsets.insert(position, offset);
}

void ClapInputEventList::AddParamValue(uint32_t time, clap_id paramId, double value)
{
  clap_event_param_value_t e{};
  e.header = header(sizeof(e), time, CLAP_EVENT_PARAM_VALUE);
  e.param_id = paramId;
  // -1 in note, port, channel and key marks the change as not tied to one note, port, channel or
  // key.
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  e.value = value;
  Add(e.header);
}

void ClapInputEventList::AddNote(uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity)
{
  clap_event_note_t e{};
  e.header = header(sizeof(e), time, type);
  e.note_id = -1;
  // Notes always go to port 0; -1 leaves the note unidentified.
  e.port_index = 0;
  e.channel = channel;
  e.key = key;
  e.velocity = velocity;
  Add(e.header);
}

void ClapInputEventList::AddNoteOn(uint32_t time, int16_t channel, int16_t key, double velocity)
{
  AddNote(CLAP_EVENT_NOTE_ON, time, channel, key, velocity);
}

void ClapInputEventList::AddNoteOff(uint32_t time, int16_t channel, int16_t key)
{
  // A note-off carries velocity 0.0.
  AddNote(CLAP_EVENT_NOTE_OFF, time, channel, key, 0.0);
}

void ClapInputEventList::AddMidi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
  clap_event_midi_t e{};
  e.header = header(sizeof(e), time, CLAP_EVENT_MIDI);
  e.port_index = 0;
  e.data[0] = status;
  e.data[1] = data1;
  e.data[2] = data2;
  Add(e.header);
}

void ClapInputEventList::Clear()
{
  // clear keeps both vectors' capacity, so refilling for the next block reuses the memory.
  mStorage.clear();
  mOffsets.clear();
}

ClapOutputEventList::ClapOutputEventList()
{
  mList.ctx = this;
  mList.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
    // Refuses null or a size below the header, since memcpy copies event->size bytes; false tells
    // the plug-in the push failed.
    if (!event || event->size < sizeof(clap_event_header_t))
      return false;
    auto* self = static_cast<ClapOutputEventList*>(list->ctx);
    const size_t offset = self->mStorage.size();
    // Allocates unless Reserve left enough capacity.
    self->mStorage.resize(offset + words(event->size));
    std::memcpy(self->mStorage.data() + offset, event, event->size);
    // Push order is kept as is; unlike the input list nothing is sorted.
    self->mOffsets.push_back(offset);
    return true;
  };
}

void ClapOutputEventList::Reserve(size_t events, size_t bytes)
{
  mOffsets.reserve(events);
  // One extra word per event covers each event's round-up: 3 events of 20 bytes reserve words(60)
  // + 3 = 11 words, while they occupy 3 words each, 9 in all.
  mStorage.reserve(words(static_cast<uint32_t>(bytes)) + events);
}

std::vector<const clap_event_header_t*> ClapOutputEventList::Events() const
{
  std::vector<const clap_event_header_t*> result;
  // The pointers stay valid only until the next push or Clear, since a resize may move mStorage.
  for (size_t offset : mOffsets)
    result.push_back(reinterpret_cast<const clap_event_header_t*>(mStorage.data() + offset));
  return result;
}
