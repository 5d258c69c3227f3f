#pragma once
// The modal "Please wait..." prompt of the request gateway, and RunCommOperation, the one way
// the user-interface thread asks the link's worker for device work.
#include "link/CommGateway.h"

#include <QCursor>
#include <QDialog>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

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

// The type of a node of the current system as the window shows it. While an order is out the
// worker writes the live copy, so a repaint inside the wait shows the types held when the order
// was handed over.
char ShownSlotType(const SystemModel& model, int node);

// Runs the operations (commOp bits) for node (-1 all) of the system and returns 0 when done,
// commWaitCancelled, commWaitLinkLost, or -1 without a link. skipMap is null or 256 bytes.
int32_t RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount, uint32_t ops,
                         uint8_t wordSelect, const uint8_t* skipMap);
