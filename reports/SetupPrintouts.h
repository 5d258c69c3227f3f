#pragma once
// The printouts of the setup pages on the report layer: POP information, cost information,
// retail prices and dispenser information. Their rows are plain data, taken from the pages'
// grids as shown (or, for the dispenser, from the POD's tables) before a layout walks them, so
// that the walks cannot repeat or drop a row.
#include "platform/Report.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

class CustomerTables;

// The texts of a grid's data rows (those under its header), one string per column as shown.
using GridTexts = std::vector<QStringList>;

// A grid cell as a number, with '.' as the decimal point whatever the locale; a cell that holds
// no number (the price grid leaves cells empty where no price applies) reads as 0.
double GridCellNumber(const QString& text);

// An amount as "###0.0##": at least one decimal, at most three.
QString AmountText(double value);

struct DispenserIngredientRow {
    QString button, name, pump, solenoid;
    QString amounts[3];
};

struct DispenserRow {
    QString button, name, pump, solenoid, plu, pourStyle, buttonGroup;
    std::vector<DispenserIngredientRow> ingredients; // a cocktail's, up to its first empty slot
};

// One row per button of the POD, with the ingredients of its cocktails. Pumps are those of
// `pop`; -1 (or a node without pumps) prints as a POP with no pumps, "-".
std::vector<DispenserRow> BuildDispenserRows(const CustomerTables& tables, int pop, int pod, uint8_t measurement,
                                             uint8_t measurementSystem);

// The cost, retail price and dispenser printouts with the context their callers set.
class SetupReports {
public:
    SetupReports();
    SetupReports(const SetupReports&) = delete;
    SetupReports& operator=(const SetupReports&) = delete;

    int32_t popIndex = 0;
    int32_t podIndex = 0;
    QString popName, podName;
    // The current dispenser row; the ingredient walk overwrites the first four.
    QString buttonText, nameText, pumpText, solenoidText, pluText, pourStyleText, buttonGroupText;
    QString amount1Text, amount2Text, amount3Text;

    GridTexts costRows;       // the Cost page's grid: Pmp, Brand, Size, Cost, Cost/Oz
    GridTexts priceRows;      // the Pricing page's grid: Btn, Name, Price Style, three figures
    QString priceLevel;       // the price level row chosen on the Pricing page
    int32_t pricingView = 0;  // 0 prices, 1 costs, 2 cost percentages
    std::vector<DispenserRow> dispenserRows;
    uint8_t measurement = 0;  // of the ingredient amounts' heading

    report::Report frReportCost;
    report::Report frReportPrice;
    report::Report frReportDispenser;
    report::UserDataset frUserDatasetCost;
    report::UserDataset frUserDatasetPrice;
    report::UserDataset frUserDatasetDispenser;
    report::UserDataset frUserDatasetDispenserIngredients;

    QVariant frReportCostGetValue(const QString& name) const;
    QVariant frReportPriceGetValue(const QString& name) const;
    QVariant frReportDispenserGetValue(const QString& name) const;
    bool frUserDatasetCostCheckEOF() const;
    bool frUserDatasetPriceCheckEOF() const;
    bool frUserDatasetDispenserCheckEOF() const;
    bool frUserDatasetDispenserIngredientsCheckEOF() const;
    void frUserDatasetDispenserNext();
    void frUserDatasetDispenserIngredientsNext();

    bool PrepareCost(report::PreparedDocument& out, const report::PrepareOptions& options = {}, QString* error = nullptr);
    bool PreparePrice(report::PreparedDocument& out, const report::PrepareOptions& options = {}, QString* error = nullptr);
    bool PrepareDispenser(report::PreparedDocument& out, const report::PrepareOptions& options = {},
                          QString* error = nullptr);

private:
    void BuildCostLayout();
    void BuildPriceLayout();
    void BuildDispenserLayout();
    const DispenserRow* CurrentDispenserRow() const;
};

// The POP information printout: the Pump Room's pumps as shown.
class POPInfoReport {
public:
    POPInfoReport();
    POPInfoReport(const POPInfoReport&) = delete;
    POPInfoReport& operator=(const POPInfoReport&) = delete;

    QString popName;
    int32_t popIndex = 0;
    GridTexts pumpRows; // Pump, Name

    report::Report frReportPOPInfo;
    report::UserDataset frUserDataset;

    QVariant frReportPOPInfoGetValue(const QString& name) const;
    bool frUserDatasetCheckEOF() const;
    bool Prepare(report::PreparedDocument& out, const report::PrepareOptions& options = {}, QString* error = nullptr);
};
