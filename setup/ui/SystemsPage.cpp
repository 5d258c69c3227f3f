// The CCP / System panel: the systems in use, their controllers, ports and baud rates, the
// Black Box, and the unit of measurement. Nothing is stored until the panel is left.
#include "setup/ui/SystemsPage.h"

#include "link/ui/RequestGateway.h"
#include "platform/Cp1252.h"
#include "platform/ui/AlertText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Column indices of the systems grid; `systemsColumns` is the column count, sizing both the grid
// and its header array. Row 0 holds the headers and row r holds system r-1.
enum SystemsColumn { colSystem, colName, colCcpNode, colPort, colBaud, colBlackBox, systemsColumns };

// The choices of the Baud Rate drop-down; the cell keeps the chosen text, which is what
// SystemsGridRowAt later reads.
const QStringList kBaudRates = {"2400", "4800", "115200"};
// The base text of the connection error; ShowConnectError adds the gateway's port cause on a
// second line when it has one.
const char kSetupErrorMessage[] =
    "Please make sure the unit is connected and you have selected the correct CCP Baud Rate and Serial Port above.";

} // namespace

SystemsPage::SystemsPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, RequestGateway& gateway, Navigator& nav)
    : Panel("PanelSetupCCPSystem", tab), workspace_(workspace), model_(workspace.model), tables_(workspace.tables),
      gateway_(gateway), nav_(nav)
{
    // The panel starts hidden; the two hooks route entering and leaving it to the Enter and Exit
    // handlers below.
    hide();
    onEnter = [this] { PanelSetupCCPSystemEnter(); };
    onExit = [this] { PanelSetupCCPSystemExit(); };
    pages->addWidget(this);
    Build();
}

void SystemsPage::Build()
{
    QWidget* panel = this;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 4);

    LabelSetupCCPSystemTitle = new QLabel("CCP / System", panel);
    LabelSetupCCPSystemTitle->setObjectName("LabelSetupCCPSystemTitle");
    QFont titleFont = LabelSetupCCPSystemTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    LabelSetupCCPSystemTitle->setFont(titleFont);
    layout->addWidget(LabelSetupCCPSystemTitle);

    auto* settings = new QGridLayout;
    settings->setHorizontalSpacing(10);
    // "1" is only the text before the first entry; PanelSetupCCPSystemEnter replaces it with the
    // model's count.
    NumberOfCCPsEdit = new QLineEdit("1", panel);
    NumberOfCCPsEdit->setObjectName("NumberOfCCPsEdit");
    NumberOfCCPsEdit->setMaxLength(3);
    NumberOfCCPsEdit->setMaximumWidth(60);
    // The count takes effect when the edit is committed: typing "12" must not pass through a
    // grid of one row, which would lose the edits of the other rows.
    connect(NumberOfCCPsEdit, &QLineEdit::editingFinished, this, [this] {
        NumberOfCCPsEditChange();
        NumberOfCCPsEditExit();
    });
    MeasurementComboBox = new QComboBox(panel);
    MeasurementComboBox->setObjectName("MeasurementComboBox");
    MeasurementComboBox->addItems({"Ounces (oz.)", "Milliliters (ml.)"});
    // Both combo boxes call an empty handler; their indices are only read when the panel is left.
    connect(MeasurementComboBox, &QComboBox::activated, this, [this](int) { MeasurementComboBoxChange(); });
    MeasurementSystemComboBox = new QComboBox(panel);
    MeasurementSystemComboBox->setObjectName("MeasurementSystemComboBox");
    MeasurementSystemComboBox->addItems({"U.S.", "Imperial (British)"});
    connect(MeasurementSystemComboBox, &QComboBox::activated, this, [this](int) { MeasurementComboBoxChange(); });
    // Each setting puts its caption, with the control as buddy, in column 0 and the control
    // left-aligned in column 1. Column 2 takes the spare width, so the controls keep their own
    // sizes.
    auto addSetting = [&](int r, const char* caption, QWidget* control) {
        auto* label = new QLabel(caption, panel);
        label->setBuddy(control);
        settings->addWidget(label, r, 0);
        settings->addWidget(control, r, 1, Qt::AlignLeft);
    };
    addSetting(0, "Number of CCPs", NumberOfCCPsEdit);
    addSetting(1, "Unit of Measurement", MeasurementComboBox);
    addSetting(2, "Measurement System:", MeasurementSystemComboBox);
    settings->setColumnStretch(2, 1);
    layout->addLayout(settings);

    StaticTextSetupErrorMessageTitle = MakeAlertText(panel, "StaticTextSetupErrorMessageTitle", "Unable to connect to CCP!");
    layout->addWidget(StaticTextSetupErrorMessageTitle);

    // Two rows to begin with, the header and one system; PanelSetupCCPSystemEnter resizes it to
    // the model's count.
    Grid* grid = AdvStringGridSetupSystems = new Grid(systemsColumns, 2, panel);
    grid->setObjectName("AdvStringGridSetupSystems");
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    const char* headers[systemsColumns] = {"System", "Name", "CCP Node #", "Serial Port", "Baud Rate", "Black Box?"};
    for (int c = 0; c < systemsColumns; ++c)
        grid->SetCells(c, 0, headers[c]);
    FitColumnsToText(grid, {1});
    // Tall enough for six default rows, the header and five systems, before any scrolling.
    grid->setMinimumHeight(6 * grid->verticalHeader()->defaultSectionSize());
    grid->onCanEditCell = [this](int c, int r, bool& can) { AdvStringGridSetupSystemsCanEditCell(c, r, can); };
    grid->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridSetupSystemsSelectCell(c, r, can); };
    grid->onGetEditorType = [this](int c, int r, Grid::EditorType& t) { AdvStringGridSetupSystemsGetEditorType(c, r, t); };
    grid->onCellValidate = [this](int c, int r, QString& v, bool& ok) { AdvStringGridSetupSystemsCellValidate(c, r, v, ok); };
    grid->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) { AdvStringGridSetupSystemsGetCellColor(c, r, colors); };
    grid->onCheckBoxClick = [this](int c, int r, bool on) { AdvStringGridSetupSystemsCheckBoxClick(c, r, on); };
    grid->onComboChange = [this](int c, int r, int i) { AdvStringGridSetupSystemsComboObjectChange(c, r, i); };
    layout->addWidget(grid, 1);

    CheckBoxSelectInvalidPorts = new QCheckBox("Allow selecting serial ports not on this system", panel);
    CheckBoxSelectInvalidPorts->setObjectName("CheckBoxSelectInvalidPorts");
    layout->addWidget(CheckBoxSelectInvalidPorts);

    StaticTextSetupPortHelp = new QLabel(panel);
    StaticTextSetupPortHelp->setObjectName("StaticTextSetupPortHelp");
    StaticTextSetupPortHelp->setWordWrap(true);
    StaticTextSetupPortHelp->setTextFormat(Qt::PlainText);
    layout->addWidget(StaticTextSetupPortHelp);

    StaticTextSetupErrorMessage = MakeAlertText(panel, "StaticTextSetupErrorMessage", kSetupErrorMessage);
    // The cause names a device path and "<device>", which must not be read as markup.
    StaticTextSetupErrorMessage->setTextFormat(Qt::PlainText);
    layout->addWidget(StaticTextSetupErrorMessage);
    // The error texts follow the gateway's signal, and the call after it applies the current state
    // at once, so an error raised before the panel was built still shows.
    connect(&gateway_, &RequestGateway::setupConnectErrorChanged, this, [this](bool shown) { ShowConnectError(shown); });
    ShowConnectError(gateway_.SetupConnectErrorShown());
}

void SystemsPage::ShowConnectError(bool shown)
{
    // The cause is read again on every change. With an empty cause only the base text is shown;
    // otherwise the cause follows it on its own line.
    const QString& cause = gateway_.PortOpenCause();
    StaticTextSetupErrorMessage->setText(cause.isEmpty() ? QString(kSetupErrorMessage)
                                                         : QString(kSetupErrorMessage) + "\n" + cause);
    StaticTextSetupErrorMessageTitle->setVisible(shown);
    StaticTextSetupErrorMessage->setVisible(shown);
}

void SystemsPage::PanelSetupCCPSystemEnter()
{
    // The flag is cleared even when EnterPanelPage refuses; in that case nothing on the panel is
    // refilled.
    model_.goToSystemSetup = false;
    if (!nav_.EnterPanelPage(90))
        return;
    // Port presence is read again on every entry, so the grid colours and marks ports as they are
    // now.
    FillComPortPresence(comPortPresent, workspace_.iniFileName());
    StaticTextSetupPortHelp->setText(
        QStringLiteral("COM n is the device /dev/ttyS<n-1>, unless a line COM<n>=<device> in section [Ports] of %1 "
                       "names another one (a USB adapter, for instance /dev/ttyUSB0). Ports marked * are not on this "
                       "computer. To use a port, your user must be in the device's group (usually dialout).")
            .arg(workspace_.iniFileName()));

    NumberOfCCPsEdit->setText(QString::number(model_.numberOfCCPs));
    {
        // Blockers keep these programmatic changes quiet. A stored value past the list's end gives
        // index -1 (nothing chosen), which the Exit handler reads as "keep the model's value".
        const QSignalBlocker a(MeasurementComboBox), b(MeasurementSystemComboBox);
        MeasurementComboBox->setCurrentIndex(model_.measurement < MeasurementComboBox->count() ? model_.measurement : -1);
        MeasurementSystemComboBox->setCurrentIndex(
            model_.measurementSystem < MeasurementSystemComboBox->count() ? model_.measurementSystem : -1);
    }

    Grid* grid = AdvStringGridSetupSystems;
    // Check boxes are removed from every existing row before the resize; FillSystemsGridRow puts
    // them back on only the Black Box rows.
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->RemoveCheckBox(colBlackBox, r);
    // Example: a count of 0 shows one system row; a count above kMaxSystems shows kMaxSystems. The
    // extra row is the header.
    const int count = std::clamp(model_.numberOfCCPs, 1, kMaxSystems);
    grid->SetRowCount(count + 1);
    for (int r = 1; r <= count; ++r)
        FillSystemsGridRow(r);
    grid->setCurrentCell(1, colName);
    grid->viewport()->update();
}

void SystemsPage::FillSystemsGridRow(int row)
{
    Grid* grid = AdvStringGridSetupSystems;
    // Row r shows system r-1; callers keep r between 1 and kMaxSystems, so the index stays inside
    // `systems`.
    const int s = row - 1;
    const SystemsGridRow data = SystemRowFromModel(model_.systems[s]);
    grid->SetCells(colSystem, row, SystemRowLabel(s));
    grid->SetCells(colName, row, data.name);
    grid->SetCells(colCcpNode, row, data.ccpNode);
    // The cell shows the port's text while Objects keeps its number; reads and comparisons use the
    // number, never the text.
    grid->SetCells(colPort, row, ComPortText(data.port, comPortPresent));
    grid->SetObjects(colPort, row, data.port);
    grid->SetCells(colBaud, row, data.baud);
    // Only the first kBlackBoxSystems systems can have a Black Box, so later rows lose any check
    // box.
    if (s < kBlackBoxSystems)
        grid->AddCheckBox(colBlackBox, row, data.blackBox);
    else
        grid->RemoveCheckBox(colBlackBox, row);
}

SystemsGridRow SystemsPage::SystemsGridRowAt(int row) const
{
    const Grid* grid = AdvStringGridSetupSystems;
    SystemsGridRow data;
    data.name = grid->Cells(colName, row);
    data.ccpNode = grid->Cells(colCcpNode, row);
    data.port = grid->Objects(colPort, row);
    data.baud = grid->Cells(colBaud, row);
    data.blackBox = grid->CheckBoxState(colBlackBox, row);
    return data;
}

void SystemsPage::NumberOfCCPsEditChange()
{
    // Text that does not parse counts as 1; anything below 2 rewrites the edit to "1". The cap at
    // kMaxSystems is applied here only to the grid; NumberOfCCPsEditExit corrects the text.
    int count = CellNumber(NumberOfCCPsEdit->text(), 1);
    if (count < 2) {
        if (NumberOfCCPsEdit->text() != "1")
            NumberOfCCPsEdit->setText("1");
        count = 1;
    }
    count = std::min(count, kMaxSystems);
    Grid* grid = AdvStringGridSetupSystems;
    const int had = grid->RowCount();
    grid->SetRowCount(count + 1);
    // Only the added rows are filled from the model. Example: with had = 3 (header and two
    // systems) and count 4, rows 3 and 4 are filled and rows 1 and 2 keep their edits. Shrinking
    // simply drops rows, and their edits are lost.
    for (int r = had; r <= count; ++r)
        FillSystemsGridRow(r);
    // Keeps the current system inside the new count, e.g. system index 5 becomes 2 when the count
    // drops to 3.
    if (model_.currentSystem >= count)
        model_.currentSystem = count - 1;
}

void SystemsPage::NumberOfCCPsEditExit()
{
    int count = CellNumber(NumberOfCCPsEdit->text(), 1);
    if (count > kMaxSystems) {
        NumberOfCCPsEdit->setText(QString::number(kMaxSystems));
        count = kMaxSystems;
    }
    // The count reaches the model as soon as the edit is committed, before the panel is left.
    model_.numberOfCCPs = std::max(count, 1);
}

void SystemsPage::AdvStringGridSetupSystemsCanEditCell(int col, int row, bool& canEdit)
{
    // The header row and System column are never editable; the Black Box cell is editable only
    // where a check box exists.
    canEdit = row > 0 && col > colSystem && (col != colBlackBox || AdvStringGridSetupSystems->HasCheckBox(col, row));
}

void SystemsPage::AdvStringGridSetupSystemsSelectCell(int col, int row, bool& canSelect)
{
    // Selection follows the same rule, so a cell that cannot be edited can never become current
    // either.
    AdvStringGridSetupSystemsCanEditCell(col, row, canSelect);
}

void SystemsPage::AdvStringGridSetupSystemsGetEditorType(int col, int, Grid::EditorType& type)
{
    Grid* grid = AdvStringGridSetupSystems;
    switch (col) {
    case colName: type = Grid::EditorType::UpperCase; break;
    case colCcpNode: type = Grid::EditorType::Numeric; break;
    case colPort: {
        // The port list is rebuilt each time the editor opens, from the ports of every row (this
        // row included) and the current state of the "not on this system" check box.
        std::vector<int> inUse;
        for (int r = 1; r < grid->RowCount(); ++r)
            inUse.push_back(grid->Objects(colPort, r));
        // Kept so that ComboObjectChange can turn the chosen index back into a port number.
        systemsPortChoices = ComPortChoices(comPortPresent, CheckBoxSelectInvalidPorts->isChecked(), inUse);
        QStringList texts;
        for (const ComPortChoice& choice : systemsPortChoices)
            texts << choice.text;
        grid->SetComboItems(texts);
        type = Grid::EditorType::ComboList;
        break;
    }
    case colBaud:
        grid->SetComboItems(kBaudRates);
        type = Grid::EditorType::ComboList;
        break;
    default: type = Grid::EditorType::None; break;
    }
}

void SystemsPage::AdvStringGridSetupSystemsComboObjectChange(int col, int row, int index)
{
    // An index outside the list, such as -1 for nothing chosen, leaves the row's port number as it
    // was.
    if (col == colPort && index >= 0 && size_t(index) < systemsPortChoices.size())
        AdvStringGridSetupSystems->SetObjects(colPort, row, systemsPortChoices[size_t(index)].port);
}

void SystemsPage::AdvStringGridSetupSystemsCellValidate(int col, int, QString& value, bool& valid)
{
    // Every validated cell marks the grid changed, even if its value is the same, so the next exit
    // stores the rows.
    systemsGridChanged = 1;
    if (col == colName) {
        // The name becomes what SystemNameBytes yields, read back from CP1252, so the cell shows
        // that converted text rather than the raw input.
        value = FromCp1252(SystemNameBytes(value));
    } else if (col == colCcpNode) {
        bool ok = false;
        // Example: "0" becomes "1" and a number above kNodesPerSystem becomes kNodesPerSystem;
        // text that is not a number is left as typed.
        const int n = value.trimmed().toInt(&ok);
        if (ok && n < 1)
            value = "1";
        else if (ok && n > kNodesPerSystem)
            value = QString::number(kNodesPerSystem);
    } else if (col == colBaud || col == colPort) {
        // A list that did not hold the cell's text opens with nothing chosen; closing it keeps the text.
        valid = !value.isEmpty();
    }
}

void SystemsPage::AdvStringGridSetupSystemsGetCellColor(int col, int row, Grid::CellColors& colors)
{
    if (col != colPort || row < 1)
        return;
    const int port = AdvStringGridSetupSystems->Objects(colPort, row);
    // Port 0 is never coloured; a positive port missing from this computer turns red.
    if (port > 0 && !IsComPortPresent(comPortPresent, port))
        colors.background = Qt::red;
}

void SystemsPage::AdvStringGridSetupSystemsCheckBoxClick(int col, int row, bool)
{
    Grid* grid = AdvStringGridSetupSystems;
    if (col != colBlackBox || !grid->HasCheckBox(col, row))
        return;
    std::vector<bool> ticks;
    // The ticks are taken from the run of check-box rows starting at row 1; KeepBlackBoxRun
    // adjusts them around the clicked system, and all of them are written back.
    for (int r = 1; r < grid->RowCount() && grid->HasCheckBox(colBlackBox, r); ++r)
        ticks.push_back(grid->CheckBoxState(colBlackBox, r));
    KeepBlackBoxRun(ticks, row - 1);
    for (size_t i = 0; i < ticks.size(); ++i)
        grid->SetCheckBoxState(colBlackBox, int(i) + 1, ticks[i]);
    grid->viewport()->update();
}

void SystemsPage::PanelSetupCCPSystemExit()
{
    Grid* grid = AdvStringGridSetupSystems;
    // The open editor is committed first, so the last typed cell counts. The count handlers then
    // run again because leaving the panel need not fire editingFinished.
    grid->CommitEditor();
    NumberOfCCPsEditChange();
    NumberOfCCPsEditExit();

    // A combo box with nothing chosen (-1) keeps the model's value.
    const int count = std::clamp(CellNumber(NumberOfCCPsEdit->text(), 1), 1, kMaxSystems);
    const int unit = MeasurementComboBox->currentIndex() >= 0 ? MeasurementComboBox->currentIndex() : model_.measurement;
    const int unitSystem =
        MeasurementSystemComboBox->currentIndex() >= 0 ? MeasurementSystemComboBox->currentIndex() : model_.measurementSystem;
    if (count != model_.numberOfCCPs || unit != model_.measurement || unitSystem != model_.measurementSystem) {
        model_.numberOfCCPs = count;
        model_.measurement = uint8_t(unit);
        model_.measurementSystem = uint8_t(unitSystem);
        systemsGridChanged = 1;
    }
    const int rows = std::min(grid->RowCount() - 1, kMaxSystems);
    // The comparison runs only while nothing is flagged yet, and only for rows within the model's
    // count; a single difference is enough.
    for (int r = 1; !systemsGridChanged && r <= rows && r - 1 < model_.numberOfCCPs; ++r)
        if (SystemRowDiffers(SystemsGridRowAt(r), model_.systems[r - 1], r - 1))
            systemsGridChanged = 1;
    if (systemsGridChanged) {
        // The rows are snapshotted before StoreSystemRow overwrites them, so a failed save can put
        // them back.
        std::vector<StoredSystemRow> kept;
        for (int r = 1; r <= rows; ++r) {
            kept.push_back(KeepSystemRow(model_.systems[r - 1]));
            StoreSystemRow(SystemsGridRowAt(r), model_.systems[r - 1], r - 1);
        }
        // The Black Box flag is captured as it stands after storing, and is restored if
        // SaveSystems fails.
        const bool blackBox = model_.blackBox;
        // The flag is cleared before the save, so a failed save leaves it clear; the next exit
        // compares the rows afresh.
        systemsGridChanged = 0;
        if (tables_.SaveSystems() != 0) {
            // The rows not stored are not kept anywhere: the model, and with it the grid and the
            // node columns, goes back to what systems.db holds (as this run had it, when the
            // file cannot be read either).
            model_.blackBox = blackBox;
            for (int r = 1; r <= rows; ++r)
                PutBackSystemRow(kept[size_t(r - 1)], model_.systems[r - 1]);
            ShowMessageBox("The systems could not be saved!", "Error saving file!", MessageButtons::Ok,
                           MessageIcon::Warning);
            // If systems.db cannot be read either, the user is told and the put-back rows remain
            // in the model.
            if (tables_.LoadSystems() != 0)
                TellFilesNotLoaded(tables_);
            // Every grid row is refilled, so the grid shows the model as it now stands.
            for (int r = 1; r < grid->RowCount(); ++r)
                FillSystemsGridRow(r);
            grid->viewport()->update();
        }
    }

    // Only a failed online switch leaves the program online here; the window's close only commits.
    if (model_.offlineMode || nav_.CommittingPendingEdit())
        return;
    // The link is reopened on each exit with the current system's port and baud rate; system 0 is
    // used when the current index is not a valid system.
    gateway_.CloseCommLink();
    const SystemRecord& system = model_.systems[SystemModel::IsValidSystem(model_.currentSystem) ? model_.currentSystem : 0];
    // A nonzero result is a failure: the half-open link is closed and the error shown.
    if (gateway_.OpenCommLink(system.comPort, system.baudRate) != 0) {
        gateway_.CloseCommLink();
        gateway_.ShowSetupConnectError();
        // The navigation under way is abandoned: the panel keeps the focus, and its tab comes
        // back once the navigation has unwound.
        nav_.RefusePanelExit();
        // The zero-delay timer lets the refused navigation unwind before the Setup tab is brought
        // back.
        QTimer::singleShot(0, this, [this] { nav_.SwitchToTab(MainTab::Setup); });
        return;
    }
    // A successful open clears any connection error left from an earlier attempt.
    gateway_.HideSetupConnectError();
}
