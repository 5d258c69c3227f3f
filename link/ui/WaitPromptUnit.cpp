/*
 * Holds the user-interface thread in a modal prompt while the worker of link carries out an order,
 * watching it through the CommWait in wait. Showing runs FormShow, which sets wait cursors, starts
 * a busy bar and calls wait.Begin with the current worker; a 100 ms timer then feeds wait.Tick. A
 * finished order closes the prompt Accepted. Link lost and Cancel go through ButtonCancelClick,
 * which closes the link unless commWaitLinkLost is already recorded, and close it Rejected. Each
 * way out ends in done, whose FormClose restores the cursors. link must be set before showing.
 */
#include "link/ui/WaitPromptUnit.h"

#include "link/CommThread.h"
#include "link/ui/RequestGateway.h"
#include "store/Workspace.h"

#include <QCloseEvent>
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
    // Enter does not cancel the wait.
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
    // Cleared on each showing, or the guard of the last close would block this one.
    closing_ = false;
    if (QWidget* main = parentWidget()) {
        savedCursor = main->cursor();
        main->setCursor(Qt::WaitCursor);
        if (auto* top = main->window())
            move(top->geometry().center() - rect().center());
    }
    setCursor(Qt::WaitCursor);
    ButtonCancel->setCursor(Qt::BusyCursor);
    // A range of 0 to 0 turns the still bar of 0 to 1 into a busy animation.
    Animate1->setRange(0, 0);
    // Clears the result of the previous showing.
    setResult(0);
    TCommThread* thread = link ? link->commThread : nullptr;
    wait.Begin(thread);
    LabelCurrentNode->setText(CurrentNodeText(thread));
    TimerCommCheck->start();
}

void TWaitPromptForm::TimerCommCheckTimer()
{
    // A tick that comes while one is still running returns at once.
    if (inTimer)
        return;
    inTimer = true;
    TCommThread* current = link->commThread;
    auto outcome = wait.Tick(current, link->workspace().model.viewType == viewTypeCustomerSupport,
                             link->commThreadFinished.load() != 0);
    // The node text is refreshed only while waiting and with no handover pending.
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
    // A link already lost is not closed again and keeps commWaitLinkLost as the result.
    if (result != commWaitLinkLost) {
        // Marked first: a tick inside the close's wait must not answer for this prompt.
        result = commWaitCancelled;
        link->CloseCommLink();
        // Set again after the close, so nothing run inside it leaves another value.
        result = commWaitCancelled;
    }
    CloseWith(QDialog::Rejected);
}

void TWaitPromptForm::CloseWith(int r)
{
    // A cancel and a finish in the same wait close the prompt once.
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

// A window close is turned into Cancel; once CloseWith has begun, the close goes through.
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
    if (QWidget* main = parentWidget())
        main->setCursor(savedCursor);
}
