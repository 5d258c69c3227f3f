#pragma once
// The Pricing page: price levels with their auto-adjust rules, price styles with the prices
// of REGULAR and of the selected level, and the buttons of the selected POD with their price
// styles and their prices, pour costs or cost percentages.
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "setup/ui/NodeColumn.h"

#include <cstdint>

class CustomerTables;
class Navigator;
class NodeEditor;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class SetupPrintouts;
class SetupTab;
class SystemModel;
class Workspace;
struct ButtonRecord;

class PricingPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`. `link` answers the node column's link questions.
    PricingPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link, Navigator& nav,
                SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts);

    Panel* const PanelSetupPricing = this;
    void PanelSetupPricingEnter();
    void ButtonSetupPricingGotoCostClick();
    // 0 done, 1 no style selected, 2 the write failed (told in a box).
    int AssignPriceStyleToButton();
    void ButtonSetupPricingViewPricesClick();
    void ButtonSetupPricingViewCostClick();
    void ButtonSetupPricingViewCostPercentClick();
    void AdvStringGridSetupPricingPriceLevelsGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupPricingPriceLevelsSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupPricingPriceLevelsCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupPricingPriceStylesGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupPricingPriceStylesCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupPricingPriceStylesGetCellColor(int col, int row, Grid::CellColors& colors);
    void AdvStringGridSetupPricingPriceStylesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupPricingPriceStylesCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupPricingPriceStylesDblClickCell(int col, int row);
    void AdvStringGridPriceAutoAdjustCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupPricingPricesCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupPricingPricesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupPricingPricesDblClickCell(int col, int row);
    // Presets the copy options of a POD, copies the selected one and refreshes the page.
    void ButtonSetupPricingCopyPODClick();
    void ButtonSetupPricingPrintClick();
    void AdvStringGridPricingNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridPricingNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void ComboBoxSetupPricingSystemsChange();

    Grid* AdvStringGridPricingNodes = nullptr;         // the node column's grid
    QComboBox* ComboBoxSetupPricingSystems = nullptr;  // its system pulldown
    QLabel* LabelSetupPricingPODNumber = nullptr;      // and its POD above them
    QLabel* LabelSetupPricingPODName = nullptr;
    Grid* AdvStringGridSetupPricingPriceLevels = nullptr;
    Grid* AdvStringGridSetupPricingPriceStyles = nullptr;
    Grid* AdvStringGridPriceAutoAdjust = nullptr;
    Grid* AdvStringGridSetupPricingPrices = nullptr;
    QLabel* LabelCurrentPriceLevel = nullptr;
    QPushButton* ButtonSetupPricingViewPrices = nullptr;
    QPushButton* ButtonSetupPricingViewCost = nullptr;
    QPushButton* ButtonSetupPricingViewCostPercent = nullptr;
    QPushButton* ButtonSetupPricingCopyPOD = nullptr;
    QPushButton* ButtonSetupPricingPrint = nullptr;
    QPushButton* ButtonSetupPricingGotoCost = nullptr;

private:
    void Build();
    void FillPriceLevelsGrid();
    void FillPricesGridForLevel(int row);
    void FillAutoAdjustGrid();
    void FillPricingRow(const ButtonRecord& button, int row, int32_t priceLevel);
    // What the files now hold for the style of `styleRow`, shown wherever the page shows it: its
    // REGULAR and level prices, and the name and figures of the buttons that have it.
    void ShowStyleAsStored(int styleRow);
    // A write's result, or that of the load that reads it back: true when it succeeded; else the
    // box, the edit refused and the page filled again from what the tables hold.
    bool PricingWritten(int result, bool& valid);
    // The price levels (or styles), then the prices, loaded again: the first failure.
    [[nodiscard]] int ReloadPricesWith(bool levels);

    SystemModel& model_;
    CustomerTables& tables_;
    Navigator& nav_;
    SetupTab& setupTab_;
    NodeEditor& nodeEditor_;
    SetupPrintouts& printouts_;
    NodeColumn nodes_;
    int32_t pricingView = 0; // 0 prices, 1 cost per pour, 2 pour cost percent
    int priceLevelsTag = 0;  // the remembered level id
};
