// The Dispensers page's rules without a window: ingredient texts, PLU numbering limits, what
// taking a value from a button clears, and amounts in the display unit.
#include "setup/DispenserButtons.h"
#include "store/VolumeConversions.h"
#include "tests/store/TablesFixture.h"

#include <gtest/gtest.h>

TEST(DispenserButtons, IngredientNumberIsTakenFromTheLastMarker)
{
    EXPECT_EQ(IngredientButtonFromText("VODKA (BTN #12)"), 12);
    // A brand whose name carries the marker itself: the last one counts.
    EXPECT_EQ(IngredientButtonFromText("ODD (BTN #3) (BTN #40)"), 40);
    EXPECT_EQ(IngredientButtonFromText("VODKA (BTN #x)"), 0);
    EXPECT_EQ(IngredientButtonFromText("VODKA"), 0);
    EXPECT_EQ(IngredientButtonFromText(""), 0);
    EXPECT_EQ(IngredientText("GIN", 7), "GIN (BTN #7)");
}

TEST(DispenserButtons, PluNumberingStaysInsideTheNodesWord)
{
    struct Case {
        int64_t start, count;
        bool fits;
    } cases[] = {{65530, 3, true}, {65533, 3, true}, {65534, 3, false}, {65535, 1, true},
                 {65536, 1, false}, {-1, 2, false}, {0, 256, true}};
    for (const Case& c : cases)
        EXPECT_EQ(PluNumberingFits(c.start, c.count), c.fits) << c.start << " x" << c.count;
}

class SolenoidAssignmentTest : public TablesTest {};

TEST_F(SolenoidAssignmentTest, AMisnumberedButtonIsFreedByItsPlace)
{
    // Button 2 holds solenoid 3, but its record says number 0.
    WriteTable("0buttons_node1.db", std::vector<ButtonRecord>{{.number = 1}, {.number = 0, .solenoid = 3}, {.number = 3}});
    ASSERT_EQ(tables->LoadButtons(0, 0, 3), 0);
    const SolenoidAssignment plan = PlanSolenoidAssignment(*tables, -1, 0, 1, 3);
    EXPECT_FALSE(plan.cocktail);
    EXPECT_EQ(plan.freed, std::vector<int32_t>{2});
}

TEST(DispenserButtons, ClearingTakesOnlyTheSubPagesValue)
{
    ButtonRecord brand;
    brand.number = 4;
    brand.solenoid = 5;
    brand.nullPump = 1;
    brand.pump = 2;
    brand.buttonGroup = 3;
    brand.basePlu = 100;
    brand.subOffset = 7;
    brand.pourStyle = 2;
    ButtonRecord cocktail = brand;
    cocktail.pourStyle = -1;
    cocktail.recipe = 9;
    cocktail.pump = cocktail.solenoid = 0;

    ButtonRecord b = brand;
    ClearFromRecord(b, subPageBrands, 0);
    EXPECT_EQ(b.pump, 0);
    EXPECT_EQ(b.nullPump, 0);
    EXPECT_EQ(b.solenoid, 5);
    EXPECT_EQ(b.pourStyle, 2);
    b = cocktail;
    ClearFromRecord(b, subPageBrands, 0);
    EXPECT_EQ(b.pourStyle, 0);
    EXPECT_EQ(b.recipe, 0);
    b = cocktail;
    b.solenoid = 3; // as a damaged file might have it: still left alone
    ClearFromRecord(b, subPageSolenoids, 0);
    EXPECT_EQ(b.solenoid, 3);
    b = brand;
    ClearFromRecord(b, subPageCocktails, 0);
    EXPECT_EQ(b.pump, 0);
    EXPECT_EQ(b.solenoid, 0);
    EXPECT_EQ(b.pourStyle, 0);
    EXPECT_EQ(b.buttonGroup, 3);
    b = brand;
    ClearFromRecord(b, subPagePluOffsets, 5);
    EXPECT_EQ(b.subOffset, 0);
    EXPECT_EQ(b.basePlu, 100);
    ClearFromRecord(b, subPagePluOffsets, 3);
    EXPECT_EQ(b.basePlu, 100);
}

TEST(DispenserButtons, AmountsInTheDisplayUnit)
{
    EXPECT_EQ(AmountFromText("44.9", measurementMillilitres, measurementSystemUS), 44.0f);
    EXPECT_EQ(AmountFromText("junk", measurementMillilitres, measurementSystemUS), 0.0f);
    EXPECT_NEAR(AmountFromText("1.5", measurementOunces, measurementSystemUS), 44.36, 0.01);
    EXPECT_EQ(AmountFromText("1e3", measurementMillilitres, measurementSystemUS), 0.0f);
    // Only an amount the field gives back as the cell shows it: no sign, no more than it holds.
    EXPECT_EQ(AmountFromText("-5", measurementMillilitres, measurementSystemUS), 0.0f);
    EXPECT_EQ(AmountFromText("9999999.9", measurementMillilitres, measurementSystemUS), 9999999.0f);
    EXPECT_EQ(AmountFromText("10000000", measurementMillilitres, measurementSystemUS), 0.0f);
    EXPECT_EQ(AmountFromText("1" + QString(300, '0'), measurementMillilitres, measurementSystemUS), 0.0f);
    EXPECT_EQ(AmountFromText("100000", measurementOunces, measurementSystemUS), 0.0f);
    // Ounces to the two places shown, then converted; the largest comes back as typed.
    EXPECT_EQ(AmountFromText("1.506", measurementOunces, measurementSystemUS), float(OuncesToMillilitres(1.51, measurementSystemUS)));
    for (uint8_t system : {measurementSystemUS, measurementSystemImperial})
        EXPECT_EQ(ListAmountText(AmountFromText("99999.99", measurementOunces, system), measurementOunces, system),
                  "99999.99");
    EXPECT_EQ(ListAmountText(44.36, measurementOunces, measurementSystemUS), "1.50");
    EXPECT_EQ(ListAmountText(44.9, measurementMillilitres, measurementSystemUS), "44");
    EXPECT_EQ(DetailAmountText(44.9, measurementMillilitres, measurementSystemUS), "44.90");
    // Cut after converting to bytes: a character outside ASCII takes one byte, not two.
    EXPECT_EQ(StoredName(QString::fromUtf8("CAF\u00c9 NOIR"), 4), "CAF\xc9");
}
