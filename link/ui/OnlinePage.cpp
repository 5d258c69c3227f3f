// The Online page: navigation, the node list, and the reads of the views with their compares.
// The reads and writes go through the request gateway.
#include "link/ui/OnlinePage.h"

#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/ButtonRangeUnit.h"
#include "link/ui/ImportPODsPanel.h"
#include "link/ui/OnlineDataViews.h"
#include "link/ui/OnlineStatusPanel.h"
#include "link/ui/RequestGateway.h"
#include "link/ui/WaitPromptUnit.h"
#include "link/ui/WriteToPODsPanel.h"
#include "platform/Cp1252.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Panel.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"
#include "store/ui/SystemPulldown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Row and text colours that AdvStringGridOnlineNodesGetCellColor uses for the selected POP, the
// selected POD and nodes the setup has but the live data shows empty.
const QColor kPopRow(255, 213, 213);
const QColor kPodRow(151, 255, 160);
const QColor kGrayText(109, 109, 109);

// System 0 is shown as "A" and system 1 as "B".
QChar SystemLetter(int system) { return QChar('A' + system); }

QString YesNo(uint8_t v) { return v ? QStringLiteral("Yes") : QStringLiteral("No"); }

// The name comes from the setup record and is converted from CP1252 text.
QString SetupName(const NodeRecord& node) { return FromCp1252(RecordText(node.name)); }

// Empties the cells below the header rows: texts, objects and merges.
void ClearNormalCells(Grid* grid)
{
    // Starts below the fixed header rows, so headers survive.
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) {
            // Merged cells are split first, so a merge such as an OFFLINE row does not carry over
            // into the next fill.
            if (grid->columnSpan(r, c) > 1 || grid->rowSpan(r, c) > 1)
                grid->SplitCells(c, r);
            grid->SetCells(c, r, QString());
            grid->SetObjects(c, r, 0);
        }
}

// The tab's show event, which the tab widget does not hand out itself.
class ShowFilter : public QObject {
public:
    // Parented to the watched tab, so it is destroyed with it.
    ShowFilter(QObject* parent, std::function<void()> onShow) : QObject(parent), onShow_(std::move(onShow)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && onShow_)
            onShow_();
        // Returns the base result, so the show event still reaches the tab.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onShow_;
};

} // namespace

void OnlinePage::ShowMessageText(QLabel* label, const QString& text)
{
    // OnlineViewMessage returns null for views without a message label, and such calls do nothing.
    if (!label)
        return;
    label->setText(text);
    // An empty text hides the label, so no blank line is left in the panel.
    label->setVisible(!text.isEmpty());
}

Grid* OnlinePage::MakeGrid(QWidget* parent, const QString& name, const QStringList& headers, int rows)
{
    // One column per header; rows include header row 0.
    auto* grid = new Grid(int(headers.size()), rows, parent);
    grid->setObjectName(name);
    // Row 0 holds the headers and column 0 stays fixed beside the data.
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    for (int c = 0; c < headers.size(); ++c)
        grid->SetCells(c, 0, headers[c]);
    // Row height follows the font, so it matches the text size in use.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

QPushButton* OnlinePage::MakeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The panels are not built here; BuildPanels builds them on the first show or the first accessor
// call.
OnlinePage::OnlinePage(QWidget* tab, Workspace& workspace, RequestGateway& gateway, Navigator& nav)
    : QObject(tab), tab_(tab), workspace_(workspace), model_(workspace.model), tables_(workspace.tables),
      gateway_(gateway), nav_(nav),
      bulk_(workspace, gateway, nav, [this] { AdvStringGridOnlineNodes->viewport()->update(); })
{
    BuildNodeColumn();
}

// The node list and navigation on the left; the panels go beside them.
void OnlinePage::BuildNodeColumn()
{
    QWidget* Online = tab_;
    // OnlineShow runs on every show of the tab.
    Online->installEventFilter(new ShowFilter(Online, [this] { OnlineShow(); }));
    auto* outer = new QVBoxLayout(Online);
    outer->setContentsMargins(4, 4, 4, 4);
    // Starts hidden; it is not shown anywhere in this file.
    LabelOnlineCustomerSupportMode = new QLabel("VIEWING OFFLINE IN CUSTOMER SUPPORT MODE!", Online);
    LabelOnlineCustomerSupportMode->setObjectName("LabelOnlineCustomerSupportMode");
    LabelOnlineCustomerSupportMode->setAlignment(Qt::AlignCenter);
    LabelOnlineCustomerSupportMode->setStyleSheet(
        "QLabel { background-color: #ff0000; color: #ffffff; font-weight: bold; padding: 3px; }");
    LabelOnlineCustomerSupportMode->hide();
    outer->addWidget(LabelOnlineCustomerSupportMode);

    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);
    auto* left = new QVBoxLayout;
    row->addLayout(left, 0);

    ComboBoxOnlineSystem = new QComboBox(Online);
    ComboBoxOnlineSystem->setObjectName("ComboBoxOnlineSystem");
    ComboBoxOnlineSystem->hide();
    // activated fires only on a user choice, so refilling the pulldown in code does not switch the
    // system.
    connect(ComboBoxOnlineSystem, &QComboBox::activated, this, [this](int) { ComboBoxOnlineSystemChange(); });
    left->addWidget(ComboBoxOnlineSystem);

    // One row per node slot: row i is slot i, showing node i + 1.
    AdvStringGridOnlineNodes = new Grid(1, kNodesPerSystem, Online);
    AdvStringGridOnlineNodes->setObjectName("AdvStringGridOnlineNodes");
    // No fixed rows, so row 0 is the first node rather than a header.
    AdvStringGridOnlineNodes->SetFixedRows(0);
    AdvStringGridOnlineNodes->SetFixedCols(0);
    AdvStringGridOnlineNodes->editingEnabled = false;
    // The selected POP and POD rows carry their own colours, which a selection would cover.
    AdvStringGridOnlineNodes->setSelectionMode(QAbstractItemView::NoSelection);
    // The arrow keys pass the empty slots, as in the setup pages' node columns.
    AdvStringGridOnlineNodes->cursorPassesRefusals = true;
    AdvStringGridOnlineNodes->horizontalHeader()->hide();
    AdvStringGridOnlineNodes->verticalHeader()->hide();
    const int rowHeight = AdvStringGridOnlineNodes->fontMetrics().height() + 4;
    AdvStringGridOnlineNodes->verticalHeader()->setDefaultSectionSize(rowHeight);
    AdvStringGridOnlineNodes->setFixedWidth(220);
    // Tall enough for every slot, so the list never scrolls.
    AdvStringGridOnlineNodes->setFixedHeight(kNodesPerSystem * rowHeight + 4);
    AdvStringGridOnlineNodes->onSelectCell = [this](int c, int r, bool& can) {
        AdvStringGridOnlineNodesSelectCell(c, r, can);
    };
    AdvStringGridOnlineNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridOnlineNodesGetCellColor(c, r, colors);
    };
    left->addWidget(AdvStringGridOnlineNodes);

    // Binds each nav button member to its object name, caption and click handler; the loop below
    // creates and wires them in this order.
    struct Nav {
        ColorButton*& button;
        const char* name;
        const char* caption;
        void (OnlinePage::*click)();
    } navs[] = {
        {ButtonOnlineSystemStatus, "ButtonOnlineSystemStatus", "System Status",
         &OnlinePage::ButtonOnlineSystemStatusClick},
        {ButtonOnlineReadFromPODs, "ButtonOnlineReadFromPODs", "Import PODs",
         &OnlinePage::ButtonOnlineReadFromPODsClick},
        {ButtonOnlinePLUs, "ButtonOnlinePLUs", "PLUs", &OnlinePage::ButtonOnlinePLUsClick},
        {ButtonOnlinePourTimes, "ButtonOnlinePourTimes", "Pour Times", &OnlinePage::ButtonOnlinePourTimesClick},
        {ButtonOnlineValveConnects, "ButtonOnlineValveConnects", "Valve Connects",
         &OnlinePage::ButtonOnlineValveConnectsClick},
        {ButtonOnlineNumberOfPours, "ButtonOnlineNumberOfPours", "Number of Pours",
         &OnlinePage::ButtonOnlineNumberOfPoursClick},
        {ButtonOnlineWriteToPODs, "ButtonOnlineWriteToPODs", "Write to PODs",
         &OnlinePage::ButtonOnlineWriteToPODsClick},
    };
    for (Nav& n : navs) {
        n.button = NewSideButton(n.name, n.caption, Online);
        n.button->setMinimumHeight(26);
        // The member-function pointer is copied into the lambda, since n refers to a table that
        // ends with this function.
        auto click = n.click;
        connect(n.button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        left->addWidget(n.button);
    }
    ButtonOnlineRead = MakeButton(Online, "ButtonOnlineRead", "Read Data");
    ButtonOnlineRead->setMinimumHeight(30);
    connect(ButtonOnlineRead, &QPushButton::clicked, this, [this] { ButtonOnlineReadClick(); });
    left->addSpacing(8);
    left->addWidget(ButtonOnlineRead);
    // clicked fires only on a user click, so unchecking in code inside the handler does not call
    // it again.
    CheckBoxLiveDataOnly = new QCheckBox("Live Data Mode", Online);
    CheckBoxLiveDataOnly->setObjectName("CheckBoxLiveDataOnly");
    connect(CheckBoxLiveDataOnly, &QCheckBox::clicked, this, [this] { CheckBoxLiveDataOnlyClick(); });
    left->addWidget(CheckBoxLiveDataOnly);
    left->addStretch(1);

    // The panels are children of the tab itself, so that showing one hides the others.
    panels_ = new QVBoxLayout;
    // The panels layout takes the stretch, while the node column keeps its width.
    row->addLayout(panels_, 1);
}

void OnlinePage::BuildPanels()
{
    // status_ serves as the guard: all four panels are built together, so every accessor finds its
    // panel built.
    if (status_)
        return;
    status_ = new OnlineStatusPanel(tab_, panels_, workspace_, gateway_, nav_, *this);
    import_ = new ImportPODsPanel(tab_, panels_, workspace_, gateway_, nav_, *this);
    views_ = new OnlineDataViews(tab_, panels_, workspace_, gateway_, nav_, *this);
    write_ = new WriteToPODsPanel(tab_, panels_, workspace_, gateway_, nav_, *this);
    // The PLU edits start read-only; they become writable only in Live Data Mode once PLU data is
    // shown.
    views_->SetPLUEditsReadOnly();
}

OnlineStatusPanel& OnlinePage::statusPanel()
{
    // Each accessor builds the panels on first use, so no caller needs to know whether the tab was
    // shown yet.
    BuildPanels();
    return *status_;
}

OnlineDataViews& OnlinePage::dataViews()
{
    BuildPanels();
    return *views_;
}

WriteToPODsPanel& OnlinePage::writeToPODsPanel()
{
    BuildPanels();
    return *write_;
}

ImportPODsPanel& OnlinePage::importPODsPanel()
{
    BuildPanels();
    return *import_;
}

void OnlinePage::CommitPendingOnlineEdit()
{
    // Before the data views are built there is no edit to send.
    if (views_)
        views_->CommitPendingOnlineEdit();
}

void OnlinePage::EmptyOnlineGrids(std::initializer_list<Grid*> grids)
{
    // Each grid is cleared below its header and repainted at once.
    for (Grid* g : grids) {
        ClearNormalCells(g);
        g->viewport()->update();
    }
}

// ---- Gateway -------------------------------------------------------------------------------

int32_t OnlinePage::RunOnlineOperation(int32_t node, int32_t first, int32_t count, uint32_t ops)
{
    // Without a wait prompt tied to this gateway nothing is run and -1 is returned.
    if (!WaitPromptForm || WaitPromptForm->link != &gateway_)
        return -1;
    // The operation always runs on the current system.
    return gateway_.RunCommOperation(model_.currentSystem, node, first, count, ops, 0, nullptr);
}

void OnlinePage::BuildStationImage() { ::BuildStationImage(model_, tables_); }

int OnlinePage::SelectedOnlinePod() const
{
    // Yields -1 unless the selected slot is a working node that the active system lists as a POD.
    const int pod = model_.selectedPod;
    if (!SystemModel::IsWorkingNode(pod) || !SystemModel::IsValidSystem(model_.currentSystem) ||
        model_.activeSystems[model_.currentSystem].nodeSlots[pod].type != kNodePod)
        return -1;
    return pod;
}

// ---- Tab, navigation and panels ---------------------------------------------------------------

void OnlinePage::OnlineShow()
{
    // The panels are built on the first show; the system pulldown is refilled on every show.
    BuildPanels();
    FillSystemPulldown(ComboBoxOnlineSystem, model_);
    // With a single CCP there is no system to choose.
    if (model_.numberOfCCPs <= 1)
        ComboBoxOnlineSystem->hide();
}

void OnlinePage::HighlightOnlineNavButton(ColorButton* button)
{
    HighlightSideButton({ButtonOnlineSystemStatus, ButtonOnlineReadFromPODs, ButtonOnlinePLUs, ButtonOnlinePourTimes,
                         ButtonOnlineValveConnects, ButtonOnlineNumberOfPours, ButtonOnlineWriteToPODs},
                        button);
}

bool OnlinePage::OnlineTabStillShown() const { return nav_.CurrentTab() == MainTab::Online; }

void OnlinePage::ReenterOnlinePanel(int page)
{
    // The link check may have gone to the Setup tab while a wait ran ("Go To Setup"): entering
    // an Online page then would reopen the link behind that tab.
    if (!OnlineTabStillShown())
        return;
    // The tab page is set before the panel is entered, so the entry happens on the Online page.
    nav_.SetCurrentPage(kOnlineTabPage);
    EnterOnlinePanel(page);
}

void OnlinePage::ButtonOnlineSystemStatusClick()
{
    // The button is highlighted even when the tab is no longer shown.
    HighlightOnlineNavButton(ButtonOnlineSystemStatus);
    // The panel takes the focus only while its tab is shown: a failed read that ends after the
    // link check has gone to the Setup tab must not enter the Online range again.
    if (OnlineTabStillShown()) {
        nav_.ShowSidePanel(statusPanel().PanelOnlineSystemStatus);
        return;
    }
    // With the tab hidden, the sibling panels are hidden directly, so the status panel is the one
    // shown when the tab returns and the navigator does not change tab.
    for (Panel* other : tab_->findChildren<Panel*>(Qt::FindDirectChildrenOnly))
        if (other != statusPanel().PanelOnlineSystemStatus)
            other->hide();
    statusPanel().PanelOnlineSystemStatus->show();
}

void OnlinePage::ButtonOnlineReadFromPODsClick()
{
    HighlightOnlineNavButton(ButtonOnlineReadFromPODs);
    nav_.ShowSidePanel(importPODsPanel().PanelOnlineReadFromPODs);
}

void OnlinePage::ButtonOnlinePLUsClick()
{
    HighlightOnlineNavButton(ButtonOnlinePLUs);
    nav_.ShowSidePanel(dataViews().PanelOnlinePLUs);
}

void OnlinePage::ButtonOnlinePourTimesClick()
{
    HighlightOnlineNavButton(ButtonOnlinePourTimes);
    nav_.ShowSidePanel(dataViews().PanelOnlinePourTimes);
}

void OnlinePage::ButtonOnlineValveConnectsClick()
{
    HighlightOnlineNavButton(ButtonOnlineValveConnects);
    nav_.ShowSidePanel(dataViews().PanelOnlineValveConnects);
}

void OnlinePage::ButtonOnlineNumberOfPoursClick()
{
    HighlightOnlineNavButton(ButtonOnlineNumberOfPours);
    nav_.ShowSidePanel(dataViews().PanelOnlineNumberOfPours);
}

void OnlinePage::ButtonOnlineWriteToPODsClick()
{
    HighlightOnlineNavButton(ButtonOnlineWriteToPODs);
    nav_.ShowSidePanel(writeToPODsPanel().PanelOnlineWriteToPODs);
}


Panel* OnlinePage::OnlinePanel(int page)
{
    switch (page) {
    case kOnlineSystemStatus: return statusPanel().PanelOnlineSystemStatus;
    case kOnlineReadFromPODs: return importPODsPanel().PanelOnlineReadFromPODs;
    case kOnlinePLUs: return dataViews().PanelOnlinePLUs;
    case kOnlinePourTimes: return dataViews().PanelOnlinePourTimes;
    case kOnlineValveConnects: return dataViews().PanelOnlineValveConnects;
    case kOnlineNumberOfPours: return dataViews().PanelOnlineNumberOfPours;
    case kOnlineWriteToPODs: return writeToPODsPanel().PanelOnlineWriteToPODs;
    default: return nullptr;
    }
}

void OnlinePage::EnterOnlinePanel(int page)
{
    switch (page) {
    case kOnlineSystemStatus: statusPanel().PanelOnlineSystemStatusEnter(); break;
    case kOnlineReadFromPODs: importPODsPanel().PanelOnlineReadFromPODsEnter(); break;
    case kOnlinePLUs: dataViews().PanelOnlinePLUsEnter(); break;
    case kOnlinePourTimes: dataViews().PanelOnlinePourTimesEnter(); break;
    case kOnlineValveConnects: dataViews().PanelOnlineValveConnectsEnter(); break;
    case kOnlineNumberOfPours: dataViews().PanelOnlineNumberOfPoursEnter(); break;
    case kOnlineWriteToPODs: writeToPODsPanel().PanelOnlineWriteToPODsEnter(); break;
    default: break;
    }
}

void OnlinePage::DisableOnlineControls()
{
    // The System Status button stays enabled, as the one place to read again from.
    for (ColorButton* b : {ButtonOnlineReadFromPODs, ButtonOnlinePLUs, ButtonOnlinePourTimes, ButtonOnlineValveConnects,
                           ButtonOnlineNumberOfPours, ButtonOnlineWriteToPODs})
        b->setEnabled(false);
    // The status grids and commands are hidden too, so no stale status stays in view.
    for (QWidget* w : std::initializer_list<QWidget*>{
             statusPanel().ButtonOnlineSyncStatus, statusPanel().ButtonOnlineClearLANErrors,
             statusPanel().ButtonOnlineEnableAllECR, statusPanel().ButtonOnlineDisableAllECR,
             statusPanel().ButtonOnlineLockAllDispensers, statusPanel().ButtonOnlineUnlockAllDispensers,
             statusPanel().StaticTextOnlineSystemStatusMessage, statusPanel().StringGridPODStatus,
             statusPanel().StringGridPOPStatus, statusPanel().StringGridCCPStatus})
        w->hide();
}

void OnlinePage::EnableOnlineControls()
{
    for (ColorButton* b : {ButtonOnlineReadFromPODs, ButtonOnlinePLUs, ButtonOnlinePourTimes, ButtonOnlineValveConnects,
                           ButtonOnlineNumberOfPours, ButtonOnlineWriteToPODs})
        b->setEnabled(true);
    // The status sync command appears only outside Live Data Mode.
    statusPanel().ButtonOnlineSyncStatus->setVisible(liveDataMode == 0);
    // The status message is not shown again here; ShowMessageText shows it when it has text.
    for (QWidget* w : std::initializer_list<QWidget*>{
             statusPanel().ButtonOnlineClearLANErrors, statusPanel().ButtonOnlineEnableAllECR,
             statusPanel().ButtonOnlineDisableAllECR, statusPanel().ButtonOnlineLockAllDispensers,
             statusPanel().ButtonOnlineUnlockAllDispensers, statusPanel().StringGridPODStatus,
             statusPanel().StringGridPOPStatus, statusPanel().StringGridCCPStatus})
        w->show();
}

// ---- System selector and Read Data ------------------------------------------------------------

void OnlinePage::ComboBoxOnlineSystemChange()
{
    // Pending edits go out first, while the old system, POD and link still stand, so they reach
    // the POD they were made for.
    dataViews().FinishOnlineEdits();
    // currentIndex is -1 on an empty pulldown, and that case takes system 0.
    model_.currentSystem = std::max(ComboBoxOnlineSystem->currentIndex(), 0);
    if (tables_.LoadSystemNodeArrays(model_.currentSystem) != 0)
        TellFilesNotLoaded(tables_);
    // Every grid, the node list included, is emptied so that nothing from the old system stays in
    // view.
    for (Grid* g :
         {AdvStringGridOnlineNodes, statusPanel().StringGridPODStatus, statusPanel().StringGridPOPStatus,
          statusPanel().StringGridCCPStatus, dataViews().AdvStringGridOnlinePLU1, dataViews().AdvStringGridOnlinePLU2,
          dataViews().AdvStringGridOnlinePourTimes1, dataViews().AdvStringGridOnlinePourTimes2,
          dataViews().AdvStringGridOnlineValveConnects1, dataViews().AdvStringGridOnlineValveConnects2,
          dataViews().AdvStringGridOnlineNumPours1, dataViews().AdvStringGridOnlineNumPours2})
        ClearNormalCells(g);
    for (QLineEdit* e : {dataViews().EditOnlinePLUPS1Offset, dataViews().EditOnlinePLUPS2Offset,
                         dataViews().EditOnlinePLUPS3Offset, dataViews().EditOnlinePLUECRDump})
        e->clear();
    dataViews().SetPLUEditsReadOnly();
    // The selection is reset; the reads below choose the POD and POP on the new system.
    model_.selectedPod = -1;
    model_.selectedPop = -1;
    // The link is closed so that the next read opens it on the new system's port and baud rate.
    gateway_.CloseCommLink();

    // The status read also switches the system; on failure the controls are disabled and the
    // status panel is shown.
    if (ReadAndShowOnlineView(kOnlineSystemStatus, 1) != 0) {
        DisableOnlineControls();
        if (model_.currentPage != kOnlineSystemStatus)
            ButtonOnlineSystemStatusClick();
    } else if (model_.currentPage != kOnlineSystemStatus && OnlineTabStillShown()) {
        if (ReadAndShowOnlineView(model_.currentPage, 0) != 0) {
            DisableOnlineControls();
            ButtonOnlineSystemStatusClick();
        } else {
            EnableOnlineControls();
        }
    } else {
        EnableOnlineControls();
    }
    // Skipped inside when a wait has left the Online tab.
    ReenterOnlinePanel(model_.currentPage);
}

void OnlinePage::ButtonOnlineReadClick()
{
    // Reads only the current view without switching the system; failure disables the controls and
    // goes to the status panel.
    if (ReadAndShowOnlineView(model_.currentPage, 0) == 0) {
        EnableOnlineControls();
        return;
    }
    DisableOnlineControls();
    if (model_.currentPage != kOnlineSystemStatus)
        ButtonOnlineSystemStatusClick();
}

// ---- Reading a view -------------------------------------------------------------------------

int32_t OnlinePage::ReadAndShowOnlineView(int32_t view, uint8_t withSystemRead)
{
    const int s = model_.currentSystem;
    // An invalid system returns 1 before anything is read.
    if (!SystemModel::IsValidSystem(s))
        return 1;
    if (model_.viewType == viewTypeCustomerSupport) {
        // The view shows the setup as its files hold it; what they could not give is told first.
        const bool systemsLoaded = tables_.LoadSystems() == 0;
        if (tables_.LoadNodeStatus(s) < 0 || !systemsLoaded)
            TellFilesNotLoaded(tables_);
        model_.liveSystems[s] = model_.systems[s];
    }
    // Only pages from System Status to Write to PODs are views; any other returns 1.
    if (view < kOnlineSystemStatus || view > kOnlineWriteToPODs)
        return 1;
    // A data view needs a POD: when the selection is not a POD, the first POD slot is taken and
    // the POP is reset.
    if (view != kOnlineSystemStatus && (!SystemModel::IsWorkingNode(model_.selectedPod) ||
                                        model_.activeSystems[s].nodeSlots[model_.selectedPod].type != kNodePod)) {
        model_.selectedPop = -1;
        for (int i = 0; i < kNodesPerSystem; ++i)
            if (model_.activeSystems[s].nodeSlots[i].type == kNodePod) {
                model_.selectedPod = i;
                // The image compared with must be the one of the POD now shown.
                const int c = model_.systems[s].nodes[i].connectedPop;
                // connectedPop is 1-based: a value of 3 refers to slot 2, which must be a POP for
                // the pair to be chosen.
                if (c >= 1 && c <= kWorkingNodes && model_.activeSystems[s].nodeSlots[c - 1].type == kNodePop) {
                    model_.selectedPop = c - 1;
                    BuildStationImage();
                }
                AdvStringGridOnlineNodes->viewport()->update();
                break;
            }
    }
    // The range list is cleared on every read and refilled below for data views.
    if (ButtonRangeForm)
        ButtonRangeForm->ComboBoxRange->clear();
    if (view == kOnlineSystemStatus)
        return ReadSystemStatusView(withSystemRead);
    // Import and write panels do their own reads, so nothing is read here.
    if (view == kOnlineReadFromPODs || view == kOnlineWriteToPODs)
        return 0;

    const uint32_t sysBits = commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus;
    // g is how many buttons one view read covers and c is the POD's output count in the live copy.
    const int g = OnlineViewGroupSize(view);
    if (!SystemModel::IsWorkingNode(model_.selectedPod) ||
        model_.activeSystems[s].nodeSlots[model_.selectedPod].type != kNodePod || !ButtonRangeForm)
        return 0;  // no POD on the system: nothing to read
    const int c = model_.liveSystems[s].nodes[model_.selectedPod].outputCount;
    ButtonRangeForm->ComboBoxRange->addItems(ButtonRangeItems(c, g));
    ButtonRangeForm->ComboBoxRange->setCurrentIndex(0);
    // The range dialog appears only when the POD has more outputs than one read covers; a cancel
    // reads the system bits only if asked for and leaves the view unread.
    if (g < c && ShowModalDialog(ButtonRangeForm) != QDialog::Accepted) {
        if (withSystemRead)
            RunOnlineOperation(-1, 0, g, sysBits);
        return 0;
    }
    // With g 8 and c 20, range index 2 gives first 16 and count min(8, 4) = 4; index 0 gives first
    // 0 and count 8.
    const int k = std::max(ButtonRangeForm->ComboBoxRange->currentIndex(), 0);
    const int first = k * g;
    // The count is held at 0 when first lies past the last output.
    const int count = std::max(std::min(g, c - first), 0);

    // The link opens on demand and never in the customer support view; a failed open or a link
    // that does not become ready returns -2.
    if (!gateway_.commThread && model_.viewType != viewTypeCustomerSupport) {
        if (gateway_.OpenCommLink(model_.systems[s].comPort, model_.systems[s].baudRate) != 0)
            return -2;
        if (!gateway_.WaitForLinkReady())
            return -2;
    }
    const int32_t result =
        RunOnlineOperation(model_.selectedPod, first, count, OnlineViewBits(view) | (withSystemRead ? sysBits : 0));
    // Live Data Mode shows live values only, so nothing is compared.
    if (!liveDataMode) {
        // What was not read is not compared: the live copy still holds whatever it held.
        if (result != 0) {
            // Number of pours has no compare message; it is handled just below.
            if (view != kOnlineNumberOfPours)
                ShowMessageText(OnlineViewMessage(view), kOnlineNotReadMessage);
        } else {
            dataViews().VerifyOnlineData(first, count, view);
        }
    }
    if (view == kOnlineNumberOfPours) {
        // Pours that were not read must not stand in the grids as if they had just been read.
        ShowMessageText(dataViews().StaticTextOnlineNumberOfPoursMessage, result != 0 ? kOnlinePodNotReadMessage : "");
        // After a failed read the grids are emptied and the view returns 0.
        if (result != 0) {
            ClearNormalCells(dataViews().AdvStringGridOnlineNumPours1);
            ClearNormalCells(dataViews().AdvStringGridOnlineNumPours2);
            return 0;
        }
    }

    Grid* g1 = nullptr;
    Grid* g2 = nullptr;
    switch (view) {
    case kOnlinePLUs: g1 = dataViews().AdvStringGridOnlinePLU1, g2 = dataViews().AdvStringGridOnlinePLU2; break;
    case kOnlinePourTimes:
        g1 = dataViews().AdvStringGridOnlinePourTimes1, g2 = dataViews().AdvStringGridOnlinePourTimes2;
        break;
    case kOnlineValveConnects:
        g1 = dataViews().AdvStringGridOnlineValveConnects1, g2 = dataViews().AdvStringGridOnlineValveConnects2;
        break;
    // Every view other than the three above that reaches this point is number of pours.
    default: g1 = dataViews().AdvStringGridOnlineNumPours1, g2 = dataViews().AdvStringGridOnlineNumPours2; break;
    }
    ClearNormalCells(g1);
    ClearNormalCells(g2);
    const std::vector<OnlineRow> rows = OnlineViewRows(model_, tables_, view, first, count, liveDataMode != 0);
    // Rows fill the first grid, then the second: with 10 data rows per grid, row index 13 goes to
    // the second grid's row 4; rows past both grids are dropped.
    const int perGrid = g1->RowCount() - 1;
    for (size_t i = 0; i < rows.size() && int(i) < 2 * perGrid; ++i) {
        Grid* g = int(i) < perGrid ? g1 : g2;
        const int r = int(i) % perGrid + 1;
        for (int col = 0; col < rows[i].cells.size() && col < g->ColCount(); ++col)
            g->SetCells(col, r, rows[i].cells[col]);
        // The button and item objects are what the live edit paths read back from columns 0 and 2.
        g->SetObjects(0, r, rows[i].button);
        // Rows with item 0, such as PLU rows, leave column 2 at the 0 that ClearNormalCells set.
        if (rows[i].item)
            g->SetObjects(2, r, rows[i].item);
    }
    if (view == kOnlinePLUs) {
        // The PLU setting edits always show the live copy's values; they become writable only in
        // Live Data Mode.
        const PluOffsetsRecord& o = model_.liveSystems[s].nodes[model_.selectedPod].pluOffsets;
        dataViews().EditOnlinePLUPS1Offset->setText(QString::number(o.ps1Offset));
        dataViews().EditOnlinePLUPS2Offset->setText(QString::number(o.ps2Offset));
        dataViews().EditOnlinePLUPS3Offset->setText(QString::number(o.ps3Offset));
        dataViews().EditOnlinePLUECRDump->setText(QString::number(o.ecrDump));
        if (liveDataMode)
            dataViews().SetPLUEditsWritable();
    }
    g1->viewport()->update();
    g2->viewport()->update();
    return 0;
}

int32_t OnlinePage::ReadSystemStatusView(uint8_t withSystemRead)
{
    const int s = model_.currentSystem;
    // The link opens on demand outside the customer support view; on failure the status panel is
    // shown and -3 returned.
    if (!gateway_.commThread && model_.viewType != viewTypeCustomerSupport) {
        if (gateway_.OpenCommLink(model_.systems[s].comPort, model_.systems[s].baudRate) != 0 ||
            !gateway_.WaitForLinkReady()) {
            ButtonOnlineSystemStatusClick();
            return -3;
        }
    }
    // The system switch is added only when asked for.
    const uint32_t bits =
        commOpReadStatus | commOpReadNodeStatus | (withSystemRead ? uint32_t(commOpSwitchSystem) : 0u);
    // A failed status read shows the status panel and returns 10.
    if (RunOnlineOperation(model_.selectedPod, 0, 1, bits) != 0) {
        ButtonOnlineSystemStatusClick();
        return 10;
    }
    // The node arrays are loaded again, since the read may have changed what the system holds.
    if (tables_.LoadSystemNodeArrays(s) != 0)
        TellFilesNotLoaded(tables_);
    FillSystemPulldown(ComboBoxOnlineSystem, model_);

    const SystemRecord& active = model_.activeSystems[s];
    // Picks a POP/POD pair: the first POP if none is selected, then the POD already connected to
    // it, else that POP's POD, else any connected pair, else the first POD slot with no POP.
    if (model_.selectedPop < 0) {
        const int pop = tables_.FindFirstPopNode();
        if (pop >= 0) {
            model_.selectedPop = pop;
            AdvStringGridOnlineNodes->viewport()->update();
        }
    }
    if (tables_.IsPodConnectedTo(model_.selectedPod, model_.selectedPop)) {
        BuildStationImage();
    } else if (const int pod = tables_.FindPodOfPop(model_.selectedPop); pod >= 0) {
        model_.selectedPod = pod;
        AdvStringGridOnlineNodes->viewport()->update();
        BuildStationImage();
    } else {
        int pop = -1, pd = -1;
        if (tables_.FindPopPodPair(pop, pd) == 0) {
            model_.selectedPop = pop;
            model_.selectedPod = pd;
            AdvStringGridOnlineNodes->viewport()->update();
            BuildStationImage();
        } else if (!SystemModel::IsWorkingNode(model_.selectedPod) ||
                   active.nodeSlots[model_.selectedPod].type != kNodePod) {
            model_.selectedPop = -1;
            for (int i = 0; i < kNodesPerSystem; ++i)
                if (active.nodeSlots[i].type == kNodePod) {
                    model_.selectedPod = i;
                    break;
                }
        }
    }

    // The status grids are cut back to the header row; rows are appended below as nodes are found.
    for (Grid* g :
         {statusPanel().StringGridPODStatus, statusPanel().StringGridPOPStatus, statusPanel().StringGridCCPStatus}) {
        ClearNormalCells(g);
        g->SetRowCount(1);
    }
    // The system status view is checked with a count of 0, so no button range is compared.
    dataViews().VerifyOnlineData(0, 0, kOnlineSystemStatus);

    // The cursor is on the node the views show, the selected POD, so that the keys go on from it.
    const int nodeRow =
        model_.selectedPod >= 0 ? model_.selectedPod : model_.selectedPop >= 0 ? model_.selectedPop : 0;
    AdvStringGridOnlineNodes->setCurrentCell(nodeRow, 0);

    // The CCP grid gets one data row up front; it is dropped again below when no controller slot
    // appears.
    statusPanel().StringGridCCPStatus->SetRowCount(2);
    statusPanel().StringGridCCPStatus->SetCells(1, 1, QStringLiteral("System %1").arg(SystemLetter(s)));
    statusPanel().StringGridCCPStatus->SetCells(2, 1, QString::number(model_.systems[s].baudRate));
    statusPanel().StringGridCCPStatus->SetCells(3, 1, QString::number(model_.systems[s].comPort));
    bool controller = false;

    // When no slot has a known type, the node list and status grids are left with no new rows.
    bool anyKnown = false;
    for (const NodeSlotRecord& slot : active.nodeSlots)
        anyKnown = anyKnown || slot.type == kNodeEmpty || slot.type == kNodePod || slot.type == kNodePop ||
                   slot.type == kNodeController;
    if (anyKnown) {
        // When the active systems compare equal to the live copy, empty slots that the setup lists
        // as a POD or POP are shown as OFFLINE.
        const bool liveShown = model_.activeSystems == model_.liveSystems;
        for (int i = 0; i < kNodesPerSystem; ++i) {
            // n is the 1-based node number shown; i is its slot and node-list row.
            const int n = i + 1;
            const NodeRecord& node = active.nodes[i];
            // Names come from the setup, not from the active data.
            const QString name = SetupName(model_.systems[s].nodes[i]);
            const char type = active.nodeSlots[i].type;
            QString label;
            // Adds a row holding the node number as both text and object, and the setup name.
            auto appendRow = [&](Grid* g) {
                const int r = g->RowCount();
                g->SetRowCount(r + 1);
                g->SetCells(0, r, QString::number(n));
                g->SetObjects(0, r, n);
                g->SetCells(1, r, name);
                return r;
            };
            if (type == kNodePod) {
                const int r = appendRow(statusPanel().StringGridPODStatus);
                // POD status fills columns 2 to 7 in this order.
                const QString cells[] = {QString::number(node.outputCount), QString::number(node.lanErrors),
                                         YesNo(node.ecrOrPopLock), YesNo(node.podLock), YesNo(node.purge),
                                         YesNo(node.shiftA)};
                for (int c = 0; c < 6; ++c)
                    statusPanel().StringGridPODStatus->SetCells(c + 2, r, cells[c]);
                label = "POD: " + name;
            } else if (type == kNodePop) {
                const int r = appendRow(statusPanel().StringGridPOPStatus);
                // POP status fills columns 2 to 6 in this order.
                const QString cells[] = {QString::number(node.outputCount), QString::number(node.lanErrors),
                                         QString::number(node.firstNullPump), YesNo(node.ecrOrPopLock),
                                         QString::number(node.pumpDelay)};
                for (int c = 0; c < 5; ++c)
                    statusPanel().StringGridPOPStatus->SetCells(c + 2, r, cells[c]);
                label = "POP: " + name;
            } else if (type == kNodeController) {
                // The controller takes the CCP grid's single data row.
                statusPanel().StringGridCCPStatus->SetCells(0, 1, QString::number(n));
                statusPanel().StringGridCCPStatus->SetObjects(0, 1, n);
                controller = true;
                label = "CCP: " + name;
            } else if (type != kNodeEmpty) {
                // An unknown type byte is shown unsigned, so a byte of 0xFF reads "Unknown (255)".
                label = QStringLiteral("Unknown (%1)").arg(int(uint8_t(type)));
            } else if (liveShown) {
                const char setupType = model_.systems[s].nodeSlots[i].type;
                if (setupType == kNodePod || setupType == kNodePop) {
                    Grid* g =
                        setupType == kNodePod ? statusPanel().StringGridPODStatus : statusPanel().StringGridPOPStatus;
                    const int r = appendRow(g);
                    g->SetCells(2, r, "OFFLINE");
                    g->SetAlignment(2, r, Qt::AlignCenter);
                    // The OFFLINE text spans from column 2 to the last column; ClearNormalCells
                    // splits it on the next fill.
                    g->MergeCells(2, r, g->ColCount() - 2, 1);
                    label = (setupType == kNodePod ? "POD: " : "POP: ") + name;
                } else if (setupType == kNodeController) {
                    label = "CCP: " + name;
                }
            }
            // Every slot row is written; an empty slot without a setup node gets its number and no
            // label.
            AdvStringGridOnlineNodes->SetCells(0, i, QString::number(n) + " " + label);
        }
    }
    // No controller slot was found, so the prepared CCP row is removed.
    if (!controller)
        statusPanel().StringGridCCPStatus->SetRowCount(1);
    AdvStringGridOnlineNodes->viewport()->update();
    return 0;
}

QLabel* OnlinePage::OnlineViewMessage(int view)
{
    switch (view) {
    case kOnlineSystemStatus: return statusPanel().StaticTextOnlineSystemStatusMessage;
    case kOnlinePLUs: return dataViews().StaticTextOnlinePLUMessage;
    case kOnlinePourTimes: return dataViews().StaticTextOnlinePourTimesMessage;
    case kOnlineValveConnects: return dataViews().StaticTextOnlineValveConnectsMessage;
    case kOnlineNumberOfPours: return dataViews().StaticTextOnlineNumberOfPoursMessage;
    default: return nullptr;
    }
}

// ---- Node list --------------------------------------------------------------------------------

void OnlinePage::AdvStringGridOnlineNodesSelectCell(int, int row, bool& canSelect)
{
    // Rows outside the slot range leave canSelect as the grid gave it.
    if (row < 0 || row >= kNodesPerSystem)
        return;
    const char type = model_.activeSystems[model_.currentSystem].nodeSlots[row].type;
    // Choosing a POD rebuilds the station image, and when a POD page from Import PODs to Write to
    // PODs is current, that page is entered again to show the new POD.
    if (type == kNodePod) {
        canSelect = true;
        if (model_.selectedPod != row) {
            model_.selectedPod = row;
            AdvStringGridOnlineNodes->viewport()->update();
        }
        BuildStationImage();
        if (model_.currentPage >= kOnlineReadFromPODs && model_.currentPage <= kOnlineWriteToPODs) {
            const int page = model_.currentPage;
            nav_.SetCurrentPage(kOnlineTabPage);
            EnterOnlinePanel(page);
        }
    } else if (type == kNodePop) {
        canSelect = true;
        if (model_.selectedPop != row) {
            model_.selectedPop = row;
            AdvStringGridOnlineNodes->viewport()->update();
        }
    } else {
        // Other slots are refused, and the arrow keys move past them because cursorPassesRefusals
        // is set.
        canSelect = false;
    }
}

void OnlinePage::AdvStringGridOnlineNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    // The POP colour is tested first, then the POD colour.
    if (row == model_.selectedPop)
        colors.background = kPopRow;
    else if (row == model_.selectedPod)
        colors.background = kPodRow;
    // Grey text marks a node the setup has but the shown data lists as empty.
    if (row >= 0 && row < kNodesPerSystem && ShownSlotType(model_, row) == kNodeEmpty &&
        model_.systems[model_.currentSystem].nodeSlots[row].type != kNodeEmpty)
        colors.text = kGrayText;
}

// ---- Live Data Mode -----------------------------------------------------------------------------

void OnlinePage::CheckBoxLiveDataOnlyClick()
{
    // clicked comes after the state change, so isChecked is the state the user asked for.
    if (CheckBoxLiveDataOnly->isChecked()) {
        const int answer = ShowMessageBox(
            "When in Live Data Mode you will be making changes to the online system directly.  The database will not "
            "be used at all and will no longer match the actual system data!\r\n\r\nIt is advised that you only make "
            "changes to systems that do not have databases setup.\r\n\r\nAre you sure you would like to change into "
            "Live Data Mode?",
            "Are you sure?", MessageButtons::YesNo, MessageIcon::Question);
        // Yes enters the mode and hides the compare messages, sync commands and station
        // information.
        if (answer == mrYes) {
            liveDataMode = 1;
            for (QWidget* w : std::initializer_list<QWidget*>{
                     statusPanel().StaticTextOnlineSystemStatusMessage,
                     dataViews().StaticTextOnlineValveConnectsMessage, dataViews().StaticTextOnlinePLUMessage,
                     dataViews().StaticTextOnlinePourTimesMessage, dataViews().StaticTextOnlineNumberOfPoursMessage,
                     statusPanel().ButtonOnlineSyncStatus, dataViews().ButtonOnlineSyncPLUs,
                     dataViews().ButtonOnlineSyncValveConnects, writeToPODsPanel().GroupBoxStationInformation})
                w->hide();
            // The PLU edits become writable only when PLU data has already been shown, as a filled
            // ECR dump edit tells.
            if (!dataViews().EditOnlinePLUECRDump->text().isEmpty())
                dataViews().SetPLUEditsWritable();
            return;
        }
        // Answering No unchecks the box and falls through to leave the mode.
        CheckBoxLiveDataOnly->setChecked(false);
    }
    liveDataMode = 0;
    // The status command comes back only with the status grids it belongs to.
    statusPanel().ButtonOnlineSyncStatus->setVisible(!statusPanel().StringGridPODStatus->isHidden());
    // The sync commands and station information return, and the PLU edits become read-only again.
    for (QWidget* w :
         std::initializer_list<QWidget*>{dataViews().ButtonOnlineSyncPLUs, dataViews().ButtonOnlineSyncValveConnects,
                                         writeToPODsPanel().GroupBoxStationInformation})
        w->show();
    dataViews().SetPLUEditsReadOnly();
}

