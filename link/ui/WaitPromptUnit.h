#pragma once
// The modal "Please wait..." prompt of the request gateway.
#include "link/CommGateway.h"

#include <QCursor>
#include <QDialog>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class RequestGateway;

class TWaitPromptForm : public QDialog {
    Q_OBJECT
public:
    explicit TWaitPromptForm(QWidget* parent = nullptr);

    void FormShow();
    void TimerCommCheckTimer();
    void ButtonCancelClick();
    void FormClose();

    QLabel* LabelMessage = nullptr;
    QLabel* LabelCurrentNode = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QProgressBar* Animate1 = nullptr;
    QTimer* TimerCommCheck = nullptr;

    // The gateway whose worker the prompt waits for; its window is the prompt's parent.
    RequestGateway* link = nullptr;
    QCursor savedCursor;
    CommWait wait;  // holds the prompt's request and result
    CommRequestRecord& request = wait.request;
    int32_t& result = wait.result;
    bool inTimer = false;

    void done(int r) override;
    void reject() override;  // Escape and the close button take the Cancel path

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CloseWith(int r);
    bool closing_ = false;
};

extern TWaitPromptForm* WaitPromptForm;
