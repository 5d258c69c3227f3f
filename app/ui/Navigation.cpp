/*
 * Drives the main window's page navigation: the tab widget's change handler, tab selection by
 * code, the side panels of the Reports and Calibration tabs, tracking of the panel that has the
 * focus, and the three-panel status bar. A tab change first leaves the focused panel, whose exit
 * handler may refuse and so stop everything after it; PageControl1Change then shows the panel or
 * online view that the new tab opens with. SetCurrentPage records the model's page id and switches
 * the link online or offline when the id enters or leaves the Online range. The status bar panels
 * paint from statusPanelTexts, so their text changes only through SetStatusPanelText, which also
 * repaints them.
 */
#include "app/ui/Navigation.h"
#include "app/ui/MainUnit.h"

#include "platform/Startup.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ReadingOrder.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

// Worked cases: from 10 to 61 gives 0 (online), or 1 in the Customer Support view; from 61 to 120
// gives 1; from 61 to 62, or from 10 to 20, gives -1 and the link stays as it is.
int OnlineRangeLinkSwitch(int previous, int next, int viewType)
{
    bool wasOnline = IsOnlinePage(previous);
    bool isOnline = IsOnlinePage(next);
    if (isOnline && !wasOnline)
        return viewType == viewTypeCustomerSupport ? 1 : 0;
    if (!isOnline && wasOnline)
        return 1;
    return -1;
}

namespace {

// Panel 1 is the wide message panel; the indent is taken off its left edge when drawn and off both
// sides when fitting.
constexpr int kMessagePanel = 1;
constexpr int kMessageIndent = 2;

// The message panel's text as it fits in `width`: a longer one ends in "…" after a whole
// character, never cut off in the middle of a letter at the panel's edge.
QString FittedMessage(const QString& text, const QFontMetrics& metrics, int width)
{
    // With a 600-pixel panel, the text is fitted into 596 pixels.
    return metrics.elidedText(text, Qt::ElideRight, width - 2 * kMessageIndent);
}

class StatusPanelWidget : public QWidget {
public:
    StatusPanelWidget(TMainForm* owner, int index, int width, QWidget* parent)
        : QWidget(parent), owner_(owner), index_(index)
    {
        setObjectName(QStringLiteral("StatusBarPanel%1").arg(index));
        setFixedWidth(width);
        setMinimumHeight(fontMetrics().height() + 4);
    }

    // A message shortened to fit is there whole in the tooltip.
    void ShowWholeMessage()
    {
        const QString text = owner_->StatusPanelText(index_);
        // Only the message panel is ever elided, so the other panels always have their tooltip
        // cleared.
        const bool cut = index_ == kMessagePanel && FittedMessage(text, fontMetrics(), width()) != text;
        setToolTip(cut ? text : QString());
    }

protected:
    // Painting goes through the window so that every drawing rule stays in StatusBarDrawPanel.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        owner_->StatusBarDrawPanel(painter, index_, rect());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A new width can change whether the message fits, so the tooltip is worked out again.
        ShowWholeMessage();
    }

private:
    TMainForm* owner_;
    int index_;
};
} // namespace

void TMainForm::BuildNavigation()
{
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        // A panel that keeps the user brings its own tab back; the new tab is not entered.
        if (!LeaveFocusedPanel())
            return;
        // The Tools show handler runs for tab changes made by code too; only PageControl1Change is
        // kept for the user's.
        if (PageControl1->currentWidget() == Tools)
            toolsPage().ToolsShow();
        // ActivatePage raises this counter, so a change it makes skips PageControl1Change;
        // SwitchToTab blocks the signal altogether.
        if (tabChangeByCode_ == 0)
            PageControl1Change();
    });
    // Fixed pixel widths of panels 0 to 2; the middle one is the message panel.
    const int widths[3] = {100, 600, 50};
    for (int i = 0; i < 3; ++i) {
        statusPanels[i] = new StatusPanelWidget(this, i, widths[i], StatusBar);
        StatusBar->addWidget(statusPanels[i]);
    }
}

void TMainForm::SetCurrentPage(int id)
{
    SystemModel& m = workspace_.model;
    // Setting the same id again returns early, so the link is never switched twice.
    if (id == m.currentPage)
        return;
    int previous = m.currentPage;
    m.currentPage = id;
    int offline = OnlineRangeLinkSwitch(previous, id, m.viewType);
    if (offline < 0)
        return;
    // The test hook, when set, takes the place of the gateway call for every link switch.
    if (offlineModeSwitch)
        offlineModeSwitch(offline);
    else
        gateway().SetOfflineMode(offline);
}

bool TMainForm::EnterPanelPage(int id)
{
    if (workspace_.model.currentPage == id)
        return false;
    SetCurrentPage(id);
    return true;
}

void TMainForm::ActivatePage(QWidget* tab)
{
    // A counter rather than a flag, so nested activations stay marked as code until the outermost
    // one returns.
    ++tabChangeByCode_;
    PageControl1->setCurrentWidget(tab);
    --tabChangeByCode_;
}

QWidget* TMainForm::TabWidget(MainTab tab) const
{
    switch (tab) {
    case MainTab::Reports: return Reports;
    case MainTab::Calibration: return Calibration;
    case MainTab::Online: return Online;
    case MainTab::Setup: return Setup;
    case MainTab::Tools: return Tools;
    case MainTab::Help: return Help;
    }
    // Reached only for a value outside the enumerators.
    return Reports;
}

void TMainForm::ActivatePage(MainTab tab) { ActivatePage(TabWidget(tab)); }

void TMainForm::SwitchToTab(MainTab tab)
{
    {
        // With the signal blocked, the focused panel is not left and the Tools handler does not
        // run; PageControl1Change is then called directly.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentWidget(TabWidget(tab));
    }
    PageControl1Change();
}

MainTab TMainForm::CurrentTab() const
{
    const QWidget* shown = PageControl1->currentWidget();
    for (MainTab tab : {MainTab::Reports, MainTab::Calibration, MainTab::Online, MainTab::Setup, MainTab::Tools,
                        MainTab::Help})
        if (TabWidget(tab) == shown)
            return tab;
    // A current widget that matches no tab, or none at all, reads as Reports.
    return MainTab::Reports;
}

bool TMainForm::ShowReportsPanel(ReportsPanel panel)
{
    switch (panel) {
    case ReportsPanel::Schedule: return ShowSidePanel(schedulePage().PanelSchedule);
    case ReportsPanel::TakeReading: return ShowSidePanel(takeReadingPage().PanelTakeReading);
    case ReportsPanel::CreateReport: return ShowSidePanel(createReportPage().PanelCreateReport);
    case ReportsPanel::AdvancedReportSetup: return ShowSidePanel(reportSetupPage().PanelAdvancedReportSetup);
    case ReportsPanel::AdvancedReadingSetup: return ShowSidePanel(readingSetupPage().PanelAdvancedReadingSetup);
    }
    return false;
}

bool TMainForm::LeaveFocusedPanel()
{
    // The field is cleared before Exit, so anything the handler calls sees no focused panel.
    Panel* left = focusedPanel_;
    focusedPanel_ = nullptr;
    // Reset before and after the exit, so a refusal left over from an earlier exit cannot count
    // here.
    panelExitRefused_ = false;
    if (left)
        left->Exit();
    const bool refused = panelExitRefused_;
    panelExitRefused_ = false;
    if (refused)
        focusedPanel_ = left;
    return !refused;
}

void TMainForm::CommitPendingEdit()
{
    // Lets exit handlers tell a close apart from a navigation; whether the exit refused is not
    // checked here.
    committingPendingEdit_ = true;
    LeaveFocusedPanel();
    committingPendingEdit_ = false;
}

void TMainForm::FocusPanel(Panel* panel)
{
    // Focusing the same panel again neither exits nor re-enters it; a null panel only leaves the
    // current one.
    if (panel == focusedPanel_)
        return;
    if (!LeaveFocusedPanel())
        return;
    focusedPanel_ = panel;
    if (panel)
        panel->Enter();
}

bool TMainForm::ShowSidePanel(Panel* panel)
{
    if (!panel)
        return false;
    // A click on a side button takes the focus from the panel shown, so it is left even when
    // the same panel is shown again.
    if (!LeaveFocusedPanel())
        return false;
    // Only direct children of the same parent that are Panels are hidden; other widgets beside it
    // stay visible.
    if (QWidget* parent = panel->parentWidget())
        for (Panel* other : parent->findChildren<Panel*>(Qt::FindDirectChildrenOnly))
            if (other != panel)
                other->hide();
    panel->show();
    FocusPanel(panel);
    OrderFocusChain(this);
    return true;
}

void TMainForm::PageControl1Change()
{
    // An unattended run always lands on the Reports tab's Schedule panel, whatever tab was picked.
    if (commandLineRun) {
        ActivatePage(Reports);
        ShowReportsPanel(ReportsPanel::Schedule);
        return;
    }
    // A pending edit on the Online page is committed before any tab does its work.
    onlinePage().CommitPendingOnlineEdit();
    QWidget* tab = PageControl1->currentWidget();
    if (tab == Reports) {
        ButtonReportsClick();
        gateway().CloseCommLink();
    } else if (tab == Calibration) {
        ButtonSimpleModeClick();
        gateway().CloseCommLink();
    } else if (tab == Online) {
        onlinePage().BuildStationImage();
        onlinePage().DisableOnlineControls();
        onlinePage().LabelOnlineCustomerSupportMode->setVisible(workspace_.model.viewType == viewTypeCustomerSupport);
        onlinePage().ButtonOnlineSystemStatusClick();
        // Entering page 61 from outside the Online range switches the link online, except in the
        // Customer Support view.
        SetCurrentPage(61);
        onlinePage().ComboBoxOnlineSystemChange();
    } else if (tab == Setup) {
        // The goToSystemSetup request is used once: it is cleared as soon as it sends the user to
        // the system setup.
        if (workspace_.model.goToSystemSetup || gateway().SetupConnectErrorShown()) {
            workspace_.model.goToSystemSetup = false;
            setupTab().ButtonSetupCCPSystemClick();
        } else {
            setupTab().ButtonSetupPumpRoomClick();
        }
        gateway().CloseCommLink();
    }
}

void TMainForm::ButtonReadingsClick()
{
    HighlightNavButton(ButtonReadings);
    ShowReportsPanel(ReportsPanel::TakeReading);
}

void TMainForm::ButtonReportsClick()
{
    HighlightNavButton(ButtonReports);
    ShowReportsPanel(ReportsPanel::CreateReport);
}

void TMainForm::ButtonReportsCreateReportAdvancedClick() { ShowReportsPanel(ReportsPanel::AdvancedReportSetup); }

void TMainForm::ButtonSimpleModeClick() { ShowSidePanel(calibrationPage().PanelCalibrateSimple); }

void TMainForm::HighlightNavButton(ColorButton* button) { HighlightSideButton({ButtonReadings, ButtonReports}, button); }

void TMainForm::SetStatusPanelText(int panel, const QString& text)
{
    // An index outside 0 to 2, or the same text again, returns without a repaint.
    if (panel < 0 || panel >= 3 || statusPanelTexts[panel] == text)
        return;
    statusPanelTexts[panel] = text;
    // The entries are made as StatusPanelWidget in BuildNavigation and are null until it has run.
    if (auto* shown = static_cast<StatusPanelWidget*>(statusPanels[panel])) {
        shown->ShowWholeMessage();
        shown->update();
    }
}

void TMainForm::TellOperationDone(const QString& text)
{
    if (!text.isEmpty())
        SetStatusPanelText(1, text);
}

QString TMainForm::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 3 ? statusPanelTexts[panel] : QString();
}

void TMainForm::StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect)
{
    if (panel < 0 || panel >= 3)
        return;
    const QString& text = statusPanelTexts[panel];
    QColor background = StatusBar->palette().color(QPalette::Button);
    QColor foreground = StatusBar->palette().color(QPalette::ButtonText);
    // The colours go by the text, so any panel showing OFFLINE or ONLINE is coloured.
    if (text == "OFFLINE") {
        background = Qt::red;
        foreground = Qt::white;
    } else if (text == "ONLINE") {
        background = QColor(0, 255, 0);
        foreground = Qt::black;
    }
    QFont font = StatusBar->font();
    if (panel == 0)
        font.setBold(true);
    painter.setFont(font);
    painter.fillRect(rect, background);
    painter.setPen(foreground);
    // Panel 0 is bold and centred, panel 1 is elided to fit, and panel 2 is drawn as it is and may
    // be clipped.
    if (panel == 0)
        painter.drawText(rect, Qt::AlignCenter, text);
    else if (panel == kMessagePanel)
        painter.drawText(rect.adjusted(kMessageIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         FittedMessage(text, painter.fontMetrics(), rect.width()));
    else
        painter.drawText(rect.adjusted(kMessageIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
}

// The Reports tab: the two side buttons and the place of its five panels, each built when first
// shown.
void TMainForm::BuildReportsTab()
{
    auto* layout = new QHBoxLayout(Reports);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* side = new QVBoxLayout;
    ButtonReadings = NewSideButton("ButtonReadings", "Readings", Reports);
    ButtonReports = NewSideButton("ButtonReports", "Reports", Reports);
    for (ColorButton* b : {ButtonReadings, ButtonReports}) {
        b->setMinimumWidth(120);
        side->addWidget(b);
    }
    side->addStretch(1);
    layout->addLayout(side);
    connect(ButtonReadings, &QPushButton::clicked, this, [this] { ButtonReadingsClick(); });
    connect(ButtonReports, &QPushButton::clicked, this, [this] { ButtonReportsClick(); });

    auto* pages = new QVBoxLayout;
    layout->addLayout(pages, 1);
    // Kept so that the Reports panels, built later, are placed in this column to the right of the
    // side buttons.
    ReportsPages = pages;
}
