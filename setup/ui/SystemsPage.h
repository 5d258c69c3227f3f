#pragma once
// The CCP / System panel: the systems in use, their controllers, ports and baud rates, the
// Black Box, and the unit of measurement. Nothing is stored until the panel is left.
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "setup/SystemsGrid.h"

#include <cstdint>
#include <vector>

class CustomerTables;
class Navigator;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RequestGateway;
class SystemModel;
class Workspace;

class SystemsPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`; its connection error texts follow the gateway's.
    SystemsPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, RequestGateway& gateway, Navigator& nav);

    Panel* const PanelSetupCCPSystem = this;
    void PanelSetupCCPSystemEnter();
    void PanelSetupCCPSystemExit();
    void NumberOfCCPsEditChange();
    void NumberOfCCPsEditExit();
    void MeasurementComboBoxChange() {}
    void AdvStringGridSetupSystemsCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupSystemsSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupSystemsGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupSystemsCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupSystemsGetCellColor(int col, int row, Grid::CellColors& colors);
    void AdvStringGridSetupSystemsCheckBoxClick(int col, int row, bool checked);
    void AdvStringGridSetupSystemsComboObjectChange(int col, int row, int index);

    QLabel* LabelSetupCCPSystemTitle = nullptr;
    QLineEdit* NumberOfCCPsEdit = nullptr;
    QComboBox* MeasurementComboBox = nullptr;
    QComboBox* MeasurementSystemComboBox = nullptr;
    Grid* AdvStringGridSetupSystems = nullptr;
    QCheckBox* CheckBoxSelectInvalidPorts = nullptr;
    QLabel* StaticTextSetupPortHelp = nullptr;
    QLabel* StaticTextSetupErrorMessageTitle = nullptr;
    QLabel* StaticTextSetupErrorMessage = nullptr;
    uint8_t systemsGridChanged = 0;
    ComPortPresence comPortPresent = {};

private:
    void Build();
    // The two error texts, the second with the port's cause when its port could not be opened.
    void ShowConnectError(bool shown);
    void FillSystemsGridRow(int row);
    SystemsGridRow SystemsGridRowAt(int row) const;

    Workspace& workspace_;
    SystemModel& model_;
    CustomerTables& tables_;
    RequestGateway& gateway_;
    Navigator& nav_;
    std::vector<ComPortChoice> systemsPortChoices{}; // the entries of the open port drop-down
};
