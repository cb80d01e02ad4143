// Compile-time checks of our VST3 declarations against the 64-bit Linux (LP64) layout: sizes and
// member offsets written out by hand, and one vtable pointer per interface.
#include "framework/vst3/Vst3ControllerAbi.h"
#include "framework/vst3/Vst3ProcessingAbi.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__aarch64__)
namespace vst3
{

// The three char arrays fill 64 + 256 + 128 = 448 bytes, so flags sits at 448. The struct ends at
// 452 with no padding, because 448 is a multiple of int32_t's alignment.
static_assert(sizeof(FactoryInfo) == 452 && offsetof(FactoryInfo, url) == 64 && offsetof(FactoryInfo, email) == 320 &&
              offsetof(FactoryInfo, flags) == 448);
// The 16-byte id is followed by cardinality at 16, the 32-byte category at 20 and the 64-byte name
// at 52; 52 + 64 = 116.
static_assert(sizeof(ClassInfo) == 116 && offsetof(ClassInfo, cardinality) == 16 &&
              offsetof(ClassInfo, category) == 20 && offsetof(ClassInfo, name) == 52);
// These offsets repeat ClassInfo's first fields up to 116. Then classFlags takes 4 bytes and
// subCategories 128 (120 to 248), and each 64-byte text follows: 248, 312, 376, ending at 440.
static_assert(sizeof(ClassInfo2) == 440 && offsetof(ClassInfo2, classFlags) == 116 &&
              offsetof(ClassInfo2, subCategories) == 120 && offsetof(ClassInfo2, vendor) == 248 &&
              offsetof(ClassInfo2, version) == 312 && offsetof(ClassInfo2, sdkVersion) == 376);
// The name is a Text128 of 128 two-byte units, 256 bytes, so busType lands at 12 + 256 = 268.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 &&
              offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);
// sampleRate is an 8-byte value at 16, which gives the 24-byte total.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
// channels32 follows silenceFlags at 16, on an 8-byte boundary.
static_assert(sizeof(AudioBuffers) == 24 && offsetof(AudioBuffers, silenceFlags) == 8 &&
              offsetof(AudioBuffers, channels32) == 16);
// From inputs at 24, each following member is one 8-byte pointer further on, up to processContext
// at 72 and a total of 80.
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
              offsetof(ProcessData, outputs) == 32 && offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72);
// Without 8-byte members the struct is only 4-aligned, so 20 needs no padding.
static_assert(sizeof(NoteOn) == 20 && offsetof(NoteOn, velocity) == 8 && offsetof(NoteOn, noteId) == 16);
static_assert(sizeof(NoteOff) == 16 && offsetof(NoteOff, velocity) == 4 && offsetof(NoteOff, tuning) == 12);
// The payload starts at 24. With 8-byte alignment (ppqPosition at 8), 24 + 20 for NoteOn rounds up
// to 48.
static_assert(sizeof(Event) == 48 && offsetof(Event, sampleOffset) == 4 && offsetof(Event, ppqPosition) == 8 &&
              offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);
// Each offset is written out by hand. The group of fields from 40 to 72 covers 32 bytes.
static_assert(sizeof(TransportInfo) == 112 && offsetof(TransportInfo, sampleRate) == 8 &&
              offsetof(TransportInfo, projectTimeSamples) == 16 && offsetof(TransportInfo, projectTimeMusic) == 40 &&
              offsetof(TransportInfo, tempo) == 72 && offsetof(TransportInfo, timeSigNumerator) == 80 &&
              offsetof(TransportInfo, chordKeyNote) == 88 && offsetof(TransportInfo, smpteOffsetSubframes) == 92 &&
              offsetof(TransportInfo, frameRateFps) == 96 && offsetof(TransportInfo, samplesToNextClock) == 104);
// Each Text128 takes 256 bytes after a 4-byte first member: 4, 260, 516. The double default value
// needs 8-byte alignment and sits at 776, leaving 792 after unitId and flags.
static_assert(sizeof(ParamInfo) == 792 && offsetof(ParamInfo, title) == 4 && offsetof(ParamInfo, shortTitle) == 260 &&
              offsetof(ParamInfo, units) == 516 && offsetof(ParamInfo, stepCount) == 772 &&
              offsetof(ParamInfo, defaultNormalizedValue) == 776 && offsetof(ParamInfo, unitId) == 784 &&
              offsetof(ParamInfo, flags) == 788);

// An interface is one vtable pointer and nothing else.
static_assert(sizeof(Unknown) == 8 && sizeof(PluginFactory2) == 8 && sizeof(Component) == 8 &&
              sizeof(AudioProcessor) == 8 && sizeof(EditController) == 8 && sizeof(Stream) == 8 &&
              sizeof(ParamChanges) == 8 && sizeof(EventList) == 8 && sizeof(MidiMapping) == 8 && sizeof(RunLoop) == 8 &&
              sizeof(PlugView) == 8 && sizeof(PlugFrame) == 8 && sizeof(ComponentHandler2) == 8 &&
              sizeof(ProcessContextRequirements) == 8);
// The view's rectangle is 16 bytes.
static_assert(sizeof(ViewRect) == 16);

// Id bytes: the root interface's id ends in 0xC0 ... 0x46 as every host expects.
static_assert(Unknown::kIid.bytes[8] == 0xC0 && Unknown::kIid.bytes[15] == 0x46);
// bytes[0] is the top byte of the first word and bytes[3] its lowest, so this checks FromWords'
// most-significant-first order.
static_assert(Component::kIid.bytes[0] == 0xE8 && Component::kIid.bytes[3] == 0x31);
// These check the first byte of the first word and the last byte of the last word.
static_assert(ComponentHandler2::kIid.bytes[0] == 0xF0 && ComponentHandler2::kIid.bytes[15] == 0xCC);
// These are the same first and last byte checks for this interface's id.
static_assert(ProcessContextRequirements::kIid.bytes[0] == 0x2A && ProcessContextRequirements::kIid.bytes[15] == 0xD0);

} // namespace vst3
#endif
