// A MIDI controller bound in a restored state, sent to the CLAP module on its note port: the
// parameter moves and the host is told through the process call's output events (gesture begin,
// the value, gesture end), so its automation sees what the controller did.
#include "KorvelModuleTest.h"

#include "vocab/Params.h"
#include "framework/clap/ClapEventLists.h"

#include <string>
#include <vector>

using namespace yarvo;

class CcThroughModule : public KorvelModuleTest
{};

TEST_F(CcThroughModule, ABoundControllerSetsTheParameterAndTellsTheHost)
{
  auto plugin = makePlugin();
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->LoadState(StateWithCcBinding()));
  constexpr uint32_t n = 64;
  ASSERT_TRUE(plugin->Activate(48000, 1, n));
  ASSERT_TRUE(plugin->StartProcessing());

  const clap_id cutoff = kParamIds[par_main_cutoff_hz];
  std::vector<float> inL(n, 0.0f), inR(n, 0.0f), outL(n), outR(n);
  float* in[] = {inL.data(), inR.data()};
  float* out[] = {outL.data(), outR.data()};
  ClapInputEventList events;
  events.AddMidi(10, 0xB3, 74, 0); // channel 4: the binding answers every channel
  ClapOutputEventList outEvents;
  plugin->Process(in, 2, out, 2, n, events, outEvents);

  std::vector<std::string> seen;
  for (const clap_event_header_t* e : outEvents.Events())
  {
    if (e->type == CLAP_EVENT_PARAM_VALUE)
    {
      const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
      seen.push_back("value " + std::to_string(v->param_id == cutoff) + " " + std::to_string(v->value));
    }
    else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
    {
      const auto* g = reinterpret_cast<const clap_event_param_gesture_t*>(e);
      seen.push_back(std::string(e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin " : "end ") +
                     std::to_string(g->param_id == cutoff));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"begin 1", "value 1 1.000000", "end 1"}));
  EXPECT_EQ(plugin->ParamValue(cutoff), 1.0);
}
