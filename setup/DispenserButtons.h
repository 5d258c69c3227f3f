#pragma once
// The Dispensers page without a window: what a button row, the Brands and Solenoids lists and a
// cocktail's ingredients show, how an assignment changes a button record, and the amounts of
// the cocktail and pour style lists in the display unit.
#include "platform/DecimalText.h"
#include "store/CustomerTables.h"
#include "store/TableRecords.h"

#include <QString>
#include <cstdint>
#include <vector>

// The sub-pages beside the buttons grid, as SystemModel::dispensersSubPage numbers them.
enum DispensersSubPage : int32_t {
    subPageBrands = 1,
    subPageSolenoids = 2,
    subPageCocktails = 3,
    subPagePourStyles = 4,
    subPageButtonGroups = 5,
    subPagePluOffsets = 6,
};

constexpr int kButtonGridCols = 8;
constexpr int kPluLimit = 65530;     // what a PLU or Subst cell takes
constexpr int kPluWordLimit = 65535; // what the node's PLU word holds

// How a pump number is drawn: a brand without pump in blue, a spout-marked one in fuchsia.
enum class PumpMark { Pump, NullPump, Spout };

// One row of the buttons grids: the eight texts and the ids the row keeps (column 0 the
// button number, 2 the pump number shown, 6 the pour style id or -1, 7 the group id).
struct ButtonRowView {
    QString text[kButtonGridCols];
    int32_t id[kButtonGridCols] = {};
    bool cocktail = false;
    PumpMark mark = PumpMark::Pump;
};
ButtonRowView DispenserButtonRow(const CustomerTables& tables, int pop, int pod, int button);

// The brand label and shown pump number of a brand button, when its pump is valid.
struct ButtonBrand {
    bool valid = false;
    QString label;
    int32_t shownPump = 0;
    PumpMark mark = PumpMark::Pump;
};
ButtonBrand BrandOfButton(const CustomerTables& tables, int pop, const ButtonRecord& button);

bool IsSpoutMarked(const CustomerTables& tables, int pop, const ButtonRecord& button);

// A row of the Brands or Solenoids list: the number shown in column 0 (pump or solenoid), the
// id kept in column 1 (brand id; 0 for solenoids) and the name.
struct DispenserListRow {
    int32_t number = 0;
    int32_t id = 0;
    QString name;
    PumpMark mark = PumpMark::Pump;
};
std::vector<DispenserListRow> DispenserBrandRows(const CustomerTables& tables, int pop, bool withPumps,
                                                 bool withoutPumps);
std::vector<DispenserListRow> DispenserSolenoidRows(const CustomerTables& tables, int pop, int pod);

// ---- Record rules of assigning and clearing -------------------------------------------------
void AssignBrandToRecord(ButtonRecord& button, int32_t shownPump, int32_t pumpCount);
void AssignCocktailToRecord(ButtonRecord& button, int32_t recipe);
void AssignPourStyleToRecord(ButtonRecord& button, int32_t pourStyle);
// `gridCol` is the main buttons grid's column (the PLU Offsets sub-page clears that column).
void ClearFromRecord(ButtonRecord& button, int32_t subPage, int gridCol);

// What giving solenoid `solenoid` to button `button` does to the POD's other buttons.
struct SolenoidAssignment {
    bool cocktail = false;      // the button is a cocktail: it stays as it is
    bool asks = false;          // the solenoid serves spout-marked buttons and this one is none
    std::vector<int32_t> freed; // buttons whose solenoid becomes 0 first (after a Yes when asked)
    bool spoutTouched = false;
};
SolenoidAssignment PlanSolenoidAssignment(const CustomerTables& tables, int pop, int pod, int32_t button,
                                          int32_t solenoid);

// PLU numbering from `start` over `count` buttons stays inside the node's PLU word.
bool PluNumberingFits(int64_t start, int64_t count);

// ---- Cocktails ------------------------------------------------------------------------------------
QString IngredientText(const QString& label, int32_t button);
// The number after the last "(BTN #", the text's last character dropped; 0 when none.
int32_t IngredientButtonFromText(const QString& text);
struct IngredientChoice {
    QString text;
    int32_t button = 0;
};
// The POD's buttons that pour a valid brand, sorted by text.
std::vector<IngredientChoice> IngredientChoices(const CustomerTables& tables, int pop, int pod);
// Ingredient `index` (0..4) goes; the later ones move up with their amounts.
void RemoveIngredient(RecipeRecord& recipe, int index);
// The recipes of a POD in id order, or sorted by name (bytes, stable) when asked.
std::vector<const RecipeRecord*> CocktailListOrder(CustomerTables& tables, int pod, bool byName);

// ---- Amounts in the display unit ------------------------------------------------------------------
// Millilitres as whole numbers (truncated); ounces with two decimals.
QString ListAmountText(double millilitres, uint8_t measurement, uint8_t measurementSystem);
// Millilitres as stored, or ounces, with two decimals: the detail grid.
QString DetailAmountText(double millilitres, uint8_t measurement, uint8_t measurementSystem);
// What a pour amount cell takes in the display unit. Millilitres are whole, which a float holds
// exactly up to 16777216; ounces show two places, which the float of their millilitres gives back
// as typed up to 141826 ounces. Each bound is the widest figure of nines below its limit.
DecimalRange PourAmountRange(uint8_t measurement);
// What a typed amount stores: millilitres truncated to a whole number, or the ounces, to the two
// places shown, converted; 0 for a text PourAmountRange refuses.
float AmountFromText(const QString& text, uint8_t measurement, uint8_t measurementSystem);

// A name as stored: CP1252 bytes cut to `width` after converting.
std::string StoredName(const QString& text, size_t width);
