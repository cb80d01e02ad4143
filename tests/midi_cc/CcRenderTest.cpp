// Controllers moving parameters in rendered audio: the plug-in runs blocks of a sine as a host
// would drive it, with control changes queued before the blocks, and the output level is measured.
#include "CcTestSupport.h"

#include "core/Korvel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{

class CcRender : public testing::Test
{
protected:
  static constexpr double kRate = 48000.0;
  static constexpr int kBlock = 256;

  void SetUp() override
  {
    plugin->SetSampleRateAndBlockSize(kRate, kBlock);
    plugin->SetChannelConnections(2, 2);
    plugin->ResetAllParams();
    plugin->OnActivate(true);
    plugin->OnReset();
    set(par_morph_active, 0.0);
    set(par_main_resonance, 0.0);
    set(par_main_cutoff_hz, 1000.0);
  }
  void set(int param, double plain) { plugin->SetParameterValueFromHost(param, plain, 0); }

  /// Sends a control change, then renders 0.25 s of a sine; returns the output level (dB re the
  /// input) over the second half.
  double levelAfterCc(int controller, int value, double hz)
  {
    plugin->ProcessMidiMsg(cc_test::ccMsg(controller, value));
    double in = 0.0, out = 0.0;
    const int total = static_cast<int>(kRate / 4);
    for (int start = 0; start < total; start += kBlock)
    {
      std::vector<double> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
      for (int i = 0; i < kBlock; ++i)
        left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] =
            0.25 * std::sin(2.0 * std::numbers::pi * hz * (start + i) / kRate);
      double* inputs[2] = {left.data(), right.data()};
      double* outputs[2] = {outL.data(), outR.data()};
      const std::vector<double> x = left;
      plugin->ProcessBlock(inputs, outputs, kBlock);
      if (start >= total / 2)
        for (int i = 0; i < kBlock; ++i)
        {
          in += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)];
          out += outL[static_cast<size_t>(i)] * outL[static_cast<size_t>(i)];
        }
    }
    return 10.0 * std::log10(out / in);
  }

  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
};

} // namespace

TEST_F(CcRender, AnAbsoluteBindingSweepsTheCutoffAcrossItsRange)
{
  cc_test::fill(plugin->ccMediator().map(), {{par_main_cutoff_hz, 74, 0.0, 1.0, 0}});
  plugin->updateParamLock(par_main_cutoff_hz, 0);
  const double closed = levelAfterCc(74, 0, 4000.0);
  EXPECT_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), 1.0);
  const double open = levelAfterCc(74, 127, 4000.0);
  EXPECT_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), 20000.0);
  EXPECT_GT(open, -3.0) << closed;
  EXPECT_LT(closed, open - 60.0);
}

TEST_F(CcRender, AModulatingBindingMovesTheSoundButNotTheParameter)
{
  cc_test::fill(plugin->ccMediator().map(), {{par_main_cutoff_hz, 74, 0.0, 1.0, 0}});
  plugin->updateParamLock(par_main_cutoff_hz, 1);
  plugin->ccState().setModDepth(0, 2.0); // up to two octaves: 1000 Hz to 4000 Hz
  const double atRest = levelAfterCc(74, 0, 2000.0);
  const double raised = levelAfterCc(74, 127, 2000.0);
  EXPECT_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), 1000.0);
  EXPECT_GT(raised, -6.0) << atRest; // 2 kHz is an octave below 4 kHz
  EXPECT_LT(atRest, raised - 15.0); // and an octave above 1 kHz
}
