// The Online page's commands that write the setup to PODs or clear them: the per-POD updates
// and tally clears of the data views, and the Write to PODs panel, whose commands work on the
// chosen PODs of all systems through one loop.
#include "app/ui/MainUnit.h"
#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/SelectNodesUnit.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Replaces each command's own tooltip while the Customer Support view is on.
const char* const kCustomerSupportTip =
    "Not available in the Customer Support view: the Online pages stay offline.";
// Shown when a single-POD write is refused because the POD has no valid POP.
const char* const kNoValidPopText =
    "This POD is not connected to a valid POP, so its station information cannot be written.";
constexpr int kAllButtons = 256; // the worker clips it to the POD's buttons

// The number in an edit; 1 when it holds none.
int EditNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? v : 1;
}

// Connects the shared bulk loop to this window. Closing, opening and each operation go through the
// gateway. LinkUp first hides the setup error, then waits for the worker to be ready.
class MainBulkHost : public BulkLoopHost {
public:
    explicit MainBulkHost(TMainForm& form) : form_(form) {}
    void CloseCommLink() override { form_.gateway().CloseCommLink(); }
    int OpenCommLink(int32_t port, int32_t baudRate) override { return form_.gateway().OpenCommLink(port, baudRate); }
    bool LinkUp() override
    {
        form_.gateway().HideSetupConnectError();
        return form_.gateway().WaitForLinkReady();
    }
    int32_t RunCommOperation(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops) override
    {
        // Bulk operations pass no word selection (0) and a null final argument.
        return form_.gateway().RunCommOperation(system, node, first, count, ops, 0, nullptr);
    }
    void LoadSystemNodeArrays(int system) override { form_.LoadSystemNodeArrays(system); }
    void ShowStatusText(const QString& text) override { form_.SetStatusPanelText(1, text); }
    // True once a move to the system setup has been asked for; the loop then keeps the link
    // closed.
    bool KeepLinkClosed() override { return form_.goToSystemSetup; }

private:
    TMainForm& form_;
};

} // namespace

// ---- The Write to PODs panel --------------------------------------------------------------------

void TMainForm::BuildOnlineBulkCommands()
{
    // The panel holds, top to bottom, the pattern group, the station information group and the
    // Clear Memory button.
    QWidget* panel = PanelOnlineWriteToPODs;
    auto* l = new QVBoxLayout(panel);

    GroupBoxWriteSpecificPourTimes = new QGroupBox("Write Specific Pour Times", panel);
    GroupBoxWriteSpecificPourTimes->setObjectName("GroupBoxWriteSpecificPourTimes");
    {
        auto* g = new QHBoxLayout(GroupBoxWriteSpecificPourTimes);
        auto* form = new QFormLayout;
        EditOnlineWritePODsStartButton = new QLineEdit(GroupBoxWriteSpecificPourTimes);
        EditOnlineWritePODsStartButton->setObjectName("EditOnlineWritePODsStartButton");
        EditOnlineWritePODsEndButton = new QLineEdit(GroupBoxWriteSpecificPourTimes);
        EditOnlineWritePODsEndButton->setObjectName("EditOnlineWritePODsEndButton");
        for (QLineEdit* e : {EditOnlineWritePODsStartButton, EditOnlineWritePODsEndButton})
            e->setMaximumWidth(70);
        form->addRow("Start Button", EditOnlineWritePODsStartButton);
        form->addRow("End Button", EditOnlineWritePODsEndButton);
        connect(EditOnlineWritePODsEndButton, &QLineEdit::editingFinished, this,
                [this] { EditOnlineWritePODsEndButtonExit(); });
        g->addLayout(form);

        // Column 0 and row 0 are headers: PS1 to PS3 run across, and items A onward run down.
        // Cells are addressed as (column, row).
        Grid* grid = new Grid(4, 6, GroupBoxWriteSpecificPourTimes);
        AdvStringGridOnlineWritePODsPourTimes = grid;
        grid->setObjectName("AdvStringGridOnlineWritePODsPourTimes");
        grid->SetFixedRows(1);
        grid->SetFixedCols(1);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        const QStringList sizes{"PS1", "PS2", "PS3"};
        for (int j = 0; j < 3; ++j)
            grid->SetCells(j + 1, 0, sizes[j]);
        for (int k = 0; k < kItemsPerButton; ++k)
            grid->SetCells(0, k + 1, QString(QChar('A' + k)));
        const int rowHeight = grid->fontMetrics().height() + 6;
        grid->verticalHeader()->setDefaultSectionSize(rowHeight);
        // The three pour sizes share the width; a typed time widens none of them.
        FitColumnsToText(grid, {1, 2, 3});
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The width is a 30 px header column, three 64 px size columns and both frames; with a 1
        // px frame that gives 224 px. The height is six rows.
        grid->setFixedSize(30 + 3 * 64 + 2 * grid->frameWidth(), 6 * rowHeight + 2 * grid->frameWidth());
        grid->setToolTip("Pour times in device units (0 to 65535); empty cells of item A leave that pour size out.");
        // Only values PatternCellValid accepts are stored, and they are stored trimmed.
        grid->onCellValidate = [](int, int, QString& value, bool& valid) {
            valid = PatternCellValid(value);
            if (valid)
                value = value.trimmed();
        };
        g->addWidget(grid);

        ButtonOnlineWritePattern = new QPushButton("Write Pattern to POD(s)", GroupBoxWriteSpecificPourTimes);
        ButtonOnlineWritePattern->setObjectName("ButtonOnlineWritePattern");
        connect(ButtonOnlineWritePattern, &QPushButton::clicked, this, [this] { ButtonOnlineWritePatternClick(); });
        g->addWidget(ButtonOnlineWritePattern, 0, Qt::AlignBottom);
        g->addStretch(1);
    }
    l->addWidget(GroupBoxWriteSpecificPourTimes);

    GroupBoxStationInformation = new QGroupBox("Write Station Information", panel);
    GroupBoxStationInformation->setObjectName("GroupBoxStationInformation");
    {
        auto* g = new QHBoxLayout(GroupBoxStationInformation);
        // The references bind to the member pointers, so the loop below fills the members
        // themselves. Every box starts checked, and toggling one re-evaluates which commands are
        // enabled.
        struct Box {
            QCheckBox*& box;
            const char* name;
            const char* caption;
        } boxes[] = {{CheckBoxOnlineWritePODsPourTimes, "CheckBoxOnlineWritePODsPourTimes", "Pour Times"},
                     {CheckBoxOnlineWritePODsValveConnects, "CheckBoxOnlineWritePODsValveConnects", "Valve Connects"},
                     {CheckBoxOnlineWritePODsPLUs, "CheckBoxOnlineWritePODsPLUs", "PLUs && Offsets"}};
        for (Box& b : boxes) {
            b.box = new QCheckBox(b.caption, GroupBoxStationInformation);
            b.box->setObjectName(b.name);
            b.box->setChecked(true);
            connect(b.box, &QCheckBox::toggled, this, [this] { UpdateOnlineWriteCommands(); });
            g->addWidget(b.box);
        }
        ButtonOnlineWriteStationInfo =
            new QPushButton("Write Station Information to POD(s)", GroupBoxStationInformation);
        ButtonOnlineWriteStationInfo->setObjectName("ButtonOnlineWriteStationInfo");
        connect(ButtonOnlineWriteStationInfo, &QPushButton::clicked, this,
                [this] { ButtonOnlineWriteStationInfoClick(); });
        g->addSpacing(12);
        g->addWidget(ButtonOnlineWriteStationInfo);
        g->addStretch(1);
    }
    l->addWidget(GroupBoxStationInformation);

    ButtonOnlineClearMemory = new QPushButton("Clear Memory for POD(s)", panel);
    ButtonOnlineClearMemory->setObjectName("ButtonOnlineClearMemory");
    connect(ButtonOnlineClearMemory, &QPushButton::clicked, this, [this] { ButtonOnlineClearMemoryClick(); });
    l->addWidget(ButtonOnlineClearMemory, 0, Qt::AlignLeft);
    l->addStretch(1);

    // These data-view buttons are not created here; they must already exist when this runs, or the
    // connections fail.
    connect(ButtonOnlineSyncValveConnects, &QPushButton::clicked, this,
            [this] { ButtonOnlineSyncValveConnectsClick(); });
    connect(ButtonOnlineSyncPLUs, &QPushButton::clicked, this, [this] { ButtonOnlineSyncPLUsClick(); });
    connect(ButtonOnlineClearTallies, &QPushButton::clicked, this, [this] { ButtonOnlineClearTalliesClick(); });
    connect(ButtonOnlineClearAllTallies, &QPushButton::clicked, this, [this] { ButtonOnlineClearAllTalliesClick(); });
    // Sets the starting enabled state and tooltips of every command.
    UpdateOnlineWriteCommands();
}

// Enables each Online write and import command from the view, the selected POD and the
// station-part boxes, and swaps tooltips for the Customer Support view.
void TMainForm::UpdateOnlineWriteCommands()
{
    // In the Customer Support view no link is opened, so nothing could reach a node.
    const bool allowed = viewType != viewTypeCustomerSupport;
    const bool pod = selectedPod >= 0;
    const bool anyPart = CheckBoxOnlineWritePODsPourTimes->isChecked() ||
                         CheckBoxOnlineWritePODsValveConnects->isChecked() || CheckBoxOnlineWritePODsPLUs->isChecked();
    // The per-POD sync and tally commands need a selected POD. Station information needs at least
    // one part checked. The rest need only a view that allows links.
    const struct {
        QPushButton* button;
        bool ready;
    } commands[] = {
        {ButtonOnlineSyncStatus, true},
        {ButtonOnlineSyncPLUs, pod},
        {ButtonOnlineSyncValveConnects, pod},
        {ButtonOnlineClearTallies, pod},
        {ButtonOnlineClearAllTallies, true},
        {ButtonOnlineWritePattern, true},
        {ButtonOnlineWriteStationInfo, anyPart},
        {ButtonOnlineClearMemory, true},
        {ButtonReadPourTimesFromPOD, true},
        {ButtonReadValveConnectsFromPOD, true},
    };
    for (const auto& c : commands) {
        c.button->setEnabled(allowed && c.ready);
        // A button's own tip comes back when the view allows the command again.
        if (!c.button->property("ownToolTip").isValid())
            c.button->setProperty("ownToolTip", c.button->toolTip());
        c.button->setToolTip(allowed ? c.button->property("ownToolTip").toString() : QString(kCustomerSupportTip));
    }
}

// ---- The per-system loop ------------------------------------------------------------------------

BulkLoopReport TMainForm::RunOnlineBulkLoop(const NodeSelection& selection, const BulkLoopOptions& options,
                                            const BulkPodStep& perPod, const std::function<void()>& closingSteps,
                                            const QString& caption, const QString& heading)
{
    // A close asked for meanwhile is carried out once the current system's link is back.
    ModalOperation modal(this);
    // The flag is cleared for the run, so that only a request made during the run leads to the
    // setup afterwards. Otherwise the earlier value is put back.
    const bool setupAskedBefore = goToSystemSetup;
    goToSystemSetup = false;
    onlineBulkRunning = true;
    // Held in an optional so the batch ends through reset() before the summary box, not at the end
    // of the function.
    std::optional<RequestGateway::Batch> batch(std::in_place, gateway());
    MainBulkHost host(*this);
    const BulkLoopReport report = RunBulkLoop(*this, *this, host, selection, options, perPod, closingSteps);
    batch.reset();
    onlineBulkRunning = false;
    // Repaints the node grid, which may mark nodes differently while a bulk run is on.
    AdvStringGridOnlineNodes->viewport()->update();
    const QString summary = BulkLoopSummaryText(report, heading);
    if (!summary.isEmpty())
        ShowMessageBox(summary, caption, MessageButtons::Ok, MessageIcon::Warning);
    if (goToSystemSetup)
        gateway().GoToSystemSetup();
    else
        goToSystemSetup = setupAskedBefore;
    return report;
}

// ---- Per-POD commands ---------------------------------------------------------------------------

namespace {

// The selected POD when it is a POD on the page, else -1.
int SelectedOnlinePod(const TMainForm& f)
{
    // The slot type is checked in activeSystems, so the stored or the live copy is used, whichever
    // the mode shows.
    const int pod = f.selectedPod;
    if (!SystemModel::IsWorkingNode(pod) || !SystemModel::IsValidSystem(f.currentSystem) ||
        f.activeSystems[f.currentSystem].nodeSlots[pod].type != kNodePod)
        return -1;
    return pod;
}

// The link of the Online page, opened again when a failure or a cancel closed it.
bool OnlineLinkOpen(TMainForm& f)
{
    // A running worker counts as an open link. Otherwise the current system's stored port and baud
    // rate are opened, and the worker must report ready.
    if (f.gateway().commThread)
        return true;
    const SystemRecord& s = f.systems[f.currentSystem];
    return f.gateway().OpenCommLink(s.comPort, s.baudRate) == 0 && f.gateway().WaitForLinkReady();
}

// The confirmed write of one table of the selected POD's image, built with the POD's own POP;
// a POD without one is refused, as an image that cannot be built must not be sent. True when
// the write was confirmed; `result` is then the transfer's (0 done, -1 no link).
bool SyncSelectedPod(TMainForm& f, uint32_t op, int32_t& result)
{
    // Stays -1 when the link cannot be opened; the call still counts as confirmed.
    result = -1;
    const int pod = SelectedOnlinePod(f);
    if (pod < 0 || f.onlineBulkRunning || f.viewType == viewTypeCustomerSupport)
        return false;
    const int pop = ValidConnectedPop(f, f.currentSystem, pod);
    if (pop < 0) {
        ShowMessageBox(kNoValidPopText, "Write to POD", MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    if (!SynchronizeForm || ShowModalDialog(SynchronizeForm) != QDialog::Accepted)
        return false;
    // The POD's own POP is swapped in only while the image is built, then the user's selection is
    // put back.
    const int selected = f.selectedPop;
    f.selectedPop = pop;
    f.BuildStationImage();
    f.selectedPop = selected;
    // A link that fails to open still returns true: callers empty their grids but report no
    // success.
    if (OnlineLinkOpen(f))
        result = f.RunOnlineOperation(pod, 0, kAllButtons, op);
    return true;
}

} // namespace

void TMainForm::ButtonOnlineSyncValveConnectsClick()
{
    int32_t result = -1;
    if (!SyncSelectedPod(*this, commOpWriteValveConnects, result))
        return;
    // The grids are emptied after every confirmed attempt, so they show nothing until the next
    // read.
    EmptyOnlineGrids({AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2});
    if (result == 0)
        TellOperationDone(QStringLiteral("Valve connects written to POD %1.").arg(selectedPod + 1));
}

void TMainForm::ButtonOnlineSyncPLUsClick()
{
    int32_t result = -1;
    if (!SyncSelectedPod(*this, commOpWritePLUs, result))
        return;
    EmptyOnlineGrids({AdvStringGridOnlinePLU1, AdvStringGridOnlinePLU2});
    // The offset edits are cleared and made read-only like the emptied PLU grids.
    for (QLineEdit* e : {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump})
        e->clear();
    SetPLUEditsReadOnly();
    if (result == 0)
        TellOperationDone(QStringLiteral("PLUs and offsets written to POD %1.").arg(selectedPod + 1));
}

void TMainForm::ButtonOnlineClearTalliesClick()
{
    const int pod = SelectedOnlinePod(*this);
    if (pod < 0 || onlineBulkRunning || viewType == viewTypeCustomerSupport)
        return;
    int32_t result = -1;
    if (OnlineLinkOpen(*this))
        result = RunOnlineOperation(pod, 0, kAllButtons, commOpClearTallies);
    // The tally grids are emptied even when the link could not be opened.
    EmptyOnlineGrids({AdvStringGridOnlineNumPours1, AdvStringGridOnlineNumPours2});
    if (result == 0)
        TellOperationDone(QStringLiteral("Tallies cleared on POD %1.").arg(pod + 1));
}

void TMainForm::ButtonOnlineClearAllTalliesClick()
{
    if (onlineBulkRunning || viewType == viewTypeCustomerSupport)
        return;
    int32_t result = -1;
    if (OnlineLinkOpen(*this))
        result = RunOnlineOperation(-1, 0, kAllButtons, commOpClearTallies);
    EmptyOnlineGrids({AdvStringGridOnlineNumPours1, AdvStringGridOnlineNumPours2});
    if (result == 0)
        TellOperationDone(QStringLiteral("Tallies cleared on every POD of system %1.").arg(QChar('A' + currentSystem)));
}

// ---- Write Pattern ------------------------------------------------------------------------------

void TMainForm::EditOnlineWritePODsEndButtonExit()
{
    // The end button is clipped to the POD's live output count. For example, 12 typed for a POD
    // with 8 outputs becomes 8. The live slot type is checked again because SelectedOnlinePod
    // looked at the active copy.
    const int pod = SelectedOnlinePod(*this);
    if (pod < 0 || liveSystems[currentSystem].nodeSlots[pod].type != kNodePod)
        return;
    const int count = liveSystems[currentSystem].nodes[pod].outputCount;
    if (EditNumber(EditOnlineWritePODsEndButton) > count)
        EditOnlineWritePODsEndButton->setText(QString::number(count));
}

void TMainForm::ButtonOnlineWritePatternClick()
{
    if (onlineBulkRunning || viewType == viewTypeCustomerSupport)
        return;
    // Commits a cell still being edited, so its value is part of the pattern.
    AdvStringGridOnlineWritePODsPourTimes->CommitEditor();
    // One-based edits become zero-based: 3 and 5 give buttons 2 to 4. Empty edits give 0 to 0, and
    // a start of "0" gives -1, which is rejected.
    const int start = EditNumber(EditOnlineWritePODsStartButton) - 1;
    const int end = EditNumber(EditOnlineWritePODsEndButton) - 1;
    if (start < 0 || end < start)
        return;
    Grid* grid = AdvStringGridOnlineWritePODsPourTimes;
    const PourTimePattern pattern = PatternFromCells([grid](int k, int j) { return grid->Cells(j + 1, k + 1); });
    if (PatternIsEmpty(pattern)) {
        ShowMessageBox("The pattern is empty: enter at least one pour time.", "Write Pattern", MessageButtons::Ok,
                       MessageIcon::Warning);
        return;
    }
    const uint8_t words = PatternWordSelect(pattern);
    NodeSelection chosen;
    if (!ChooseNodes("Please select the nodes you would like to write these pour times to.", nodeFilterPod, chosen))
        return;
    // The mode is read once, so the whole run writes to the same copy.
    const bool live = liveDataMode != 0;
    auto perPod = [&](int s, int pod, BulkPodNote& note) -> int32_t {
        BuildStationImage();
        int first = 0, last = 0;
        // The range is clipped to the POD's live outputs. A POD with none in range is noted as
        // skipped and returns 0, so it does not count as failed.
        if (!PatternButtonRange(start, end, liveSystems[s].nodes[pod].outputCount, first, last)) {
            note.skipped = "it has no buttons in that range.";
            return 0;
        }
        // Live Data Mode writes into the live copy and uses the live write operation; otherwise
        // the stored setup is written.
        NodeRecord& target = live ? liveSystems[s].nodes[pod] : systems[s].nodes[pod];
        // In Live Data Mode the POD has no database behind it: what the pattern leaves empty
        // goes back as the POD holds it now, not as the live copy last saw it.
        if (live && PatternSendsEmptyCells(pattern, words)) {
            // Reads just the clipped range: first 2 and last 4 read 3 buttons.
            const int32_t read =
                gateway().RunCommOperation(s, pod, first, last - first + 1, commOpReadPourTimes, words, nullptr);
            if (read != 0)
                return read;
        }
        ApplyPattern(pattern, words, first, last, target, live);
        const int32_t r = gateway().RunCommOperation(s, pod, first, last - first + 1,
                                           live ? commOpWritePourTimesFromOnline : commOpWritePourTimes, words, nullptr);
        // Bases are taken only after a write that succeeded. The image is then rebuilt either way.
        if (r == 0)
            TakePatternBases(*this, *this, s, pod, first, last, target, words);
        BuildStationImage();
        return r;
    };
    const BulkLoopReport report =
        RunOnlineBulkLoop(chosen, BulkLoopOptions{}, perPod,
                          [this] {
                              // Once after all systems: the pour time grids are emptied and the
                              // times saved.
                              EmptyOnlineGrids({AdvStringGridOnlinePourTimes1, AdvStringGridOnlinePourTimes2});
                              SavePourTimes();
                          },
                          "Write Pattern", "The pattern was not written to these PODs:");
    TellOperationDone(BulkLoopDoneText(report, "Pour time pattern written to %1."));
}

// ---- Write Station Information --------------------------------------------------------------------

void TMainForm::ButtonOnlineWriteStationInfoClick()
{
    if (onlineBulkRunning || viewType == viewTypeCustomerSupport)
        return;
    const bool times = CheckBoxOnlineWritePODsPourTimes->isChecked();
    const bool valves = CheckBoxOnlineWritePODsValveConnects->isChecked();
    const bool plus = CheckBoxOnlineWritePODsPLUs->isChecked();
    if (!times && !valves && !plus)
        return;
    NodeSelection chosen;
    if (!ChooseNodes("Please select the nodes you would like to write station information to.", nodeFilterPod, chosen))
        return;
    auto perPod = [&](int s, int pod, BulkPodNote&) -> int32_t {
        // The bases are copied first, so a failed pour time write can restore them.
        int32_t kept[kMaxOutputs];
        std::memcpy(kept, basePourTimes[s][pod], sizeof kept);
        if (times)
            GiveDefaultBases(*this, *this, s, pod);
        // The pour times written are the image's, so that the POD holds what the compare expects.
        BuildStationImage();
        int32_t failed = 0;
        // A part is skipped when it is unwanted or after a cancel. The grids of each attempted
        // part are emptied. The first failure is kept, but a later cancel replaces it. For
        // example, valves fail with an error, PLUs are then cancelled, and the POD reports the
        // cancel.
        auto write = [&](bool wanted, uint32_t op, std::initializer_list<Grid*> grids) {
            if (!wanted || failed == commWaitCancelled)
                return;
            const int32_t r = gateway().RunCommOperation(s, pod, 0, kAllButtons, op, 0, nullptr);
            EmptyOnlineGrids(grids);
            if (r != 0 && (failed == 0 || r == commWaitCancelled))
                failed = r;
        };
        write(times, commOpWritePourTimes, {AdvStringGridOnlinePourTimes1, AdvStringGridOnlinePourTimes2});
        // A failed pour time write puts the old bases back and rebuilds the image before the other
        // parts are written.
        if (times && failed != 0) {
            std::memcpy(basePourTimes[s][pod], kept, sizeof kept);
            BuildStationImage();
        }
        write(valves, commOpWriteValveConnects, {AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2});
        write(plus, commOpWritePLUs, {AdvStringGridOnlinePLU1, AdvStringGridOnlinePLU2});
        return failed;
    };
    const BulkLoopReport report =
        RunOnlineBulkLoop(chosen, BulkLoopOptions{}, perPod,
                          [this, times] {
                              // Pour times are saved only when that part was chosen.
                              if (times)
                                  SavePourTimes();
                          },
                          "Write Station Information", "The station information was not written to these PODs:");
    TellOperationDone(BulkLoopDoneText(report, "Station information written to %1."));
}

// ---- Clear Memory ----------------------------------------------------------------------------------

void TMainForm::ButtonOnlineClearMemoryClick()
{
    if (onlineBulkRunning || viewType == viewTypeCustomerSupport)
        return;
    NodeSelection chosen;
    if (!ChooseNodes("Please select the nodes you would like to clear.", nodeFilterPod, chosen))
        return;
    // Any answer but Yes ends the command before the loop starts.
    if (ShowMessageBox("All POD data for the selected nodes will be lost!\r\n\r\nAre you sure you want to clear the "
                       "data for all of the selected nodes?",
                       "Clear data?", MessageButtons::YesNo, MessageIcon::Warning) != mrYes)
        return;
    BulkLoopOptions options;
    // The clear sends no image: the tables are not needed, and a POD without a POP is cleared too.
    options.loadNodeTables = false;
    options.requireValidPop = false;
    const BulkLoopReport report = RunOnlineBulkLoop(
        chosen, options,
        [this](int s, int pod, BulkPodNote&) {
            // The clear sends no range: first and count are both 0.
            return gateway().RunCommOperation(s, pod, 0, 0, commOpClearMemory, 0, nullptr);
        },
        {},
        "Clear Memory", "These PODs were not cleared:");
    TellOperationDone(BulkLoopDoneText(report, "Memory cleared on %1."));
}
