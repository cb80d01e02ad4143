// Host-side event lists handed to a CLAP plug-in's process and flush calls: an input list the host
// fills before the call and an output list that collects what the plug-in pushes. Used by
// korvel-host and the tests, on whichever thread drives the plug-in.
#pragma once

#include "framework/clap/ClapEventsAbi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Events for one block, delivered to the plug-in in time order (equal times keep their order).
class ClapInputEventList
{
public:
  ClapInputEventList();
  void AddParamValue(uint32_t time, clap_id paramId, double value);
  void AddNoteOn(uint32_t time, int16_t channel, int16_t key, double velocity);
  void AddNoteOff(uint32_t time, int16_t channel, int16_t key);
  void AddMidi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
  void Clear();
  uint32_t Size() const { return static_cast<uint32_t>(mOffsets.size()); }
  const clap_input_events_t* Get() const { return &mList; }

private:
  void Add(const clap_event_header_t& event);
  void AddNote(uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity);

  std::vector<uint64_t> mStorage; // 8-byte aligned event bytes
  std::vector<size_t> mOffsets; // word offset of each event, in delivery order
  clap_input_events_t mList{};
};

/// Collects the events a plug-in pushes.
class ClapOutputEventList
{
public:
  ClapOutputEventList();
  /// Room for events of bytes in all: pushes within it allocate nothing (for the audio thread).
  void Reserve(size_t events, size_t bytes);
  void Clear()
  {
    mStorage.clear();
    mOffsets.clear();
  }
  const clap_output_events_t* Get() const { return &mList; }
  /// The pushed events' headers (each followed by its body), in push order.
  std::vector<const clap_event_header_t*> Events() const;

private:
  std::vector<uint64_t> mStorage; // 8-byte aligned event bytes
  std::vector<size_t> mOffsets; // word offset of each event, in push order
  clap_output_events_t mList{};
};
