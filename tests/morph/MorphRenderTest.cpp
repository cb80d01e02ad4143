// Moving the morph position between two points with different cutoffs moves the cutoff the audio
// plays.
#include "core/Korvel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace yarvo;
using namespace yarvo::morph;

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

/// Energy of the first difference: rises with the share of high frequencies.
double highBandEnergy(const std::vector<double>& x)
{
  // Sums squared sample-to-sample differences. For example, {0, 1, 0} gives 1 + 1 = 2, so brighter
  // noise scores higher.
  double e = 0.0;
  for (size_t i = 1; i < x.size(); ++i)
    e += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
  return e;
}

class MorphRender : public testing::Test
{
protected:
  void SetUp() override
  {
    plugin.SetSampleRateAndBlockSize(kRate, kBlock);
    plugin.SetChannelConnections(2, 2);
    plugin.ResetAllParams();
    plugin.OnActivate(true);
    plugin.OnReset();
    MorphRig rig = plugin.morph()->state().rig;
    const IParam* cutoff = plugin.GetParam(par_main_cutoff_hz);
    const IParam* passType = plugin.GetParam(par_main_pass_type);
    // One sound for every point (the instance's own, not their start sounds) but the cutoff.
    for (MorphPoint& point : rig.points)
    {
      // Copy every morph row from the instance's current parameters, so the points differ only in
      // the cutoff set below.
      for (const MorphParam& row : kMorphParams)
        point.values[static_cast<size_t>(morphRowOf(row.param))] = plugin.GetParam(row.param)->GetNormalized();
      point.values[static_cast<size_t>(morphRowOf(par_main_pass_type))] = passType->ToNormalized(0); // LP
    }
    rig.points[1].values[static_cast<size_t>(morphRowOf(par_main_cutoff_hz))] = cutoff->ToNormalized(300.0);
    rig.points[2].values[static_cast<size_t>(morphRowOf(par_main_cutoff_hz))] = cutoff->ToNormalized(6000.0);
    // The rig must be published after it is taken, because the audio block blends only the
    // published copy.
    plugin.morph()->takeRig(rig);
    plugin.morph()->publish();
  }

  void moveTo(double x, double y)
  {
    plugin.SetParameterValueFromHost(par_morph_x, x, 0);
    plugin.SetParameterValueFromHost(par_morph_y, y, 0);
  }

  /// Runs seconds of white noise; returns the left output of its second half.
  std::vector<double> render(double seconds)
  {
    // 0.5 s is 24000 samples. The loop runs 94 blocks of 256, and the blocks starting at 12032 or
    // later (47 of them, 12032 samples) are kept.
    const int total = static_cast<int>(seconds * kRate);
    std::vector<double> kept;
    std::vector<double> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
    for (int start = 0; start < total; start += kBlock)
    {
      for (int i = 0; i < kBlock; ++i)
      {
        // A 32-bit linear congruential step that wraps modulo 2^32. The fixed seed makes every run
        // render the same noise.
        noise = noise * 1664525u + 1013904223u;
        // noise / 2^32 lies in [0, 1), and the mapping turns it into [-0.25, 0.25).
        left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] =
            0.25 * (static_cast<double>(noise) / 4294967296.0 * 2.0 - 1.0);
      }
      double* in[2] = {left.data(), right.data()};
      double* out[2] = {outL.data(), outR.data()};
      plugin.ProcessBlock(in, out, kBlock);
      // Dropping the first half lets the filter settle after a move before measuring.
      if (start >= total / 2)
        kept.insert(kept.end(), outL.begin(), outL.end());
    }
    return kept;
  }

  Korvel plugin{InstanceInfo{}};
  uint32_t noise = 12345u;
};

} // namespace

TEST_F(MorphRender, MovingTheMorphBetweenTwoPointsMovesTheCutoff)
{
  const MorphRig& rig = plugin.morph()->state().rig;
  moveTo(rig.points[1].x, rig.points[1].y);
  const double low = highBandEnergy(render(0.5));
  moveTo(rig.points[2].x, rig.points[2].y);
  const double high = highBandEnergy(render(0.5));
  moveTo(rig.points[1].x, rig.points[1].y);
  const double lowAgain = highBandEnergy(render(0.5));

  // 6000 Hz must pass at least ten times the high-band energy of 300 Hz.
  EXPECT_GT(high, 10.0 * low);
  // Returning to point 1 must reproduce its energy within 20%, which shows the earlier move left
  // nothing behind.
  EXPECT_NEAR(lowAgain / low, 1.0, 0.2);
}
