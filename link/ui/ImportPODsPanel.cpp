// The Import PODs panel of the Online page: what chosen PODs hold becomes the stored setup,
// their pour times as the calibration base, or their valve connects (and PLUs) as new minimal
// PODs. Both run the per-system loop of the bulk commands.
#include "link/ui/ImportPODsPanel.h"

#include "link/ui/OnlinePage.h"
#include "link/ui/RequestGateway.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"
#include "link/OnlineData.h"
#include "link/PodImport.h"
#include "link/ui/SelectNodesUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/Cp1252.h"
#include "platform/ui/Panel.h"
#include "store/ui/StoreBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QBoxLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A word-wrapped, left-aligned note beside a button, named so it can be found by object name.
QLabel* MakeNote(QWidget* parent, const QString& name, const QString& text)
{
    auto* note = new QLabel(text, parent);
    note->setObjectName(name);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return note;
}

// The status bar's word on a valve-connect import: the PODs imported, and by name those that
// were not, so that a POD left as it was is not taken for one imported.
QString ValveImportStatusText(const BulkLoopReport& report, bool withPlus)
{
    const QString done = withPlus ? "Valve connects and PLUs imported from %1." : "Valve connects imported from %1.";
    // When the shared done text gives something, or the run was cancelled, that text stands;
    // otherwise the text is built here from the PODs that were missed.
    const QString all = BulkLoopDoneText(report, done);
    if (!all.isEmpty() || report.cancelled)
        return all;
    QStringList missed;
    // Entries with a negative node name no POD and are left out. For example, misses of POD index
    // 2 of System A and index 0 of System B give "System A, POD #3, System B, POD #1 were not
    // imported."
    for (const BulkLoopEntry& e : report.missed)
        if (e.node >= 0)
            missed << QStringLiteral("System %1, POD #%2").arg(QChar('A' + e.system)).arg(e.node + 1);
    if (missed.isEmpty())
        return QString();
    const QString notImported = missed.join(", ") + (missed.size() == 1 ? " was not imported." : " were not imported.");
    // With no POD imported, only the missed ones are named.
    if (report.podsDone <= 0)
        return notImported;
    QString imported = done.arg(PodCountText(report.podsDone));
    // The filled template ends in its period; dropping it lets "; … not imported." follow in the
    // same sentence.
    imported.chop(1);
    return imported + "; " + notImported;
}

} // namespace

// The panel starts hidden and is added to `panels`, then built; the database error panel is added
// right after it and is entered through the same handler, so both report the same page.
ImportPODsPanel::ImportPODsPanel(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway,
                                 Navigator& nav, OnlinePage& page)
    : Panel("PanelOnlineReadFromPODs", tab), model_(workspace.model), tables_(workspace.tables), gateway_(gateway),
      nav_(nav), page_(page)
{
    hide();
    // Entering the panel tells the navigator that the Import PODs page is showing.
    onEnter = [this] { PanelOnlineReadFromPODsEnter(); };
    panels->addWidget(this);
    Build();
    // Shown in place of the panel when the setup cannot be read; entered as the panel is.
    PanelDatabaseError = new Panel("PanelDatabaseError", tab);
    PanelDatabaseError->hide();
    PanelDatabaseError->onEnter = [this] { PanelOnlineReadFromPODsEnter(); };
    panels->addWidget(PanelDatabaseError);
}

// Two rows each hold a command button and its note, with the PLU box below. Column 1 stretches, so
// the notes take the spare width.
void ImportPODsPanel::Build()
{
    QWidget* panel = this;
    auto* l = new QVBoxLayout(panel);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);

    ButtonReadPourTimesFromPOD = new QPushButton("Import Pour Times from POD(s)", panel);
    ButtonReadPourTimesFromPOD->setObjectName("ButtonReadPourTimesFromPOD");
    connect(ButtonReadPourTimesFromPOD, &QPushButton::clicked, this, [this] { ButtonReadPourTimesFromPODClick(); });
    grid->addWidget(ButtonReadPourTimesFromPOD, 0, 0, Qt::AlignTop);
    grid->addWidget(MakeNote(panel, "StaticTextReadPourTimesNote",
                             "Note: This will assume all sizes specified in the database are correct and re-creates "
                             "calibration factors. (this is a \"reverse calibration\")"),
                    0, 1);

    ButtonReadValveConnectsFromPOD = new QPushButton("Import Valve Connects from POD(s)", panel);
    ButtonReadValveConnectsFromPOD->setObjectName("ButtonReadValveConnectsFromPOD");
    connect(ButtonReadValveConnectsFromPOD, &QPushButton::clicked, this,
            [this] { ButtonReadValveConnectsFromPODClick(); });
    grid->addWidget(ButtonReadValveConnectsFromPOD, 1, 0, Qt::AlignTop);
    grid->addWidget(MakeNote(panel, "StaticTextReadValveConnectsNote",
                             "Note: This will delete the selected PODs from your current database and replace it with "
                             "new (very minimal) PODs.  Pour sizes, cocktails, and prices will need to be entered by "
                             "hand."),
                    1, 1);
    CheckBoxPLUsToo = new QCheckBox("Also Import PLUs", panel);
    CheckBoxPLUsToo->setObjectName("CheckBoxPLUsToo");
    grid->addWidget(CheckBoxPLUsToo, 2, 0);

    // Both buttons are fixed to the wider one's size hint, so they line up one above the other.
    const int width = std::max(ButtonReadPourTimesFromPOD->sizeHint().width(),
                               ButtonReadValveConnectsFromPOD->sizeHint().width());
    for (QPushButton* b : {ButtonReadPourTimesFromPOD, ButtonReadValveConnectsFromPOD})
        b->setFixedWidth(width);

    l->addLayout(grid);
    l->addStretch(1);
}

void ImportPODsPanel::PanelOnlineReadFromPODsEnter() { nav_.EnterPanelPage(kOnlineReadFromPODs); }

// Refused while a bulk run is going or in the Customer Support view. Each chosen POD's pour times
// are read into the live copy and taken as calibration bases. The closing step saves them, or
// tells the user when they cannot be saved.
void ImportPODsPanel::ButtonReadPourTimesFromPODClick()
{
    if (page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return;
    NodeSelection chosen;
    if (!ChooseNodes("Please select the nodes you would like to import pour times from.", nodeFilterPod, chosen))
        return;
    // Runs once for each chosen POD, with its system and node. A nonzero result is the failure the
    // loop reports for that POD.
    auto perPod = [this](int s, int pod, BulkPodNote&) -> int32_t {
        // The station image is rebuilt before each POD's read, so each exchange starts from the
        // current setup.
        page_.BuildStationImage();
        // The worker reads no further than the POD's own buttons: past them the live copy holds
        // nothing read, and those buttons keep their bases.
        const int n = std::clamp(std::min(tables_.buttonCount[pod], model_.liveSystems[s].nodes[pod].outputCount), 0,
                                 kMaxOutputs);
        const int32_t r = gateway_.RunCommOperation(s, pod, 0, n, commOpReadPourTimes, kImportPourTimeWords, nullptr);
        // Pour times are taken into the setup only after a read that succeeded, and only for the n
        // buttons read.
        if (r == 0)
            TakeImportedPourTimes(model_, s, pod, n);
        return r;
    };
    BulkLoopOptions options;
    // The POD's setup may name no POP: the read needs none.
    options.requireValidPop = false;
    // Set here and not for the valve-connect import.
    options.stopOnPodFailure = true;
    const BulkLoopReport report = page_.bulkRunner().RunOnlineBulkLoop(
        chosen, options, perPod, [this] { SavePourTimesOrTell(tables_); }, "Import Pour Times",
        "The pour times were not imported from these PODs:");
    nav_.TellOperationDone(BulkLoopDoneText(report, "Pour times imported from %1."));
}

// Refused while a bulk run is going or in the Customer Support view. Each chosen POD's valve
// connects, and its PLUs when the box is checked, are read and stored as a new minimal POD. There
// is no closing step; each POD is stored as it goes.
void ImportPODsPanel::ButtonReadValveConnectsFromPODClick()
{
    if (page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return;
    const bool withPlus = CheckBoxPLUsToo->isChecked();
    NodeSelection chosen;
    if (!ChooseNodes(withPlus ? "Please select the nodes you would like to import valve connections and PLUs from."
                              : "Please select the nodes you would like to import valve connections from.",
                     nodeFilterPod, chosen))
        return;
    // The counter is written back only after a POD gets past the store, so the next POD's import
    // carries on from where the last one left off.
    int32_t nullPumps = 0; // numbered on across every POD of the run
    std::vector<std::pair<int, int>> imported;
    auto perPod = [this, withPlus, &nullPumps, &imported](int s, int pod, BulkPodNote& note) -> int32_t {
        page_.BuildStationImage();
        // The output count is clipped to 0..kMaxOutputs before it is used as the read count.
        const int c = std::clamp(model_.liveSystems[s].nodes[pod].outputCount, 0, kMaxOutputs);
        int32_t r = gateway_.RunCommOperation(s, pod, 0, c, commOpReadValveConnects, 0, nullptr);
        // PLUs that were not read would be stale ones: such a POD is left as it is too.
        if (r == 0 && withPlus)
            r = gateway_.RunCommOperation(s, pod, 0, c, commOpReadPLUs, 0, nullptr);
        if (r != 0)
            return r;
        // The import is built from the live copy the reads just filled.
        const PodImport import = BuildPodImport(model_.liveSystems[s].nodes[pod], c, withPlus, nullPumps);
        // Read before the store, which may replace the POD's record; the remark uses it when the
        // import found no POP.
        const int32_t keptPop = model_.systems[s].nodes[pod].connectedPop;
        QString butRemark;
        // The first three outcomes keep the old setup: the POD returns 0 with a skip note, is not
        // added to the list of imported PODs, and leaves the pump counter as it was. The other
        // outcomes fall through, so the POD still counts as imported.
        switch (StorePodImport(model_, tables_, s, pod, c, import)) {
        case PodImportOutcome::systemsRecordNotWritten:
            note.skipped = "systems.db could not be written; its old setup is kept.";
            return 0;
        case PodImportOutcome::tablesNotWritten:
            note.skipped = "its setup files could not be written; its old setup is kept.";
            return 0;
        case PodImportOutcome::tablesNotWrittenRecordChanged:
            note.skipped = "its setup files could not be written; its old setup is kept, but systems.db could not be "
                           "put back and names it \"POD\".";
            return 0;
        case PodImportOutcome::statusNotSaved:
            // A skip note that still breaks out: the counter is advanced and the POD's row is
            // renamed, but no remark is built.
            note.skipped = "its node status could not be saved.";
            break;
        case PodImportOutcome::pumpsFilesKept:
            butRemark = "its old pumps files could not be removed.";
            break;
        case PodImportOutcome::tablesNotLoaded:
            butRemark = "its new setup could not be loaded again.";
            break;
        case PodImportOutcome::imported:
            break;
        }
        // Remarks are built only for a POD that is not marked as skipped.
        if (note.skipped.isEmpty()) {
            // The memory cannot tell these buttons from unused ones: the user is told which to check.
            const QString unused = UnusedButtonsRemark(import, model_.systems[s].nodes[pod].connectedPop);
            // With a POP found, the remark is only the unused-buttons text. Otherwise it says
            // which POP was kept, and the unused text follows as its own sentence, with its first
            // letter capitalised.
            note.remark = import.popFound ? unused : PopKeptRemark(keptPop);
            if (!import.popFound && !unused.isEmpty())
                note.remark += " " + unused.left(1).toUpper() + unused.mid(1);
            // A partial failure is added last. With no other remark it reads "imported, but …";
            // otherwise it becomes a further sentence.
            if (!butRemark.isEmpty())
                note.remark = note.remark.isEmpty() ? "imported, but " + butRemark
                                                    : note.remark + " " + butRemark.left(1).toUpper() + butRemark.mid(1);
        }
        nullPumps = import.nullPumpCounter;
        imported.push_back({s, pod});
        return 0;
    };
    BulkLoopOptions options;
    options.requireValidPop = false;
    const BulkLoopReport report = page_.bulkRunner().RunOnlineBulkLoop(
        chosen, options, perPod, {}, "Import Valve Connects", "These PODs were not imported:");
    nav_.TellOperationDone(ValveImportStatusText(report, withPlus));
    // The node list shows the new names at once, not only after the next status read.
    for (auto [s, pod] : imported)
        if (s == model_.currentSystem)
            page_.AdvStringGridOnlineNodes->SetCells(
                0, pod,
                QStringLiteral("%1 POD: %2")
                    .arg(pod + 1)
                    .arg(FromCp1252(RecordText(model_.systems[s].nodes[pod].name))));
}
