// The sound path without the plug-in's driver, as the benchmarks run it: upsample, the engine over
// 16-frame spans, downsample. Benchmark thread only.
#pragma once

#include "dsp/FilterEngine.h"
#include "dsp/MultiChannelBuffer.h"
#include "dsp/Oversampler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

struct EngineRig
{
  static constexpr std::size_t kSpan = 16;

  /// blockFrames: the most host frames one call of process() takes.
  EngineRig(std::unique_ptr<FilterEngine> engine, std::uint64_t factor, std::size_t blockFrames)
    : engine(std::move(engine)),
      high(2, blockFrames * factor)
  {
    oversampler.setFactor(factor);
  }

  /// One host block, processed in place.
  void process(MultiChannelBuffer& io)
  {
    MultiChannelBuffer& work = oversampler.factor() == 1 ? io : high;
    if (oversampler.factor() != 1)
      oversampler.upsample(io, high);
    for (std::size_t pos = 0; pos < work.numFrames(); pos += kSpan)
    {
      MultiChannelBuffer span = work.span(pos, kSpan);
      engine->processBlock(span);
    }
    if (oversampler.factor() != 1)
      oversampler.downsample(high, io);
  }

  std::unique_ptr<FilterEngine> engine;
  Oversampler oversampler;
  MultiChannelBuffer high;
};
