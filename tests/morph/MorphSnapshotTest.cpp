// The hand-off of the rig from the UI thread to the audio thread. Build with -DKORVEL_TSAN=ON to run
// these under ThreadSanitizer.
#include "tests/common/MorphHostStandIn.h"
#include "morph/MorphController.h"
#include "morph/MorphState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace yarvo::morph;

struct SeqLockSnapshotTestAccess
{
  static void setSequence(MorphSnapshot& s, uint32_t value) { s.mSequence.store(value); }
};

namespace
{

void fill(MorphRig& rig, double value)
{
  for (MorphPoint& point : rig.points)
  {
    point.x = point.y = value;
    point.values.fill(value);
  }
  rig.sigma = value;
}

/// The value every field of the rig holds, or NaN when the rig is not uniform (a torn copy).
double uniformValue(const MorphRig& rig)
{
  const double v = rig.sigma;
  for (const MorphPoint& point : rig.points)
  {
    if (point.x != v || point.y != v)
      return std::nan("");
    for (double value : point.values)
      if (value != v)
        return std::nan("");
  }
  return v;
}

} // namespace

TEST(MorphSnapshot, EveryAcceptedRigWasWrittenWhole)
{
  MorphSnapshot snapshot;
  MorphRig first;
  fill(first, 0.0);
  snapshot.write(first);

  constexpr int kWrites = 20000;
  std::atomic<bool> done{false};
  std::thread ui([&] {
    MorphRig rig;
    for (int i = 1; i <= kWrites; ++i)
    {
      fill(rig, i);
      snapshot.write(rig);
    }
    done.store(true);
  });

  MorphRig audio;
  fill(audio, 0.0);
  long accepted = 0, refused = 0, torn = 0, backwards = 0;
  double last = 0.0;
  while (!done.load())
  {
    if (!snapshot.tryRead(audio))
    {
      ++refused;
      continue;
    }
    ++accepted;
    const double v = uniformValue(audio);
    if (std::isnan(v))
      ++torn;
    else if (v < last)
      ++backwards;
    else
      last = v;
  }
  ui.join();

  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  ASSERT_TRUE(snapshot.tryRead(audio)); // nobody writes: the first try succeeds
  EXPECT_EQ(uniformValue(audio), kWrites);
  EXPECT_EQ(snapshot.sequence(), 2u * (kWrites + 1));
  RecordProperty("accepted", static_cast<int>(accepted));
  RecordProperty("refused", static_cast<int>(refused));
}

TEST(MorphSnapshot, AnUnchangedRigIsNotWrittenAgainAndAChangedOneIs)
{
  MorphSnapshot snapshot;
  MorphRig rig;
  fill(rig, 2.0);
  snapshot.write(rig);
  const uint32_t once = snapshot.sequence();
  snapshot.write(rig); // the idle tick's publish of a rig that holds still
  EXPECT_EQ(snapshot.sequence(), once);
  rig.points[5].values[3] = 0.25; // one value of one point
  snapshot.write(rig);
  EXPECT_EQ(snapshot.sequence(), once + 2);
  MorphRig audio;
  ASSERT_TRUE(snapshot.tryRead(audio));
  EXPECT_EQ(audio.points[5].values[3], 0.25);
}

TEST(MorphSnapshot, AReadDuringAWriteKeepsThePreviousRig)
{
  MorphSnapshot snapshot;
  MorphRig written;
  fill(written, 3.0);
  snapshot.write(written);
  SeqLockSnapshotTestAccess::setSequence(snapshot, snapshot.sequence() + 1); // a write under way

  MorphRig audio;
  fill(audio, 1.0);
  EXPECT_FALSE(snapshot.tryRead(audio));
  EXPECT_EQ(uniformValue(audio), 1.0);
}

TEST(MorphSnapshot, TheControllerStartsPublishedWithTheAudioCopyInPlace)
{
  yarvo::test::MorphHostStandIn host;
  const MorphController& morph = host.morphController();
  EXPECT_EQ(morph.snapshot().sequence(), 2u);
  MorphRig read;
  read.sigma = 0.5;
  ASSERT_TRUE(morph.snapshot().tryRead(read));
  EXPECT_EQ(read.sigma, morph.state().rig.sigma);
  EXPECT_EQ(morph.audioState().rig.model, morph.state().rig.model);
}
