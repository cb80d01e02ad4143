// The morph position through `korvel-host render`: as a start value and as timed events.
#include "../common/TempFolder.h"
#include "KorvelHostSupport.h"
#include "core/Korvel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace yarvo;
using yarvo::test::kHostPath;
using yarvo::test::kModule;
using yarvo::test::run;

namespace
{

/// Energy of the first difference over [from, to): rises with the share of high frequencies.
double highBandEnergy(const std::vector<float>& x, size_t from, size_t to)
{
  double e = 0.0;
  for (size_t i = from + 1; i < to && i < x.size(); ++i)
    e += (static_cast<double>(x[i]) - x[i - 1]) * (static_cast<double>(x[i]) - x[i - 1]);
  return e;
}

} // namespace

TEST(MorphThroughHost, MovingTheMorphPositionMovesTheCutoffOfItsPoints)
{
  yarvo::test::TempFolder folder;
  // A state whose points 1 and 2 are low-passes at 300 Hz and at 6 kHz, otherwise one sound (the
  // instance's own, not the start sounds the points were seeded with).
  Korvel source{InstanceInfo{}};
  morph::MorphRig rig = source.morph()->state().rig;
  const IParam* cutoff = source.GetParam(par_main_cutoff_hz);
  for (morph::MorphPoint& point : rig.points)
  {
    for (const MorphParam& row : kMorphParams)
      point.values[static_cast<size_t>(morphRowOf(row.param))] = source.GetParam(row.param)->GetNormalized();
    point.values[static_cast<size_t>(morphRowOf(par_main_pass_type))] = 0.0;
  }
  rig.points[1].values[static_cast<size_t>(morphRowOf(par_main_cutoff_hz))] = cutoff->ToNormalized(300.0);
  rig.points[2].values[static_cast<size_t>(morphRowOf(par_main_cutoff_hz))] = cutoff->ToNormalized(6000.0);
  source.morph()->takeRig(rig);
  IByteChunk chunk;
  ASSERT_TRUE(source.SerializeState(chunk));
  const std::string state = folder.file("state.bin");
  std::ofstream(state, std::ios::binary).write(reinterpret_cast<const char*>(chunk.GetData()), chunk.Size());

  const std::string in = folder.file("bass.wav"), out = folder.file("out.wav"), events = folder.file("morph.events");
  ASSERT_EQ(run(kHostPath + " gen " + in + " --seconds 2 --rate 48000"), 0);
  const auto position = [&](int point) {
    return std::to_string(rig.points[static_cast<size_t>(point)].x) + "," +
        std::to_string(rig.points[static_cast<size_t>(point)].y);
  };
  const auto render = [&](int point, const std::string& extra) {
    std::string log;
    EXPECT_EQ(run(kHostPath + " render " + in + " " + out + kModule + " --quiet --tail 0 --load-state " + state +
                      " --morph " + position(point) + extra,
                  &log),
              0)
        << log;
    return yarvo::test::readFloatWav(out);
  };
  const std::vector<float> atOne = render(1, ""), atTwo = render(2, "");
  std::ofstream(events) << "1.0 morph " << rig.points[2].x << " " << rig.points[2].y << "\n";
  const std::vector<float> moved = render(1, " --events " + events);
  ASSERT_EQ(moved.size(), 96000u);

  EXPECT_GT(highBandEnergy(atTwo, 0, 96000), 10.0 * highBandEnergy(atOne, 0, 96000));
  // The timed move: like point 1 before it, like point 2 a little after it.
  const double before = highBandEnergy(moved, 0, 48000), after = highBandEnergy(moved, 52800, 96000);
  EXPECT_NEAR(before / highBandEnergy(atOne, 0, 48000), 1.0, 0.05);
  EXPECT_NEAR(after / highBandEnergy(atTwo, 52800, 96000), 1.0, 0.2);

  std::string log;
  std::ofstream(events) << "0.5 morph 0.5 1.5\n";
  EXPECT_NE(run(kHostPath + " render " + in + " " + out + kModule + " --quiet --events " + events, &log), 0);
  EXPECT_NE(log.find("morph.events:1: 1.5 is outside 0 .. 1"), std::string::npos) << log;
  log.clear();
  EXPECT_NE(run(kHostPath + " render " + in + " " + out + kModule + " --quiet --morph 0.5", &log), 0);
  EXPECT_NE(log.find("--morph wants X,Y"), std::string::npos) << log;
}
