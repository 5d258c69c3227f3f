/*
 * Tests the CP1252 text helpers and the number parsers behind the grid: conversion in both
 * directions, upper-casing byte for byte, ASCII-only case folding, the checks that a name can be a
 * file name and can be stored as CP1252, and decimal parsing with and without a range.
 */
#include "platform/Cp1252.h"
#include "platform/DecimalText.h"
#include "platform/Names.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(Cp1252, TheHighRangeTableAndEveryByteRoundTrips)
{
    EXPECT_EQ(FromCp1252("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(FromCp1252("\x85\x8A\x96\x99\x9F"), QString::fromUtf8("…Š–™Ÿ"));
    EXPECT_EQ(FromCp1252("\xA0\xE9\xFF"), QString::fromUtf8("\u00A0éÿ"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("€ “x” — ™")), "\x80 \x93x\x94 \x97 \x99");
    // A character CP1252 lacks comes out as "?".
    EXPECT_EQ(ToCp1252(QString::fromUtf8("日")), "?");
    // Every byte from 1 to 255 must survive a trip to text and back unchanged.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, char(b));
        EXPECT_EQ(ToCp1252(FromCp1252(one)), one) << "byte " << b;
    }
}

TEST(Cp1252, UpperCaseKeepsEveryCharacterItsLength)
{
    EXPECT_EQ(UpperCp1252("stra\xDF" "e"), "STRA\xDF" "E"); // ß stays
    // Lower-case letters of the high range map to their upper-case bytes and a byte with no case,
    // as the last, stays.
    EXPECT_EQ(UpperCp1252("\xE9\xFF\x9A\x9C\x9E\xF7"), "\xC9\x9F\x8A\x8C\x8E\xF7");
    EXPECT_EQ(UpperCp1252("abc XYZ 123"), "ABC XYZ 123");
    EXPECT_EQ(CompareNoCaseAscii("Beer", "BEER"), 0);
    // A string that is a prefix of another sorts before it.
    EXPECT_LT(CompareNoCaseAscii("ab", "abc"), 0);
    EXPECT_TRUE(EqualsNoCaseAscii("Well Drinks", "WELL drinks"));
    EXPECT_FALSE(EqualsNoCaseAscii("\xE9", "\xC9")); // only ASCII folds
}

TEST(Names, FileNameCheck)
{
    struct Case { const char* name; bool ok; };
    // Leading dots are allowed when more follows, but "." and "..", either slash, tab, newline and
    // DEL are refused.
    const Case cases[] = {
        {"Friday close", true}, {"Bar #2 (main)", true}, {"..x", true}, {"a.b", true},
        {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"..\\up", false},
        {"tab\there", false}, {"new\nline", false}, {"del\x7F", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeFileName(QString::fromUtf8(c.name)), c.ok) << c.name;
    EXPECT_TRUE(IsSafeFileName(std::string("Caf\xE9")));
    // The length 3 keeps the NUL inside the string; the byte overload refuses it and accepts a
    // high byte.
    EXPECT_FALSE(IsSafeFileName(std::string("a\0b", 3)));
    EXPECT_TRUE(UnsafeNameMessage("a/b").contains("\"a/b\""));

    // Names kept in records as CP1252: a character it lacks would come back as "?".
    EXPECT_TRUE(IsStorableName(QString::fromUtf8("Caf\u00e9 \u20ac5 \u2013 Bar")));
    // Ł and ź are not in CP1252, though ó is; the message below quotes only those two, in order.
    EXPECT_FALSE(IsStorableName(QString::fromUtf8("Bar \u0141\u00f3d\u017a")));
    EXPECT_FALSE(IsStorableName(QString::fromUtf8("Night \U0001F319")));
    // A name that is no safe file name is not storable either, and gets the file-name message.
    EXPECT_FALSE(IsStorableName("a/b"));
    EXPECT_EQ(UnstorableNameMessage("a/b"), UnsafeNameMessage("a/b"));
    EXPECT_TRUE(UnstorableNameMessage(QString::fromUtf8("Bar \u0141\u00f3d\u017a")).contains(QString::fromUtf8("\"\u0141\u017a\"")));
}

TEST(DecimalText, APlainDecimalNumberOrNothing)
{
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"12.50", 12.5}, {" 12.5 ", 12.5}, {"-4", -4.0}, {".5", 0.5}, {"5.", 5.0}, {"-.25", -0.25}, {"007", 7.0},
        {"12,50", {}}, {"1,250", {}}, {"1e3", {}}, {"1.2.3", {}}, {"$12.50", {}}, {"+5", {}}, {"1 000", {}},
        {"", {}}, {"  ", {}}, {".", {}}, {"-", {}}, {"-.", {}}, {"--1", {}}, {"inf", {}}, {"nan", {}}, {"0x10", {}},
        {"\u0661\u0662", {}}, // digits of another script
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePlainDecimal(QString::fromUtf8(c.text)), c.number) << c.text;
    // 401 digits overflow a double, so nothing is returned rather than infinity.
    EXPECT_FALSE(ParsePlainDecimal("1" + QString(400, '0'))); // beyond a double
}

TEST(DecimalText, ANumberIsKeptAsItsCellShowsItWithinItsRange)
{
    // Two decimal places, so texts are rounded to cents; the whole range's fourth argument true
    // cuts the fraction instead, as 44.9 to 44 shows.
    const DecimalRange money{0, 99999.99, 2};
    const DecimalRange signedMoney{-99999.99, 99999.99, 2};
    const DecimalRange whole{0, 9999999, 0, true};
    using F = RangedDecimal::Fault;
    const struct {
        std::string text;
        const DecimalRange& range;
        F fault;
        double kept;
    } cases[] = {
        {"4.456", money, F::none, 4.46},
        {"4.454", money, F::none, 4.45},
        {"0012.5", money, F::none, 12.5},
        {"99999.99", money, F::none, 99999.99},
        {"99999.994", money, F::none, 99999.99}, // shown as 99999.99
        {"99999.996", money, F::outOfRange, 0},  // shown as 100000.00
        {"99999999999", money, F::outOfRange, 0},
        {"-5", money, F::outOfRange, 0},
        {"-0.001", money, F::outOfRange, 0}, // shows as 0.00, but no cost is below 0
        {"-0", money, F::none, 0},
        {"0.004", money, F::none, 0},
        {"-5", signedMoney, F::none, -5},
        {"-99999.999", signedMoney, F::outOfRange, 0},
        {"44.9", whole, F::none, 44}, // cut, not rounded
        {"9999999.9", whole, F::none, 9999999},
        {"10000000", whole, F::outOfRange, 0},
        {"1e3", money, F::notANumber, 0},
        {"12,50", money, F::notANumber, 0},
        {"", money, F::notANumber, 0},
        {"1" + std::string(400, '0'), money, F::notANumber, 0},
    };
    for (const auto& c : cases) {
        const RangedDecimal r = ParseRangedDecimal(QString::fromStdString(c.text), c.range);
        EXPECT_EQ(r.fault, c.fault) << c.text.substr(0, 20);
        // A result tests true only without a fault, and only then is its value compared.
        if (r) {
            EXPECT_EQ(r.value, c.kept) << c.text;
        }
    }
    // A negative zero would show as "-0.00".
    EXPECT_FALSE(std::signbit(ParseRangedDecimal("-0.001", signedMoney).value));

    // The range is told with the range's own number of places, and no places gives whole numbers,
    // as RangeWords(whole) shows.
    EXPECT_EQ(RefusedNumberText(ParseRangedDecimal("-5", money), money),
              "The value entered must be between 0.00 and 99999.99.");
    EXPECT_EQ(RefusedNumberText(ParseRangedDecimal("1e3", money), money), "The value entered is not a valid number.");
    EXPECT_EQ(RangeWords(whole), "between 0 and 9999999");
}
