// A CLAP host driving one instance of the built module that may honour the quiet answer: after
// CONTINUE_IF_NOT_QUIET it stops calling until its input (or an event) is no longer quiet, or the
// plug-in asks it to process (unless it does not answer such requests), and hears zeros meanwhile. It gives a steady frame count if asked.
#pragma once

#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapHostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

inline float peakOf(const std::vector<float>& a)
{
  float p = 0.0f;
  for (float x : a)
    p = std::max(p, std::fabs(x));
  return p;
}

struct SleepingHost
{
  explicit SleepingHost(uint32_t blockFrames)
    : frames(blockFrames),
      outL(blockFrames),
      outR(blockFrames)
  {}

  std::unique_ptr<ClapHostedPlugin> plugin;
  uint32_t frames;
  bool honours = false;
  bool asleep = false;
  bool quiet = false; ///< the last call's answer
  bool steady = false; ///< gives the plug-in a steady frame count
  bool answersRequests = true; ///< wakes on the plug-in's request to process (CLAP lets a host not)
  int64_t frame = 0; ///< the steady count: frames of every block, called or skipped
  int calls = 0;
  int skipped = 0;
  int requests = 0; ///< the plug-in's requests to process seen so far
  std::vector<float> outL, outR;

  /// One block of in (both channels) with events; a quiet answer must come with silent outputs.
  void block(std::vector<float>& in, const ClapInputEventList& events = ClapInputEventList())
  {
    const bool inputQuiet = std::all_of(in.begin(), in.end(), [](float x) { return x == 0.0f; });
    const int64_t start = frame;
    frame += frames;
    if (honours && asleep && inputQuiet && events.Size() == 0 &&
        (!answersRequests || plugin->GetRequests().process == requests))
    {
      ++skipped;
      std::fill(outL.begin(), outL.end(), 0.0f);
      std::fill(outR.begin(), outR.end(), 0.0f);
      return;
    }
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {outL.data(), outR.data()};
    ClapOutputEventList out;
    requests = plugin->GetRequests().process;
    const clap_process_status status = plugin->Process(inputs, 2, outputs, 2, frames, events, out, steady ? start : -1);
    ++calls;
    quiet = status == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
    asleep = quiet;
    if (quiet)
    {
      EXPECT_LT(loudest(), 1e-6f) << "a quiet answer with output left";
    }
  }

  float loudest() const { return std::max(peakOf(outL), peakOf(outR)); }

  /// params.flush outside process.
  void flush(const ClapInputEventList& events)
  {
    ClapOutputEventList out;
    plugin->Flush(events, out);
  }
};
