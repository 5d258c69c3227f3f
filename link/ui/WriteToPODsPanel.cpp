// The Write to PODs panel of the Online tab, whose commands work on the chosen PODs of all
// model_.systems through the bulk loop.
#include "link/ui/WriteToPODsPanel.h"

#include "link/ui/ImportPODsPanel.h"
#include "link/ui/OnlineDataViews.h"
#include "link/ui/OnlinePage.h"
#include "link/ui/OnlineStatusPanel.h"
#include "link/ui/RequestGateway.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"
#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/SelectNodesUnit.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "store/ui/StoreBoxes.h"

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

// Replaces the tip of every Online command button while the Customer Support view is on;
// UpdateOnlineWriteCommands puts each button's own tip back.
const char* const kCustomerSupportTip =
    "Not available in the Customer Support view: the Online pages stay offline.";
// Button count given to each station-information write.
constexpr int kAllButtons = 256; // the worker clips it to the POD's buttons

// The number in an edit; 1 when it holds none.
int EditNumber(const QLineEdit* edit)
{
    // Spaces around the number are dropped. An empty or non-numeric edit gives 1, so an empty
    // Start Button edit means the first button.
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? v : 1;
}

} // namespace

// ---- The Write to PODs panel --------------------------------------------------------------------

WriteToPODsPanel::WriteToPODsPanel(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway,
                                   Navigator& nav, OnlinePage& page)
    : Panel("PanelOnlineWriteToPODs", tab), model_(workspace.model), tables_(workspace.tables), gateway_(gateway),
      nav_(nav), page_(page)
{
    // Hidden until its page shows it; onEnter runs each time the panel is entered.
    hide();
    onEnter = [this] { PanelOnlineWriteToPODsEnter(); };
    panels->addWidget(this);
    Build();
}

void WriteToPODsPanel::Build()
{
    QWidget* panel = this;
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

        // Row 0 holds the pour size names and column 0 the item letters, so the cell of item k and
        // pour size j is at column j + 1, row k + 1.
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
        // Fixed at a 30-pixel letter column plus 64 pixels per pour size, six rows high, inside
        // the frame.
        grid->setFixedSize(30 + 3 * 64 + 2 * grid->frameWidth(), 6 * rowHeight + 2 * grid->frameWidth());
        grid->setToolTip("Pour times in device units (0 to 65535); empty cells of item A leave that pour size out.");
        // Cells that PatternCellValid refuses are not taken; accepted ones are stored without
        // surrounding spaces.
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
            // All three parts start ticked. Each toggle recomputes the command states, which
            // disables the station button when no part is ticked.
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

    // Runs once all of this panel's buttons exist, since it enables them.
    UpdateOnlineWriteCommands();
}

void WriteToPODsPanel::PanelOnlineWriteToPODsEnter()
{
    // When the navigator refuses the page, nothing here changes.
    if (!nav_.EnterPanelPage(kOnlineWriteToPODs))
        return;
    UpdateOnlineWriteCommands();
    // Defaults fill only empty edits, so the user's numbers survive a later entry; a working
    // selected POD with 12 outputs gets End Button 12.
    if (EditOnlineWritePODsStartButton->text().isEmpty())
        EditOnlineWritePODsStartButton->setText("1");
    if (EditOnlineWritePODsEndButton->text().isEmpty() && SystemModel::IsWorkingNode(model_.selectedPod))
        EditOnlineWritePODsEndButton->setText(
            QString::number(model_.liveSystems[model_.currentSystem].nodes[model_.selectedPod].outputCount));
}


// Sets the enabled state and tip of the Online commands, including buttons of the page's status,
// data-view and import panels. Those buttons must therefore exist whenever this runs, including
// from Build.
void WriteToPODsPanel::UpdateOnlineWriteCommands()
{
    // In the Customer Support view no link is opened, so nothing could reach a node.
    const bool allowed = model_.viewType != viewTypeCustomerSupport;
    // Only the commands on one POD's data wait for a selected POD.
    const bool pod = model_.selectedPod >= 0;
    const bool anyPart = CheckBoxOnlineWritePODsPourTimes->isChecked() ||
                         CheckBoxOnlineWritePODsValveConnects->isChecked() || CheckBoxOnlineWritePODsPLUs->isChecked();
    const struct {
        QPushButton* button;
        bool ready;
    } commands[] = {
        {page_.statusPanel().ButtonOnlineSyncStatus, true},
        {page_.dataViews().ButtonOnlineSyncPLUs, pod},
        {page_.dataViews().ButtonOnlineSyncValveConnects, pod},
        {page_.dataViews().ButtonOnlineClearTallies, pod},
        {page_.dataViews().ButtonOnlineClearAllTallies, true},
        {ButtonOnlineWritePattern, true},
        {ButtonOnlineWriteStationInfo, anyPart},
        {ButtonOnlineClearMemory, true},
        {page_.importPODsPanel().ButtonReadPourTimesFromPOD, true},
        {page_.importPODsPanel().ButtonReadValveConnectsFromPOD, true},
    };
    for (const auto& c : commands) {
        c.button->setEnabled(allowed && c.ready);
        // A button's own tip comes back when the view allows the command again.
        if (!c.button->property("ownToolTip").isValid())
            c.button->setProperty("ownToolTip", c.button->toolTip());
        c.button->setToolTip(allowed ? c.button->property("ownToolTip").toString() : QString(kCustomerSupportTip));
    }
}


// ---- Write Pattern ------------------------------------------------------------------------------

void WriteToPODsPanel::EditOnlineWritePODsEndButtonExit()
{
    // Clamps End Button to the selected POD's output count, so 20 typed with 8 outputs becomes 8.
    // Without a selected POD slot nothing is done.
    const int pod = page_.SelectedOnlinePod();
    if (pod < 0 || model_.liveSystems[model_.currentSystem].nodeSlots[pod].type != kNodePod)
        return;
    const int count = model_.liveSystems[model_.currentSystem].nodes[pod].outputCount;
    if (EditNumber(EditOnlineWritePODsEndButton) > count)
        EditOnlineWritePODsEndButton->setText(QString::number(count));
}

void WriteToPODsPanel::ButtonOnlineWritePatternClick()
{
    // Nothing starts while a bulk loop runs or in the Customer Support view.
    if (page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return;
    // A cell still being edited is committed so that its value enters the pattern.
    AdvStringGridOnlineWritePODsPourTimes->CommitEditor();
    // The edits are 1-based and the range is 0-based. A start of 3 with an end of 2 gives 2 and 1
    // and returns without a word.
    const int start = EditNumber(EditOnlineWritePODsStartButton) - 1;
    const int end = EditNumber(EditOnlineWritePODsEndButton) - 1;
    if (start < 0 || end < start)
        return;
    Grid* grid = AdvStringGridOnlineWritePODsPourTimes;
    // Maps item k and pour size j to the grid cell at column j + 1, row k + 1.
    const PourTimePattern pattern = PatternFromCells([grid](int k, int j) { return grid->Cells(j + 1, k + 1); });
    if (PatternIsEmpty(pattern)) {
        ShowMessageBox("The pattern is empty: enter at least one pour time.", "Write Pattern", MessageButtons::Ok,
                       MessageIcon::Warning);
        return;
    }
    // The pour sizes to send are derived from the pattern and passed to every read and write
    // below.
    const uint8_t words = PatternWordSelect(pattern);
    NodeSelection chosen;
    if (!ChooseNodes("Please select the nodes you would like to write these pour times to.", nodeFilterPod, chosen))
        return;
    // Read once, so the whole loop uses one mode.
    const bool live = page_.liveDataMode != 0;
    // Run by the bulk loop for each chosen POD. It returns 0 when the POD is written or skipped,
    // or else the code of the read or write that failed.
    auto perPod = [&](int s, int pod, BulkPodNote& note) -> int32_t {
        page_.BuildStationImage();
        int first = 0, last = 0;
        // The typed range is clipped to this POD's output count; a POD with no button in it gets a
        // skip note and returns 0.
        if (!PatternButtonRange(start, end, model_.liveSystems[s].nodes[pod].outputCount, first, last)) {
            note.skipped = "it has no buttons in that range.";
            return 0;
        }
        // Live Data Mode writes into the live copy, otherwise into model_.systems.
        NodeRecord& target = live ? model_.liveSystems[s].nodes[pod] : model_.systems[s].nodes[pod];
        // In Live Data Mode the POD has no database behind it: what the pattern leaves empty
        // goes back as the POD holds it now, not as the live copy last saw it.
        if (live && PatternSendsEmptyCells(pattern, words)) {
            const int32_t read =
                gateway_.RunCommOperation(s, pod, first, last - first + 1, commOpReadPourTimes, words, nullptr);
            // A failed read stops this POD before anything is applied or written.
            if (read != 0)
                return read;
        }
        ApplyPattern(pattern, words, first, last, target, live);
        const int32_t r =
            gateway_.RunCommOperation(s, pod, first, last - first + 1,
                                      live ? commOpWritePourTimesFromOnline : commOpWritePourTimes, words, nullptr);
        // The bases are taken only after a successful write.
        if (r == 0)
            TakePatternBases(model_, tables_, s, pod, first, last, target, words);
        // Rebuilt after the write as well, so the image follows what was put into target.
        page_.BuildStationImage();
        return r;
    };
    // Runs with default options. The second callback empties the two pour time grids and saves the
    // pour times; the last two texts title the report and head its list of PODs not written.
    const BulkLoopReport report = page_.bulkRunner().RunOnlineBulkLoop(
        chosen, BulkLoopOptions{}, perPod,
        [this] {
            page_.EmptyOnlineGrids(
                {page_.dataViews().AdvStringGridOnlinePourTimes1, page_.dataViews().AdvStringGridOnlinePourTimes2});
            SavePourTimesOrTell(tables_);
        },
        "Write Pattern", "The pattern was not written to these PODs:");
    // BulkLoopDoneText fills %1 from the report.
    nav_.TellOperationDone(BulkLoopDoneText(report, "Pour time pattern written to %1."));
}

// ---- Write Station Information --------------------------------------------------------------------

void WriteToPODsPanel::ButtonOnlineWriteStationInfoClick()
{
    if (page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return;
    // The parts are read once, before the node dialog, and used for every POD.
    const bool times = CheckBoxOnlineWritePODsPourTimes->isChecked();
    const bool valves = CheckBoxOnlineWritePODsValveConnects->isChecked();
    const bool plus = CheckBoxOnlineWritePODsPLUs->isChecked();
    if (!times && !valves && !plus)
        return;
    NodeSelection chosen;
    if (!ChooseNodes("Please select the nodes you would like to write station information to.", nodeFilterPod, chosen))
        return;
    auto perPod = [&](int s, int pod, BulkPodNote&) -> int32_t {
        // The POD's base pour times as they were, put back if the pour time write fails.
        int32_t kept[kMaxOutputs];
        std::memcpy(kept, model_.basePourTimes[s][pod], sizeof kept);
        // Only when pour times are written are the POD's bases reset to defaults before the image
        // is built.
        if (times)
            GiveDefaultBases(model_, tables_, s, pod);
        // The pour times written are the image's, so that the POD holds what the compare expects.
        page_.BuildStationImage();
        int32_t failed = 0;
        // Skips a part that is not ticked or that follows a cancel, and keeps the first failure
        // code unless a later part is cancelled. For example, pour times failing with
        // commWaitLinkLost and valve connects cancelled end with commWaitCancelled and no PLU
        // write.
        auto write = [&](bool wanted, uint32_t op, std::initializer_list<Grid*> grids) {
            if (!wanted || failed == commWaitCancelled)
                return;
            // Records from 0 over kAllButtons buttons, with no word selection or skip map.
            const int32_t r = gateway_.RunCommOperation(s, pod, 0, kAllButtons, op, 0, nullptr);
            // The part's grids are emptied whatever the outcome.
            page_.EmptyOnlineGrids(grids);
            if (r != 0 && (failed == 0 || r == commWaitCancelled))
                failed = r;
        };
        write(times, commOpWritePourTimes,
              {page_.dataViews().AdvStringGridOnlinePourTimes1, page_.dataViews().AdvStringGridOnlinePourTimes2});
        // Checked straight after the pour time write, so failed can only come from that write
        // here. The old bases return and the image is rebuilt from them.
        if (times && failed != 0) {
            std::memcpy(model_.basePourTimes[s][pod], kept, sizeof kept);
            page_.BuildStationImage();
        }
        write(
            valves, commOpWriteValveConnects,
            {page_.dataViews().AdvStringGridOnlineValveConnects1, page_.dataViews().AdvStringGridOnlineValveConnects2});
        write(plus, commOpWritePLUs,
              {page_.dataViews().AdvStringGridOnlinePLU1, page_.dataViews().AdvStringGridOnlinePLU2});
        return failed;
    };
    const BulkLoopReport report =
        page_.bulkRunner().RunOnlineBulkLoop(chosen, BulkLoopOptions{}, perPod,
                          [this, times] {
                              if (times)
                                  SavePourTimesOrTell(tables_);
                          },
                          "Write Station Information", "The station information was not written to these PODs:");
    nav_.TellOperationDone(BulkLoopDoneText(report, "Station information written to %1."));
}

// ---- Clear Memory ----------------------------------------------------------------------------------

void WriteToPODsPanel::ButtonOnlineClearMemoryClick()
{
    if (page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return;
    NodeSelection chosen;
    if (!ChooseNodes("Please select the nodes you would like to clear.", nodeFilterPod, chosen))
        return;
    // Asked after the nodes are chosen; any answer but Yes stops before any POD is touched.
    if (ShowMessageBox("All POD data for the selected nodes will be lost!\r\n\r\nAre you sure you want to clear the "
                       "data for all of the selected nodes?",
                       "Clear data?", MessageButtons::YesNo, MessageIcon::Warning) != mrYes)
        return;
    BulkLoopOptions options;
    // The clear sends no image: the tables are not needed, and a POD without a POP is cleared too.
    options.loadNodeTables = false;
    options.requireValidPop = false;
    const BulkLoopReport report = page_.bulkRunner().RunOnlineBulkLoop(
        chosen, options,
        [this](int s, int pod, BulkPodNote&) {
            // Sent with no record range, word selection or skip map.
            return gateway_.RunCommOperation(s, pod, 0, 0, commOpClearMemory, 0, nullptr);
        },
        {},
        "Clear Memory", "These PODs were not cleared:");
    nav_.TellOperationDone(BulkLoopDoneText(report, "Memory cleared on %1."));
}
