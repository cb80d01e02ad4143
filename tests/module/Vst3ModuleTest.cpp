// The built Korvel.vst3 bundle loaded through its exported entry points, as a VST3 host does:
// factory and class, interfaces and buses, parameters and texts, processing with parameter changes,
// notes and mapped MIDI controllers, state, latency, and the plug-in's edits towards the host.
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/vst3/Vst3PluginWrapper.h"
#include "framework/vst3/Vst3RunLoopTimer.h"
#include "tests/common/RealTimeProbe.h"
#include "tests/common/FullState.h"
#include "tests/module/KorvelModuleTest.h"
#include "tests/module/Vst3TestHost.h"
#include "tests/window/X11TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace vst3test;

namespace
{
constexpr int32_t kFrames = 512;

/// The id a VST3 host sees: the stable id with its top bit cleared (the host owns ids from 0x80000000).
vst3::ParamId idOf(int paramIdx) { return yarvo::kParamIds[static_cast<size_t>(paramIdx)] & 0x7FFFFFFFu; }

std::u16string text16(const char* text)
{
  std::u16string out;
  for (const char* c = text; *c; ++c)
    out += static_cast<char16_t>(*c);
  return out;
}

std::string text8(const vst3::Utf16* text)
{
  std::string out;
  for (; *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

class Vst3Module : public KorvelModuleTest
{
protected:
  void SetUp() override
  {
    KorvelModuleTest::SetUp();
    std::string error;
    vst3 = Module::Load(KORVEL_VST3_PATH, error);
    ASSERT_TRUE(vst3) << error;
  }

  /// The host's loop for a moment: what arrived on the watched descriptors, then the timers.
  void serveEditor()
  {
    for (int i = 0; i < 6; ++i)
    {
      context.ServeFds();
      context.Fire();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::unique_ptr<Instance> makeInstance()
  {
    std::string error;
    auto instance = Instance::Create(*vst3->Factory(), &context, error);
    EXPECT_TRUE(instance) << error;
    return instance;
  }

  /// A stereo sweep through one activation, the first block carrying changes and events; the output.
  static std::vector<float> render(Instance& instance, Changes* changes = nullptr, Events* events = nullptr)
  {
    EXPECT_TRUE(instance.Start(kRate, kFrames));
    std::vector<float> all = sweep(instance, changes, events);
    instance.Stop();
    return all;
  }

  /// The sweep of render through an instance already started.
  static std::vector<float> sweep(Instance& instance, Changes* changes = nullptr, Events* events = nullptr)
  {
    std::vector<float> l(kFrames), r(kFrames), ol(kFrames), orr(kFrames), all;
    for (int block = 0; block < 8; ++block)
    {
      for (int32_t i = 0; i < kFrames; ++i)
      {
        const double t = (block * kFrames + i) / kRate;
        l[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * (100 + 4000 * t) * t));
        r[static_cast<size_t>(i)] = -l[static_cast<size_t>(i)];
      }
      const float* in[] = {l.data(), r.data()};
      float* out[] = {ol.data(), orr.data()};
      Changes outChanges;
      EXPECT_EQ(instance.Process(in, out, kFrames, block == 0 ? changes : nullptr, block == 0 ? events : nullptr,
                                 &outChanges),
                vst3::kOk);
      all.insert(all.end(), ol.begin(), ol.end());
      all.insert(all.end(), orr.begin(), orr.end());
    }
    return all;
  }

  /// Changes that switch the morph off and put the main cutoff at a normalised value at offset 100.
  static Changes cutoffAt(double normalized)
  {
    Changes changes;
    changes.Add(idOf(yarvo::par_morph_active), 0, 0.0);
    changes.Add(idOf(yarvo::par_main_cutoff_hz), 100, normalized);
    return changes;
  }

  Context context;
  std::unique_ptr<Module> vst3;
};

} // namespace

TEST_F(Vst3Module, TheFactoryOffersOneClassWithItsComOrderedId)
{
  vst3::PluginFactory2& factory = *vst3->Factory();
  vst3::FactoryInfo info{};
  ASSERT_EQ(factory.getFactoryInfo(&info), vst3::kOk);
  EXPECT_STREQ(info.vendor, "YarvoAudio");
  EXPECT_EQ(info.flags, 16);
  ASSERT_EQ(factory.countClasses(), 1);

  vst3::ClassInfo2 c{};
  ASSERT_EQ(factory.getClassInfo2(0, &c), vst3::kOk);
  const uint8_t expected[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'Y', 'r', 'v', 'A', 'K', 'r', 'v', 'l'};
  EXPECT_EQ(std::memcmp(c.classId, expected, 16), 0);
  EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(c.category, "Audio Module Class");
  EXPECT_STREQ(c.name, "Korvel");
  EXPECT_EQ(c.classFlags, 2u);
  EXPECT_STREQ(c.subCategories, "Fx");
  EXPECT_STREQ(c.version, "1.3.0");
  EXPECT_STREQ(c.sdkVersion, "VST 3.7.14");
  vst3::ClassInfo plain{};
  ASSERT_EQ(factory.getClassInfo(0, &plain), vst3::kOk);
  EXPECT_EQ(std::memcmp(plain.classId, expected, 16), 0);
  EXPECT_NE(factory.getClassInfo2(1, &c), vst3::kOk);

  // Later calls of the entry point hand out the same factory.
  vst3::PluginFactory* again = vst3->GetFactoryEntry()();
  EXPECT_EQ(static_cast<vst3::PluginFactory*>(&factory), again);
  again->release();

  // Another class id, or an interface the object does not have, creates nothing.
  void* object = reinterpret_cast<void*>(1);
  uint8_t other[16] = {};
  EXPECT_NE(factory.createInstance(reinterpret_cast<const char*>(other),
                                   reinterpret_cast<const char*>(vst3::Component::kIid.bytes), &object),
            vst3::kOk);
  EXPECT_EQ(object, nullptr);
  EXPECT_NE(factory.createInstance(reinterpret_cast<const char*>(expected),
                                   reinterpret_cast<const char*>(vst3::Stream::kIid.bytes), &object),
            vst3::kOk);
  EXPECT_EQ(object, nullptr);
}

TEST_F(Vst3Module, AnInstanceIsComponentProcessorAndControllerWithStereoBusesAndAnEventInput)
{
  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  vst3::Component& component = *instance->component;
  void* object = nullptr;
  EXPECT_EQ(component.queryInterface(vst3::MidiMapping::kIid.bytes, &object), vst3::kOk);
  ASSERT_TRUE(object);
  static_cast<vst3::MidiMapping*>(object)->release();
  EXPECT_EQ(component.queryInterface(vst3::PluginFactory::kIid.bytes, &object), vst3::kNoInterface);
  EXPECT_EQ(object, nullptr);
  vst3::Uid controllerId{};
  EXPECT_NE(component.getControllerClassId(controllerId), vst3::kOk); // the host asks the component itself
  EXPECT_EQ(instance->controller->initialize(&context), vst3::kOk); // a second initialise as controller is harmless
  ASSERT_EQ(context.timers.size(), 1u); // the idle tick on the host's run loop
  EXPECT_EQ(context.timers.front().ms, 20u);

  EXPECT_EQ(component.getBusCount(vst3::kMediaAudio, vst3::kBusInput), 1);
  EXPECT_EQ(component.getBusCount(vst3::kMediaAudio, vst3::kBusOutput), 1);
  EXPECT_EQ(component.getBusCount(vst3::kMediaEvent, vst3::kBusInput), 1);
  EXPECT_EQ(component.getBusCount(vst3::kMediaEvent, vst3::kBusOutput), 0);
  vst3::BusInfo bus{};
  ASSERT_EQ(component.getBusInfo(vst3::kMediaAudio, vst3::kBusOutput, 0, bus), vst3::kOk);
  EXPECT_EQ(bus.channelCount, 2);
  EXPECT_EQ(bus.busType, vst3::kBusMain);
  EXPECT_EQ(component.getBusInfo(vst3::kMediaAudio, vst3::kBusOutput, 1, bus), vst3::kBadArgument);

  vst3::AudioProcessor& processor = *instance->processor;
  vst3::Speakers mono = vst3::kSpeakersMono, stereo = vst3::kSpeakersStereo, surround = 0x3F;
  EXPECT_EQ(processor.setBusArrangements(&surround, 1, &surround, 1), vst3::kFalse);
  EXPECT_EQ(processor.setBusArrangements(&mono, 1, &stereo, 1), vst3::kFalse);
  EXPECT_EQ(processor.setBusArrangements(&mono, 1, &mono, 1), vst3::kTrue);
  vst3::Speakers now = 0;
  ASSERT_EQ(processor.getBusArrangement(vst3::kBusInput, 0, now), vst3::kOk);
  EXPECT_EQ(now, vst3::kSpeakersMono);
  EXPECT_EQ(processor.canProcessSampleSize(vst3::kSample64), vst3::kTrue);

  // Nothing is processed before activation; the host's outputs come back silent.
  std::vector<float> l(64, 1.0f), r(64, 1.0f);
  const float* in[] = {l.data(), r.data()};
  float* out[] = {l.data(), r.data()};
  EXPECT_EQ(instance->Process(in, out, 64, nullptr, nullptr, nullptr), vst3::kFalse);
  EXPECT_EQ(l[10], 0.0f);
}

TEST_F(Vst3Module, ParametersCarryTheStableIdsBelowTheHostRangeAndConvertTextsBothWays)
{
  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  vst3::EditController& controller = *instance->controller;
  const int nParams = static_cast<int>(yarvo::kParamIds.size());
  ASSERT_EQ(controller.getParameterCount(), nParams + 16 * 128);
  std::set<vst3::ParamId> ids;
  for (int i = 0; i < controller.getParameterCount(); ++i)
  {
    vst3::ParamInfo info{};
    ASSERT_EQ(controller.getParameterInfo(i, info), vst3::kOk);
    ids.insert(info.id);
    EXPECT_LT(info.id, 0x80000000u) << i;
    if (i < nParams)
    {
      EXPECT_EQ(info.id, idOf(i));
      EXPECT_FALSE(info.flags & vst3::kParamHidden);
      EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, controller.getParamNormalized(info.id)) << text8(info.title);
    }
    else
      EXPECT_TRUE(info.flags & vst3::kParamHidden);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(controller.getParameterCount())); // no hidden id collides with a stable one

  // Every parameter's text reads back as the value it names.
  for (int i = 0; i < nParams; ++i)
  {
    const vst3::ParamId id = idOf(i);
    const double normalized = controller.plainParamToNormalized(id, controller.normalizedParamToPlain(id, 0.37));
    vst3::Text128 text{};
    ASSERT_EQ(controller.getParamStringByValue(id, normalized, text), vst3::kOk);
    double back = -1.0;
    ASSERT_EQ(controller.getParamValueByString(id, text, back), vst3::kOk) << text8(text);
    vst3::Text128 again{};
    controller.getParamStringByValue(id, back, again);
    EXPECT_EQ(text8(again), text8(text));
  }

  const vst3::ParamId cutoff = idOf(yarvo::par_main_cutoff_hz);
  vst3::Text128 text{};
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    EXPECT_EQ(controller.getParamStringByValue(cutoff, bad, text), vst3::kFalse);
  double value = 0.5;
  for (const char* bad : {"", "abc", "nan", "inf", "512abc", "0x10", "A4+"})
  {
    std::u16string t = text16(bad);
    EXPECT_EQ(controller.getParamValueByString(cutoff, t.data(), value), vst3::kFalse) << bad;
  }
  EXPECT_EQ(value, 0.5);
  std::u16string typed = text16("1 khz");
  ASSERT_EQ(controller.getParamValueByString(cutoff, typed.data(), value), vst3::kOk);
  EXPECT_NEAR(controller.normalizedParamToPlain(cutoff, value), 1000.0, 1e-6);
  EXPECT_EQ(controller.getParamStringByValue(0x12345678, 0.5, text), vst3::kFalse);

  // Ids already below the host's range are the stable ids unchanged; an id with the top bit set
  // names nothing, be it a stable id ("preFlt B res") or a VST3 id with the bit added.
  EXPECT_EQ(yarvo::kParamIds[yarvo::par_preFlt_A_hz], 0x57FE48E3u);
  EXPECT_EQ(idOf(yarvo::par_preFlt_A_hz), 0x57FE48E3u);
  EXPECT_EQ(idOf(yarvo::par_main_cutoff_hz), 0x55BA803Fu);
  EXPECT_EQ(idOf(yarvo::par_preFlt_B_res), 0x42B30958u);
  for (const vst3::ParamId outside : {yarvo::kParamIds[yarvo::par_preFlt_B_res], idOf(yarvo::par_dry_wet) | 0x80000000u,
                                      idOf(yarvo::par_main_cutoff_hz) | 0x80000000u})
  {
    EXPECT_EQ(controller.getParamStringByValue(outside, 0.5, text), vst3::kFalse) << std::hex << outside;
    EXPECT_EQ(controller.setParamNormalized(outside, 0.5), vst3::kFalse) << std::hex << outside;
  }

  // The controller's value setter reaches the plug-in while inactive.
  ASSERT_EQ(controller.setParamNormalized(cutoff, 0.25), vst3::kOk);
  EXPECT_NEAR(controller.getParamNormalized(cutoff), 0.25, 1e-9);
}

TEST_F(Vst3Module, ParameterChangesAndNotesShapeTheSoundWithoutAllocatingOrLocking)
{
  auto low = makeInstance();
  auto high = makeInstance();
  ASSERT_TRUE(low && high);
  Changes lowChanges = cutoffAt(0.1), highChanges = cutoffAt(0.9);
  const std::vector<float> lowOut = render(*low, &lowChanges);
  const std::vector<float> highOut = render(*high, &highChanges);
  EXPECT_NE(lowOut, highOut);
  EXPECT_NEAR(low->controller->getParamNormalized(idOf(yarvo::par_main_cutoff_hz)), 0.1, 1e-9);
  // Points are applied in offset order across queues: the latest point of a parameter holds.
  auto ordered = makeInstance();
  ASSERT_TRUE(ordered);
  Changes points;
  points.Add(idOf(yarvo::par_main_resonance), 300, 0.6);
  points.Add(idOf(yarvo::par_main_cutoff_hz), 20, 0.2);
  points.Add(idOf(yarvo::par_main_cutoff_hz), 200, 0.8);
  render(*ordered, &points);
  EXPECT_NEAR(ordered->controller->getParamNormalized(idOf(yarvo::par_main_cutoff_hz)), 0.8, 1e-9);
  EXPECT_NEAR(ordered->controller->getParamNormalized(idOf(yarvo::par_main_resonance)), 0.6, 1e-9);

  // Blocks with parameter changes, notes and a mapped controller, counted on this thread.
  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  ASSERT_TRUE(instance->Start(kRate, kFrames));
  std::vector<float> l(kFrames, 0.25f), r(kFrames, -0.25f), ol(kFrames), orr(kFrames);
  const float* in[] = {l.data(), r.data()};
  float* out[] = {ol.data(), orr.data()};
  Changes changes = cutoffAt(0.4);
  changes.Add(idOf(yarvo::par_main_resonance), 300, 0.7);
  changes.Add(vst3::ParamId(0x6D630000 + 74), 10, 0.5);
  Events events;
  events.list.reserve(8);
  events.NoteOn(5, 60, 0.8f);
  events.NoteOff(400, 60);
  events.NoteOn(450, 64, std::nanf(""));
  Changes outChanges;
  instance->Process(in, out, kFrames, &changes, &events, &outChanges); // warm up
  RealTimeProbe probe;
  for (int block = 0; block < 4; ++block)
  {
    outChanges.Clear();
    EXPECT_EQ(instance->Process(in, out, kFrames, &changes, &events, &outChanges), vst3::kOk);
  }
  EXPECT_EQ(probe.Allocations(), 0);
  EXPECT_EQ(probe.Locks(), 0);
  for (float s : ol)
    ASSERT_TRUE(std::isfinite(s));
  instance->Stop();
}

TEST_F(Vst3Module, SixtyFourBitBlocksSoundLikeThirtyTwoBitOnesAndLeaveTheInputsAlone)
{
  auto narrow = makeInstance();
  auto wide = makeInstance();
  ASSERT_TRUE(narrow && wide);
  ASSERT_TRUE(narrow->Start(kRate, kFrames, vst3::kSample32));
  ASSERT_TRUE(wide->Start(kRate, kFrames, vst3::kSample64));
  std::vector<float> l(kFrames), r(kFrames), ol(kFrames), orr(kFrames);
  std::vector<double> dl(kFrames), dr(kFrames), dol(kFrames), dor(kFrames);
  double energy = 0.0;
  for (int block = 0; block < 4; ++block)
  {
    for (int32_t i = 0; i < kFrames; ++i)
    {
      const size_t k = static_cast<size_t>(i);
      l[k] = static_cast<float>(0.4 * std::sin(0.05 * (block * kFrames + i)));
      r[k] = 0.5f * l[k];
      dl[k] = l[k];
      dr[k] = r[k];
    }
    const std::vector<float> inputCopy = l;
    Changes a = cutoffAt(0.3), b = cutoffAt(0.3);
    const float* in[] = {l.data(), r.data()};
    float* out[] = {ol.data(), orr.data()};
    const double* din[] = {dl.data(), dr.data()};
    double* dout[] = {dol.data(), dor.data()};
    ASSERT_EQ(narrow->Process(in, out, kFrames, &a, nullptr, nullptr), vst3::kOk);
    ASSERT_EQ(wide->Process(din, dout, kFrames, &b), vst3::kOk);
    EXPECT_EQ(l, inputCopy);
    for (int32_t i = 0; i < kFrames; ++i)
    {
      ASSERT_NEAR(dor[static_cast<size_t>(i)], orr[static_cast<size_t>(i)], 1e-5) << block << " " << i;
      energy += dor[static_cast<size_t>(i)] * dor[static_cast<size_t>(i)];
    }
  }
  EXPECT_GT(energy, 1.0);
  narrow->Stop();
  wide->Stop();
}

TEST_F(Vst3Module, AMappedControllerMovesItsBoundParameterAndTheHostHearsOfIt)
{
  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  std::vector<uint8_t> state = StateWithCcBinding();
  state.insert(state.end(), 4, 0); // the bypass flag
  ASSERT_EQ(instance->LoadState(state), vst3::kOk);
  vst3::ParamId mapped = 0;
  void* object = nullptr;
  ASSERT_EQ(instance->component->queryInterface(vst3::MidiMapping::kIid.bytes, &object), vst3::kOk);
  auto* mapping = static_cast<vst3::MidiMapping*>(object);
  ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, mapped), vst3::kTrue);
  EXPECT_NE(mapping->getMidiControllerAssignment(1, 0, 74, mapped), vst3::kTrue);
  EXPECT_NE(mapping->getMidiControllerAssignment(0, 16, 74, mapped), vst3::kTrue);
  EXPECT_NE(mapping->getMidiControllerAssignment(0, 0, 128, mapped), vst3::kTrue);
  mapping->getMidiControllerAssignment(0, 0, 74, mapped);
  mapping->release();

  ASSERT_TRUE(instance->Start(kRate, kFrames));
  std::vector<float> l(kFrames), r(kFrames);
  const float* in[] = {l.data(), r.data()};
  float* out[] = {l.data(), r.data()};
  Changes changes;
  changes.Add(mapped, 20, 100.0 / 127.0);
  Changes outChanges;
  RealTimeProbe probe;
  ASSERT_EQ(instance->Process(in, out, kFrames, &changes, nullptr, &outChanges), vst3::kOk);
  EXPECT_EQ(probe.Allocations(), 0);
  EXPECT_EQ(probe.Locks(), 0);
  const vst3::ParamId cutoff = idOf(yarvo::par_main_cutoff_hz);
  EXPECT_NEAR(instance->controller->getParamNormalized(cutoff), 100.0 / 127.0, 1e-6);
  EXPECT_NEAR(outChanges.Last(cutoff), 100.0 / 127.0, 1e-6); // the edit made on the audio thread
  instance->Stop();
}

TEST_F(Vst3Module, ASavedStateRestoresTheSameValuesAndTheSameSound)
{
  auto original = makeInstance();
  ASSERT_TRUE(original);
  for (int i = 0; i < static_cast<int>(yarvo::kParamIds.size()); ++i)
    original->controller->setParamNormalized(idOf(i), 0.3);
  const std::vector<uint8_t> saved = original->SaveState();
  ASSERT_GT(saved.size(), 1000u);
  EXPECT_EQ(std::vector<uint8_t>(saved.end() - 4, saved.end()), std::vector<uint8_t>(4, 0)); // bypass off
  const std::vector<float> before = render(*original);

  auto restored = makeInstance();
  ASSERT_TRUE(restored);
  MemoryStream pieces(saved);
  pieces.readPiece = 7; // hosts may hand the state over in small reads
  ASSERT_EQ(restored->component->setState(&pieces), vst3::kOk);
  EXPECT_EQ(restored->controller->setComponentState(&pieces), vst3::kOk);
  for (int i = 0; i < static_cast<int>(yarvo::kParamIds.size()); ++i)
    EXPECT_EQ(restored->controller->getParamNormalized(idOf(i)), original->controller->getParamNormalized(idOf(i)))
        << i;
  EXPECT_EQ(render(*restored), before);
  EXPECT_EQ(restored->SaveState(), saved);

  // The bypass flag travels with the state.
  std::vector<uint8_t> bypassed = saved;
  bypassed[bypassed.size() - 4] = 1;
  ASSERT_EQ(restored->LoadState(bypassed), vst3::kOk);
  EXPECT_EQ(restored->SaveState(), bypassed);

  // The flag is the stream's last four bytes, wherever the state reader stopped: bytes it leaves
  // unread after the chunk are not taken for the flag.
  std::vector<uint8_t> padded(saved.begin(), saved.end() - 4);
  padded.insert(padded.end(), 8, 0);
  padded.insert(padded.end(), {1, 0, 0, 0});
  ASSERT_EQ(restored->LoadState(padded), vst3::kOk);
  EXPECT_EQ(restored->SaveState(), bypassed);
}

// A host that keeps values in normalised form re-applies them after loading a session, through the
// controller and through the processor's parameter changes; the next save must give the same bytes.
TEST_F(Vst3Module, ValuesReappliedThroughTheNormalisedFormLeaveTheStateBytesAlone)
{
  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  const int nParams = static_cast<int>(yarvo::kParamIds.size());
  ASSERT_EQ(instance->controller->setParamNormalized(idOf(yarvo::par_morph_active), 0.0), vst3::kOk);
  context.Fire();
  const std::vector<uint8_t> saved = instance->SaveState();
  for (int i = 0; i < nParams; ++i)
    instance->controller->setParamNormalized(idOf(i), instance->controller->getParamNormalized(idOf(i)));
  EXPECT_EQ(instance->SaveState(), saved);

  ASSERT_TRUE(instance->Start(kRate, kFrames));
  Changes changes;
  for (int i = 0; i < nParams; ++i)
    changes.Add(idOf(i), 0, instance->controller->getParamNormalized(idOf(i)));
  std::vector<float> l(kFrames), r(kFrames);
  const float* in[] = {l.data(), r.data()};
  float* out[] = {l.data(), r.data()};
  ASSERT_EQ(instance->Process(in, out, kFrames, &changes, nullptr, nullptr), vst3::kOk);
  instance->Stop();
  context.Fire();
  EXPECT_EQ(instance->SaveState(), saved);
}

// A value the host sets through the controller while the plug-in is active reads back and is saved at
// once, whether or not a block comes first, and the processor ends on it: as if the value had come
// through the processor's parameter changes when a block comes, as if it had been set while inactive
// when the plug-in is deactivated before any block.
TEST_F(Vst3Module, AValueSetWhileActiveReadsBackIsSavedAndReachesTheProcessor)
{
  std::vector<uint8_t> start;
  {
    auto source = makeInstance();
    ASSERT_TRUE(source);
    ASSERT_EQ(source->controller->setParamNormalized(idOf(yarvo::par_morph_active), 0.0), vst3::kOk);
    start = source->SaveState();
  }
  const auto fresh = [&] {
    auto instance = makeInstance();
    EXPECT_TRUE(instance && instance->LoadState(start) == vst3::kOk);
    return instance;
  };
  // A cutoff, a resonance and a stepped list parameter.
  const std::vector<std::pair<vst3::ParamId, double>> edits = {{idOf(yarvo::par_main_cutoff_hz), 0.25},
                                                               {idOf(yarvo::par_main_resonance), 0.7},
                                                               {idOf(yarvo::par_main_pass_type), 0.4}};
  const auto edit = [&](Instance& instance) {
    for (const auto& [id, value] : edits)
      ASSERT_EQ(instance.controller->setParamNormalized(id, value), vst3::kOk);
  };

  auto inactive = fresh(); // the reference: set while inactive
  ASSERT_TRUE(inactive);
  edit(*inactive);
  const std::vector<uint8_t> editedState = inactive->SaveState();
  ASSERT_NE(editedState, start);
  const auto expectValuesAndState = [&](Instance& instance, const char* when) {
    for (const auto& [id, value] : edits)
      EXPECT_EQ(instance.controller->getParamNormalized(id), inactive->controller->getParamNormalized(id))
          << when << " " << id;
    EXPECT_EQ(instance.SaveState(), editedState) << when;
  };

  // A block comes after the edit: it sounds as the same values sent in its parameter changes.
  auto active = fresh();
  ASSERT_TRUE(active);
  ASSERT_TRUE(active->Start(kRate, kFrames));
  edit(*active);
  expectValuesAndState(*active, "before the block");
  const std::vector<float> heard = sweep(*active);
  expectValuesAndState(*active, "after the block");
  active->Stop();
  auto queued = fresh();
  ASSERT_TRUE(queued);
  ASSERT_TRUE(queued->Start(kRate, kFrames));
  Changes changes;
  for (const auto& [id, value] : edits)
    changes.Add(id, 0, value);
  EXPECT_EQ(heard, sweep(*queued, &changes));
  queued->Stop();

  // No block comes before the plug-in is deactivated: it sounds as if set while inactive.
  auto idle = fresh();
  ASSERT_TRUE(idle);
  ASSERT_TRUE(idle->Start(kRate, kFrames));
  edit(*idle);
  idle->Stop();
  expectValuesAndState(*idle, "after deactivation");
  EXPECT_EQ(render(*idle), render(*inactive));
}

TEST_F(Vst3Module, ADamagedStateIsRefused)
{
  auto source = makeInstance();
  ASSERT_TRUE(source);
  const std::vector<uint8_t> saved = source->SaveState();
  ASSERT_FALSE(saved.empty());

  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
    int64_t failAfter;
  };
  const std::vector<Case> cases = {
      {"empty", {}, -1},
      {"shorter than the bypass flag", {1, 2, 3}, -1},
      {"cut in half",
       std::vector<uint8_t>(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(saved.size() / 2)), -1},
      {"garbage", std::vector<uint8_t>(300, 0xEE), -1},
      {"read error", saved, 100},
  };
  for (const Case& c : cases)
  {
    auto instance = makeInstance();
    ASSERT_TRUE(instance);
    MemoryStream stream(c.bytes);
    stream.failAfter = c.failAfter;
    EXPECT_NE(instance->component->setState(&stream), vst3::kOk) << c.name;
    // The instance stays usable.
    EXPECT_FALSE(render(*instance).empty()) << c.name;
  }
  EXPECT_NE(source->component->setState(nullptr), vst3::kOk);
}

// Every proper prefix of a component state (the state chunk and the bypass flag) is refused, and
// the instance keeps the state it had, byte for byte.
TEST_F(Vst3Module, EveryProperPrefixOfASavedStateIsRefusedAndChangesNothing)
{
  auto source = makeInstance();
  ASSERT_TRUE(source);
  std::vector<uint8_t> withBypass = yarvo::test::fullStateBytes();
  withBypass.insert(withBypass.end(), {1, 0, 0, 0});
  ASSERT_EQ(source->LoadState(withBypass), vst3::kOk);
  const std::vector<uint8_t> full = source->SaveState();
  ASSERT_EQ(full, withBypass);

  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  for (int i = 0; i < static_cast<int>(yarvo::kParamIds.size()); ++i)
    instance->controller->setParamNormalized(idOf(i), 0.3);
  const std::vector<uint8_t> before = instance->SaveState();
  std::vector<size_t> accepted, changed;
  for (size_t size = 0; size < full.size(); ++size)
  {
    if (instance->LoadState(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size))) ==
        vst3::kOk)
      accepted.push_back(size);
    if (instance->SaveState() != before)
      changed.push_back(size);
  }
  EXPECT_EQ(accepted, std::vector<size_t>{});
  EXPECT_EQ(changed, std::vector<size_t>{});
  ASSERT_EQ(instance->LoadState(full), vst3::kOk);
  EXPECT_EQ(instance->SaveState(), full);
}

TEST_F(Vst3Module, ALatencyChangeAsksTheHostToRestartFromTheUiThread)
{
  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  Handler handler;
  ASSERT_EQ(instance->controller->setComponentHandler(&handler), vst3::kOk);
  context.Fire(); // the first idle reports the latency of the start setting
  handler.calls.clear();
  const vst3::ParamId oversampling = idOf(yarvo::par_oversampling);
  const uint32_t before = instance->processor->getLatencySamples();
  ASSERT_EQ(instance->controller->setParamNormalized(oversampling, 1.0), vst3::kOk);
  context.Fire();
  EXPECT_NE(instance->processor->getLatencySamples(), before);
  EXPECT_EQ(handler.calls, std::vector<std::string>{"restart 8"});
  context.Fire();
  EXPECT_EQ(handler.calls.size(), 1u); // reported once
  instance->controller->setComponentHandler(nullptr);
}

// The wrapper in this process: an editor gesture reaches the host as begin, perform and end edit.
TEST(Vst3Wrapper, EditorGesturesReachTheComponentHandler)
{
  auto* wrapper = new Vst3PluginWrapper(std::make_unique<Korvel>(InstanceInfo{}));
  Handler handler;
  ASSERT_EQ(wrapper->initialize(nullptr), vst3::kOk);
  wrapper->setComponentHandler(&handler);
  wrapper->setParamNormalized(idOf(yarvo::par_morph_active), 0.0); // the morph would drive the parameter
  handler.calls.clear();
  const int idx = yarvo::par_main_resonance;
  const std::string id = std::to_string(idOf(idx));
  wrapper->GetPlugin().BeginInformHostOfParamChangeFromUI(idx);
  wrapper->GetPlugin().SendParameterValueFromUI(idx, 0.6);
  wrapper->GetPlugin().EndInformHostOfParamChangeFromUI(idx);
  // The edit's undo step may also set the dirty flag; the gesture's order is what counts here.
  std::erase_if(handler.calls, [](const std::string& call) { return call.rfind("dirty", 0) == 0; });
  ASSERT_GE(handler.calls.size(), 3u);
  EXPECT_EQ(handler.calls.front(), "begin " + id);
  EXPECT_NE(std::find(handler.calls.begin(), handler.calls.end(), "perform " + id), handler.calls.end());
  EXPECT_EQ(handler.calls.back(), "end " + id);
  EXPECT_NEAR(wrapper->getParamNormalized(idOf(idx)), 0.6, 1e-9);
  wrapper->terminate();
  wrapper->release();
}

TEST_F(Vst3Module, TheEditorViewEmbedsInAnX11WindowAndRunsOnTheFramesRunLoop)
{
  const yarvo::test::HostWindow host;
  if (!host.Ok())
    GTEST_SKIP() << "no X display";
  void* const parent = reinterpret_cast<void*>(host.Id());

  std::string error;
  auto instance = Instance::Create(*vst3->Factory(), nullptr, error); // a context without a run loop
  ASSERT_TRUE(instance) << error;
  EXPECT_EQ(instance->controller->createView("something else"), nullptr);
  vst3::PlugView* view = instance->controller->createView("editor");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformX11), vst3::kTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), vst3::kFalse);
  vst3::ViewRect size{};
  ASSERT_EQ(view->getSize(&size), vst3::kOk);
  EXPECT_EQ(size.right, 940);
  EXPECT_GE(size.bottom, 200);
  EXPECT_EQ(view->canResize(), vst3::kFalse);

  // No run loop, no editor; with the frame's run loop it attaches and drives frames and idle ticks.
  EXPECT_NE(view->attached(parent, vst3::kPlatformX11), vst3::kOk);
  Frame frame(&context);
  ASSERT_EQ(view->setFrame(&frame), vst3::kOk);
  ASSERT_EQ(view->attached(parent, vst3::kPlatformX11), vst3::kOk);
  EXPECT_EQ(context.timers.size(), 2u); // frames and the instance's idle tick
  EXPECT_EQ(context.fds.size(), 1u);
  for (int i = 0; i < 5; ++i)
    context.Fire();
  EXPECT_EQ(view->removed(), vst3::kOk);
  EXPECT_TRUE(context.timers.empty());
  EXPECT_TRUE(context.fds.empty());
  EXPECT_EQ(view->release(), 0u);
  instance.reset();
}

// The run loop's records change only outside its own callbacks, with or without an editor and
// whichever run loop drives the idle tick: the frame and idle timers join the run loop as the
// instance starts or the view is attached and stay at one period while they rest (their work is
// skipped) and wake; a parameter the host moves, events on the connection and the editor resting
// again change nothing there. The run loop frees a record unregistered inside its timer loop, so
// under AddressSanitizer a fault shows as a use after free.
TEST_F(Vst3Module, TimersAndDescriptorsChangeOnlyOutsideTheRunLoopsCallbacks)
{
  const yarvo::test::HostWindow host;
  const auto runFor = [&](int ms) { // the host's loop, paced like a real one
    for (int t = 0; t < ms; t += 10)
    {
      context.ServeFds();
      context.Fire();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  const auto periods = [&] {
    std::vector<uint64_t> ms;
    for (const Context::Timer& timer : context.timers)
      ms.push_back(timer.ms);
    std::sort(ms.begin(), ms.end());
    return ms;
  };

  for (const auto& [editor, contextRunLoop] : {std::pair{false, true}, {true, true}, {true, false}})
  {
    SCOPED_TRACE(std::string(editor ? "editor, " : "no editor, ") +
                 (contextRunLoop ? "idle tick on the context's run loop" : "idle tick driven by the view"));
    if (editor && !host.Ok())
      GTEST_SKIP() << "no X display";
    std::string error;
    auto instance = Instance::Create(*vst3->Factory(), contextRunLoop ? &context : nullptr, error);
    ASSERT_TRUE(instance) << error;
    Frame frame(&context);
    vst3::PlugView* view = nullptr;
    if (editor)
    {
      view = instance->controller->createView("editor");
      ASSERT_TRUE(view);
      ASSERT_EQ(view->setFrame(&frame), vst3::kOk);
      ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), vst3::kPlatformX11), vst3::kOk);
    }
    const std::vector<uint64_t> joined = periods();
    ASSERT_EQ(joined.size(), editor ? 2u : 1u) << "frames and the idle tick";
    runFor(1000); // everything rests
    ASSERT_EQ(instance->controller->setParamNormalized(idOf(yarvo::par_main_resonance), 0.9), vst3::kOk);
    runFor(1000); // wakes, paints the change and rests again
    EXPECT_EQ(periods(), joined) << "each timer stays at its one period";

    if (view)
    {
      EXPECT_EQ(view->removed(), vst3::kOk);
      EXPECT_EQ(context.timers.size(), contextRunLoop ? 1u : 0u) << "the view leaves no timer behind";
      EXPECT_TRUE(context.fds.empty());
      EXPECT_EQ(view->release(), 0u);
    }
    instance.reset();
    EXPECT_TRUE(context.timers.empty());
    EXPECT_TRUE(context.faults.empty()) << context.faults.front();
    context.faults.clear();
  }
}

// A corner drag asks the frame to resize the view; the editor ends at the size the host's window
// takes: the size it had when the host refuses, one that fits when the host gives less (through
// onSize, while it answers); its own window is never larger than that.
TEST_F(Vst3Module, ACornerDragEndsAtTheSizeTheHostsWindowTakes)
{
  const yarvo::test::HostWindow host(1400, 1000);
  if (!host.Ok())
    GTEST_SKIP() << "no X display";
  const auto serve = [&] { serveEditor(); };
  for (const float scale : {1.f, 1.25f}) // (the test screen is too narrow for 1.5)
    for (const bool refuse : {true, false})
    {
      SCOPED_TRACE(std::string(refuse ? "refused" : "granted in part") + " at scale " + std::to_string(scale));
      std::string error;
      auto instance = Instance::Create(*vst3->Factory(), &context, error);
      ASSERT_TRUE(instance) << error;
      vst3::PlugView* view = instance->controller->createView("editor");
      ASSERT_TRUE(view);
      Frame frame(&context);
      ASSERT_EQ(view->setFrame(&frame), vst3::kOk);
      ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), vst3::kPlatformX11), vst3::kOk);
      const auto size = [&] {
        vst3::ViewRect rect{};
        EXPECT_EQ(view->getSize(&rect), vst3::kOk);
        return std::pair<int, int>(rect.right - rect.left, rect.bottom - rect.top);
      };
      const auto [w0, h0] = size();
      yarvo::test::DragPointer(host, w0 - 5, h0 - 5, static_cast<int>(940.f * scale) - 5,
                               static_cast<int>(620.f * scale) - 5, serve);
      const std::pair<int, int> before = size();
      ASSERT_NEAR(before.first, 940.f * scale, 1.f);

      const std::pair<int, int> granted{before.first + 40, before.second + 10};
      frame.refuse = refuse;
      frame.largestWidth = granted.first;
      frame.largestHeight = granted.second;
      const size_t asked = frame.resizes.size();
      yarvo::test::DragPointer(host, before.first - 5, before.second - 5, before.first + 95, before.second + 95, serve);
      EXPECT_GT(frame.resizes.size(), asked);
      if (refuse)
        EXPECT_EQ(size(), before);
      else
      {
        EXPECT_LE(size().first, granted.first);
        EXPECT_LE(size().second, granted.second);
        EXPECT_GE(size().second, granted.second - 2) << "as large as the host's window takes";
      }
      EXPECT_EQ(yarvo::test::EmbeddedWindowSize(host), size());
      EXPECT_EQ(view->removed(), vst3::kOk);
      EXPECT_EQ(view->release(), 0u);
      instance.reset();
    }
}

// The host's onSize fits the editor without choosing its scale: a smaller size shrinks it, a larger
// one brings it back to the user's scale and no further, the project is not marked dirty, and the
// next view answers the user's scale from getSize before it is attached.
TEST_F(Vst3Module, TheHostsOnSizeFitsTheEditorWithoutChangingTheUsersScale)
{
  const yarvo::test::HostWindow host(1400, 1000);
  if (!host.Ok())
    GTEST_SKIP() << "no X display";
  const auto serve = [&] { serveEditor(); };
  const auto width = [](vst3::PlugView* view) {
    vst3::ViewRect rect{};
    view->getSize(&rect);
    return rect.right - rect.left;
  };
  std::string error;
  auto instance = Instance::Create(*vst3->Factory(), &context, error);
  ASSERT_TRUE(instance) << error;
  Handler handler;
  ASSERT_EQ(instance->controller->setComponentHandler(&handler), vst3::kOk);
  Frame frame(&context);
  vst3::PlugView* view = instance->controller->createView("editor");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->setFrame(&frame), vst3::kOk);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), vst3::kPlatformX11), vst3::kOk);
  vst3::ViewRect start{};
  view->getSize(&start);
  yarvo::test::DragPointer(host, start.right - 5, start.bottom - 5, 1128 - 5, 744 - 5, serve); // to 1.2
  serve();
  ASSERT_NEAR(width(view), 1128, 1);
  handler.calls.clear();
  const struct
  {
    int32_t w, h; ///< the host's window
    int width; ///< the editor's width then
  } fits[] = {{1000, 700, 1000}, {1400, 1000, 1128}};
  for (const auto& f : fits)
  {
    SCOPED_TRACE(std::to_string(f.w) + " x " + std::to_string(f.h));
    vst3::ViewRect rect{0, 0, f.w, f.h};
    view->onSize(&rect);
    serve();
    EXPECT_NEAR(width(view), f.width, 1);
  }
  EXPECT_TRUE(handler.calls.empty()) << "the host's fit leaves the project clean";
  view->onSize(&start); // smaller again as the view goes
  EXPECT_EQ(view->removed(), vst3::kOk);
  EXPECT_EQ(view->release(), 0u);
  view = instance->controller->createView("editor");
  ASSERT_TRUE(view);
  EXPECT_NEAR(width(view), 1128, 1) << "the next view opens at the user's scale";
  EXPECT_EQ(view->release(), 0u);
  instance->controller->setComponentHandler(nullptr);
  instance.reset();
}

// The binary interfaces added for the process-context fields and the dirty flag, checked slot by slot
// against function tables written out by hand in the published order: after the root interface's
// three functions, getProcessContextRequirements; setDirty, requestOpenEditor, startGroupEdit and
// finishGroupEdit.
TEST_F(Vst3Module, TheProcessContextRequirementsAnswerFromTheirSlotWithTheFieldsTheWrapperReads)
{
  auto instance = makeInstance();
  ASSERT_TRUE(instance);
  void* object = nullptr;
  ASSERT_EQ(instance->component->queryInterface(
                vst3::UidBytes::FromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0).bytes, &object),
            vst3::kOk);
  ASSERT_TRUE(object);
  void* const* slots = *static_cast<void* const* const*>(object);
  const auto getRequirements = reinterpret_cast<uint32_t (*)(void*)>(slots[3]);
  // project time in quarter notes, tempo, time signature and the transport state (playing, cycle)
  EXPECT_EQ(getRequirements(object), (1u << 2) | (1u << 6) | (1u << 7) | (1u << 10));
  static_cast<vst3::Unknown*>(object)->release();
}

namespace
{
/// A host's second handler interface as a bare function table, the way a host built with other
/// declarations presents it. Every slot records its name.
struct RawHandler2
{
  const void* const* slots;
  std::vector<std::string> calls;

  static RawHandler2& Self(void* self) { return *static_cast<RawHandler2*>(self); }
  static vst3::Result QueryInterface(void*, const vst3::Uid, void** object)
  {
    *object = nullptr;
    return vst3::kNoInterface;
  }
  static uint32_t Reference(void*) { return 1; }
  static vst3::Result SetDirty(void* self, vst3::Bool8 state)
  {
    Self(self).calls.push_back("setDirty " + std::to_string(state));
    return vst3::kOk;
  }
  static vst3::Result RequestOpenEditor(void* self, const char*)
  {
    Self(self).calls.emplace_back("requestOpenEditor");
    return vst3::kOk;
  }
  static vst3::Result StartGroupEdit(void* self)
  {
    Self(self).calls.push_back("startGroupEdit");
    return vst3::kOk;
  }
  static vst3::Result FinishGroupEdit(void* self)
  {
    Self(self).calls.push_back("finishGroupEdit");
    return vst3::kOk;
  }
  static inline const void* const kSlots[] = {
      reinterpret_cast<const void*>(&QueryInterface),    reinterpret_cast<const void*>(&Reference),
      reinterpret_cast<const void*>(&Reference),         reinterpret_cast<const void*>(&SetDirty),
      reinterpret_cast<const void*>(&RequestOpenEditor), reinterpret_cast<const void*>(&StartGroupEdit),
      reinterpret_cast<const void*>(&FinishGroupEdit)};
};

/// The first handler interface, which hands out the bare second one.
class SplitHandler final : public Owned<vst3::ComponentHandler>
{
public:
  vst3::Result queryInterface(const vst3::Uid iid, void** object) override
  {
    if (vst3::UidBytes::FromWords(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC).Equals(iid))
    {
      *object = &second;
      return vst3::kOk;
    }
    return Owned<vst3::ComponentHandler>::queryInterface(iid, object);
  }
  vst3::Result beginEdit(vst3::ParamId) override { return vst3::kOk; }
  vst3::Result performEdit(vst3::ParamId, vst3::ParamNumber) override { return vst3::kOk; }
  vst3::Result endEdit(vst3::ParamId) override { return vst3::kOk; }
  vst3::Result restartComponent(int32_t) override { return vst3::kOk; }

  RawHandler2 second{RawHandler2::kSlots, {}};
};
} // namespace

TEST_F(Vst3Module, TheDirtyFlagReachesTheSecondHandlersFourthSlot)
{
  auto* wrapper = new Vst3PluginWrapper(std::make_unique<Korvel>(InstanceInfo{}));
  std::string error;
  auto instance = Instance::Adopt(static_cast<vst3::Component*>(wrapper), &context, error);
  ASSERT_TRUE(instance) << error;
  SplitHandler handler;
  ASSERT_EQ(instance->controller->setComponentHandler(&handler), vst3::kOk);
  wrapper->GetPlugin().InformHostOfStateChange(false);
  context.Fire();
  EXPECT_EQ(handler.second.calls, std::vector<std::string>{"setDirty 1"});
  instance->controller->setComponentHandler(nullptr);
}

// A timer on the run loop is registered once; the pace its owner sets decides which firings do the
// work, and the run loop never hears of it.
TEST(Vst3RunLoopTimer, ThePaceSetDecidesWhichFiringsWorkWithoutTouchingTheRunLoop)
{
  struct Handler final : vst3::TimerHandler
  {
    vst3::Result queryInterface(const vst3::Uid, void**) override { return vst3::kNoInterface; }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void onTimer() override { due += timer->Due() ? 1 : 0; }
    Vst3RunLoopTimer* timer = nullptr;
    int due = 0;
  };
  struct Case
  {
    int periodMs;
    int dueIn40; ///< of 40 firings at 20 ms
  };
  for (const Case c : {Case{20, 40}, Case{0, 0}, Case{40, 20}, Case{200, 4}, Case{1, 40}})
  {
    SCOPED_TRACE(c.periodMs);
    Context runLoop;
    Vst3RunLoopTimer timer;
    Handler handler;
    handler.timer = &timer;
    EXPECT_FALSE(timer.Set(c.periodMs)) << "not on a run loop yet";
    ASSERT_TRUE(timer.Join(&runLoop, &handler, 20));
    ASSERT_TRUE(timer.Set(c.periodMs));
    for (int i = 0; i < 40; ++i)
      runLoop.Fire();
    EXPECT_EQ(handler.due, c.dueIn40);
    ASSERT_EQ(runLoop.timers.size(), 1u);
    EXPECT_EQ(runLoop.timers.front().ms, 20u);
    timer.Leave();
    EXPECT_TRUE(runLoop.timers.empty());
    EXPECT_TRUE(runLoop.faults.empty());
  }
}
