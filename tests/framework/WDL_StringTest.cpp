/*
 * Checks that each set, append and format call on WDL_String keeps to its length limit, and that
 * setting null leaves an empty string.
 */
#include "framework/plugin/WDL_String.h"

#include <gtest/gtest.h>

TEST(WDL_String, SetsAppendsAndFormatsWithinLimits)
{
  WDL_String s("Korvel", 3);
  EXPECT_STREQ(s.Get(), "Kor");
  s.Append("velXYZ", 3);
  EXPECT_STREQ(s.Get(), "Korvel");
  EXPECT_EQ(s.GetLength(), 6);
  s.SetFormatted(64, "%.*f %s", 2, 2.5, "kHz");
  EXPECT_STREQ(s.Get(), "2.50 kHz");
  // A limit of 4 keeps the first four characters of 123456, so the result is 1234.
  s.SetFormatted(4, "%d", 123456);
  EXPECT_STREQ(s.Get(), "1234");
  s.AppendFormatted(64, "-%s", "x");
  EXPECT_STREQ(s.Get(), "1234-x");
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
}
