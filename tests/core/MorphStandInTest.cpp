#include "tests/core/StateChunkBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace yarvo;
using namespace korvel::test;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Linear search of the morph table for the row that holds a parameter; returns -1 when the
// parameter has no row.
int rowOf(int param)
{
  for (int row = 0; row < kNumMorphParams; ++row)
    if (kMorphParams[static_cast<size_t>(row)].param == param)
      return row;
  return -1;
}

class MorphBlock : public testing::Test
{
protected:
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  korvel::MorphStandIn& morph() { return plugin->mMorphStandIn; }
  // Always reads from offset 0 and passes on the offset where unserializeMorph stopped.
  int read(const IByteChunk& chunk) { return morph().unserializeMorph(chunk, 0, *plugin); }

  // Writes the block's header, a leading 2 followed by the field count, then each field as a
  // double; callers append the rest of the chunk after it.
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

TEST_F(MorphBlock, TenFieldValuesTakeTheSelectionFromTheEditPoint)
{
  morph().cutoffContrast = 0.5;
  morph().neighborIndex = {3, 3, 3, 3, 3};
  // The two zeros that follow are an empty point count and an empty identity count, so reading
  // should end exactly at the chunk's size.
  const IByteChunk chunk = fields({0.5, 1.5, 3.0, 0.2, 2.0, 0.3, 2.0, 4.0, 9.0, 1.5}).i32(0).i32(0).get();
  EXPECT_EQ(read(chunk), chunk.Size());
  // With ten fields no selection is stored, so it is derived as the single bit of the edit point:
  // 1u << 3 for point 3.
  EXPECT_EQ(morph().selection, 1u << 3);
  EXPECT_EQ(morph().editPoint, 3);
  EXPECT_EQ(morph().cutoffContrast, 0.0);
  EXPECT_EQ(morph().neighborIndex, (std::array<double, 5>{3, 3, 4, 3, 3})); // entry of model 2 only
  // 1.5 * 4.5 / 101 is about 0.0668.
  EXPECT_EQ(morph().snapRadius, 1.5 * 4.5 / 101.0);
}

TEST_F(MorphBlock, StoredFieldsAreClampedAndNotANumberKeepsTheCurrentValue)
{
  morph().sigma = 0.3;
  morph().model = 2;
  morph().nnSamples = 7;
  // Seventeen fields mixing NaN, out-of-range and huge values, with nothing after them; the fields
  // are applied before the read fails at the next count.
  const IByteChunk chunk =
    fields({kNaN, 9.0, -1.0, kNaN, kNaN, -5.0, 100.0, kNaN, 1e300, kNaN, 1e300, 0, 0, 0, 0, 0, kNaN}).get();
  EXPECT_EQ(read(chunk), -1); // the point count is missing
  EXPECT_EQ(morph().sigma, 0.3);
  EXPECT_EQ(morph().pointScale, 2.0);
  EXPECT_EQ(morph().shapeContrast, 0.0);
  EXPECT_EQ(morph().model, 2);
  EXPECT_EQ(morph().kernelTail, 0.0);
  EXPECT_EQ(morph().tailPower, 6.0);
  EXPECT_EQ(morph().nnSamples, 21);
  EXPECT_EQ(morph().selection, 0u); // a selection beyond any integer counts as none
  EXPECT_EQ(morph().neighborIndex, (std::array<double, 5>{0.5, 0.5, 0.5, 0.5, 0.5}));
}

TEST_F(MorphBlock, PointsFillInMissingValuesAndDamagedPositionsStayOnThePad)
{
  // One point follows. Its NaN x falls back to 0.5 and its y of 7.0 is clamped to the pad's top,
  // 1.0. Then come three values, each keyed by a stable parameter id.
  const int variationParam = par_main_pt_variation;
  const double bpNormalized = plugin->GetParam(par_main_pass_type)->ToNormalized(3.0);
  Bytes b = fields({1.0});
  b.i32(1).i32(4).f64(kNaN).f64(7.0).f64(1.0).f64(5.0).i32(3);
  b.u32(kParamIds[par_main_pass_type]).f64(bpNormalized);
  b.u32(kParamIds[static_cast<size_t>(variationParam)]).f64(plugin->GetParam(variationParam)->ToNormalized(0.7));
  b.u32(kParamIds[par_main_drive]).f64(kNaN);
  // One identity, written as a nested chunk; the record expected below shows what is taken from
  // it.
  b.i32(1).chunk(Bytes().i32(3).i32(2).i32(-1).i32(1).i32(1).byte('f').get());
  const IByteChunk chunk = b.get();
  EXPECT_EQ(read(chunk), chunk.Size());
  const korvel::MorphPointStandIn& point = morph().points[0];
  EXPECT_EQ(point.x, 0.5);
  EXPECT_EQ(point.y, 1.0);
  EXPECT_TRUE(point.active);
  EXPECT_EQ(point.anchorMask, 5u);
  const auto row = [&](int param) { return point.values[static_cast<size_t>(rowOf(param))]; };
  // Rows the point does not hold are filled in. Gain on dry, depth and tilt are expected at the
  // plain values shown, not at their defaults. Drive, stored as NaN, and resonance, not stored at
  // all, fall back to their defaults.
  EXPECT_EQ(row(par_gain_on_dry), plugin->GetParam(par_gain_on_dry)->ToNormalized(1.0));
  EXPECT_EQ(row(par_main_pt_depth), plugin->GetParam(par_main_pt_depth)->ToNormalized(0.5));
  EXPECT_EQ(row(par_main_pt_tilt), plugin->GetParam(par_main_pt_tilt)->ToNormalized(0.5));
  EXPECT_EQ(row(par_main_drive), plugin->GetParam(par_main_drive)->GetDefault(true));
  EXPECT_EQ(row(par_main_resonance), plugin->GetParam(par_main_resonance)->GetDefault(true));
  EXPECT_EQ(morph().identities[0], (korvel::state::PatchIdentityRecord{2, "f", -1, true}));
}

TEST_F(MorphBlock, CountsAboveTheirLimitsEndTheBlockRightAfterTheCount)
{
  struct Case
  {
    IByteChunk chunk;
    int expected;
  };
  // Each case gives where reading should stop. For example, fields({}) takes 8 bytes, and a point
  // count of 18 adds one int, so reading ends at 12. A count of 257 or -1 ends it at 8.
  const std::vector<Case> cases = {
    {Bytes().i32(2).i32(257).f64(0).get(), 8},
    {Bytes().i32(2).i32(-1).get(), 8},
    {fields({}).i32(18).get(), 12},
    {fields({}).i32(1).i32(300).get(), 16},
    {fields({}).i32(1).i32(0).i32(5000).get(), 20},
    {fields({}).i32(0).i32(18).get(), 12}, // identities: stops before the count
    {Bytes().i32(2).get(), -1},
    {Bytes().byte(2).byte(0).get(), 0}, // fewer than 4 bytes: nothing read
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(read(cases[i].chunk), cases[i].expected) << i;
  EXPECT_EQ(morph().unserializeMorph(IByteChunk(), -1, *plugin), -1);
}
