#pragma once
// The Cost page: the bottle size and cost of every brand the selected POP pours, and the
// customer's named bottle sizes with their live conversion between ML, OZ and GAL.
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "setup/ui/NodeColumn.h"

#include <QString>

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
struct PumpRecord;

class CostPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`. `link` answers the node column's link questions.
    CostPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link, Navigator& nav,
             SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts);

    Panel* const PanelSetupCost = this;
    void PanelSetupCostEnter();
    void ButtonSetupCostRetailPricesClick();
    void AdvStringGridSetupCostCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupCostSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupCostGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupCostCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupCostDblClickCell(int col, int row);
    void AdvStringGridSetupCostSizeDefinitionsGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupCostSizeDefinitionsSetEditText(int col, int row, const QString& text);
    void AdvStringGridSetupCostSizeDefinitionsCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupCostSizeDefinitionsSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupCostSizeDefinitionsDblClickCell(int col, int row);
    // 0 done, 1 no definition selected, 2 no POP selected, 3 the write failed (told in a box).
    int AssignSizeToPump();
    void ButtonSetupCostAssignClick();
    void ButtonStandardAmountsClick();
    // Presets the copy options of a POP, copies the selected one and refreshes the page.
    void ButtonCostCopyPOPClick();
    void ButtonSetupCostPrintCostInfoClick();
    void AdvStringGridCostNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridCostNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void ComboBoxSetupCostSystemsChange();

    Grid* AdvStringGridCostNodes = nullptr;          // the node column's grid
    QComboBox* ComboBoxSetupCostSystems = nullptr;   // its system pulldown
    QLabel* LabelSetupCostPOPNumber = nullptr;       // and its POP above them
    QLabel* LabelSetupCostPOPName = nullptr;
    Grid* AdvStringGridSetupCost = nullptr;
    Grid* AdvStringGridSetupCostSizeDefinitions = nullptr;
    QPushButton* ButtonSetupCostAssign = nullptr;
    QPushButton* ButtonStandardAmounts = nullptr;
    QPushButton* ButtonCostCopyPOP = nullptr;
    QPushButton* ButtonSetupCostPrintCostInfo = nullptr;
    QPushButton* ButtonSetupCostRetailPrices = nullptr;

private:
    void Build();
    void FillCostGrid();
    void FillSizeDefinitionsGrid();
    // The pump record of a cost-grid row (pump numbers past the pump count are NULL pumps).
    PumpRecord* CostRowPump(int row, bool& nullPump);
    // A size definitions write's result (or the load that reads it back), as
    // NodeColumn::TableWritten takes it; after a failure the edit is refused.
    bool SizeWriteSucceeded(int result, bool& valid);
    // A size `typed` in value column `col` of a definitions row, shown in the row's other units.
    void ShowSizeInOtherUnits(int col, int row, double typed);

    Workspace& workspace_;
    SystemModel& model_;
    CustomerTables& tables_;
    Navigator& nav_;
    SetupTab& setupTab_;
    NodeEditor& nodeEditor_;
    SetupPrintouts& printouts_;
    NodeColumn nodes_;
    bool fillingCostPage = false;
    QString sizeCellText{};
    int costGridTag = 0;        // the remembered cost cell: -row for column 2, row for column 3
    int sizeDefinitionsTag = 0; // the remembered definition id
};
