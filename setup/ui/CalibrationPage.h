#pragma once
// The Calibration tab: its one panel, on which the user measures what the buttons of a POD
// pour, calibrates the POD's pour times over the link and prints the worksheet.
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"

#include <array>
#include <cstdint>

class CustomerTables;
class Navigator;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestGateway;
class SystemModel;
class WindowServices;
class Workspace;

class CalibrationPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `layout`.
    CalibrationPage(QWidget* tab, QBoxLayout* layout, Workspace& workspace, RequestGateway& gateway, Navigator& nav,
                    WindowServices& services);

    Panel* const PanelCalibrateSimple = this;
    void PanelCalibrateSimpleEnter();
    void ComboBoxCalibrateSystemChange();
    void AdvStringGridCalibrateNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridCalibrateNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void ComboBoxCalibratePourSizeChange();
    void ComboBoxCalibrateMeasureChange();
    void StringGridCalibrateSimpleSelectCell(int col, int row, bool& canSelect);
    void StringGridCalibrateSimpleCanEditCell(int col, int row, bool& canEdit);
    void StringGridCalibrateSimpleGetCellColor(int col, int row, Grid::CellColors& colors);
    void ButtonCalibrateSimpleClearDataClick();
    void ButtonCalibrateSimpleAutoFillClick();
    void EditCalibrateSimpleAutoFillChange();
    void ButtonSimplePrintWorksheetClick();
    void ButtonCalibrateSimpleCalibratePODClick();

    QComboBox* ComboBoxCalibrateSystem = nullptr;
    Grid* AdvStringGridCalibrateNodes = nullptr;
    QComboBox* ComboBoxCalibratePourSize = nullptr;
    QComboBox* ComboBoxCalibrateMeasure = nullptr;
    Grid* StringGridCalibrateSimple = nullptr;
    QLineEdit* EditCalibrateSimpleAutoFill = nullptr;
    QPushButton* ButtonCalibrateSimpleAutoFill = nullptr;
    QPushButton* ButtonCalibrateSimpleClearData = nullptr;
    QPushButton* ButtonSimplePrintWorksheet = nullptr;
    QCheckBox* CheckBoxReadFirst = nullptr;
    QPushButton* ButtonCalibrateSimpleCalibratePOD = nullptr;
    QLabel* LabelCalibrateSimpleSkipped = nullptr;

private:
    void Build();
    void FillCalibrateSimpleGrid();
    void RefillCalibrateSimple(); // page id 55, then the fill, while the panel is shown

    SystemModel& model_;
    CustomerTables& tables_;
    RequestGateway& gateway_;
    Navigator& nav_;
    WindowServices& services_;
    // What the measuring grid was last filled for: system, POD, pour size, unit and the POD's
    // identity.
    std::array<int64_t, 5> calibrateSimpleShown{-1, -1, -1, -1, -1};
};
