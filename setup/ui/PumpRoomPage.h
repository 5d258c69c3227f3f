#pragma once
// The Pump Room page: which brand each pump of the selected POP pours, the brands its PODs pour
// without a pump of it, and which of those go through a Spoutrix spout.
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "setup/PumpRoom.h"
#include "setup/ui/NodeColumn.h"

#include <cstdint>
#include <vector>

class CustomerTables;
class Navigator;
class NodeEditor;
class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class SetupPrintouts;
class SetupTab;
class SystemModel;
class Workspace;

class PumpRoomPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`. `link` answers the node column's link questions.
    PumpRoomPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link, Navigator& nav,
                 SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts);

    Panel* const PanelSetupPumpRoom = this;
    void PanelSetupPumpRoomEnter();
    PumpRoomView PumpRoomViewShown() const;
    void CheckBoxSetupPumpRoomPumpBrandsClick();
    void CheckBoxSetupPumpRoomNullBrandsClick();
    void CheckBoxPumpRoomOnlyUsedPumpsClick();
    void StringGridPumpRoomPumpsCanEditCell(int col, int row, bool& canEdit);
    void StringGridPumpRoomPumpsSelectCell(int col, int row, bool& canSelect);
    void StringGridPumpRoomPumpsGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridPumpRoomPumpsComboObjectChange(int col, int row, int index);
    void StringGridPumpRoomPumpsCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridPumpRoomPumpsKeyDown(int key);
    void StringGridPumpRoomPumpsGetCellColor(int col, int row, Grid::CellColors& colors);
    // False on the header row: the grid offers no menu there.
    bool StringGridPumpRoomPumpsMouseDown(int row);
    void PopupMenuSpoutrixPopup();
    void SpoutrixBrand1Click();
    void StandardBrand1Click();
    void ButtonSpoutrixRangeClick();
    void ButtonStandardRangeClick();
    void ButtonPumpRoomGotoCostClick();
    // Presets the copy options of a POP, copies the selected one and refreshes the page.
    void ButtonPumpRoomCopyPOPClick();
    void ButtonPumpRoomPrintPOPClick();
    void AdvStringGridSetupPumpRoomNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupPumpRoomNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void AdvStringGridSetupPumpRoomNodesDblClickCell(int col, int row);
    void ComboBoxPumpRoomSystemChange();

    Grid* AdvStringGridSetupPumpRoomNodes = nullptr; // the node column's grid
    QComboBox* ComboBoxPumpRoomSystem = nullptr;     // and its system pulldown
    Grid* StringGridPumpRoomPumps = nullptr;
    QCheckBox* CheckBoxSetupPumpRoomPumpBrands = nullptr;
    QCheckBox* CheckBoxSetupPumpRoomNullBrands = nullptr;
    QCheckBox* CheckBoxPumpRoomOnlyUsedPumps = nullptr;
    QLabel* LabelPumpRoomPOPNumber = nullptr;
    QLabel* LabelPumpRoomPOPName = nullptr;
    QPushButton* ButtonPumpRoomCopyPOP = nullptr;
    QPushButton* ButtonPumpRoomPrintPOP = nullptr;
    QPushButton* ButtonPumpRoomGotoCost = nullptr;
    QPushButton* ButtonSpoutrixRange = nullptr;
    QPushButton* ButtonStandardRange = nullptr;
    QMenu* PopupMenuSpoutrix = nullptr;
    QAction* SpoutrixBrand1 = nullptr;
    QAction* StandardBrand1 = nullptr;

private:
    void Build();
    void PumpRoomSpoutMarkerOfRow(uint8_t marker);
    void PumpRoomSpoutMarkerRange(uint8_t marker);

    SystemModel& model_;
    CustomerTables& tables_;
    SetupTab& setupTab_;
    NodeEditor& nodeEditor_;
    SetupPrintouts& printouts_;
    NodeColumn nodes_;
    std::vector<BrandChoice> pumpRoomBrandChoices{}; // the brand editor's list, in its order
};
