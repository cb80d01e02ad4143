// The morph block of the state chunk read into and written from the controller: the reader's
// absent-value rules, clamps, legacy fill-ins and limits.
#include "tests/common/RecordEdits.h"
#include "tests/core/StateChunkBuilder.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace yarvo;
using namespace yarvo::test;

namespace
{

// Each test gets a newly built instance. The helpers reach its morph controller, the controller's
// state and the rig inside that state, so the assertions read whatever the last unserializeMorph
// call left behind.
class MorphBlock : public testing::Test
{
protected:
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  morph::MorphController& controller() { return *plugin->morph(); }
  const morph::MorphState& state() { return controller().state(); }
  const morph::MorphRig& rig() { return state().rig; }
  // Reads the morph block from offset 0. The tests below expect the position just past the block
  // (the chunk size when everything was consumed), -1 when the block is refused, and 0 when fewer
  // than four bytes are present.
  int read(const IByteChunk& chunk) { return controller().unserializeMorph(chunk, 0); }

  // Builds the start of a morph block: the int32 2 that every block in these tests opens with, an
  // int32 field count, then that many doubles. The limits test shows that a count of 257 or -1 is
  // refused.
  static Bytes fields(const std::vector<double>& values)
  {
    Bytes b;
    b.i32(2).i32(static_cast<int32_t>(values.size()));
    for (double v : values)
      b.f64(v);
    return b;
  }
};

} // namespace

// The rig starts with a cutoff contrast of 0.5 and every neighbour index at 3, so the effect of
// the read on each one shows. A block of ten field values resets the cutoff contrast to 0.0,
// changes only the neighbour entry at index 2, and sets the selection to the single bit of the
// edit point. The trailing int32 0 is a point count of zero, so the whole chunk is consumed.
TEST_F(MorphBlock, TenFieldValuesTakeTheSelectionFromTheEditPoint)
{
  changeRig(controller(), [&](morph::MorphRig& r) {
    r.cutoffContrast = 0.5;
    r.neighborIndex = {3, 3, 3, 3, 3};
  });
  const IByteChunk chunk = fields({0.5, 1.5, 3.0, 0.2, 2.0, 0.3, 2.0, 4.0, 9.0, 1.5}).i32(0).get();
  EXPECT_EQ(read(chunk), chunk.Size());
  EXPECT_EQ(state().selection, 1u << 3);
  EXPECT_EQ(rig().editPoint, 3);
  EXPECT_EQ(rig().sigma, 0.5);
  EXPECT_EQ(rig().cutoffContrast, 0.0);
  EXPECT_EQ(rig().neighborIndex, (std::array<double, 5>{3, 3, 4, 3, 3})); // entry of model 2 only
  EXPECT_EQ(state().pointScale, 1.5);
  // Both snap radii scale with the point scale just read: 1.5 times the constants the expectations
  // spell out.
  EXPECT_EQ(rig().snapRadius, 1.5 * 4.5 / 101.0);
  EXPECT_EQ(rig().teleportSnapRadius, 1.5 * 3.75 / 101.0);
}

// Sigma, model and nnSamples are set first, so a NaN field can be seen to keep the current value
// while an out-of-range field is clamped. The block carries 17 fields but no point count. The read
// therefore returns -1, yet the fields it applied before stopping remain in the state.
TEST_F(MorphBlock, StoredFieldsAreClampedAndNotANumberKeepsTheCurrentValue)
{
  changeRig(controller(), [&](morph::MorphRig& r) {
    r.sigma = 0.3;
    r.model = 2;
    r.nnSamples = 7;
  });
  const IByteChunk chunk =
      fields({kNaN, 9.0, -1.0, kNaN, kNaN, -5.0, 100.0, kNaN, 1e300, kNaN, 1e300, 0, 0, 0, 0, 0, kNaN}).get();
  EXPECT_EQ(read(chunk), -1); // the point count is missing
  EXPECT_EQ(rig().sigma, 0.3);
  // 9.0 is stored for the point scale and clamped to 2.0. Likewise 100.0 ends at 6.0 for the tail
  // power, 1e300 at 21 samples, and the five zeros at 0.5 per neighbour entry.
  EXPECT_EQ(state().pointScale, 2.0);
  EXPECT_EQ(rig().shapeContrast, 0.0);
  EXPECT_EQ(rig().model, 2);
  EXPECT_EQ(rig().kernelTail, 0.0);
  EXPECT_EQ(rig().tailPower, 6.0);
  EXPECT_EQ(rig().nnSamples, 21);
  EXPECT_EQ(state().selection, 0u); // a selection beyond any integer counts as none
  EXPECT_EQ(rig().neighborIndex, (std::array<double, 5>{0.5, 0.5, 0.5, 0.5, 0.5}));
}

TEST_F(MorphBlock, PointsFillInMissingValuesAndDamagedPositionsStayOnThePad)
{
  const int variationParam = par_main_pt_variation;
  // The pass type 3.0 is stored as its normalised value, as point value pairs carry normalised
  // numbers.
  const double bpNormalized = plugin->GetParam(par_main_pass_type)->ToNormalized(3.0);
  const uint32_t mainAnchor = morph::anchorBit(par_main_cutoff_hz);
  Bytes b = fields({1.0});
  // One point with a field count of 4: x is NaN, y is 7.0, active is 1.0, and the mask holds the
  // main anchor bit plus the bit value 4, written as a double. Four value pairs follow.
  b.i32(1).i32(4).f64(kNaN).f64(7.0).f64(1.0).f64(static_cast<double>(mainAnchor | 4u)).i32(4);
  b.u32(kParamIds[par_main_pass_type]).f64(bpNormalized);
  b.u32(kParamIds[static_cast<size_t>(variationParam)]).f64(plugin->GetParam(variationParam)->ToNormalized(0.7));
  // A NaN drive cannot be used, so the point takes the parameter's default.
  b.u32(kParamIds[par_main_drive]).f64(kNaN);
  // 7.5 is above the normalised range and is clamped to 1.0.
  b.u32(kParamIds[par_main_resonance]).f64(7.5);
  // An identity count of 1 followed by one nested identity record. The final expectation states
  // what that record turns into.
  b.i32(1).chunk(Bytes().i32(3).i32(2).i32(-1).i32(1).i32(1).byte('f').get());
  const IByteChunk chunk = b.get();
  EXPECT_EQ(read(chunk), chunk.Size());
  const morph::MorphPoint& point = rig().points[0];
  // The NaN x falls back to 0.5, while the y of 7.0 is clamped to 1.0.
  EXPECT_EQ(point.x, 0.5);
  EXPECT_EQ(point.y, 1.0);
  EXPECT_TRUE(point.active);
  EXPECT_EQ(point.anchorMask, mainAnchor) << "only the three anchor bits are kept";
  const auto row = [&](int param) { return point.values[rowOf(param)]; };
  // The pairs contain no gain on dry, depth or tilt, so these rows get the fill-in values the
  // reader derives. The expectations pin them to 1.0, 0.5 and 0.5 in plain units.
  EXPECT_EQ(row(par_gain_on_dry), plugin->GetParam(par_gain_on_dry)->ToNormalized(1.0));
  EXPECT_EQ(row(par_main_pt_depth), plugin->GetParam(par_main_pt_depth)->ToNormalized(0.5));
  EXPECT_EQ(row(par_main_pt_tilt), plugin->GetParam(par_main_pt_tilt)->ToNormalized(0.5));
  EXPECT_EQ(row(par_main_drive), plugin->GetParam(par_main_drive)->GetDefault(true));
  EXPECT_EQ(row(par_main_resonance), 1.0) << "normalised values are kept in 0..1";
  // The cutoff appears in no pair, so its row holds the parameter's default.
  EXPECT_EQ(row(par_main_cutoff_hz), plugin->GetParam(par_main_cutoff_hz)->GetDefault(true));
  EXPECT_EQ(controller().pointIdentity(0), (PatchIdentity{2, "f", -1, true}));
}

TEST_F(MorphBlock, CountsBeyondTheirLimitsRefuseTheRestOfTheBlock)
{
  // The reader cannot tell where the data after such a count starts: it stops with -1 instead of
  // handing the state reader a position inside the block.
  struct Case
  {
    IByteChunk chunk;
    int expected;
  };
  // Zero points followed by zero identities: a complete block with nothing in it, so the whole
  // chunk is read.
  const IByteChunk identityCountOnly = fields({}).i32(0).i32(0).get();
  // The cases in order: a field count of 257, a field count of -1, 18 points, a point field count
  // of 300, 5000 value pairs, -3 value pairs, 18 identities, a damaged identity record, the empty
  // block, a block that ends after a point count of zero, a block that ends after the leading
  // int32, and two bytes.
  const std::vector<Case> cases = {
      {Bytes().i32(2).i32(257).f64(0).get(), -1},
      {Bytes().i32(2).i32(-1).get(), -1},
      {fields({}).i32(18).get(), -1},
      {fields({}).i32(1).i32(300).get(), -1},
      {fields({}).i32(1).i32(0).i32(5000).get(), -1},
      {fields({}).i32(1).i32(0).i32(-3).get(), -1},
      {fields({}).i32(0).i32(18).get(), -1},
      {fields({}).i32(0).i32(1).i32(3).i32(9).get(), -1}, // a damaged identity record
      {identityCountOnly, identityCountOnly.Size()},
      {fields({}).i32(0).get(), 12}, // no identities: no failure
      {Bytes().i32(2).get(), -1},
      {Bytes().byte(2).byte(0).get(), 0}, // fewer than 4 bytes: nothing read
  };
  // The case index goes into the failure message, so a failing entry can be found in the list.
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(read(cases[i].chunk), cases[i].expected) << i;
  // A negative start offset is refused even when the chunk is empty.
  EXPECT_EQ(controller().unserializeMorph(IByteChunk(), -1), -1);
}

// Three points are declared, but only points 0 and 1 are complete. The fields read before the
// points and the whole points are kept. Point 2 and its identity keep their earlier values, even
// though the read returns -1.
TEST_F(MorphBlock, ABlockCutShortKeepsItsFieldsAndLeavesThePointsAlone)
{
  // A copy of point 2 taken before the read, for comparison after the refusal.
  const morph::MorphPoint before = rig().points[2];
  // An identity is given to point 2 so the test can show that an incomplete point does not clear
  // it.
  controller().setPointIdentity(2, {1, "Lead/Bright", 4, false});
  Bytes b = fields({0.25});
  b.i32(3).i32(4).f64(0.1).f64(0.2).f64(1.0).f64(0.0).i32(0); // point 0 whole
  b.i32(4).f64(0.3).f64(0.4).f64(1.0).f64(0.0).i32(0); // point 1 whole
  b.i32(4).f64(0.9); // point 2 cut short
  EXPECT_EQ(read(b.get()), -1);
  EXPECT_EQ(rig().sigma, 0.25);
  EXPECT_EQ(rig().points[1].x, 0.3);
  EXPECT_EQ(rig().points[2].x, before.x);
  EXPECT_EQ(controller().pointIdentity(2).name, "Lead/Bright");
}

// A rig, selection and identity that differ from the defaults are written out and then read into a
// second instance. Writing that copy again must give identical bytes, so the read loses or alters
// nothing the writer puts in.
TEST_F(MorphBlock, WrittenBlocksReadBackWhole)
{
  changeRig(controller(), [&](morph::MorphRig& r) {
    r.sigma = 0.4;
    r.model = 3;
    r.neighborIndex = {1.0, 1.5, 2.5, 3.5, 4.5};
    r.points[4] = {0.125, 0.75, true, morph::anchorBit(par_preFlt_A_hz), {}};
    r.points[4].values.fill(0.25);
  });
  // 0b10010 selects points 1 and 4.
  controller().setSelection(0b10010);
  controller().setPointIdentity(4, {2, "/presets/a.fxp", -1, true});
  IByteChunk chunk;
  ASSERT_TRUE(controller().serializeMorph(chunk));

  Korvel other(InstanceInfo{});
  morph::MorphController& copy = *other.morph();
  EXPECT_EQ(copy.unserializeMorph(chunk, 0), chunk.Size());
  IByteChunk again;
  copy.serializeMorph(again);
  // Byte-for-byte equality covers every field the writer puts in, including ones the later
  // expectations do not name.
  EXPECT_EQ(again, chunk);
  EXPECT_EQ(copy.state().rig.points[4].values, rig().points[4].values);
  EXPECT_EQ(copy.state().selection, 0b10010u);
  EXPECT_EQ(copy.pointIdentity(4), controller().pointIdentity(4));
}
