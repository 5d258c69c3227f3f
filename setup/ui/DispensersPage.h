#pragma once
// The Dispensers page: the buttons of the selected POD in two grids that follow each other, the
// six sub-pages beside them (brands, solenoids, cocktails, pour styles, button groups, PLU
// settings), assigning their entries to buttons, and "Copy System".
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "setup/DispenserButtons.h"
#include "setup/ui/NodeColumn.h"

#include <cstdint>
#include <vector>

class ColorButton;
class CustomerTables;
class Navigator;
class NodeEditor;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SetupPrintouts;
class SetupTab;
class SystemModel;
class Workspace;

class DispensersPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`. `link` answers the node column's link questions.
    DispensersPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link, Navigator& nav,
                   SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts);

    Panel* const PanelSetupDispensers = this;
    void PanelSetupDispensersEnter();
    void PanelSetupDispensersExit();
    void PanelSetupDispensersResize();
    void LayoutDispensersPage();

    // The node column.
    void AdvStringGridSetupDispensersNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupDispensersNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void AdvStringGridSetupDispensersNodesDblClickCell(int col, int row);
    void ComboBoxSetupDispensersPullDownSystemChange();
    // A POP without PODs chosen: the system pull-down shown, the warning, the button grids emptied.
    void DispensersNoPodForPop();
    // A POD without a valid POP chosen: offers the node editor.
    void DispensersNoPopForPod(int pod);
    void ClearDispensersButtonGrids();
    // Presets the copy options of a POD, copies the selected one and refreshes the page.
    void ButtonSetupDispensersCopyPODClick();
    void ButtonSetupDispensersPrintPODClick();
    // The current system onto the systems ticked in the copy dialog.
    void ButtonSetupCopySystemClick();

    // The two view toggles and the sub-pages.
    void ColorButtonDispensersSystemClick();
    void ColorButtonDispensersPODClick();
    void ButtonDispensersBrandsClick();
    void ButtonDispensersSolenoidsClick();
    void ButtonDispensersCocktailsClick();
    void ButtonDispensersPourStylesClick();
    void ButtonDispensersButtonGroupsClick();
    void ButtonDispensersPLUClick();
    QFrame* SubPagePanel(int32_t page) const;

    // The buttons grids.
    void StringGridDispensersMainSelectCell(int col, int row, bool& canSelect);
    void StringGridDispensersPullDownSelectCell(int col, int row, bool& canSelect);
    void StringGridDispensersMainCanEditCell(int col, int row, bool& canEdit);
    void StringGridDispensersPullDownCanEditCell(int col, int row, bool& canEdit);
    void StringGridDispensersMainGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridDispensersPullDownGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridDispensersMainCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridDispensersPullDownCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridDispensersMainDblClickCell(int col, int row);
    void StringGridDispensersMainKeyDown(int key);
    void StringGridDispensersPullDownKeyDown(int key);
    void StringGridDispensersMainGetCellColor(int col, int row, Grid::CellColors& colors);
    void StringGridDispensersPullDownGetCellColor(int col, int row, Grid::CellColors& colors);
    void FillCocktailIngredientsGrid(int row);

    // Brands, Solenoids and the PLU settings.
    void ShowDispensersBrands();
    void ShowDispensersSolenoids();
    void ShowDispensersPLUOffsets();
    void StringGridDispensersBrandsGetCellColor(int col, int row, Grid::CellColors& colors);
    void StringGridDispensersSolenoidsGetCellColor(int col, int row, Grid::CellColors& colors);
    void CheckBoxDispensersPumpsClick();
    void CheckBoxDispensersNullPumpsClick();
    void CheckBoxSetupSolenoidsOnlyUsedClick();
    void ButtonDispensersBrandsGoToPumpRoomClick();
    void EditDispensersPLUPS1Exit();
    void EditDispensersPLUPS2Exit();
    void EditDispensersPLUPS3Exit();
    void EditDispensersPLUECRDumpExit();

    // Assigning to buttons.
    void AssignToButton(int button);
    void ClearFromButton(int button);
    void StringGridDispensersBrandsDblClickCell(int col, int row);
    void StringGridDispensersSolenoidsDblClickCell(int col, int row);
    void StringGridDispensersCocktailNamesDblClickCell(int col, int row);
    void StringGridDispensersPourStylesDblClickCell(int col, int row);
    void StringGridDispensersButtonGroupsDblClickCell(int col, int row);
    void ButtonDispensersBrandsAssignClick();
    void ButtonDispensersSolenoidsAssignClick();
    void ButtonDispensersPourStylesAssignClick();
    void ButtonDispensersButtonGroupsAssignClick();
    void ButtonDispenserCocktailsAssignClick();
    void ButtonPLUAssignClick();

    // Cocktails, pour styles and button groups.
    void ShowDispensersCocktails();
    void ShowDispensersPourStyles();
    void ShowDispensersButtonGroups();
    void RadioButtonCocktailsByOrderClick();
    void RadioButtonCocktailsByNameClick();
    void StringGridDispensersCocktailNamesSelectCell(int col, int row, bool& canSelect);
    void StringGridDispensersCocktailNamesCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridDispensersCocktailNamesKeyDown(int key);
    void StringGridDispensersCocktailIngredientsGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridDispensersCocktailIngredientsComboObjectChange(int col, int row, int index);
    void StringGridDispensersCocktailIngredientsCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridDispensersCocktailIngredientsKeyDown(int key);
    void StringGridDispensersPourStylesSelectCell(int col, int row, bool& canSelect);
    void StringGridDispensersPourStylesGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridDispensersPourStylesCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridDispensersPourStylesKeyDown(int key);
    void StringGridDispensersButtonGroupsSelectCell(int col, int row, bool& canSelect);
    void StringGridDispensersButtonGroupsCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridDispensersButtonGroupsKeyDown(int key);

    Grid* AdvStringGridSetupDispensersNodes = nullptr;          // the node column's grid,
    QComboBox* ComboBoxSetupDispensersPullDownSystem = nullptr; // its system pulldown
    QFrame* PanelDispensersSystemPullDown = nullptr;            // and its holder
    QFrame* PanelDispensersMain = nullptr;
    QFrame* PanelDispensersPODPullDown = nullptr;
    QFrame* PanelSetupDispensersNavButtons = nullptr;
    QFrame* PanelDispensersBrands = nullptr;
    QFrame* PanelDispensersSolenoids = nullptr;
    QFrame* PanelDispensersCocktails = nullptr;
    QFrame* PanelDispensersPourStyles = nullptr;
    QFrame* PanelDispensersButtonGroups = nullptr;
    QFrame* PanelDispensersPLUOffsets = nullptr;
    Grid* StringGridDispensersMain = nullptr;
    Grid* StringGridDispensersPullDown = nullptr;
    Grid* StringGridDispensersPullDownIngredients = nullptr;
    Grid* StringGridDispensersBrands = nullptr;
    Grid* StringGridDispensersSolenoids = nullptr;
    Grid* StringGridDispensersCocktailNames = nullptr;
    Grid* StringGridDispensersCocktailIngredients = nullptr;
    Grid* StringGridDispensersPourStyles = nullptr;
    Grid* StringGridDispensersButtonGroups = nullptr;
    ColorButton* ColorButtonDispensersSystem = nullptr;
    ColorButton* ColorButtonDispensersPOD = nullptr;
    ColorButton* ButtonDispensersBrands = nullptr;
    ColorButton* ButtonDispensersSolenoids = nullptr;
    ColorButton* ButtonDispensersCocktails = nullptr;
    ColorButton* ButtonDispensersPourStyles = nullptr;
    ColorButton* ButtonDispensersButtonGroups = nullptr;
    ColorButton* ButtonDispensersPLU = nullptr;
    QLabel* LabelSetupDispensersPOPTitle = nullptr;
    QCheckBox* CheckBoxDispensersPumps = nullptr;
    QCheckBox* CheckBoxDispensersNullPumps = nullptr;
    QCheckBox* CheckBoxSetupSolenoidsOnlyUsed = nullptr;
    QRadioButton* RadioButtonCocktailsByOrder = nullptr;
    QRadioButton* RadioButtonCocktailsByName = nullptr;
    QLineEdit* EditDispensersPLUPS1 = nullptr;
    QLineEdit* EditDispensersPLUPS2 = nullptr;
    QLineEdit* EditDispensersPLUPS3 = nullptr;
    QLineEdit* EditDispensersPLUECRDump = nullptr;
    QPushButton* ButtonDispensersBrandsGoToPumpRoom = nullptr;
    QPushButton* ButtonDispensersBrandsAssign = nullptr;
    QPushButton* ButtonDispensersSolenoidsAssign = nullptr;
    QPushButton* ButtonDispenserCocktailsAssign = nullptr;
    QPushButton* ButtonDispensersPourStylesAssign = nullptr;
    QPushButton* ButtonDispensersButtonGroupsAssign = nullptr;
    QPushButton* ButtonPLUAssign = nullptr;
    QPushButton* ButtonSetupDispensersCopyPOD[2] = {}; // under the main grid, under the details
    QPushButton* ButtonSetupDispensersPrintPOD[2] = {};
    QPushButton* ButtonSetupCopySystem = nullptr;

private:
    void Build();
    void ConnectDispensersLists(); // the handlers of the cocktail, pour style and group lists
    void SwitchDispensersSubPage(int32_t page);
    void FillDispensersButtonRow(int button); // both buttons grids, from the record in memory
    void DispensersGridsFollow(Grid* other, int col, int row);
    void DispensersPluCellValidate(Grid* other, int col, int row, QString& value, bool& valid);
    void DispensersPluSettingExit(QLineEdit* edit, int32_t PluOffsetsRecord::*member);
    void FillDispensersSolenoids(); // whatever the page id; the selection back on the remembered solenoid
    void FillDispensersDetailGrid(int row);
    // Writes a changed record of the selected POD and takes it into memory; false (after the
    // box) when the write failed, the record in memory then unchanged.
    [[nodiscard]] bool WriteDispensersButton(const ButtonRecord& record);
    // The POD's buttons table from its file, rows redrawn: the load's result.
    [[nodiscard]] int ReloadDispensersButtons();
    void RedrawDispensersButtons(); // the rows from the table as it stands
    void DispensersListDblClick(Grid* list, int row);
    // The range dialog for the POD's buttons: false unless "Assign" with a range inside them.
    bool AskDispensersRange(const QString& valueLabel, int presetValue, int& start, int& end, int& value);
    void FillDispensersCocktails();
    void FillDispensersPourStyles();
    void FillDispensersButtonGroups();
    // After an edit of `list`, once it is committed: the page entry again, the lists refilled,
    // and `list` back on the cell the user was on.
    void QueueDispensersListRefill(Grid* list);
    // A write of an edit of `list`, or the load that reads it back: true when it succeeded; else
    // the box, the edit refused and the page filled again from what the tables hold.
    bool DispensersListWritten(Grid* list, int result, bool& valid);
    RecipeRecord* SelectedDispensersCocktail();

    SystemModel& model_;
    CustomerTables& tables_;
    Navigator& nav_;
    SetupTab& setupTab_;
    NodeEditor& nodeEditor_;
    SetupPrintouts& printouts_;
    NodeColumn nodes_;

    int32_t dispensersGridRow = -1;
    int32_t dispensersGridCol = -1;
    uint8_t keepDispensersGridColumn = 0;
    uint8_t dispensersButtonClick = 0;
    int32_t dispensersSolenoid = 0;     // the Solenoids list's remembered solenoid
    bool dispensersWriteFailed = false; // the last assignment's write failed: a range stops
    int32_t dispensersCocktailId = 0;   // the lists' remembered ids
    int32_t dispensersPourStyleId = 0;
    int32_t dispensersButtonGroupId = 0;
    std::vector<IngredientChoice> ingredientChoices{}; // the open drop-down's items
};
