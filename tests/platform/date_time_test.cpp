/*
 * Tests the date-time helpers on values counted in days from 12/30/1899, with the time of day as
 * the fraction. They cover formatting with the old pattern letters, encoding, conversion to and
 * from QDateTime, and the lenient text parser. The checks include rounding at whole seconds, dates
 * before day zero, accepted and rejected texts, a daylight-saving gap, and values too large to be
 * a day or not numbers at all.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(DateTime, WholeSecondsNeverShowOneMillisecondEarly)
{
    TDateTime day = EncodeDate(2026, 12, 15);
    // Every hour with every seventh minute; each time, held as a fraction of a day, must not print
    // as the millisecond before.
    for (int h = 0; h < 24; ++h)
        for (int n = 0; n < 60; n += 7) {
            TDateTime v = day + EncodeTime(h, n, 0);
            EXPECT_EQ(FormatDateTime("hh:nn:ss", v), QString::asprintf("%02d:%02d:00", h, n));
        }
    EXPECT_EQ(FormatDateTime("hh:nn:ss", day + 8.0 / 24.0), "08:00:00");
    // 1e-10 day is under nine microseconds, so the value must round up to 08:00:00 rather than be
    // cut down to 07:59:59.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", day + 8.0 / 24.0 - 1e-10), "08:00:00");
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
}

TEST(DateTime, OldPatterns)
{
    TDateTime v = EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9);
    struct Case { const char* pattern; const char* text; };
    // Each pattern is applied to 3/7/2026 14:05:09; a lone h gives 14 when no am/pm is present,
    // and quoted text prints as written, with two adjacent single quotes adding no apostrophe.
    const Case cases[] = {
        {"mm/dd/yyyy hh:nn", "03/07/2026 14:05"},
        {"m/d/yy", "3/7/26"},
        {"hh:mm", "14:05"},             // mm right after hh is minutes
        {"h:mm:ss am/pm", "2:05:09 PM"},
        {"dddd, mmmm d", "Saturday, March 7"},
        {"ddd mmm", "Sat Mar"},
        {"yyyy-mm-dd_hhnn", "2026-03-07_1405"},
        {"yyyy-mm-dd_hhnnss", "2026-03-07_140509"},
        {"\"at\" h 'o''clock'", "at 14 oclock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, v), c.text) << c.pattern;
    EXPECT_EQ(UsDateTimeText(EncodeDate(2026, 12, 15) + EncodeTime(0, 8, 0)), "12/15/2026 12:08:00 AM");
    // In this numbering Sunday is 1.
    EXPECT_EQ(DayOfWeekOld(EncodeDate(2026, 12, 13)), 1); // a Sunday
}

TEST(DateTime, BeforeTheEpochTheFractionIsTheTimeOfDay)
{
    // The whole part -1 picks the day before day zero, and the fraction .25 is added to it as
    // 06:00, not subtracted.
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy hh:nn", -1.25), "12/29/1899 06:00");
    EXPECT_EQ(FromQDateTime(ToQDateTime(-1.25)), -1.25);
    // Rounded to the millisecond the value is -2.0, so it shows midnight of 12/28 rather than a
    // time late on 12/29.
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy hh:nn", -1.9999999999), "12/28/1899 00:00");
}

TEST(DateTime, LenientParse)
{
    TDateTime day = EncodeDate(2026, 12, 15);
    struct Case { const char* text; bool ok; TDateTime value; };
    const Case cases[] = {
        {"12/15/2026 7:08:00 AM", true, day + EncodeTime(7, 8, 0)},
        {"12/15/2026 7:08 PM", true, day + EncodeTime(19, 8, 0)},
        {"12/15/2026 12:00:00 AM", true, day},
        {"12/15/2026 12:30 PM", true, day + EncodeTime(12, 30, 0)},
        {"12/15/2026 19:08", true, day + EncodeTime(19, 8, 0)},
        {"12/15/26", true, day},
        {" 12/15/2026 ", true, day},
        {"2026-12-15T07:08:00", true, day + EncodeTime(7, 8, 0)},
        {"2026-12-15", true, day},
        {"13/15/2026", false, 0},
        {"2/30/2026", false, 0},
        {"12/15/2026 13:00 PM", false, 0},
        {"12/15/2026 24:00", false, 0},
        {"", false, 0},
        {"yesterday", false, 0},
    };
    for (const auto& c : cases) {
        // out is compared only for cases that should parse.
        TDateTime out = -99;
        EXPECT_EQ(ParseDateTimeLenient(c.text, out), c.ok) << c.text;
        if (c.ok) {
            // 1e-9 day is about 86 microseconds, enough to absorb the floating-point error of the
            // sums.
            EXPECT_NEAR(out, c.value, 1e-9) << c.text;
        }
    }
    // A wall-clock time inside a daylight-saving gap of the local zone is kept as written.
    qputenv("TZ", "America/New_York");
    TDateTime gap = 0;
    ASSERT_TRUE(ParseDateTimeLenient("3/8/2026 2:30 AM", gap));
    EXPECT_EQ(FormatDateTime("m/d/yyyy h:nn", gap), "3/8/2026 2:30");
    // TZ is removed again so the tests that follow run in the default zone.
    qunsetenv("TZ");
}

// Found by the fuzzer: a reading file's time of -2.75e169 days.
TEST(DateTime, ValuesOfNoDayGiveNoDate)
{
    // A huge negative, a huge positive, NaN and infinity.
    for (double value : {-2.75086e169, 1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(ToQDateTime(value).isValid()) << value;
        // Names come out empty and every number as zeros.
        EXPECT_EQ(FormatDateTime("dddd, mmmm dd, yyyy hh:nn", value), ",  00, 0000 00:00") << value;
        // The result is not checked; the call only has to return.
        DayOfWeekOld(value);
    }
    // The value for 12/31/9999 still formats as that date.
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy", 2958465), "12/31/9999");
}
