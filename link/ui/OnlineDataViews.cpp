// The four data views of the Online tab: what the selected POD holds beside what the setup says
// it should, the per-POD updates and tally clears. The live edits are in OnlineLiveEdits.cpp.
#include "link/ui/OnlineDataViews.h"

#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/OnlinePage.h"
#include "link/ui/OnlineStatusPanel.h"
#include "link/ui/RequestGateway.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WriteToPODsPanel.h"
#include "platform/ui/AlertText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Panel.h"
#include "store/Workspace.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

namespace {

const QColor kSkyBlue(166, 202, 240);
// Silver marks rows with no button on the selected POD. Sky blue marks the cells that
// OnlineLiveCellIsCurrent reports.
const QColor kSilver(192, 192, 192);

// Shown by SyncSelectedPod when ValidConnectedPop returns a negative POP.
const char* const kNoValidPopText =
    "This POD is not connected to a valid POP, so its station information cannot be written.";
// Passed as the count with first 0, so the range starts at the POD's first button.
constexpr int kAllButtons = 256; // the worker clips it to the POD's buttons

// The edit starts read-only and takes the Button colour role, so it looks inactive until
// SetPLUEditsWritable switches it to the Base role.
QLineEdit* MakePLUEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMaximumWidth(90);
    SetFieldColours(e, e->palette(), QPalette::Button);
    return e;
}

} // namespace

// The object is parented to the tab, so Qt deletes it with the tab. Build creates every widget
// before the live-edit connections are made.
OnlineDataViews::OnlineDataViews(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway,
                                 Navigator& nav, OnlinePage& page)
    : QObject(tab), model_(workspace.model), tables_(workspace.tables), gateway_(gateway), nav_(nav), page_(page)
{
    Build(tab, panels);
    ConnectOnlineLiveEdits();
}

// Two grids side by side in each view, the second continuing the first.
void OnlineDataViews::Build(QWidget* tab, QBoxLayout* panels)
{
    // Builds one hidden panel whose onEnter calls the given member. An alert label is added on top
    // only when `message` is non-null, and two grids with the same headers and row count sit below
    // it. The new widgets are written back through the reference parameters into the members. The
    // vertical layout is returned so a caller can add controls under the grids.
    auto dataPanel = [&](Panel*& panel, const char* name, void (OnlineDataViews::*enter)(), Grid*& g1, Grid*& g2,
                         const char* n1, const char* n2, const QStringList& headers, int rows,
                         const std::vector<int>& stretch, QLabel** message, const char* messageName) {
        panel = new Panel(name, tab);
        panel->hide();
        // Each panel calls its own Enter method through the pointer to member.
        panel->onEnter = [this, enter] { (this->*enter)(); };
        panels->addWidget(panel);
        auto* l = new QVBoxLayout(panel);
        if (message) {
            *message = MakeAlertText(panel, messageName);
            l->addWidget(*message);
        }
        auto* grids = new QHBoxLayout;
        g1 = OnlinePage::MakeGrid(panel, n1, headers, rows);
        g2 = OnlinePage::MakeGrid(panel, n2, headers, rows);
        // Both grids get the same column fitting, no editing and the same colour hook. The hook
        // captures `g`, so the colour code knows which grid is asking.
        for (Grid* g : {g1, g2}) {
            // The name columns take the room the numbers leave.
            FitColumnsToText(g, stretch);
            g->editingEnabled = false;
            g->onGetCellColor = [this, g](int c, int r, Grid::CellColors& k) {
                AdvStringGridOnlineGetCellColor(g, c, r, k);
            };
            grids->addWidget(g);
        }
        // Stretch 1 gives the grids the spare height, and the controls added later keep their
        // natural height.
        l->addLayout(grids, 1);
        return l;
    };
    // PLU view: 17 rows per grid, and column 1 (Item Name) takes the spare width.
    QVBoxLayout* plu = dataPanel(PanelOnlinePLUs, "PanelOnlinePLUs", &OnlineDataViews::PanelOnlinePLUsEnter,
                                 AdvStringGridOnlinePLU1, AdvStringGridOnlinePLU2, "AdvStringGridOnlinePLU1",
                                 "AdvStringGridOnlinePLU2", {"Btn", "Item Name", "Base PLU", "Sub Offset"}, 17, {1},
                                 &StaticTextOnlinePLUMessage, "StaticTextOnlinePLUMessage");
    {
        auto* settings = new QHBoxLayout;
        // `edit` is a reference to the member pointer, so assigning e.edit in the loop sets the
        // member itself.
        struct E {
            QLineEdit*& edit;
            const char* name;
            const char* caption;
        } edits[] = {{EditOnlinePLUPS1Offset, "EditOnlinePLUPS1Offset", "PS1 Offset"},
                     {EditOnlinePLUPS2Offset, "EditOnlinePLUPS2Offset", "PS2 Offset"},
                     {EditOnlinePLUPS3Offset, "EditOnlinePLUPS3Offset", "PS3 Offset"},
                     {EditOnlinePLUECRDump, "EditOnlinePLUECRDump", "ECR Dump"}};
        for (E& e : edits) {
            settings->addWidget(new QLabel(e.caption, PanelOnlinePLUs));
            e.edit = MakePLUEdit(PanelOnlinePLUs, e.name);
            settings->addWidget(e.edit);
        }
        settings->addStretch(1);
        // Qt reads a single & as a mnemonic marker, so && shows one ampersand.
        ButtonOnlineSyncPLUs =
            OnlinePage::MakeButton(PanelOnlinePLUs, "ButtonOnlineSyncPLUs", "Update POD PLUs && Offsets");
        settings->addWidget(ButtonOnlineSyncPLUs);
        plu->addLayout(settings);
    }
    // Its layout is not kept, because the pour-times view adds no controls under its grids.
    dataPanel(PanelOnlinePourTimes, "PanelOnlinePourTimes", &OnlineDataViews::PanelOnlinePourTimesEnter,
              AdvStringGridOnlinePourTimes1, AdvStringGridOnlinePourTimes2, "AdvStringGridOnlinePourTimes1",
              "AdvStringGridOnlinePourTimes2", {"Btn", "Name", "Ingredients", "PS1", "PS2", "PS3"}, 21, {1, 2},
              &StaticTextOnlinePourTimesMessage, "StaticTextOnlinePourTimesMessage");
    // Name and Ingredients (columns 1 and 3) share the spare width.
    QVBoxLayout* valves =
        dataPanel(PanelOnlineValveConnects, "PanelOnlineValveConnects", &OnlineDataViews::PanelOnlineValveConnectsEnter,
                  AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2,
                  "AdvStringGridOnlineValveConnects1", "AdvStringGridOnlineValveConnects2",
                  {"Btn", "Name", "Itm", "Ingredients", "AIR", "POP", "LIQ"}, 21, {1, 3},
                  &StaticTextOnlineValveConnectsMessage, "StaticTextOnlineValveConnectsMessage");
    ButtonOnlineSyncValveConnects =
        OnlinePage::MakeButton(PanelOnlineValveConnects, "ButtonOnlineSyncValveConnects", "Update POD Valve Connects");
    valves->addWidget(ButtonOnlineSyncValveConnects, 0, Qt::AlignRight);
    QVBoxLayout* pours =
        dataPanel(PanelOnlineNumberOfPours, "PanelOnlineNumberOfPours", &OnlineDataViews::PanelOnlineNumberOfPoursEnter,
                  AdvStringGridOnlineNumPours1, AdvStringGridOnlineNumPours2, "AdvStringGridOnlineNumPours1",
                  "AdvStringGridOnlineNumPours2", {"Btn", "Item Name", "PS1", "PS2", "PS3"}, 17, {1},
                  &StaticTextOnlineNumberOfPoursMessage, "StaticTextOnlineNumberOfPoursMessage");
    {
        auto* tallies = new QHBoxLayout;
        ButtonOnlineClearTallies =
            OnlinePage::MakeButton(PanelOnlineNumberOfPours, "ButtonOnlineClearTallies", "Clear Tallies for POD");
        ButtonOnlineClearAllTallies = OnlinePage::MakeButton(PanelOnlineNumberOfPours, "ButtonOnlineClearAllTallies",
                                                             "Clear Tallies for All System A PODs");
        tallies->addStretch(1);
        tallies->addWidget(ButtonOnlineClearTallies);
        tallies->addWidget(ButtonOnlineClearAllTallies);
        pours->addLayout(tallies);
    }

    // With `this` as context, Qt drops these connections when this object is destroyed.
    connect(ButtonOnlineSyncValveConnects, &QPushButton::clicked, this,
            [this] { ButtonOnlineSyncValveConnectsClick(); });
    connect(ButtonOnlineSyncPLUs, &QPushButton::clicked, this, [this] { ButtonOnlineSyncPLUsClick(); });
    connect(ButtonOnlineClearTallies, &QPushButton::clicked, this, [this] { ButtonOnlineClearTalliesClick(); });
    connect(ButtonOnlineClearAllTallies, &QPushButton::clicked, this, [this] { ButtonOnlineClearAllTalliesClick(); });
}

void OnlineDataViews::PanelOnlinePLUsEnter()
{
    // When EnterPanelPage refuses, the write commands and the button text are left as they were.
    if (!nav_.EnterPanelPage(kOnlinePLUs))
        return;
    page_.writeToPODsPanel().UpdateOnlineWriteCommands();
    // selectedPod is zero-based and shown plus one: index 0 reads "POD 1".
    ButtonOnlineSyncPLUs->setText(QStringLiteral("Update POD %1 PLUs && Offsets").arg(model_.selectedPod + 1));
}

// No write commands or buttons depend on the pour-times view, so entering it only switches the
// page.
void OnlineDataViews::PanelOnlinePourTimesEnter() { nav_.EnterPanelPage(kOnlinePourTimes); }

void OnlineDataViews::PanelOnlineValveConnectsEnter()
{
    if (!nav_.EnterPanelPage(kOnlineValveConnects))
        return;
    page_.writeToPODsPanel().UpdateOnlineWriteCommands();
    ButtonOnlineSyncValveConnects->setText(QStringLiteral("Update POD %1 Valve Connects").arg(model_.selectedPod + 1));
}

void OnlineDataViews::PanelOnlineNumberOfPoursEnter()
{
    if (!nav_.EnterPanelPage(kOnlineNumberOfPours))
        return;
    page_.writeToPODsPanel().UpdateOnlineWriteCommands();
    ButtonOnlineClearTallies->setText(QStringLiteral("Clear Tallies for POD %1").arg(model_.selectedPod + 1));
    ButtonOnlineClearAllTallies->setText(
        QStringLiteral("Clear Tallies for All System %1 PODs").arg(QChar('A' + model_.currentSystem)));
}


// In system-status view, the message is blanked while liveDataMode is on. For the PLU, pour-time
// and valve-connect views, the check text is shown. Any other view, such as number of pours, gets
// no check.
void OnlineDataViews::VerifyOnlineData(int32_t first, int32_t count, int32_t view)
{
    if (view == kOnlineSystemStatus) {
        QString text = VerifySystemStatusText(model_);
        OnlinePage::ShowMessageText(page_.statusPanel().StaticTextOnlineSystemStatusMessage,
                                    page_.liveDataMode ? QString() : text);
        return;
    }
    if (view == kOnlinePLUs || view == kOnlinePourTimes || view == kOnlineValveConnects)
        OnlinePage::ShowMessageText(page_.OnlineViewMessage(view),
                                    VerifyOnlineDataText(model_, tables_, first, count, view));
}


// ---- Data grids and PLU setting edits -------------------------------------------------------

// Rows without a button of the POD are silver in every data grid.
void OnlineDataViews::AdvStringGridOnlineGetCellColor(Grid* grid, int col, int row, Grid::CellColors& colors)
{
    // Runs on every colour query, header row included, before the row check returns.
    QueuePendingOnlineEdit();
    if (row < 1)
        return;
    // Column 0 holds the button number; numbering is one-based, so 0 marks a row with no button.
    const int button = grid->Objects(0, row);
    // A selected POD that is not working counts as having no buttons, so every data row turns
    // silver. With outputCount 12, rows for buttons 1 to 12 keep their colour and the rest are
    // silver.
    const int buttons = SystemModel::IsWorkingNode(model_.selectedPod)
                            ? model_.liveSystems[model_.currentSystem].nodes[model_.selectedPod].outputCount
                            : 0;
    if (button < 1 || button > buttons)
        colors.background = kSilver;
    else if (OnlineLiveCellIsCurrent(grid, col, row))
        colors.background = kSkyBlue;
}

void OnlineDataViews::SetPLUEditsWritable()
{
    // The four edits are always switched together, so the ECR Dump edit stands for all of them.
    // Already writable means nothing is repainted.
    if (!EditOnlinePLUECRDump->isReadOnly())
        return;
    for (QLineEdit* e :
         {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump}) {
        e->setReadOnly(false);
        SetFieldColours(e, nav_.Window()->palette(), QPalette::Base);
    }
}

void OnlineDataViews::SetPLUEditsReadOnly()
{
    for (QLineEdit* e :
         {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump}) {
        e->setReadOnly(true);
        SetFieldColours(e, nav_.Window()->palette(), QPalette::Button);
    }
}

// ---- Per-POD commands ---------------------------------------------------------------------------

// The link of the Online page, opened again when a failure or a cancel closed it.
bool OnlineDataViews::OnlineLinkOpen()
{
    // A live comm thread counts as an open link. Otherwise the link opens with the current
    // system's port and baud rate, and it counts as open only when OpenCommLink returns 0 and the
    // link then becomes ready.
    if (gateway_.commThread)
        return true;
    const SystemRecord& s = model_.systems[model_.currentSystem];
    return gateway_.OpenCommLink(s.comPort, s.baudRate) == 0 && gateway_.WaitForLinkReady();
}

// The confirmed write of one table of the selected POD's image, built with the POD's own POP;
// a POD without one is refused, as an image that cannot be built must not be sent. True when
// the write was confirmed; `result` is then the transfer's (0 done, -1 no link).
bool OnlineDataViews::SyncSelectedPod(uint32_t op, int32_t& result)
{
    // Preset to -1, so an early return or a link that will not open leaves "no link".
    result = -1;
    const int pod = page_.SelectedOnlinePod();
    // Refused with no selected POD, during a bulk loop, or in the customer support view.
    if (pod < 0 || page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return false;
    const int pop = ValidConnectedPop(model_, model_.currentSystem, pod);
    if (pop < 0) {
        ShowMessageBox(kNoValidPopText, "Write to POD", MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    // With no form, or a dialog not accepted, nothing is written and the caller stops.
    if (!SynchronizeForm || ShowModalDialog(SynchronizeForm) != QDialog::Accepted)
        return false;
    // The image is built with selectedPop set to the POD's own POP, and the user's selection is
    // put back right after.
    const int selected = model_.selectedPop;
    model_.selectedPop = pop;
    page_.BuildStationImage();
    model_.selectedPop = selected;
    // If the link cannot open, true is still returned with result -1: the caller empties its grids
    // but shows no done message.
    if (OnlineLinkOpen())
        result = page_.RunOnlineOperation(pod, 0, kAllButtons, op);
    return true;
}

void OnlineDataViews::ButtonOnlineSyncValveConnectsClick()
{
    int32_t result = -1;
    if (!SyncSelectedPod(commOpWriteValveConnects, result))
        return;
    // Once the write was confirmed, the grids are emptied whether or not the transfer succeeded.
    page_.EmptyOnlineGrids({AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2});
    if (result == 0)
        nav_.TellOperationDone(QStringLiteral("Valve connects written to POD %1.").arg(model_.selectedPod + 1));
}

void OnlineDataViews::ButtonOnlineSyncPLUsClick()
{
    int32_t result = -1;
    if (!SyncSelectedPod(commOpWritePLUs, result))
        return;
    page_.EmptyOnlineGrids({AdvStringGridOnlinePLU1, AdvStringGridOnlinePLU2});
    // The offset edits are cleared and locked again along with the grids.
    for (QLineEdit* e : {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump})
        e->clear();
    SetPLUEditsReadOnly();
    if (result == 0)
        nav_.TellOperationDone(QStringLiteral("PLUs and offsets written to POD %1.").arg(model_.selectedPod + 1));
}

void OnlineDataViews::ButtonOnlineClearTalliesClick()
{
    const int pod = page_.SelectedOnlinePod();
    if (pod < 0 || page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return;
    int32_t result = -1;
    // Unlike the writes, tally clears ask for no confirmation and need no valid POP.
    if (OnlineLinkOpen())
        result = page_.RunOnlineOperation(pod, 0, kAllButtons, commOpClearTallies);
    page_.EmptyOnlineGrids({AdvStringGridOnlineNumPours1, AdvStringGridOnlineNumPours2});
    if (result == 0)
        nav_.TellOperationDone(QStringLiteral("Tallies cleared on POD %1.").arg(pod + 1));
}

void OnlineDataViews::ButtonOnlineClearAllTalliesClick()
{
    if (page_.bulkRunner().onlineBulkRunning || model_.viewType == viewTypeCustomerSupport)
        return;
    int32_t result = -1;
    if (OnlineLinkOpen())
        result = page_.RunOnlineOperation(-1, 0, kAllButtons, commOpClearTallies);
    page_.EmptyOnlineGrids({AdvStringGridOnlineNumPours1, AdvStringGridOnlineNumPours2});
    if (result == 0)
        nav_.TellOperationDone(
            QStringLiteral("Tallies cleared on every POD of system %1.").arg(QChar('A' + model_.currentSystem)));
}
