// Both built modules driven as a busy host drives them: one thread processes blocks of random sizes
// with random parameter, note and controller events, while the main thread reads parameters and
// their texts (and sets VST3 parameters through the controller), saves and loads states (damaged
// ones too), runs the timers and opens, shows, hides and closes the editor (on the X server of
// DISPLAY, when there is one). Meant for the ThreadSanitizer build, where scripts/test runs it for a
// bounded time per module (KORVEL_TWO_THREAD_SECONDS, 1 s by default).
#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "tests/module/Vst3TestHost.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None among them) would break its headers.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr uint32_t kMaxFrames = 512;

std::chrono::steady_clock::time_point deadline()
{
  const char* text = std::getenv("KORVEL_TWO_THREAD_SECONDS");
  const double seconds = text ? std::atof(text) : 1.0;
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0));
}

/// A state cut short or with a few bytes changed.
std::vector<uint8_t> damaged(std::vector<uint8_t> bytes, std::mt19937& rng)
{
  if (bytes.empty())
    return bytes;
  if (rng() % 2 == 0)
    bytes.resize(rng() % bytes.size());
  else
    for (int i = 0; i < 4; ++i)
      bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
  return bytes;
}

/// The host's own window for the editor; none without an X server.
struct HostWindow
{
  HostWindow()
  {
    display = XOpenDisplay(nullptr);
    if (display)
    {
      window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 700, 0, 0, 0);
      XSync(display, False);
    }
  }
  ~HostWindow()
  {
    if (display)
    {
      XDestroyWindow(display, window);
      XCloseDisplay(display);
    }
  }
  Display* display = nullptr;
  Window window = 0;
};

/// Runs audio(stop) on its own thread while main() runs until the deadline on this one.
template <class Audio, class Main>
void runBothThreads(Audio&& audio, Main&& main)
{
  std::atomic<bool> stop{false};
  std::thread audioThread([&] { audio(stop); });
  std::mt19937 rng(7);
  const auto end = deadline();
  for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    main(step, rng);
  stop = true;
  audioThread.join();
}

} // namespace

TEST(TwoThreadHost, Clap)
{
  std::string error;
  auto module = ClapModule::Load(KORVEL_CLAP_PATH, error);
  ASSERT_TRUE(module) << error;
  auto plugin = ClapHostedPlugin::Create(*module, module->Descriptor(0)->id, error);
  ASSERT_TRUE(plugin) << error;
  const std::vector<clap_param_info_t> params = plugin->ParamInfos();
  ASSERT_FALSE(params.empty());
  const auto good = plugin->SaveState();
  ASSERT_TRUE(good);
  ASSERT_TRUE(plugin->Activate(48000.0, 1, kMaxFrames));
  HostWindow host;
  const clap_plugin_t& p = plugin->Plugin();

  const auto audio = [&](const std::atomic<bool>& stop) {
    std::mt19937 rng(1);
    std::vector<float> inL(kMaxFrames, 0.1f), inR(kMaxFrames, -0.1f), outL(kMaxFrames), outR(kMaxFrames);
    float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    ClapInputEventList events;
    ClapOutputEventList outEvents;
    outEvents.Reserve(256, 1 << 16);
    int64_t time = 0;
    while (!stop)
    {
      const uint32_t n = 1 + rng() % kMaxFrames;
      events.Clear();
      outEvents.Clear();
      const clap_param_info_t& param = params[rng() % params.size()];
      events.AddParamValue(0, param.id,
                           param.min_value + (param.max_value - param.min_value) * (rng() % 1001) / 1000.0);
      const auto key = static_cast<int16_t>(36 + rng() % 48);
      events.AddNoteOn(n / 4, 0, key, 0.8);
      events.AddMidi(n / 3, 0xB0, static_cast<uint8_t>(rng() % 128), static_cast<uint8_t>(rng() % 128));
      events.AddNoteOff(n / 2, 0, key);
      ASSERT_NE(plugin->Process(in, 2, out, 2, n, events, outEvents, time), CLAP_PROCESS_ERROR);
      time += n;
    }
    plugin->StopProcessing();
  };
  const auto main = [&](int step, std::mt19937& rng) {
    switch (step % 6)
    {
      case 0:
        for (const clap_param_info_t& param : params)
          if (const auto value = plugin->ParamValue(param.id))
            (void)plugin->ValueToText(param.id, *value);
        break;
      case 1: {
        const auto saved = plugin->SaveState();
        ASSERT_TRUE(saved);
        EXPECT_TRUE(plugin->LoadState(*saved));
        break;
      }
      case 2: (void)plugin->LoadState(damaged(*good, rng)); break;
      case 3: plugin->RunTimers(); break;
      case 4:
        if (!host.display)
          break;
        if (!plugin->EditorIsOpen())
          EXPECT_TRUE(plugin->OpenEditor(host.window, error)) << error;
        else if (step % 4 == 0)
          plugin->CloseEditor();
        else if (plugin->Gui())
          (step % 3 == 0 ? plugin->Gui()->hide : plugin->Gui()->show)(&p);
        break;
      default: std::this_thread::sleep_for(std::chrono::milliseconds(2)); break;
    }
  };
  runBothThreads(audio, main);
  if (plugin->EditorIsOpen())
    plugin->CloseEditor();
  plugin->Deactivate();
}

TEST(TwoThreadHost, Vst3)
{
  using namespace vst3test;
  std::string error;
  auto module = Module::Load(KORVEL_VST3_PATH, error);
  ASSERT_TRUE(module) << error;
  Context context;
  auto instance = Instance::Create(*module->Factory(), &context, error);
  ASSERT_TRUE(instance) << error;
  std::vector<vst3::ParamId> ids;
  for (int32_t i = 0; i < instance->controller->getParameterCount(); ++i)
  {
    vst3::ParamInfo info{};
    ASSERT_EQ(instance->controller->getParameterInfo(i, info), vst3::kOk);
    ids.push_back(info.id);
  }
  const std::vector<uint8_t> good = instance->SaveState();
  ASSERT_TRUE(instance->Start(48000.0, kMaxFrames));
  HostWindow host;
  Frame frame(&context);
  vst3::PlugView* view = nullptr;

  const auto audio = [&](const std::atomic<bool>& stop) {
    std::mt19937 rng(1);
    std::vector<float> inL(kMaxFrames, 0.1f), inR(kMaxFrames, -0.1f), outL(kMaxFrames), outR(kMaxFrames);
    const float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    Changes changes, outChanges;
    Events events;
    events.list.reserve(16);
    while (!stop)
    {
      const auto n = static_cast<int32_t>(1 + rng() % kMaxFrames);
      changes.Clear();
      outChanges.Clear();
      events.list.clear();
      changes.Add(ids[rng() % ids.size()], 0, (rng() % 1001) / 1000.0);
      changes.Add(vst3::ParamId(0x6D630000 + rng() % 128), n / 3, (rng() % 128) / 127.0); // a mapped controller
      const auto key = static_cast<int16_t>(36 + rng() % 48);
      events.NoteOn(n / 4, key, 0.8f);
      events.NoteOff(n / 2, key);
      ASSERT_EQ(instance->Process(in, out, n, &changes, &events, &outChanges), vst3::kOk);
    }
  };
  const auto main = [&](int step, std::mt19937& rng) {
    vst3::Text128 text{};
    switch (step % 6)
    {
      case 0:
        for (const vst3::ParamId id : ids)
          instance->controller->getParamStringByValue(id, instance->controller->getParamNormalized(id), text);
        // A value set through the controller while processing: stored here, handled on the audio thread.
        instance->controller->setParamNormalized(ids[rng() % ids.size()], (rng() % 1001) / 1000.0);
        break;
      case 1: EXPECT_EQ(instance->LoadState(instance->SaveState()), vst3::kOk); break;
      case 2: (void)instance->LoadState(damaged(good, rng)); break;
      case 3: context.Fire(); break;
      case 4:
        if (!host.display)
          break;
        if (!view)
        {
          view = instance->controller->createView("editor");
          ASSERT_TRUE(view);
          ASSERT_EQ(view->setFrame(&frame), vst3::kOk);
          EXPECT_EQ(view->attached(reinterpret_cast<void*>(host.window), vst3::kPlatformX11), vst3::kOk);
        }
        else if (step % 4 == 0)
        {
          EXPECT_EQ(view->removed(), vst3::kOk);
          view->release();
          view = nullptr;
        }
        break;
      default: std::this_thread::sleep_for(std::chrono::milliseconds(2)); break;
    }
  };
  runBothThreads(audio, main);
  if (view)
  {
    view->removed();
    view->release();
  }
  instance->Stop();
}
