/*
 * Checks the volume conversion functions against fixed figures. Each takes an amount and a
 * measuring system, 0 for US and 1 for Imperial, and any other system yields 0. The tests also
 * check that the functions multiply by literal factors.
 */
#include "store/VolumeConversions.h"

#include <gtest/gtest.h>

namespace {
// One conversion call with its label, its inputs and the figure it must give.
struct Case {
    double (*convert)(double, uint8_t);
    const char* name;
    double amount;
    uint8_t system;
    double expected;
};

TEST(VolumeConversions, LiteralFactorsGiveTheShownFigures)
{
    const Case cases[] = {
        {MillilitresToOunces, "ml->oz US", 1000, 0, 33.814022544627},
        {MillilitresToOunces, "ml->oz Imperial", 1000, 1, 35.195079727854},
        {OuncesToMillilitres, "oz->ml US", 1, 0, 29.5735297},
        {OuncesToMillilitres, "oz->ml Imperial", 2, 1, 56.826125},
        {GallonsToOunces, "gal->oz US", 1, 0, 128},
        {GallonsToOunces, "gal->oz Imperial", 1, 1, 160},
        {GallonsToMillilitres, "gal->ml US", 1, 0, 3785.4118},
        {GallonsToMillilitres, "gal->ml Imperial", 1, 1, 4546.09},
        {MillilitresToGallons, "ml->gal US", 3785.4118, 0, 1.0},
        {MillilitresToGallons, "ml->gal Imperial", 4546.09, 1, 1.0},
        {OuncesToGallons, "oz->gal US", 64, 0, 0.5},
        {OuncesToGallons, "oz->gal Imperial", 80, 1, 0.5},
        {MillilitresToOunces, "unknown system", 1000, 2, 0},
        {GallonsToOunces, "unknown system", 1, 255, 0},
    };
    // A tolerance of 1e-11 leaves room only for rounding in the factors.
    for (const Case& c : cases)
        EXPECT_NEAR(c.convert(c.amount, c.system), c.expected, 1e-11) << c.name;
}

TEST(VolumeConversions, MultipliesRatherThanDivides)
{
    // 1 / 29.5735297 and the literal differ in the last bits; the literal is what is used.
    EXPECT_EQ(MillilitresToOunces(1, 0), 0.033814022544627127907);
    // Exact equality pins the Imperial millilitre-to-gallon literal as well.
    EXPECT_EQ(MillilitresToGallons(1, 1), 0.00021996924829908778049);
}
} // namespace
