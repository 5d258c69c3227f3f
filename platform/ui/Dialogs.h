#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QMessageBox;
class QWidget;

// Results as the old message boxes returned them.
enum MessageResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };

// The one message box of the program. Texts keep their "\r\n" breaks; they are turned into
// what Qt shows here. In an unattended run, or while boxes are suppressed, nothing is shown:
// the text goes to stderr and the answer is the safe one (No, Cancel, or OK for a plain box).
// When the box (or a dialog of ShowModalDialog) goes, the window that opened it is the active
// window again, its control that had the focus focused.
int ShowMessageBox(const QString& text, const QString& caption,
                   MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::None);

// The box ShowMessageBox shows, built but not shown: the fit tests look at it as a user would.
// A text taller than its screen can show beside the buttons scrolls inside the box.
std::unique_ptr<QMessageBox> NewMessageBox(const QString& text, const QString& caption, MessageButtons buttons,
                                           MessageIcon icon, QWidget* parent = nullptr);

// The one modal dialog call: exec() on screen, the test seam's handler in tests.
int ShowModalDialog(QDialog* dialog);

// A window that is not modal (shown beside its parent's) gives the keys back to its parent's
// window when it goes, with the control that had the focus there, as a closed box does.
void KeysComeBackWhenClosed(QWidget* window);

// Suppresses every box (the remote close of a running instance, an unattended run).
class SuppressMessageBoxes {
public:
    SuppressMessageBoxes();
    ~SuppressMessageBoxes();
    SuppressMessageBoxes(const SuppressMessageBoxes&) = delete;
    SuppressMessageBoxes& operator=(const SuppressMessageBoxes&) = delete;
};
bool MessageBoxesSuppressed();

// A box's caption and text, as it was raised.
struct MessageText {
    QString caption;
    QString text;
};

// While one lives, every box is answered as a suppressed one is, and kept: what a close asked by
// another start raised is told later instead (the next start, the asking run's log).
class CollectMessageBoxes {
public:
    CollectMessageBoxes();
    ~CollectMessageBoxes();
    CollectMessageBoxes(const CollectMessageBoxes&) = delete;
    CollectMessageBoxes& operator=(const CollectMessageBoxes&) = delete;
    const std::vector<MessageText>& Collected() const { return collected_; }

private:
    friend int ShowMessageBox(const QString&, const QString&, MessageButtons, MessageIcon);
    std::vector<MessageText> collected_;
    CollectMessageBoxes* outer_;
    SuppressMessageBoxes quiet_;
};

// The seam tests use to answer boxes and dialogs without a screen.
namespace DialogSeam {
struct ShownBox {
    QString text;
    QString caption;
    MessageButtons buttons;
    MessageIcon icon;
};
// While active, boxes are not shown: each takes the next queued answer (or the handler's),
// and is recorded in Shown(). A box with no answer left, an answer that is no button of the box,
// or a dialog accepted that has no enabled button fails the test loudly (abort).
void Activate();
void Deactivate();
bool Active();
void QueueAnswer(int result);
void SetBoxHandler(std::function<int(const ShownBox&)> handler);
// A dialog shown while the seam is active is passed to the handler instead of exec();
// its return value is the dialog's result. Without a handler the dialog is rejected.
void SetDialogHandler(std::function<int(QDialog*)> handler);
// The progress dialog of long work (ProgressDialog.h), each time it has shown how far the work
// is: the handler may press its Cancel, or Escape, as a user would. Without one the work runs on.
void SetProgressHandler(std::function<void(QDialog*)> handler);
const std::function<void(QDialog*)>& ProgressHandler();
const std::vector<ShownBox>& Shown();
void ClearShown();
} // namespace DialogSeam
