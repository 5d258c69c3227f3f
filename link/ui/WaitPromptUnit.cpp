#include "link/ui/WaitPromptUnit.h"

#include "app/ui/MainUnit.h"
#include "link/CommThread.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TWaitPromptForm* WaitPromptForm = nullptr;

TWaitPromptForm::TWaitPromptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("WaitPromptForm");
    setWindowTitle("Please wait...");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName("Animate1");
    Animate1->setTextVisible(false);
    Animate1->setRange(0, 1);
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName("LabelMessage");
    LabelCurrentNode = new QLabel(this);
    LabelCurrentNode->setObjectName("LabelCurrentNode");
    for (QLabel* label : {LabelMessage, LabelCurrentNode}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignCenter);
    }
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->setAutoDefault(false);
    layout->addWidget(Animate1);
    layout->addWidget(LabelMessage);
    layout->addWidget(LabelCurrentNode);
    layout->addWidget(ButtonCancel, 0, Qt::AlignHCenter);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

    TimerCommCheck = new QTimer(this);
    TimerCommCheck->setObjectName("TimerCommCheck");
    TimerCommCheck->setInterval(100);
    connect(TimerCommCheck, &QTimer::timeout, this, [this] { TimerCommCheckTimer(); });
}

void TWaitPromptForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWaitPromptForm::FormShow()
{
    closing_ = false;
    if (MainForm) {
        savedCursor = MainForm->cursor();
        MainForm->setCursor(Qt::WaitCursor);
        if (auto* main = MainForm->window())
            move(main->geometry().center() - rect().center());
    }
    setCursor(Qt::WaitCursor);
    ButtonCancel->setCursor(Qt::BusyCursor);
    Animate1->setRange(0, 0);
    setResult(0);
    TCommThread* thread = MainForm ? MainForm->commThread : nullptr;
    wait.Begin(thread);
    LabelCurrentNode->setText(CurrentNodeText(thread));
    TimerCommCheck->start();
}

void TWaitPromptForm::TimerCommCheckTimer()
{
    if (inTimer)
        return;
    inTimer = true;
    TCommThread* current = MainForm->commThread;
    auto outcome = wait.Tick(current, MainForm->viewType == viewTypeCustomerSupport,
                             MainForm->commThreadFinished.load() != 0);
    if (outcome == CommWait::Outcome::keepWaiting && !wait.handOverPending())
        LabelCurrentNode->setText(CurrentNodeText(current));
    inTimer = false;
    switch (outcome) {
    case CommWait::Outcome::keepWaiting: break;
    case CommWait::Outcome::done:
        TimerCommCheck->stop();
        CloseWith(QDialog::Accepted);
        break;
    case CommWait::Outcome::linkLost:
        TimerCommCheck->stop();
        ButtonCancelClick();
        break;
    }
}

void TWaitPromptForm::ButtonCancelClick()
{
    TimerCommCheck->stop();
    if (result != commWaitLinkLost) {
        // Marked first: a tick inside the close's wait must not answer for this prompt.
        result = commWaitCancelled;
        MainForm->CloseCommLink();
        result = commWaitCancelled;
    }
    CloseWith(QDialog::Rejected);
}

void TWaitPromptForm::CloseWith(int r)
{
    if (closing_)
        return;
    closing_ = true;
    // Through the override, so that FormClose gives the main window its cursor back.
    done(r);
}

void TWaitPromptForm::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TWaitPromptForm::reject()
{
    if (!closing_)
        ButtonCancelClick();
}

void TWaitPromptForm::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        event->ignore();
        ButtonCancelClick();
        return;
    }
    QDialog::closeEvent(event);
}

void TWaitPromptForm::FormClose()
{
    TimerCommCheck->stop();
    Animate1->setRange(0, 1);
    unsetCursor();
    ButtonCancel->unsetCursor();
    if (MainForm)
        MainForm->setCursor(savedCursor);
}

namespace {
char gHeldSlotTypes[kNodesPerSystem] = {};
bool gSlotTypesHeld = false;

// The node types the window shows, taken before the order is handed over and kept until every
// step of it is done (or the link has closed).
class HeldSlotTypes {
public:
    explicit HeldSlotTypes(const SystemModel& model) : wasHeld_(gSlotTypesHeld)
    {
        if (wasHeld_ || !SystemModel::IsValidSystem(model.currentSystem))
            return;
        const SystemRecord& shown = model.activeSystems[model.currentSystem];
        for (int i = 0; i < kNodesPerSystem; ++i)
            gHeldSlotTypes[i] = shown.nodeSlots[i].type;
        gSlotTypesHeld = true;
    }
    ~HeldSlotTypes() { gSlotTypesHeld = wasHeld_; }
    HeldSlotTypes(const HeldSlotTypes&) = delete;
    HeldSlotTypes& operator=(const HeldSlotTypes&) = delete;

private:
    bool wasHeld_;
};
} // namespace

char ShownSlotType(const SystemModel& model, int node)
{
    if (gSlotTypesHeld)
        return gHeldSlotTypes[node];
    return model.activeSystems[model.currentSystem].nodeSlots[node].type;
}

int32_t RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount, uint32_t ops,
                         uint8_t wordSelect, const uint8_t* skipMap)
{
    TMainForm& main = *MainForm;
    if (!main.commThread && main.viewType != viewTypeCustomerSupport)
        return -1;
    if (!SystemModel::IsValidSystem(system))
        return -1;
    TWaitPromptForm& prompt = *WaitPromptForm;
    CommRequestPlan plan =
        BuildCommRequest(main, prompt.request, system, node, firstRecord, recordCount, ops, wordSelect, skipMap);
    if (!plan.message.isEmpty())
        prompt.LabelMessage->setText(plan.message);
    if (plan.stampsOnlineWrite) {
        main.lastOnlineWrite = NowDateTime();
        main.ShowDataFileInformation();
    }
    prompt.result = 0;
    // The prompt takes the focus while it is up; the user goes on where they were.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    {
        // A close asked for while the prompt is up is carried out once it has returned.
        ModalOperation modal(&main);
        HeldSlotTypes held(main);
        ShowModalDialog(&prompt);
    }
    if (focused && focused != QApplication::focusWidget() && focused->isVisible() && focused->isEnabled()) {
        if (!focused->window()->isActiveWindow())
            focused->window()->activateWindow();
        focused->setFocus(Qt::OtherFocusReason);
    }
    // The user's own Cancel is no error of the link.
    if (prompt.result == commWaitCancelled)
        main.SetStatusPanelText(1, "Cancelled");
    return prompt.result;
}
