// The state codec driven through a stand-in of its seam, without a whole plug-in: a state written
// through the stand-in reads back into it, and a damaged one is refused before anything reaches it.
#include "tests/common/RecordEdits.h"
#include "tests/common/MorphHostStandIn.h"
#include "core/state/StateCodec.h"
#include "core/state/StateExtras.h"
#include "midi_cc/CcModState.h"
#include "midi_cc/CcModTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace yarvo;

namespace
{

/// The plug-in as the state codec sees it: the morph stand-in's parameters and morph, a CC map and
/// CC-modulation state of its own, a fixed extras piece, and a count of every handler called.
class StateHostStandIn : public state::IStateHost
{
public:
  // Counts each handler the codec calls, so a read that reached the host shows nonzero counts and
  // a refused one leaves them all at zero.
  struct Calls
  {
    int paramChanged = 0;
    int paramChangedUI = 0;
    int ccApplied = 0;
    int extrasRead = 0;
  };
  Calls calls;
  midi_cc::CCMap map;
  midi_cc::CcModState cc;
  test::MorphHostStandIn morphHost;

  IParam* param(int param) override { return morphHost.param(param); }
  void paramChanged(int, EParamSource) override { ++calls.paramChanged; }
  void paramChangedUI(int, EParamSource) override { ++calls.paramChangedUI; }
  void valuesRead() override {}
  void setOversamplingFactor(double) override {}

  // Writes the CC map and then the modulation table back to back; readCcState reads them in the
  // same order from one running position.
  bool writeCcState(IByteChunk& chunk) const override
  {
    map.serialize(chunk);
    midi_cc::writeCcModTable(cc, chunk);
    return true;
  }
  int readCcState(const IByteChunk& chunk, int pos, int32_t version) override
  {
    // A negative position from the map means the map was refused, and -1 is passed on without
    // touching the modulation table, so cc keeps its depth.
    pos = map.unserialize(chunk, pos, version);
    return pos < 0 ? -1 : midi_cc::readCcModTable(cc, chunk, pos);
  }
  void afterCcStateApplied() override { ++calls.ccApplied; }
  bool writeStateExtras(IByteChunk& chunk) const override
  {
    // Builds a piece in the extras layout: the value count, that many doubles with only the first
    // set to 1, then a column count of zero.
    const int32_t count = StateExtras::kValueCount;
    chunk.Put(&count);
    for (int i = 0; i < count; ++i)
    {
      const double v = i == 0 ? 1.0 : 0.0; // scale 1, the first tab
      chunk.Put(&v);
    }
    const int32_t columns = 0;
    chunk.Put(&columns);
    return true;
  }
  int readStateExtras(const IByteChunk& chunk, int pos) override
  {
    ++calls.extrasRead;
    return StateExtras::checkStateExtras(chunk, pos, state::Ending::allPieces);
  }

  morph::MorphController& morphController() override { return morphHost.morphController(); }
  PresetManager* presets() const override { return nullptr; }
  IEditorView* editorView() const override { return nullptr; }
};

/// Every parameter at its own normalised value, offset by shift.
void setParams(StateHostStandIn& host, double shift)
{
  // fmod keeps each value in [0, 1): with shift 0.5, parameter 3 gets 0.5 + 1.11 = 1.61, stored as
  // 0.61. Shifts 0 and 0.5 differ by half a turn, so every parameter changes between them.
  for (int i = 0; i < kNumParams; ++i)
    host.morphHost.paramAt(i).SetNormalized(std::fmod(shift + 0.37 * i, 1.0));
}

std::vector<double> paramValues(StateHostStandIn& host)
{
  std::vector<double> values;
  for (int i = 0; i < kNumParams; ++i)
    values.push_back(host.param(i)->Value());
  return values;
}

class StateCodecSeam : public testing::Test
{
protected:
  void SetUp() override
  {
    // Start points are placed before the write, so the saved chunk holds a morph whose first point
    // the read-back test expects away from 0.125.
    host.morphController().placeStartPoints();
    setParams(host, 0.0);
    host.cc.setModDepth(0, 0.25);
    ASSERT_TRUE(codec.write(written));
    saved = paramValues(host);
    // The host moves on from the state it saved.
    setParams(host, 0.5);
    host.cc.setModDepth(0, 0.0);
    test::changeRig(host.morphController(), [](morph::MorphRig& rig) {
      for (morph::MorphPoint& point : rig.points)
        point.x = 0.125;
    });
  }

  StateHostStandIn host;
  state::StateCodec codec{host};
  IByteChunk written;
  std::vector<double> saved;
};

TEST_F(StateCodecSeam, AStateWrittenThroughTheHostReadsBackIntoIt)
{
  EXPECT_EQ(codec.check(written, 0), written.Size());
  EXPECT_EQ(codec.read(written, 0), written.Size());

  // Parameters, modulation depth and morph points all come back from the chunk, undoing each
  // change SetUp made after writing.
  EXPECT_EQ(paramValues(host), saved);
  EXPECT_DOUBLE_EQ(host.cc.modDepth(0), 0.25);
  EXPECT_NE(host.morphController().state().rig.points[0].x, 0.125);
  EXPECT_EQ(host.calls.paramChanged, kNumParams);
  EXPECT_EQ(host.calls.paramChangedUI, kNumParams);
  EXPECT_EQ(host.calls.ccApplied, 1);
  EXPECT_EQ(host.calls.extrasRead, 1);
  EXPECT_TRUE(codec.lastReadApplied());
}

TEST_F(StateCodecSeam, ADamagedStateIsRefusedWithoutTouchingTheHost)
{
  const std::vector<double> before = paramValues(host);
  struct Damage
  {
    std::string name;
    IByteChunk chunk;
  };
  std::vector<Damage> damages;
  // Each cut keeps the first size bytes of the good state, so the bytes present are valid and only
  // the end is gone.
  const auto cut = [&](const std::string& name, int size) {
    IByteChunk chunk;
    chunk.PutBytes(written.GetData(), size);
    damages.push_back({name, chunk});
  };
  // Two bytes cannot hold the four-byte version word.
  cut("inside the version word", 2);
  cut("inside the parameters", written.Size() / 3);
  cut("before the last byte", written.Size() - 1);
  IByteChunk unknownVersion;
  const int32_t version = 999999;
  unknownVersion.Put(&version);
  // Only the leading 32-bit version is replaced; every byte after it is copied from the good
  // state.
  unknownVersion.PutBytes(written.GetData() + sizeof(version), written.Size() - static_cast<int>(sizeof(version)));
  damages.push_back({"an unknown version", unknownVersion});

  for (const Damage& damage : damages)
  {
    SCOPED_TRACE(damage.name);
    EXPECT_EQ(codec.check(damage.chunk, 0), -1);
    // A read must refuse the same chunks that check refuses, and it must do so before any handler
    // runs.
    EXPECT_EQ(codec.read(damage.chunk, 0), -1);
    EXPECT_FALSE(codec.lastReadApplied());
  }
  // The host still holds the second state SetUp moved to, and no handler ran for any of the four
  // chunks.
  EXPECT_EQ(paramValues(host), before);
  EXPECT_DOUBLE_EQ(host.cc.modDepth(0), 0.0);
  EXPECT_EQ(host.morphController().state().rig.points[0].x, 0.125);
  EXPECT_EQ(host.calls.paramChanged, 0);
  EXPECT_EQ(host.calls.ccApplied, 0);
  EXPECT_EQ(host.calls.extrasRead, 0);
}

} // namespace
