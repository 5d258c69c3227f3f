// The Online page: navigation, the node list, the System Status panel and the reads of the
// data views with their compares. The reads and writes go through the request gateway.
#include "app/ui/MainUnit.h"
#include "store/ui/SystemPulldown.h"
#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/ButtonRangeUnit.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/Cp1252.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kPopRow(255, 213, 213);
const QColor kPodRow(151, 255, 160);
const QColor kGrayText(109, 109, 109);
const QColor kSilver(192, 192, 192);

QChar SystemLetter(int system) { return QChar('A' + system); }

QString YesNo(uint8_t v) { return v ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString SetupName(const NodeRecord& node) { return FromCp1252(RecordText(node.name)); }

// Empties the cells below the header rows: texts, objects and merges.
void ClearNormalCells(Grid* grid)
{
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) {
            if (grid->columnSpan(r, c) > 1 || grid->rowSpan(r, c) > 1)
                grid->SplitCells(c, r);
            grid->SetCells(c, r, QString());
            grid->SetObjects(c, r, 0);
        }
}

void ShowMessageText(QLabel* label, const QString& text)
{
    if (!label)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

void TMainForm::EmptyOnlineGrids(std::initializer_list<Grid*> grids)
{
    for (Grid* g : grids) {
        ClearNormalCells(g);
        g->viewport()->update();
    }
}

// ---- Gateway -------------------------------------------------------------------------------

int32_t TMainForm::RunOnlineOperation(int32_t node, int32_t first, int32_t count, uint32_t ops)
{
    if (!WaitPromptForm || WaitPromptForm->link != &gateway())
        return -1;
    return gateway().RunCommOperation(currentSystem, node, first, count, ops, 0, nullptr);
}

void TMainForm::BuildStationImage() { ::BuildStationImage(*this, *this); }

// ---- Tab, navigation and panels ---------------------------------------------------------------

void TMainForm::OnlineShow()
{
    FillSystemPulldown(ComboBoxOnlineSystem, model());
    if (numberOfCCPs <= 1)
        ComboBoxOnlineSystem->hide();
}

void TMainForm::HighlightOnlineNavButton(ColorButton* button)
{
    HighlightSideButton({ButtonOnlineSystemStatus, ButtonOnlineReadFromPODs, ButtonOnlinePLUs, ButtonOnlinePourTimes,
                         ButtonOnlineValveConnects, ButtonOnlineNumberOfPours, ButtonOnlineWriteToPODs},
                        button);
}

bool TMainForm::OnlineTabStillShown() const { return PageControl1->currentWidget() == Online; }

void TMainForm::ReenterOnlinePanel(int page)
{
    // The link check may have gone to the Setup tab while a wait ran ("Go To Setup"): entering
    // an Online page then would reopen the link behind that tab.
    if (!OnlineTabStillShown())
        return;
    SetCurrentPage(kOnlineTabPage);
    EnterOnlinePanel(page);
}

void TMainForm::ButtonOnlineSystemStatusClick()
{
    HighlightOnlineNavButton(ButtonOnlineSystemStatus);
    // The panel takes the focus only while its tab is shown: a failed read that ends after the
    // link check has gone to the Setup tab must not enter the Online range again.
    if (OnlineTabStillShown()) {
        ShowSidePanel(PanelOnlineSystemStatus);
        return;
    }
    for (Panel* other : Online->findChildren<Panel*>(Qt::FindDirectChildrenOnly))
        if (other != PanelOnlineSystemStatus)
            other->hide();
    PanelOnlineSystemStatus->show();
}

void TMainForm::ButtonOnlineReadFromPODsClick()
{
    HighlightOnlineNavButton(ButtonOnlineReadFromPODs);
    ShowSidePanel(PanelOnlineReadFromPODs);
}

void TMainForm::ButtonOnlinePLUsClick()
{
    HighlightOnlineNavButton(ButtonOnlinePLUs);
    ShowSidePanel(PanelOnlinePLUs);
}

void TMainForm::ButtonOnlinePourTimesClick()
{
    HighlightOnlineNavButton(ButtonOnlinePourTimes);
    ShowSidePanel(PanelOnlinePourTimes);
}

void TMainForm::ButtonOnlineValveConnectsClick()
{
    HighlightOnlineNavButton(ButtonOnlineValveConnects);
    ShowSidePanel(PanelOnlineValveConnects);
}

void TMainForm::ButtonOnlineNumberOfPoursClick()
{
    HighlightOnlineNavButton(ButtonOnlineNumberOfPours);
    ShowSidePanel(PanelOnlineNumberOfPours);
}

void TMainForm::ButtonOnlineWriteToPODsClick()
{
    HighlightOnlineNavButton(ButtonOnlineWriteToPODs);
    ShowSidePanel(PanelOnlineWriteToPODs);
}

void TMainForm::PanelOnlineSystemStatusEnter()
{
    if (!EnterPanelPage(kOnlineSystemStatus))
        return;
    ButtonOnlineSyncStatus->setText(QStringLiteral("Update System %1 Status").arg(SystemLetter(currentSystem)));
    UpdateOnlineWriteCommands();
}

void TMainForm::PanelOnlineReadFromPODsEnter() { EnterPanelPage(kOnlineReadFromPODs); }

void TMainForm::PanelOnlinePLUsEnter()
{
    if (!EnterPanelPage(kOnlinePLUs))
        return;
    UpdateOnlineWriteCommands();
    ButtonOnlineSyncPLUs->setText(QStringLiteral("Update POD %1 PLUs && Offsets").arg(selectedPod + 1));
}

void TMainForm::PanelOnlinePourTimesEnter() { EnterPanelPage(kOnlinePourTimes); }

void TMainForm::PanelOnlineValveConnectsEnter()
{
    if (!EnterPanelPage(kOnlineValveConnects))
        return;
    UpdateOnlineWriteCommands();
    ButtonOnlineSyncValveConnects->setText(QStringLiteral("Update POD %1 Valve Connects").arg(selectedPod + 1));
}

void TMainForm::PanelOnlineNumberOfPoursEnter()
{
    if (!EnterPanelPage(kOnlineNumberOfPours))
        return;
    UpdateOnlineWriteCommands();
    ButtonOnlineClearTallies->setText(QStringLiteral("Clear Tallies for POD %1").arg(selectedPod + 1));
    ButtonOnlineClearAllTallies->setText(
        QStringLiteral("Clear Tallies for All System %1 PODs").arg(SystemLetter(currentSystem)));
}

void TMainForm::PanelOnlineWriteToPODsEnter()
{
    if (!EnterPanelPage(kOnlineWriteToPODs))
        return;
    UpdateOnlineWriteCommands();
    if (EditOnlineWritePODsStartButton->text().isEmpty())
        EditOnlineWritePODsStartButton->setText("1");
    if (EditOnlineWritePODsEndButton->text().isEmpty() && IsWorkingNode(selectedPod))
        EditOnlineWritePODsEndButton->setText(QString::number(liveSystems[currentSystem].nodes[selectedPod].outputCount));
}

Panel* TMainForm::OnlinePanel(int page) const
{
    switch (page) {
    case kOnlineSystemStatus: return PanelOnlineSystemStatus;
    case kOnlineReadFromPODs: return PanelOnlineReadFromPODs;
    case kOnlinePLUs: return PanelOnlinePLUs;
    case kOnlinePourTimes: return PanelOnlinePourTimes;
    case kOnlineValveConnects: return PanelOnlineValveConnects;
    case kOnlineNumberOfPours: return PanelOnlineNumberOfPours;
    case kOnlineWriteToPODs: return PanelOnlineWriteToPODs;
    default: return nullptr;
    }
}

void TMainForm::EnterOnlinePanel(int page)
{
    switch (page) {
    case kOnlineSystemStatus: PanelOnlineSystemStatusEnter(); break;
    case kOnlineReadFromPODs: PanelOnlineReadFromPODsEnter(); break;
    case kOnlinePLUs: PanelOnlinePLUsEnter(); break;
    case kOnlinePourTimes: PanelOnlinePourTimesEnter(); break;
    case kOnlineValveConnects: PanelOnlineValveConnectsEnter(); break;
    case kOnlineNumberOfPours: PanelOnlineNumberOfPoursEnter(); break;
    case kOnlineWriteToPODs: PanelOnlineWriteToPODsEnter(); break;
    default: break;
    }
}

void TMainForm::DisableOnlineControls()
{
    for (ColorButton* b : {ButtonOnlineReadFromPODs, ButtonOnlinePLUs, ButtonOnlinePourTimes, ButtonOnlineValveConnects,
                           ButtonOnlineNumberOfPours, ButtonOnlineWriteToPODs})
        b->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ButtonOnlineSyncStatus, ButtonOnlineClearLANErrors, ButtonOnlineEnableAllECR, ButtonOnlineDisableAllECR,
             ButtonOnlineLockAllDispensers, ButtonOnlineUnlockAllDispensers, StaticTextOnlineSystemStatusMessage,
             StringGridPODStatus, StringGridPOPStatus, StringGridCCPStatus})
        w->hide();
}

void TMainForm::EnableOnlineControls()
{
    for (ColorButton* b : {ButtonOnlineReadFromPODs, ButtonOnlinePLUs, ButtonOnlinePourTimes, ButtonOnlineValveConnects,
                           ButtonOnlineNumberOfPours, ButtonOnlineWriteToPODs})
        b->setEnabled(true);
    ButtonOnlineSyncStatus->setVisible(liveDataMode == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonOnlineClearLANErrors, ButtonOnlineEnableAllECR,
                                                      ButtonOnlineDisableAllECR, ButtonOnlineLockAllDispensers,
                                                      ButtonOnlineUnlockAllDispensers, StringGridPODStatus,
                                                      StringGridPOPStatus, StringGridCCPStatus})
        w->show();
}

// ---- System selector and Read Data ------------------------------------------------------------

void TMainForm::ComboBoxOnlineSystemChange()
{
    FinishOnlineEdits();
    currentSystem = std::max(ComboBoxOnlineSystem->currentIndex(), 0);
    LoadSystemNodeArrays(currentSystem);
    for (Grid* g : {AdvStringGridOnlineNodes, StringGridPODStatus, StringGridPOPStatus, StringGridCCPStatus,
                    AdvStringGridOnlinePLU1, AdvStringGridOnlinePLU2, AdvStringGridOnlinePourTimes1,
                    AdvStringGridOnlinePourTimes2, AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2,
                    AdvStringGridOnlineNumPours1, AdvStringGridOnlineNumPours2})
        ClearNormalCells(g);
    for (QLineEdit* e : {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump})
        e->clear();
    SetPLUEditsReadOnly();
    selectedPod = -1;
    selectedPop = -1;
    gateway().CloseCommLink();

    if (ReadAndShowOnlineView(kOnlineSystemStatus, 1) != 0) {
        DisableOnlineControls();
        if (currentPage != kOnlineSystemStatus)
            ButtonOnlineSystemStatusClick();
    } else if (currentPage != kOnlineSystemStatus && OnlineTabStillShown()) {
        if (ReadAndShowOnlineView(currentPage, 0) != 0) {
            DisableOnlineControls();
            ButtonOnlineSystemStatusClick();
        } else {
            EnableOnlineControls();
        }
    } else {
        EnableOnlineControls();
    }
    ReenterOnlinePanel(currentPage);
}

void TMainForm::ButtonOnlineReadClick()
{
    if (ReadAndShowOnlineView(currentPage, 0) == 0) {
        EnableOnlineControls();
        return;
    }
    DisableOnlineControls();
    if (currentPage != kOnlineSystemStatus)
        ButtonOnlineSystemStatusClick();
}

// ---- Reading a view -------------------------------------------------------------------------

int32_t TMainForm::ReadAndShowOnlineView(int32_t view, uint8_t withSystemRead)
{
    const int s = currentSystem;
    if (!IsValidSystem(s))
        return 1;
    if (viewType == viewTypeCustomerSupport) {
        LoadSystems();
        LoadNodeStatus(s);
        liveSystems[s] = systems[s];
    }
    if (view < kOnlineSystemStatus || view > kOnlineWriteToPODs)
        return 1;
    if (view != kOnlineSystemStatus &&
        (!IsWorkingNode(selectedPod) || activeSystems[s].nodeSlots[selectedPod].type != kNodePod)) {
        selectedPop = -1;
        for (int i = 0; i < kNodesPerSystem; ++i)
            if (activeSystems[s].nodeSlots[i].type == kNodePod) {
                selectedPod = i;
                // The image compared with must be the one of the POD now shown.
                const int c = systems[s].nodes[i].connectedPop;
                if (c >= 1 && c <= kWorkingNodes && activeSystems[s].nodeSlots[c - 1].type == kNodePop) {
                    selectedPop = c - 1;
                    BuildStationImage();
                }
                AdvStringGridOnlineNodes->viewport()->update();
                break;
            }
    }
    if (ButtonRangeForm)
        ButtonRangeForm->ComboBoxRange->clear();
    if (view == kOnlineSystemStatus)
        return ReadSystemStatusView(withSystemRead);
    if (view == kOnlineReadFromPODs || view == kOnlineWriteToPODs)
        return 0;

    const uint32_t sysBits = commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus;
    const int g = OnlineViewGroupSize(view);
    if (!IsWorkingNode(selectedPod) || activeSystems[s].nodeSlots[selectedPod].type != kNodePod || !ButtonRangeForm)
        return 0;  // no POD on the system: nothing to read
    const int c = liveSystems[s].nodes[selectedPod].outputCount;
    ButtonRangeForm->ComboBoxRange->addItems(ButtonRangeItems(c, g));
    ButtonRangeForm->ComboBoxRange->setCurrentIndex(0);
    if (g < c && ShowModalDialog(ButtonRangeForm) != QDialog::Accepted) {
        if (withSystemRead)
            RunOnlineOperation(-1, 0, g, sysBits);
        return 0;
    }
    const int k = std::max(ButtonRangeForm->ComboBoxRange->currentIndex(), 0);
    const int first = k * g;
    const int count = std::max(std::min(g, c - first), 0);

    if (!gateway().commThread && viewType != viewTypeCustomerSupport) {
        if (gateway().OpenCommLink(systems[s].comPort, systems[s].baudRate) != 0)
            return -2;
        if (!gateway().WaitForLinkReady())
            return -2;
    }
    const int32_t result = RunOnlineOperation(selectedPod, first, count, OnlineViewBits(view) | (withSystemRead ? sysBits : 0));
    if (!liveDataMode) {
        // What was not read is not compared: the live copy still holds whatever it held.
        if (result != 0) {
            if (view != kOnlineNumberOfPours)
                ShowMessageText(OnlineViewMessage(view), kOnlineNotReadMessage);
        } else {
            VerifyOnlineData(first, count, view);
        }
    }
    if (view == kOnlineNumberOfPours) {
        // Pours that were not read must not stand in the grids as if they had just been read.
        ShowMessageText(StaticTextOnlineNumberOfPoursMessage, result != 0 ? kOnlinePodNotReadMessage : "");
        if (result != 0) {
            ClearNormalCells(AdvStringGridOnlineNumPours1);
            ClearNormalCells(AdvStringGridOnlineNumPours2);
            return 0;
        }
    }

    Grid* g1 = nullptr;
    Grid* g2 = nullptr;
    switch (view) {
    case kOnlinePLUs: g1 = AdvStringGridOnlinePLU1, g2 = AdvStringGridOnlinePLU2; break;
    case kOnlinePourTimes: g1 = AdvStringGridOnlinePourTimes1, g2 = AdvStringGridOnlinePourTimes2; break;
    case kOnlineValveConnects: g1 = AdvStringGridOnlineValveConnects1, g2 = AdvStringGridOnlineValveConnects2; break;
    default: g1 = AdvStringGridOnlineNumPours1, g2 = AdvStringGridOnlineNumPours2; break;
    }
    ClearNormalCells(g1);
    ClearNormalCells(g2);
    const std::vector<OnlineRow> rows = OnlineViewRows(*this, *this, view, first, count, liveDataMode != 0);
    const int perGrid = g1->RowCount() - 1;
    for (size_t i = 0; i < rows.size() && int(i) < 2 * perGrid; ++i) {
        Grid* g = int(i) < perGrid ? g1 : g2;
        const int r = int(i) % perGrid + 1;
        for (int col = 0; col < rows[i].cells.size() && col < g->ColCount(); ++col)
            g->SetCells(col, r, rows[i].cells[col]);
        g->SetObjects(0, r, rows[i].button);
        if (rows[i].item)
            g->SetObjects(2, r, rows[i].item);
    }
    if (view == kOnlinePLUs) {
        const PluOffsetsRecord& o = liveSystems[s].nodes[selectedPod].pluOffsets;
        EditOnlinePLUPS1Offset->setText(QString::number(o.ps1Offset));
        EditOnlinePLUPS2Offset->setText(QString::number(o.ps2Offset));
        EditOnlinePLUPS3Offset->setText(QString::number(o.ps3Offset));
        EditOnlinePLUECRDump->setText(QString::number(o.ecrDump));
        if (liveDataMode)
            SetPLUEditsWritable();
    }
    g1->viewport()->update();
    g2->viewport()->update();
    return 0;
}

int32_t TMainForm::ReadSystemStatusView(uint8_t withSystemRead)
{
    const int s = currentSystem;
    if (!gateway().commThread && viewType != viewTypeCustomerSupport) {
        if (gateway().OpenCommLink(systems[s].comPort, systems[s].baudRate) != 0 || !gateway().WaitForLinkReady()) {
            ButtonOnlineSystemStatusClick();
            return -3;
        }
    }
    const uint32_t bits = commOpReadStatus | commOpReadNodeStatus | (withSystemRead ? uint32_t(commOpSwitchSystem) : 0u);
    if (RunOnlineOperation(selectedPod, 0, 1, bits) != 0) {
        ButtonOnlineSystemStatusClick();
        return 10;
    }
    LoadSystemNodeArrays(s);
    FillSystemPulldown(ComboBoxOnlineSystem, model());

    const SystemRecord& active = activeSystems[s];
    if (selectedPop < 0) {
        const int pop = FindFirstPopNode();
        if (pop >= 0) {
            selectedPop = pop;
            AdvStringGridOnlineNodes->viewport()->update();
        }
    }
    if (IsPodConnectedTo(selectedPod, selectedPop)) {
        BuildStationImage();
    } else if (const int pod = FindPodOfPop(selectedPop); pod >= 0) {
        selectedPod = pod;
        AdvStringGridOnlineNodes->viewport()->update();
        BuildStationImage();
    } else {
        int pop = -1, pd = -1;
        if (FindPopPodPair(pop, pd) == 0) {
            selectedPop = pop;
            selectedPod = pd;
            AdvStringGridOnlineNodes->viewport()->update();
            BuildStationImage();
        } else if (!IsWorkingNode(selectedPod) || active.nodeSlots[selectedPod].type != kNodePod) {
            selectedPop = -1;
            for (int i = 0; i < kNodesPerSystem; ++i)
                if (active.nodeSlots[i].type == kNodePod) {
                    selectedPod = i;
                    break;
                }
        }
    }

    for (Grid* g : {StringGridPODStatus, StringGridPOPStatus, StringGridCCPStatus}) {
        ClearNormalCells(g);
        g->SetRowCount(1);
    }
    VerifyOnlineData(0, 0, kOnlineSystemStatus);

    const int nodeRow = selectedPop >= 0 ? selectedPop : selectedPod >= 0 ? selectedPod : 0;
    AdvStringGridOnlineNodes->setCurrentCell(nodeRow, 0);

    StringGridCCPStatus->SetRowCount(2);
    StringGridCCPStatus->SetCells(1, 1, QStringLiteral("System %1").arg(SystemLetter(s)));
    StringGridCCPStatus->SetCells(2, 1, QString::number(systems[s].baudRate));
    StringGridCCPStatus->SetCells(3, 1, QString::number(systems[s].comPort));
    bool controller = false;

    bool anyKnown = false;
    for (const NodeSlotRecord& slot : active.nodeSlots)
        anyKnown = anyKnown || slot.type == kNodeEmpty || slot.type == kNodePod || slot.type == kNodePop ||
                   slot.type == kNodeController;
    if (anyKnown) {
        const bool liveShown = activeSystems == liveSystems;
        for (int i = 0; i < kNodesPerSystem; ++i) {
            const int n = i + 1;
            const NodeRecord& node = active.nodes[i];
            const QString name = SetupName(systems[s].nodes[i]);
            const char type = active.nodeSlots[i].type;
            QString label;
            auto appendRow = [&](Grid* g) {
                const int r = g->RowCount();
                g->SetRowCount(r + 1);
                g->SetCells(0, r, QString::number(n));
                g->SetObjects(0, r, n);
                g->SetCells(1, r, name);
                return r;
            };
            if (type == kNodePod) {
                const int r = appendRow(StringGridPODStatus);
                const QString cells[] = {QString::number(node.outputCount), QString::number(node.lanErrors),
                                         YesNo(node.ecrOrPopLock), YesNo(node.podLock), YesNo(node.purge),
                                         YesNo(node.shiftA)};
                for (int c = 0; c < 6; ++c)
                    StringGridPODStatus->SetCells(c + 2, r, cells[c]);
                label = "POD: " + name;
            } else if (type == kNodePop) {
                const int r = appendRow(StringGridPOPStatus);
                const QString cells[] = {QString::number(node.outputCount), QString::number(node.lanErrors),
                                         QString::number(node.firstNullPump), YesNo(node.ecrOrPopLock),
                                         QString::number(node.pumpDelay)};
                for (int c = 0; c < 5; ++c)
                    StringGridPOPStatus->SetCells(c + 2, r, cells[c]);
                label = "POP: " + name;
            } else if (type == kNodeController) {
                StringGridCCPStatus->SetCells(0, 1, QString::number(n));
                StringGridCCPStatus->SetObjects(0, 1, n);
                controller = true;
                label = "CCP: " + name;
            } else if (type != kNodeEmpty) {
                label = QStringLiteral("Unknown (%1)").arg(int(uint8_t(type)));
            } else if (liveShown) {
                const char setupType = systems[s].nodeSlots[i].type;
                if (setupType == kNodePod || setupType == kNodePop) {
                    Grid* g = setupType == kNodePod ? StringGridPODStatus : StringGridPOPStatus;
                    const int r = appendRow(g);
                    g->SetCells(2, r, "OFFLINE");
                    g->SetAlignment(2, r, Qt::AlignCenter);
                    g->MergeCells(2, r, g->ColCount() - 2, 1);
                    label = (setupType == kNodePod ? "POD: " : "POP: ") + name;
                } else if (setupType == kNodeController) {
                    label = "CCP: " + name;
                }
            }
            AdvStringGridOnlineNodes->SetCells(0, i, QString::number(n) + " " + label);
        }
    }
    if (!controller)
        StringGridCCPStatus->SetRowCount(1);
    AdvStringGridOnlineNodes->viewport()->update();
    return 0;
}

QLabel* TMainForm::OnlineViewMessage(int view) const
{
    switch (view) {
    case kOnlineSystemStatus: return StaticTextOnlineSystemStatusMessage;
    case kOnlinePLUs: return StaticTextOnlinePLUMessage;
    case kOnlinePourTimes: return StaticTextOnlinePourTimesMessage;
    case kOnlineValveConnects: return StaticTextOnlineValveConnectsMessage;
    case kOnlineNumberOfPours: return StaticTextOnlineNumberOfPoursMessage;
    default: return nullptr;
    }
}

void TMainForm::VerifyOnlineData(int32_t first, int32_t count, int32_t view)
{
    if (view == kOnlineSystemStatus) {
        QString text = VerifySystemStatusText(*this);
        ShowMessageText(StaticTextOnlineSystemStatusMessage, liveDataMode ? QString() : text);
        return;
    }
    if (view == kOnlinePLUs || view == kOnlinePourTimes || view == kOnlineValveConnects)
        ShowMessageText(OnlineViewMessage(view), VerifyOnlineDataText(*this, *this, first, count, view));
}

// ---- Node list --------------------------------------------------------------------------------

void TMainForm::AdvStringGridOnlineNodesSelectCell(int, int row, bool& canSelect)
{
    if (row < 0 || row >= kNodesPerSystem)
        return;
    const char type = activeSystems[currentSystem].nodeSlots[row].type;
    if (type == kNodePod) {
        canSelect = true;
        if (selectedPod != row) {
            selectedPod = row;
            AdvStringGridOnlineNodes->viewport()->update();
        }
        BuildStationImage();
        if (currentPage >= kOnlineReadFromPODs && currentPage <= kOnlineWriteToPODs) {
            const int page = currentPage;
            SetCurrentPage(kOnlineTabPage);
            EnterOnlinePanel(page);
        }
    } else if (type == kNodePop) {
        canSelect = true;
        if (selectedPop != row) {
            selectedPop = row;
            AdvStringGridOnlineNodes->viewport()->update();
        }
    } else {
        canSelect = false;
    }
}

void TMainForm::AdvStringGridOnlineNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    if (row == selectedPop)
        colors.background = kPopRow;
    else if (row == selectedPod)
        colors.background = kPodRow;
    if (row >= 0 && row < kNodesPerSystem && ShownSlotType(*this, row) == kNodeEmpty &&
        systems[currentSystem].nodeSlots[row].type != kNodeEmpty)
        colors.text = kGrayText;
}

// ---- Status grids ---------------------------------------------------------------------------

bool TMainForm::OnlineStatusRowEditable(Grid* grid, int row) const
{
    if (row < 1 || row >= grid->RowCount())
        return false;
    const int node = grid->Objects(0, row) - 1;
    if (node < 0 || node >= kNodesPerSystem)
        return false;
    return ShownSlotType(*this, node) != kNodeEmpty || systems[currentSystem].nodeSlots[node].type == kNodeEmpty;
}


void TMainForm::StringGridPODStatusCanEditCell(int col, int row, bool& canEdit)
{
    canEdit = col > 1 && OnlineStatusRowEditable(StringGridPODStatus, row);
}

void TMainForm::StringGridPOPStatusCanEditCell(int col, int row, bool& canEdit)
{
    canEdit = col > 1 && OnlineStatusRowEditable(StringGridPOPStatus, row);
}

void TMainForm::StringGridPODStatusSelectCell(int col, int row, bool& canSelect)
{
    canSelect = col > 1 && col != 7 && OnlineStatusRowEditable(StringGridPODStatus, row);
}

void TMainForm::StringGridPOPStatusSelectCell(int col, int row, bool& canSelect)
{
    canSelect = col > 1 && OnlineStatusRowEditable(StringGridPOPStatus, row);
}

void TMainForm::StringGridPODStatusGetEditorType(int col, int row, Grid::EditorType& type)
{
    if (col == 2) {
        type = Grid::EditorType::Edit;
    } else if (col == 3) {
        type = Grid::EditorType::ComboList;
        StringGridPODStatus->SetComboItems({StringGridPODStatus->Cells(col, row), "Reset"});
    } else if (col >= 4 && col <= 6) {
        type = Grid::EditorType::ComboList;
        StringGridPODStatus->SetComboItems({"No", "Yes"});
    } else {
        type = Grid::EditorType::None;
    }
}

void TMainForm::StringGridPOPStatusGetEditorType(int col, int row, Grid::EditorType& type)
{
    if (col == 2 || col == 4 || col == 6) {
        type = Grid::EditorType::Edit;
    } else if (col == 3) {
        type = Grid::EditorType::ComboList;
        StringGridPOPStatus->SetComboItems({StringGridPOPStatus->Cells(col, row), "Reset"});
    } else if (col == 5) {
        type = Grid::EditorType::ComboList;
        StringGridPOPStatus->SetComboItems({"No", "Yes"});
    } else {
        type = Grid::EditorType::None;
    }
}

void TMainForm::StringGridPODStatusGetCellColor(int, int row, Grid::CellColors& colors)
{
    if (row >= 1 && !OnlineStatusRowEditable(StringGridPODStatus, row))
        colors.text = kGrayText;
}

void TMainForm::StringGridPOPStatusGetCellColor(int, int row, Grid::CellColors& colors)
{
    if (row >= 1 && !OnlineStatusRowEditable(StringGridPOPStatus, row))
        colors.text = kGrayText;
}

// The grid validates a finished edit at once, so nothing is left to move the cursor for.
void TMainForm::StringGridPODStatusEditingDone() {}
void TMainForm::StringGridPOPStatusEditingDone() {}

void TMainForm::StringGridPODStatusCellValidate(int col, int row, QString& value, bool& valid)
{
    OnlineStatusCellValidate(StringGridPODStatus, true, col, row, value, valid);
}

void TMainForm::StringGridPOPStatusCellValidate(int col, int row, QString& value, bool& valid)
{
    OnlineStatusCellValidate(StringGridPOPStatus, false, col, row, value, valid);
}

void TMainForm::OnlineStatusCellValidate(Grid* grid, bool pod, int col, int row, QString& value, bool& valid)
{
    valid = true;
    if (!OnlineStatusRowEditable(grid, row))
        return;
    const int node = grid->Objects(0, row) - 1;
    auto write = [&](uint32_t op) { valid = RunOnlineOperation(node, 0, 0, op) == 0; };
    auto writeNumber = [&](int low, int high, uint32_t op, bool delay) {
        int v = 0;
        if (!ParseStatusNumber(value, low, high, v)) {
            valid = false;
            return;
        }
        gateway().onlineWriteValue = delay ? PumpDelayWriteValue(v) : v - 1;
        write(op);
    };
    const bool yes = value == "Yes";
    if (col == 2) {
        writeNumber(kStatusMaxLow, kStatusMaxHigh, commOpWriteMax, false);
    } else if (col == 3) {
        if (value == "Reset") {
            write(commOpClearLANErrors);
            if (valid)
                value = "0";
        }
    } else if (pod) {
        if (col == 4)
            write(yes ? commOpSetECR : commOpClearECR);
        else if (col == 5)
            write(yes ? commOpSetPODLock : commOpClearPODLock);
        else if (col == 6)
            write(yes ? commOpSetPurge : commOpClearPurge);
    } else {
        if (col == 4)
            writeNumber(kStatusMaxLow, kStatusMaxHigh, commOpWriteFirstNullPump, false);
        else if (col == 5)
            write(yes ? commOpSetPOPLock : commOpClearPOPLock);
        else if (col == 6)
            writeNumber(kPumpDelayLow, kPumpDelayHigh, commOpWritePumpDelay, true);
    }
}

// ---- System-wide commands -------------------------------------------------------------------

void TMainForm::RunSystemWideCommand(uint32_t op, bool pods, bool pops, int col, const QString& text)
{
    if (RunOnlineOperation(-1, 0, 0, op) == 0) {
        if (pods)
            for (int r = 1; r < StringGridPODStatus->RowCount(); ++r)
                StringGridPODStatus->SetCells(col, r, text);
        if (pops)
            for (int r = 1; r < StringGridPOPStatus->RowCount(); ++r)
                StringGridPOPStatus->SetCells(col, r, text);
    }
    ReenterOnlinePanel(kOnlineSystemStatus);
}

void TMainForm::ButtonOnlineClearLANErrorsClick() { RunSystemWideCommand(commOpClearLANErrors, true, true, 3, "0"); }
void TMainForm::ButtonOnlineEnableAllECRClick() { RunSystemWideCommand(commOpSetECR, true, false, 4, "Yes"); }
void TMainForm::ButtonOnlineDisableAllECRClick() { RunSystemWideCommand(commOpClearECR, true, false, 4, "No"); }
void TMainForm::ButtonOnlineLockAllDispensersClick() { RunSystemWideCommand(commOpSetPODLock, true, false, 5, "Yes"); }
void TMainForm::ButtonOnlineUnlockAllDispensersClick() { RunSystemWideCommand(commOpClearPODLock, true, false, 5, "No"); }

void TMainForm::ButtonOnlineSyncStatusClick()
{
    if (!SynchronizeForm || ShowModalDialog(SynchronizeForm) != QDialog::Accepted)
        return;
    const int s = currentSystem;
    for (int i = 0; i < kNodesPerSystem; ++i) {
        const char setupType = systems[s].nodeSlots[i].type, liveType = liveSystems[s].nodeSlots[i].type;
        if (setupType != liveType || (setupType != kNodePod && setupType != kNodePop))
            continue;
        gateway().onlineWriteValue = systems[s].nodes[i].outputCount - 1;
        RunOnlineOperation(i, 0, 0, commOpWriteMax);
        if (setupType == kNodePop) {
            gateway().onlineWriteValue = systems[s].nodes[i].firstNullPump - 1;
            RunOnlineOperation(i, 0, 0, commOpWriteFirstNullPump);
        }
    }
    if (OnlineTabStillShown())
        ReadAndShowOnlineView(currentPage, 0);
}

// ---- Data grids and PLU setting edits -------------------------------------------------------

// Rows without a button of the POD are silver in every data grid.
void TMainForm::AdvStringGridOnlineGetCellColor(Grid* grid, int col, int row, Grid::CellColors& colors)
{
    QueuePendingOnlineEdit();
    if (row < 1)
        return;
    const int button = grid->Objects(0, row);
    const int buttons = IsWorkingNode(selectedPod) ? liveSystems[currentSystem].nodes[selectedPod].outputCount : 0;
    if (button < 1 || button > buttons)
        colors.background = kSilver;
    else if (OnlineLiveCellIsCurrent(grid, col, row))
        colors.background = kSkyBlue;
}

void TMainForm::SetPLUEditsWritable()
{
    if (!EditOnlinePLUECRDump->isReadOnly())
        return;
    for (QLineEdit* e : {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump}) {
        e->setReadOnly(false);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Base));
        e->setPalette(p);
    }
}

void TMainForm::SetPLUEditsReadOnly()
{
    for (QLineEdit* e : {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump}) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        e->setPalette(p);
    }
}
