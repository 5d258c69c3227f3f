#pragma once
// The node dialog: adds, edits, retypes and deletes a POP or POD of the current system, and in
// its other arrangement lists the target nodes and options of a node copy.
#include "platform/ui/LazyDialog.h"

#include <QDialog>
#include <QPalette>
#include <cstdint>

class Grid;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class Workspace;
struct NodeCopyOptions;

class TSystemEditForm : public QDialog {
    Q_OBJECT
public:
    // The nodes it names and lists are those of the workspace's model.
    TSystemEditForm(QWidget* parent, const Workspace& workspace);

    uint8_t deleteRequested = 0; // "Delete Node" closed the dialog
    int32_t nodeType = 0;        // the kind of node being edited or copied: '3' POD, '4' POP

    // The dialog's two layouts: the simple one, and the advanced one with the copy options.
    // The flag is the layout; ToggleLayout switches both together.
    bool advancedLayout = false;
    void ToggleLayout() { ButtonAdvancedClick(); }
    // trunc(344 and 416 x the workspace's screenScale)
    int SimpleHeight() const;
    int AdvancedHeight() const;
    // The options panel of `nodeType` shown in the advanced layout, the other hidden, and the
    // height of the layout; what the copy arrangement shows before the dialog is.
    void ShowLayout();
    // The copy arrangement: the target list of the source slot (PODs or POPs, and empty
    // slots) in place of the node's fields, "Advanced >>" shown, then ShowLayout.
    void ArrangeForCopy(int sourceSystem, int sourceNode, char kind);
    // The copy options as the check boxes hold them, whichever layout is shown.
    NodeCopyOptions CopyOptions() const;

    QLabel* LabelMessage = nullptr;
    QLabel* LabelNode = nullptr;
    QLineEdit* EditNode = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelMaxPump = nullptr;
    QLineEdit* EditMaxPump = nullptr;
    QLabel* LabelConnectedTo = nullptr;
    QComboBox* ComboBoxConnectedTo = nullptr;
    Grid* AdvStringGridNodes = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* SelectNone1 = nullptr;
    QWidget* PanelPOPAdvanced = nullptr;
    QCheckBox* CheckBoxBrands = nullptr;
    QCheckBox* CheckBoxSizes = nullptr;
    QCheckBox* CheckBoxCosts = nullptr;
    QCheckBox* CheckBoxPumpMax = nullptr; // hidden, never read
    QWidget* PanelPODAdvanced = nullptr;
    QCheckBox* CheckBoxPumps = nullptr;
    QCheckBox* CheckBoxSolenoids = nullptr;
    QCheckBox* CheckBoxPLUs = nullptr;
    QCheckBox* CheckBoxPourStyles = nullptr;
    QCheckBox* CheckBoxPourTimes = nullptr;
    QCheckBox* CheckBoxButtonGroups = nullptr;
    QCheckBox* CheckBoxCocktails = nullptr;
    QCheckBox* CheckBoxPriceStyles = nullptr;
    QCheckBox* CheckBoxConnectedPOP = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonDeleteNode = nullptr;
    QPushButton* ButtonAdvanced = nullptr;

    // Runs before every showing (the callers call it, so that it runs for whoever answers the
    // dialog). A showing again after the zero-count question keeps what the user typed.
    void FormShow();
    bool reshowing = false;
    void ButtonDeleteNodeClick();
    void EditNodeChange();
    void ButtonAdvancedClick();
    // filter: bits 1 POD, 2 POP, 4 CCP, 8 empty; the source slot is never listed.
    void FillNodeSelectGrid(int sourceSystem, int sourceNode, int32_t filter);
    void AdvStringGridNodesGetCellColor(int col, int row, QColor& background);
    void AdvStringGridNodesClickCell(int col, int row);
    void SelectAll1Click();
    void SelectNone1Click();

private:
    const Workspace& workspace_;
};

extern LazyDialog<TSystemEditForm> SystemEditForm;

// The edit's background in the application's colour of `role`: Button greys a number the user
// may not change.
void SetEditColour(QLineEdit* edit, QPalette::ColorRole role);
