// Proves that processing allocates nothing (tests/common/RealTimeProbe counts on this thread).
#include "SignalMeasure.h"

#include "dsp/FilterEngine.h"
#include "dsp/Oversampler.h"
#include "tests/common/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{

TEST(RealTimeSafety, TheCounterSeesAllocations)
{
  // The probe counts allocations from its construction on, so the single operator new below must
  // read as exactly 1.
  RealTimeProbe probe;
  void* p = ::operator new(16); // a call, unlike a new-expression, is never left out
  ::operator delete(p);
  EXPECT_EQ(probe.Allocations(), 1);
}

TEST(RealTimeSafety, ProcessingAllocatesNothingAtAnyFactorBlockSizeOrChannelCount)
{
  auto engine = std::make_unique<FilterEngine>();
  // Setup that may allocate, such as reserving the break table, runs before the probe exists and
  // is not counted.
  engine->reserveBreakTable(true);
  Oversampler oversampler;
  const std::size_t maxFrames = 2048;
  MultiChannelBuffer host(2, maxFrames);
  MultiChannelBuffer high(2, maxFrames * 8);
  const std::vector<double> tone = dsptest::sine(220.0, 48000.0, maxFrames, 0.8);
  engine->setDampingRelease(50.0);
  engine->setBreakIntensity(0.3);
  engine->setBreakCharacter(6.5);
  engine->setBreakDouble(0.5);

  // Counting starts here. Changing factor, sample rate and coefficients, processing and resetting
  // must all allocate nothing.
  RealTimeProbe probe;
  for (std::uint64_t factor : {1u, 2u, 4u, 8u})
  {
    oversampler.setFactor(factor);
    engine->setSampleRate(48000.0 * static_cast<double>(factor));
    engine->setMainCutoff(900.0, 12.0);
    engine->setMainResonance(0.7);
    engine->setMainDrive(0.5);
    engine->setSaturationType(1.25);
    engine->setMainStageCoeffs(computeStageCoeffs(kPassBP, 0.8, 0.3), 0.0);
    engine->setPreFilterCutoff(3000.0, 5.0, 0);
    engine->setPreFilterShape(1, preFilterShapeForPassType(4));
    for (std::size_t frames : {std::size_t{1}, std::size_t{17}, std::size_t{512}, maxFrames})
    {
      for (std::size_t channels : {std::size_t{1}, std::size_t{2}})
      {
        host.resize(channels, frames);
        high.resize(channels, frames * factor);
        for (std::size_t c = 0; c < channels; ++c)
          std::copy_n(tone.data(), frames, host.channel(c));
        // A NaN in channel 0 sends non-finite input through upsampling and processing.
        host.channel(0)[frames / 2] = std::numeric_limits<double>::quiet_NaN();
        // At factor 1 the engine works on the host buffer itself; at other factors it works on the
        // upsampled buffer.
        MultiChannelBuffer& work = factor == 1 ? host : high;
        oversampler.upsample(host, high);
        // Sixteen-frame spans are clamped short at the end when frames is not a multiple of 16, as
        // with 17 frames. The whole buffer then goes through in one call.
        for (std::size_t pos = 0; pos < work.numFrames(); pos += 16)
        {
          MultiChannelBuffer span = work.span(pos, 16);
          engine->processBlock(span);
        }
        MultiChannelBuffer whole = work.span(0);
        engine->processBlock(whole);
        oversampler.downsample(high, host);
      }
    }
    // The resets between factors also fall inside the count.
    engine->reset();
    oversampler.reset();
  }
  EXPECT_EQ(probe.Allocations(), 0);
}

} // namespace
