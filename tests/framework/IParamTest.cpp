/*
 * Tests IParam's mapping between plain and normalised values for linear and power-curve shapes. It
 * also covers clamping and rounding in Constrain, the flags and defaults each Init kind sets, and
 * conversion to and from display text.
 */
#include "framework/plugin/IParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
std::string display(const IParam& p, double value)
{
  WDL_String text;
  p.GetDisplay(value, false, text);
  return text.Get();
}
} // namespace

TEST(IParam, PowCurveMapsBothWaysThroughTheExponent)
{
  IParam p;
  p.InitDouble("hz", 20000, 1, 20000, 0.01, "", 0, "", IParam::ShapePowCurve(4.0));
  // A power curve maps n to min + range × n^exponent: 0.5^4 = 0.0625, so 1 + 19999 × 0.0625 =
  // 1250.9375, and ToNormalized inverts it.
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), 1 + 19999 * 0.0625);
  EXPECT_DOUBLE_EQ(p.ToNormalized(1 + 19999 * 0.0625), 0.5);
  EXPECT_EQ(p.GetShapeKind(), IParam::EShapeKind::PowCurve);

  IParam unit;
  unit.InitDouble("drive", 0, 0, 1, 0.0001, "", 0, "", IParam::ShapePowCurve(1.0));
  EXPECT_DOUBLE_EQ(unit.FromNormalized(0.3), 0.3); // maps like linear, but is told apart by kind
  EXPECT_NE(unit.GetShapeKind(), IParam::EShapeKind::Linear);
}

TEST(IParam, NormaliseClampsFirstSoOutOfRangeValuesNeverGiveNaN)
{
  IParam p;
  p.InitDouble("res", 0.5, 0, 1, 0.0001, "", 0, "", IParam::ShapePowCurve(0.125));
  for (double v : {-1.0, -1e300, 2.0, 1e300, -std::numeric_limits<double>::infinity()})
  {
    // The 0.125 power would give NaN for inputs below the range; clamping first lands huge or
    // infinite inputs at 0 or 1.
    const double n = p.ToNormalized(v);
    EXPECT_FALSE(std::isnan(n)) << v;
    EXPECT_GE(n, 0.0);
    EXPECT_LE(n, 1.0);
  }
  EXPECT_DOUBLE_EQ(p.FromNormalized(-0.5), 0.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(7.0), 1.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(std::nan("")), 0.0);
}

TEST(IParam, RoundTripsNormalisedValuesForEveryShape)
{
  const IParam::Shape shapes[] = {IParam::ShapeLinear(), IParam::ShapePowCurve(4.0), IParam::ShapePowCurve(0.125),
                                  IParam::ShapePowCurve(2.5)};
  for (const auto& shape : shapes)
  {
    IParam p;
    p.InitDouble("x", 0, -100, 2000, 0.0001, "", 0, "", shape);
    for (double n = 0.0; n <= 1.0; n += 0.0625)
      EXPECT_NEAR(p.ToNormalized(p.FromNormalized(n)), n, 1e-12) << shape.exponent << " " << n;
  }
}

TEST(IParam, ANormalisedValueThatNamesTheStoredValueKeepsItToTheLastBit)
{
  IParam p; // as "damping release": 100 of 0..2000 through a square curve
  p.InitDouble("release", 100, 0, 2000, 0.1, "ms", 0, "", IParam::ShapePowCurve(2.0));
  const double n = p.ToNormalized(100.0);
  // 100 of 0..2000 with exponent 2 normalises to sqrt(0.05), whose square misses 100 in the last
  // bit; FromNormalizedKeepingValue returns the stored 100 while n is within rounding of that
  // value, even rounded to float.
  ASSERT_NE(p.FromNormalized(n), 100.0); // the round trip alone loses the last bit
  EXPECT_EQ(p.FromNormalizedKeepingValue(n), 100.0);
  EXPECT_EQ(p.FromNormalizedKeepingValue(n + 1e-14), 100.0);
  EXPECT_EQ(p.FromNormalizedKeepingValue(static_cast<float>(n)), 100.0); // a host that keeps floats
  // A value a host means to set is taken as it comes.
  const double nextFloat = std::nextafter(static_cast<float>(n), 1.0f);
  // One float step above n, or 1e-6 away, counts as a new value and maps exactly like
  // FromNormalized.
  EXPECT_EQ(p.FromNormalizedKeepingValue(nextFloat), p.FromNormalized(nextFloat));
  EXPECT_EQ(p.FromNormalizedKeepingValue(n + 1e-6), p.FromNormalized(n + 1e-6));
  EXPECT_EQ(p.FromNormalizedKeepingValue(0.5), p.FromNormalized(0.5));
}

TEST(IParam, ConstrainRoundsOnlySteppedValuesHalfAwayFromZeroThenClamps)
{
  IParam stepped;
  stepped.InitInt("detune", 0, -100, 100);
  EXPECT_TRUE(stepped.GetStepped());
  // Half away from zero: 2.5 becomes 3 and -2.5 becomes -3, and only then is 250 clamped to 100.
  EXPECT_EQ(stepped.Constrain(2.5), 3.0);
  EXPECT_EQ(stepped.Constrain(-2.5), -3.0);
  EXPECT_EQ(stepped.Constrain(-2.4), -2.0);
  EXPECT_EQ(stepped.Constrain(250.0), 100.0);

  IParam smooth;
  smooth.InitDouble("mix", 1, 0, 1, 0.001);
  EXPECT_EQ(smooth.Constrain(0.12345), 0.12345); // step is a grid for editors only
  EXPECT_EQ(smooth.Constrain(-3.0), 0.0);
  // NaN gives 1.0 here, which is both this parameter's default and its maximum.
  EXPECT_EQ(smooth.Constrain(std::nan("")), 1.0); // not-a-number never reaches the value

  IParam e;
  e.InitEnum("pt", 1, {"LP", "HP", "BP"});
  e.Set(1.6);
  EXPECT_EQ(e.Value(), 2.0);
  e.SetNormalized(0.2);
  // Three texts span 0..2, so normalised 0.2 is 0.4 and rounds to 0, while a plain 1.6 rounds to
  // 2.
  EXPECT_EQ(e.Value(), 0.0);
}

TEST(IParam, KindsSetFlagsAndDefaults)
{
  IParam b;
  b.InitBool("on", true, "", IParam::kFlagCannotAutomate | IParam::kFlagMeta);
  EXPECT_EQ(b.Type(), IParam::kTypeBool);
  // InitBool adds kFlagStepped to the flags given; its texts are "off" at index 0, and an index
  // past 1 gives nullptr.
  EXPECT_EQ(b.GetFlags(), IParam::kFlagCannotAutomate | IParam::kFlagStepped | IParam::kFlagMeta);
  EXPECT_FALSE(b.GetCanAutomate());
  EXPECT_EQ(b.Value(), 1.0);
  EXPECT_EQ(b.NDisplayTexts(), 2);
  EXPECT_STREQ(b.GetDisplayText(0), "off");
  EXPECT_EQ(b.GetDisplayText(2), nullptr);
  b.Set(0);
  b.SetToDefault();
  EXPECT_EQ(b.Value(), 1.0);
}

TEST(IParam, DefaultDisplayTextsFollowTheKind)
{
  IParam d, i, e, coarse;
  d.InitDouble("res", 0.5, 0, 1, 0.0001);
  i.InitInt("oct", 0, -8, 8);
  e.InitEnum("os", 0, {"os 1x", "os 2x"});
  coarse.InitDouble("t", 0, -100, 0, 0.1);
  const struct
  {
    const IParam& param;
    double value;
    const char* text;
  } cases[] = {
      {d, 0.5, "0.5000"},        {d, 46.0 / 101.0, "0.4554"}, {i, -3, "-3"},
      {e, 1, "os 2x"},           {coarse, -0.04, "0.0"}, // never a negative zero
      {coarse, -12.25, "-12.2"},
  };
  // Decimals follow the step: four for 0.0001 and one for 0.1, so -0.04 shows as "0.0" and -12.25
  // as "-12.2".
  for (const auto& c : cases)
    EXPECT_EQ(display(c.param, c.value), c.text) << c.value;

  WDL_String text;
  e.GetDisplay(1.0, true, text);
  EXPECT_STREQ(text.Get(), "os 2x");
}

TEST(IParam, DisplayFunctionAndParsingRoundTrip)
{
  IParam p;
  p.InitDouble("gain", 0, -24, 24, 0.1);
  p.SetDisplayFunc([](double v, WDL_String& s) { s.SetFormatted(64, "%.1f dB", v); });
  EXPECT_EQ(display(p, 3.25), "3.2 dB");
  double value = 0;
  ASSERT_TRUE(p.StringToValue("-6.5 dB", value));
  EXPECT_DOUBLE_EQ(value, -6.5);
  ASSERT_TRUE(p.StringToValue("99", value));
  EXPECT_DOUBLE_EQ(value, 24.0); // parsed values are constrained
  EXPECT_FALSE(p.StringToValue("loud", value));
  // without a parse function: the number with the words the display shows around it, nothing else
  ASSERT_TRUE(p.StringToValue("-6,5DB", value));
  EXPECT_DOUBLE_EQ(value, -6.5);
  for (const char* other : {"-6.5 Hz", "-6.5 dB!", "x-6.5 dB", "512abc"})
    EXPECT_FALSE(p.StringToValue(other, value)) << other;

  IParam e;
  e.InitEnum("pt", 0, {"LP", "HP"});
  // Enum texts match ignoring case and give their index.
  ASSERT_TRUE(e.StringToValue("HP", value));
  EXPECT_EQ(value, 1.0);
  ASSERT_TRUE(e.StringToValue("lp", value));
  EXPECT_EQ(value, 0.0);
}
