// Our declarations of the VST3 binary interface, part 2: the component (buses, activation, state)
// and the audio processor (setup, process data, parameter change queues, events, transport).
// See Vst3BaseAbi.h for the conventions.
#pragma once

#include "framework/vst3/Vst3BaseAbi.h"

namespace vst3
{

// Values of the mediaType arguments and fields. The int32_t base gives each enum value the width
// of the int32_t fields and parameters that carry it, so it can be stored in them unchanged.
enum MediaKind : int32_t
{
  kMediaAudio = 0,
  kMediaEvent = 1
};

// Values of the direction arguments of Component and of BusInfo::direction.
enum BusDir : int32_t
{
  kBusInput = 0,
  kBusOutput = 1
};

// Values of BusInfo::busType.
enum BusKind : int32_t
{
  kBusMain = 0,
  kBusAux = 1
};
// A bit of BusInfo::flags.
inline constexpr uint32_t kBusDefaultActive = 1;

// Filled in by getBusInfo for one bus. As with every struct here, the host reads it by member
// offset, so the order, types and widths of the members must stay exactly as they are.
struct BusInfo
{
  int32_t mediaType;
  int32_t direction;
  int32_t channelCount;
  Text128 name;
  int32_t busType;
  uint32_t flags;
};

// getRoutingInfo takes a position as in and fills out with the matching position on the other
// side.
struct RoutingInfo
{
  int32_t mediaType;
  int32_t busIndex;
  int32_t channel;
};

// The host calls these functions through the vtable, so their order and signatures make up the
// binary interface: adding, removing or reordering one shifts every later slot.
class Component : public Lifecycle
{
public:
  virtual Result getControllerClassId(Uid classId) = 0;
  virtual Result setIoMode(int32_t mode) = 0;
  virtual int32_t getBusCount(int32_t mediaType, int32_t direction) = 0;
  virtual Result getBusInfo(int32_t mediaType, int32_t direction, int32_t index, BusInfo& info) = 0;
  virtual Result getRoutingInfo(RoutingInfo& in, RoutingInfo& out) = 0;
  // The mediaType, direction and index arguments take the same values as in getBusInfo.
  virtual Result activateBus(int32_t mediaType, int32_t direction, int32_t index, Bool8 state) = 0;
  virtual Result setActive(Bool8 state) = 0;
  virtual Result setState(Stream* state) = 0;
  virtual Result getState(Stream* state) = 0;
  // The interface id the host asks for to reach this interface; it must stay bit for bit as it is.
  static constexpr UidBytes kIid = UidBytes::FromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

protected:
  // The destructor is protected and not virtual, so code that holds only an interface pointer
  // cannot delete the object through it.
  ~Component() = default;
};

// ---- processing ----

/// A bit per speaker.
using Speakers = uint64_t;
// Mono is a bit of its own rather than the lowest one; stereo is the two lowest bits.
inline constexpr Speakers kSpeakersMono = 1ull << 19;
inline constexpr Speakers kSpeakersStereo = 0x3;

// Values of symbolicSampleSize in ProcessSetup and ProcessData; kSample64 selects double samples.
enum SampleWidth : int32_t
{
  kSample32 = 0,
  kSample64 = 1
};

// maxSamplesPerBlock is the upper bound of ProcessData::numSamples, and sampleRate is in hertz.
struct ProcessSetup
{
  int32_t processMode;
  int32_t symbolicSampleSize;
  int32_t maxSamplesPerBlock;
  double sampleRate;
};

// The channels of one bus. Which union member holds the pointers follows
// ProcessData::symbolicSampleSize: channels32 for kSample32 and channels64 for kSample64.
struct AudioBuffers
{
  int32_t numChannels;
  uint64_t silenceFlags;
  // The union is anonymous, so channels32 and channels64 are reached as direct members and share
  // one pointer slot.
  union
  {
    float** channels32;
    double** channels64;
  };
};

class ParamQueue : public Unknown
{
public:
  virtual ParamId getParameterId() = 0;
  virtual int32_t getPointCount() = 0;
  // index runs from 0 to getPointCount() - 1, and sampleOffset is a position within the current
  // block.
  virtual Result getPoint(int32_t index, int32_t& sampleOffset, ParamNumber& value) = 0;
  virtual Result addPoint(int32_t sampleOffset, ParamNumber value, int32_t& index) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

protected:
  ~ParamQueue() = default;
};

class ParamChanges : public Unknown
{
public:
  virtual int32_t getParameterCount() = 0;
  // index runs from 0 to getParameterCount() - 1.
  virtual ParamQueue* getParameterData(int32_t index) = 0;
  virtual ParamQueue* addParameterData(const ParamId& id, int32_t& index) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

protected:
  ~ParamChanges() = default;
};

struct NoteOn
{
  int16_t channel;
  int16_t pitch;
  float tuning;
  float velocity;
  int32_t length;
  int32_t noteId;
};

struct NoteOff
{
  int16_t channel;
  int16_t pitch;
  float velocity;
  int32_t noteId;
  float tuning;
};

// bytes points to size bytes of data.
struct DataBlock
{
  uint32_t size;
  uint32_t type;
  const uint8_t* bytes;
};

struct PolyPressure
{
  int16_t channel;
  int16_t pitch;
  float pressure;
  int32_t noteId;
};

// text points to textLen UTF-16 units.
struct NoteExpressionText
{
  uint32_t typeId;
  int32_t noteId;
  uint32_t textLen;
  const Utf16* text;
};

// Values of Event::type. The uint16_t base matches that field, and kEventLegacyMidiCcOut is the
// largest value a uint16_t can hold.
enum EventKind : uint16_t
{
  kEventNoteOn = 0,
  kEventNoteOff = 1,
  kEventData = 2,
  kEventPolyPressure = 3,
  kEventNoteExpressionValue = 4,
  kEventNoteExpressionText = 5,
  kEventChord = 6,
  kEventScale = 7,
  kEventLegacyMidiCcOut = 65535
};

// type picks which union member holds this event, for example noteOn when it is kEventNoteOn.
// sampleOffset places the event within the block.
struct Event
{
  int32_t busIndex;
  int32_t sampleOffset;
  double ppqPosition;
  uint16_t flags;
  uint16_t type;
  union
  {
    NoteOn noteOn;
    NoteOff noteOff;
    DataBlock data;
    PolyPressure polyPressure;
    NoteExpressionText noteExpressionText; // the largest member: it fixes the union's size
  };
};

class EventList : public Unknown
{
public:
  virtual int32_t getEventCount() = 0;
  virtual Result getEvent(int32_t index, Event& e) = 0;
  virtual Result addEvent(Event& e) = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

protected:
  ~EventList() = default;
};

/// Transport of one block. Only the members flagged in state hold values.
struct TransportInfo
{
  uint32_t state;
  double sampleRate;
  int64_t projectTimeSamples;
  int64_t systemTime;
  int64_t continuousTimeSamples;
  double projectTimeMusic;
  double barPositionMusic;
  double cycleStartMusic;
  double cycleEndMusic;
  double tempo;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  uint8_t chordKeyNote;
  uint8_t chordRootNote;
  int16_t chordMask;
  int32_t smpteOffsetSubframes;
  uint32_t frameRateFps;
  uint32_t frameRateFlags;
  int32_t samplesToNextClock;
};
// Bits of TransportInfo::state. A field whose validity bit is clear holds no value and should not
// be read.
inline constexpr uint32_t kTransportPlaying = 1 << 1;
inline constexpr uint32_t kTransportCycleActive = 1 << 2;
inline constexpr uint32_t kTransportMusicValid = 1 << 9;
inline constexpr uint32_t kTransportTempoValid = 1 << 10;
inline constexpr uint32_t kTransportTimeSigValid = 1 << 13;
inline constexpr uint32_t kTransportContinuousTimeValid = 1 << 17;

// Passed to process once per block. numInputs and numOutputs count the AudioBuffers entries behind
// inputs and outputs, and numSamples never exceeds ProcessSetup::maxSamplesPerBlock.
struct ProcessData
{
  int32_t processMode;
  int32_t symbolicSampleSize;
  int32_t numSamples;
  int32_t numInputs;
  int32_t numOutputs;
  AudioBuffers* inputs;
  AudioBuffers* outputs;
  ParamChanges* inputParameterChanges;
  ParamChanges* outputParameterChanges;
  EventList* inputEvents;
  EventList* outputEvents;
  TransportInfo* processContext;
};

class AudioProcessor : public Unknown
{
public:
  virtual Result setBusArrangements(Speakers* inputs, int32_t numIns, Speakers* outputs, int32_t numOuts) = 0;
  virtual Result getBusArrangement(int32_t direction, int32_t index, Speakers& arrangement) = 0;
  virtual Result canProcessSampleSize(int32_t symbolicSampleSize) = 0;
  virtual uint32_t getLatencySamples() = 0;
  virtual Result setupProcessing(ProcessSetup& setup) = 0;
  virtual Result setProcessing(Bool8 state) = 0;
  virtual Result process(ProcessData& data) = 0;
  virtual uint32_t getTailSamples() = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

protected:
  ~AudioProcessor() = default;
};

/// Which fields of the transport a processor reads; hosts may leave the others unfilled.
class ProcessContextRequirements : public Unknown
{
public:
  virtual uint32_t getProcessContextRequirements() = 0;
  static constexpr UidBytes kIid = UidBytes::FromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

protected:
  ~ProcessContextRequirements() = default;
};
// Bits of the value returned by getProcessContextRequirements; a processor ORs together the ones
// it reads.
inline constexpr uint32_t kNeedProjectTimeMusic = 1 << 2;
inline constexpr uint32_t kNeedTempo = 1 << 6;
inline constexpr uint32_t kNeedTimeSignature = 1 << 7;
inline constexpr uint32_t kNeedTransportState = 1 << 10;

} // namespace vst3
