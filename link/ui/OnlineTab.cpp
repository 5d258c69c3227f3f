/*
 * Builds the widgets of TMainForm's Online tab: a hidden customer-support banner on top, a left
 * column, and beside it a stack of panels. The left column holds the system chooser, the node
 * grid, seven side buttons, Read Data and the Live Data Mode check box. Each panel is made through
 * AddPanel with the member function to run on entering it. Every grid, label and button is stored
 * in a TMainForm member and wired to a TMainForm handler through lambdas. Small local helpers make
 * headed grids, message labels, named buttons and read-only PLU edits. The System Status panel and
 * four two-grid data panels are built here, and three builder calls at the end finish the tab.
 */
#include "app/ui/MainUnit.h"
#include "platform/ui/AlertText.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The tab's show event, which the tab widget does not hand out itself.
class ShowFilter : public QObject {
public:
    // Parented to the watched object, so it is deleted together with it.
    ShowFilter(QObject* parent, std::function<void()> onShow) : QObject(parent), onShow_(std::move(onShow)) {}

protected:
    // Runs the callback on every Show event, including each time the tab is shown again, and only
    // when a callback was given.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && onShow_)
            onShow_();
        // Returning the base result, which is false, lets the Show event still reach the watched
        // widget.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onShow_;
};

// Row 0 is a fixed header row filled from the headers list, and the first fixedCols columns are
// fixed. The number of columns is always the number of headers. Row height is the grid's font
// height plus 6, so a 14-pixel font gives 20-pixel rows.
Grid* MakeGrid(QWidget* parent, const QString& name, const QStringList& headers, int rows, int fixedCols = 1)
{
    auto* grid = new Grid(int(headers.size()), rows, parent);
    grid->setObjectName(name);
    grid->SetFixedRows(1);
    grid->SetFixedCols(fixedCols);
    for (int c = 0; c < headers.size(); ++c)
        grid->SetCells(c, 0, headers[c]);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

QLabel* MakeMessage(QWidget* parent, const QString& name) { return MakeAlertText(parent, name); }

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A read-only edit whose base colour is taken from the button colour, so it looks distinct from
// editable fields; it is at most 90 pixels wide.
QLineEdit* MakePLUEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMaximumWidth(90);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
    return e;
}

} // namespace

// The panels of the Online tab: the node list and navigation on the left, the panels beside it.
void TMainForm::BuildOnlineTab()
{
    // OnlineShow runs each time the tab is shown, through the filter above, because the tab widget
    // gives no signal for that.
    Online->installEventFilter(new ShowFilter(Online, [this] { OnlineShow(); }));
    auto* outer = new QVBoxLayout(Online);
    outer->setContentsMargins(4, 4, 4, 4);
    LabelOnlineCustomerSupportMode = new QLabel("VIEWING OFFLINE IN CUSTOMER SUPPORT MODE!", Online);
    LabelOnlineCustomerSupportMode->setObjectName("LabelOnlineCustomerSupportMode");
    LabelOnlineCustomerSupportMode->setAlignment(Qt::AlignCenter);
    LabelOnlineCustomerSupportMode->setStyleSheet(
        "QLabel { background-color: #ff0000; color: #ffffff; font-weight: bold; padding: 3px; }");
    // Starts hidden and takes no room in the layout until something shows it.
    LabelOnlineCustomerSupportMode->hide();
    outer->addWidget(LabelOnlineCustomerSupportMode);

    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);
    auto* left = new QVBoxLayout;
    row->addLayout(left, 0);

    ComboBoxOnlineSystem = new QComboBox(Online);
    ComboBoxOnlineSystem->setObjectName("ComboBoxOnlineSystem");
    ComboBoxOnlineSystem->hide();
    // QComboBox::activated fires only on a user's choice, not when the index is set in code, so
    // filling the box does not run ComboBoxOnlineSystemChange.
    connect(ComboBoxOnlineSystem, &QComboBox::activated, this, [this](int) { ComboBoxOnlineSystemChange(); });
    left->addWidget(ComboBoxOnlineSystem);

    // One column, one row per node slot, and no fixed header row or column, so every row is a
    // node.
    AdvStringGridOnlineNodes = new Grid(1, kNodesPerSystem, Online);
    AdvStringGridOnlineNodes->setObjectName("AdvStringGridOnlineNodes");
    AdvStringGridOnlineNodes->SetFixedRows(0);
    AdvStringGridOnlineNodes->SetFixedCols(0);
    AdvStringGridOnlineNodes->editingEnabled = false;
    // The selected POP and POD rows carry their own colours, which a selection would cover.
    AdvStringGridOnlineNodes->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGridOnlineNodes->horizontalHeader()->hide();
    AdvStringGridOnlineNodes->verticalHeader()->hide();
    AdvStringGridOnlineNodes->verticalHeader()->setDefaultSectionSize(AdvStringGridOnlineNodes->fontMetrics().height() + 4);
    AdvStringGridOnlineNodes->setFixedWidth(220);
    // Sized to show all node rows without scrolling: each row is the font height plus 4, matching
    // the default section size set above, plus 4 pixels for the frame. With a 14-pixel font each
    // row is 18 pixels.
    AdvStringGridOnlineNodes->setFixedHeight(kNodesPerSystem * (AdvStringGridOnlineNodes->fontMetrics().height() + 4) + 4);
    // Both callbacks forward to TMainForm, which decides which rows can be chosen and how each row
    // is coloured.
    AdvStringGridOnlineNodes->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridOnlineNodesSelectCell(c, r, can); };
    AdvStringGridOnlineNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridOnlineNodesGetCellColor(c, r, colors);
    };
    left->addWidget(AdvStringGridOnlineNodes);

    // The button field is a reference to the TMainForm member, so assigning n.button in the loop
    // fills that member.
    struct Nav {
        ColorButton*& button;
        const char* name;
        const char* caption;
        void (TMainForm::*click)();
    } navs[] = {
        {ButtonOnlineSystemStatus, "ButtonOnlineSystemStatus", "System Status", &TMainForm::ButtonOnlineSystemStatusClick},
        {ButtonOnlineReadFromPODs, "ButtonOnlineReadFromPODs", "Import PODs", &TMainForm::ButtonOnlineReadFromPODsClick},
        {ButtonOnlinePLUs, "ButtonOnlinePLUs", "PLUs", &TMainForm::ButtonOnlinePLUsClick},
        {ButtonOnlinePourTimes, "ButtonOnlinePourTimes", "Pour Times", &TMainForm::ButtonOnlinePourTimesClick},
        {ButtonOnlineValveConnects, "ButtonOnlineValveConnects", "Valve Connects", &TMainForm::ButtonOnlineValveConnectsClick},
        {ButtonOnlineNumberOfPours, "ButtonOnlineNumberOfPours", "Number of Pours", &TMainForm::ButtonOnlineNumberOfPoursClick},
        {ButtonOnlineWriteToPODs, "ButtonOnlineWriteToPODs", "Write to PODs", &TMainForm::ButtonOnlineWriteToPODsClick},
    };
    for (Nav& n : navs) {
        n.button = NewSideButton(n.name, n.caption, Online);
        n.button->setMinimumHeight(26);
        // The member pointer is copied out because navs is a local array that is gone once this
        // function returns, while the lambda lives as long as the connection.
        auto click = n.click;
        connect(n.button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        left->addWidget(n.button);
    }
    ButtonOnlineRead = MakeButton(Online, "ButtonOnlineRead", "Read Data");
    ButtonOnlineRead->setMinimumHeight(30);
    connect(ButtonOnlineRead, &QPushButton::clicked, this, [this] { ButtonOnlineReadClick(); });
    left->addSpacing(8);
    left->addWidget(ButtonOnlineRead);
    // clicked is emitted for user clicks but not for setChecked, so setting the box in code does
    // not run CheckBoxLiveDataOnlyClick.
    CheckBoxLiveDataOnly = new QCheckBox("Live Data Mode", Online);
    CheckBoxLiveDataOnly->setObjectName("CheckBoxLiveDataOnly");
    connect(CheckBoxLiveDataOnly, &QCheckBox::clicked, this, [this] { CheckBoxLiveDataOnlyClick(); });
    left->addWidget(CheckBoxLiveDataOnly);
    left->addStretch(1);

    // The panels are children of the tab itself, so that showing one hides the others.
    auto* panels = new QVBoxLayout;
    row->addLayout(panels, 1);
    QWidget* panelHost = Online;

    // ---- System Status -----------------------------------------------------------------------
    PanelOnlineSystemStatus =
        AddPanel(panelHost, panels, "PanelOnlineSystemStatus", &TMainForm::PanelOnlineSystemStatusEnter);
    {
        auto* l = new QVBoxLayout(PanelOnlineSystemStatus);
        StaticTextOnlineSystemStatusMessage = MakeMessage(PanelOnlineSystemStatus, "StaticTextOnlineSystemStatusMessage");
        l->addWidget(StaticTextOnlineSystemStatusMessage);
        // The CCP grid shows one system line and cannot be edited. FitColumnsToText gets {1}, so
        // the System Name column takes the spare width.
        StringGridCCPStatus = MakeGrid(PanelOnlineSystemStatus, "StringGridCCPStatus",
                                       {"CCP #", "System Name", "Baud Rate", "Com Port"}, 1);
        StringGridCCPStatus->editingEnabled = false;
        FitColumnsToText(StringGridCCPStatus, {1});
        // Fixed at three rows of the MakeGrid row height, measured with the form's font, plus 8
        // pixels for the frame.
        StringGridCCPStatus->setFixedHeight(3 * (fontMetrics().height() + 6) + 8);
        l->addWidget(StringGridCCPStatus);
        StringGridPODStatus = MakeGrid(PanelOnlineSystemStatus, "StringGridPODStatus",
                                       {"POD #", "Station Name", "Btn Max", "LAN Err", "ECR", "Lock", "Purge", "Shift A"}, 1);
        FitColumnsToText(StringGridPODStatus, {1});
        // The POD grid gets stretch 3 and the POP grid stretch 2, so spare height is split three
        // to two between them.
        l->addWidget(StringGridPODStatus, 3);
        StringGridPOPStatus = MakeGrid(PanelOnlineSystemStatus, "StringGridPOPStatus",
                                       {"POP #", "Station Name", "Pmp Max", "LAN Err", "1st NULL", "Lock", "Delay (in ms)"}, 1);
        FitColumnsToText(StringGridPOPStatus, {1});
        l->addWidget(StringGridPOPStatus, 2);
        // Handlers are listed per grid as member function pointers, so the loop below wires both
        // grids the same way.
        struct StatusHandlers {
            Grid* grid;
            void (TMainForm::*canEdit)(int, int, bool&);
            void (TMainForm::*editor)(int, int, Grid::EditorType&);
            void (TMainForm::*select)(int, int, bool&);
            void (TMainForm::*validate)(int, int, QString&, bool&);
            void (TMainForm::*color)(int, int, Grid::CellColors&);
        } handlers[] = {
            {StringGridPODStatus, &TMainForm::StringGridPODStatusCanEditCell, &TMainForm::StringGridPODStatusGetEditorType,
             &TMainForm::StringGridPODStatusSelectCell, &TMainForm::StringGridPODStatusCellValidate,
             &TMainForm::StringGridPODStatusGetCellColor},
            {StringGridPOPStatus, &TMainForm::StringGridPOPStatusCanEditCell, &TMainForm::StringGridPOPStatusGetEditorType,
             &TMainForm::StringGridPOPStatusSelectCell, &TMainForm::StringGridPOPStatusCellValidate,
             &TMainForm::StringGridPOPStatusGetCellColor},
        };
        for (const StatusHandlers& h : handlers) {
            // Each lambda captures its own copy of the member pointer through an init-capture,
            // because the handlers table is local and does not outlive this function.
            h.grid->onCanEditCell = [this, f = h.canEdit](int c, int r, bool& v) { (this->*f)(c, r, v); };
            h.grid->onGetEditorType = [this, f = h.editor](int c, int r, Grid::EditorType& t) { (this->*f)(c, r, t); };
            h.grid->onSelectCell = [this, f = h.select](int c, int r, bool& v) { (this->*f)(c, r, v); };
            h.grid->onCellValidate = [this, f = h.validate](int c, int r, QString& s, bool& v) { (this->*f)(c, r, s, v); };
            h.grid->onGetCellColor = [this, f = h.color](int c, int r, Grid::CellColors& k) { (this->*f)(c, r, k); };
        }
        // Three columns and two rows: the first row holds Clear LAN Errors and the two ECR
        // buttons, and the second holds the status update and the two lock buttons.
        auto* commands = new QGridLayout;
        ButtonOnlineSyncStatus = MakeButton(PanelOnlineSystemStatus, "ButtonOnlineSyncStatus", "Update System A Status");
        ButtonOnlineSyncStatus->setToolTip("This will change the button max, pump max, and 1st NULL for all nodes on the "
                                           "system so that they match the database.");
        ButtonOnlineClearLANErrors = MakeButton(PanelOnlineSystemStatus, "ButtonOnlineClearLANErrors", "Clear LAN Errors");
        ButtonOnlineEnableAllECR = MakeButton(PanelOnlineSystemStatus, "ButtonOnlineEnableAllECR", "Enable All ECR");
        ButtonOnlineDisableAllECR = MakeButton(PanelOnlineSystemStatus, "ButtonOnlineDisableAllECR", "Disable All ECR");
        ButtonOnlineLockAllDispensers =
            MakeButton(PanelOnlineSystemStatus, "ButtonOnlineLockAllDispensers", "Lock All Dispensers");
        ButtonOnlineUnlockAllDispensers =
            MakeButton(PanelOnlineSystemStatus, "ButtonOnlineUnlockAllDispensers", "Unlock All Dispensers");
        commands->addWidget(ButtonOnlineClearLANErrors, 0, 0);
        commands->addWidget(ButtonOnlineEnableAllECR, 0, 1);
        commands->addWidget(ButtonOnlineDisableAllECR, 0, 2);
        commands->addWidget(ButtonOnlineSyncStatus, 1, 0);
        commands->addWidget(ButtonOnlineLockAllDispensers, 1, 1);
        commands->addWidget(ButtonOnlineUnlockAllDispensers, 1, 2);
        l->addLayout(commands);
        connect(ButtonOnlineSyncStatus, &QPushButton::clicked, this, [this] { ButtonOnlineSyncStatusClick(); });
        connect(ButtonOnlineClearLANErrors, &QPushButton::clicked, this, [this] { ButtonOnlineClearLANErrorsClick(); });
        connect(ButtonOnlineEnableAllECR, &QPushButton::clicked, this, [this] { ButtonOnlineEnableAllECRClick(); });
        connect(ButtonOnlineDisableAllECR, &QPushButton::clicked, this, [this] { ButtonOnlineDisableAllECRClick(); });
        connect(ButtonOnlineLockAllDispensers, &QPushButton::clicked, this, [this] { ButtonOnlineLockAllDispensersClick(); });
        connect(ButtonOnlineUnlockAllDispensers, &QPushButton::clicked, this,
                [this] { ButtonOnlineUnlockAllDispensersClick(); });
    }

    PanelOnlineReadFromPODs =
        AddPanel(panelHost, panels, "PanelOnlineReadFromPODs", &TMainForm::PanelOnlineReadFromPODsEnter);
    BuildImportPODsPanel();
    PanelDatabaseError = AddPanel(panelHost, panels, "PanelDatabaseError", &TMainForm::PanelOnlineReadFromPODsEnter);

    // ---- The four data views: two grids side by side, the second continuing the first --------
    auto dataPanel = [&](Panel*& panel, const char* name, void (TMainForm::*enter)(), Grid*& g1, Grid*& g2,
                         const char* n1, const char* n2, const QStringList& headers, int rows,
                         const std::vector<int>& stretch, QLabel** message, const char* messageName) {
        panel = AddPanel(panelHost, panels, name, enter);
        auto* l = new QVBoxLayout(panel);
        // No label is made when message is null; every call below passes one.
        if (message) {
            *message = MakeMessage(panel, messageName);
            l->addWidget(*message);
        }
        auto* grids = new QHBoxLayout;
        g1 = MakeGrid(panel, n1, headers, rows);
        g2 = MakeGrid(panel, n2, headers, rows);
        for (Grid* g : {g1, g2}) {
            // The name columns take the room the numbers leave.
            FitColumnsToText(g, stretch);
            g->editingEnabled = false;
            // g is captured by value so each grid passes itself, letting one colour routine know
            // which half it is drawing.
            g->onGetCellColor = [this, g](int c, int r, Grid::CellColors& k) { AdvStringGridOnlineGetCellColor(g, c, r, k); };
            grids->addWidget(g);
        }
        l->addLayout(grids, 1);
        return l;
    };
    // PLU view: 17 rows per grid, and the Item Name column takes the spare width.
    QVBoxLayout* plu = dataPanel(PanelOnlinePLUs, "PanelOnlinePLUs", &TMainForm::PanelOnlinePLUsEnter, AdvStringGridOnlinePLU1,
                                 AdvStringGridOnlinePLU2, "AdvStringGridOnlinePLU1", "AdvStringGridOnlinePLU2",
                                 {"Btn", "Item Name", "Base PLU", "Sub Offset"}, 17, {1},
                                 &StaticTextOnlinePLUMessage, "StaticTextOnlinePLUMessage");
    {
        auto* settings = new QHBoxLayout;
        struct E {
            QLineEdit*& edit;
            const char* name;
            const char* caption;
        } edits[] = {{EditOnlinePLUPS1Offset, "EditOnlinePLUPS1Offset", "PS1 Offset"},
                     {EditOnlinePLUPS2Offset, "EditOnlinePLUPS2Offset", "PS2 Offset"},
                     {EditOnlinePLUPS3Offset, "EditOnlinePLUPS3Offset", "PS3 Offset"},
                     {EditOnlinePLUECRDump, "EditOnlinePLUECRDump", "ECR Dump"}};
        // Each caption label is followed by its read-only edit, and each edit is stored in its
        // TMainForm member through the reference in the table.
        for (E& e : edits) {
            settings->addWidget(new QLabel(e.caption, PanelOnlinePLUs));
            e.edit = MakePLUEdit(PanelOnlinePLUs, e.name);
            settings->addWidget(e.edit);
        }
        settings->addStretch(1);
        // In a Qt button caption, && shows a single ampersand, because a single & would mark a
        // keyboard shortcut.
        ButtonOnlineSyncPLUs = MakeButton(PanelOnlinePLUs, "ButtonOnlineSyncPLUs", "Update POD PLUs && Offsets");
        settings->addWidget(ButtonOnlineSyncPLUs);
        plu->addLayout(settings);
    }
    // Pour times: 21 rows per grid, and both the Name and Ingredients columns take the spare
    // width.
    dataPanel(PanelOnlinePourTimes, "PanelOnlinePourTimes", &TMainForm::PanelOnlinePourTimesEnter,
              AdvStringGridOnlinePourTimes1, AdvStringGridOnlinePourTimes2, "AdvStringGridOnlinePourTimes1",
              "AdvStringGridOnlinePourTimes2", {"Btn", "Name", "Ingredients", "PS1", "PS2", "PS3"}, 21, {1, 2},
              &StaticTextOnlinePourTimesMessage, "StaticTextOnlinePourTimesMessage");
    // Valve connects: 21 rows per grid. Name and Ingredients stretch, and the returned layout puts
    // the sync button at the right below the grids.
    QVBoxLayout* valves =
        dataPanel(PanelOnlineValveConnects, "PanelOnlineValveConnects", &TMainForm::PanelOnlineValveConnectsEnter,
                  AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2,
                  "AdvStringGridOnlineValveConnects1", "AdvStringGridOnlineValveConnects2",
                  {"Btn", "Name", "Itm", "Ingredients", "AIR", "POP", "LIQ"}, 21, {1, 3},
                  &StaticTextOnlineValveConnectsMessage, "StaticTextOnlineValveConnectsMessage");
    ButtonOnlineSyncValveConnects =
        MakeButton(PanelOnlineValveConnects, "ButtonOnlineSyncValveConnects", "Update POD Valve Connects");
    valves->addWidget(ButtonOnlineSyncValveConnects, 0, Qt::AlignRight);
    // Number of pours: 17 rows per grid, and its layout gets a row of tally buttons pushed to the
    // right by a stretch.
    QVBoxLayout* pours =
        dataPanel(PanelOnlineNumberOfPours, "PanelOnlineNumberOfPours", &TMainForm::PanelOnlineNumberOfPoursEnter,
                  AdvStringGridOnlineNumPours1, AdvStringGridOnlineNumPours2, "AdvStringGridOnlineNumPours1",
                  "AdvStringGridOnlineNumPours2", {"Btn", "Item Name", "PS1", "PS2", "PS3"}, 17, {1},
                  &StaticTextOnlineNumberOfPoursMessage, "StaticTextOnlineNumberOfPoursMessage");
    {
        auto* tallies = new QHBoxLayout;
        ButtonOnlineClearTallies = MakeButton(PanelOnlineNumberOfPours, "ButtonOnlineClearTallies", "Clear Tallies for POD");
        ButtonOnlineClearAllTallies =
            MakeButton(PanelOnlineNumberOfPours, "ButtonOnlineClearAllTallies", "Clear Tallies for All System A PODs");
        tallies->addStretch(1);
        tallies->addWidget(ButtonOnlineClearTallies);
        tallies->addWidget(ButtonOnlineClearAllTallies);
        pours->addLayout(tallies);
    }

    PanelOnlineWriteToPODs =
        AddPanel(panelHost, panels, "PanelOnlineWriteToPODs", &TMainForm::PanelOnlineWriteToPODsEnter);
    // These run last, after every panel, grid and edit member above has been assigned.
    BuildOnlineBulkCommands();
    ConnectOnlineLiveEdits();
    SetPLUEditsReadOnly();
}
