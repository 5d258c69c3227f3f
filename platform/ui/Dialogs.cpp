#include "platform/ui/Dialogs.h"
#include "platform/Startup.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <cstdio>
#include <deque>
#include <vector>

namespace {
int gSuppress = 0;
bool gSeamActive = false;
std::deque<int> gAnswers;
std::function<int(const DialogSeam::ShownBox&)> gBoxHandler;
std::function<int(QDialog*)> gDialogHandler;
std::vector<DialogSeam::ShownBox> gShown;

int SafeAnswer(MessageButtons b)
{
    switch (b) {
    case MessageButtons::Ok: return mrOk;
    case MessageButtons::OkCancel: return mrCancel;
    case MessageButtons::YesNo: return mrNo;
    case MessageButtons::YesNoCancel: return mrCancel;
    case MessageButtons::RetryCancel: return mrCancel;
    }
    return mrCancel;
}

QString Shown(const QString& text)
{
    QString t = text;
    t.replace("\r\n", "\n");
    return t;
}
} // namespace

SuppressMessageBoxes::SuppressMessageBoxes() { ++gSuppress; }
SuppressMessageBoxes::~SuppressMessageBoxes() { --gSuppress; }
bool MessageBoxesSuppressed() { return gSuppress > 0 || commandLineRun; }

int ShowMessageBox(const QString& text, const QString& caption, MessageButtons buttons, MessageIcon icon)
{
    if (gSeamActive) {
        DialogSeam::ShownBox box{text, caption, buttons, icon};
        gShown.push_back(box);
        if (MessageBoxesSuppressed())
            return SafeAnswer(buttons);
        if (gBoxHandler)
            return gBoxHandler(box);
        if (gAnswers.empty()) {
            std::fprintf(stderr, "DialogSeam: unanswered message box \"%s\": %s\n",
                         qPrintable(caption), qPrintable(Shown(text)));
            std::abort();
        }
        int r = gAnswers.front();
        gAnswers.pop_front();
        return r;
    }
    if (MessageBoxesSuppressed()) {
        int r = SafeAnswer(buttons);
        std::fprintf(stderr, "%s: %s%s\n", qPrintable(caption), qPrintable(Shown(text)),
                     buttons == MessageButtons::Ok ? "" : " (answered No)");
        return r;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(Shown(text));
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MessageButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Retry: return mrRetry;
    default: return mrCancel;
    }
}

int ShowModalDialog(QDialog* dialog)
{
    if (gSeamActive) {
        if (gDialogHandler)
            return gDialogHandler(dialog);
        return QDialog::Rejected;
    }
    return dialog->exec();
}

namespace DialogSeam {
void Activate() { gSeamActive = true; }
void Deactivate()
{
    gSeamActive = false;
    gAnswers.clear();
    gBoxHandler = nullptr;
    gDialogHandler = nullptr;
    gShown.clear();
}
bool Active() { return gSeamActive; }
void QueueAnswer(int result) { gAnswers.push_back(result); }
void SetBoxHandler(std::function<int(const ShownBox&)> handler) { gBoxHandler = std::move(handler); }
void SetDialogHandler(std::function<int(QDialog*)> handler) { gDialogHandler = std::move(handler); }
const std::vector<ShownBox>& Shown() { return gShown; }
void ClearShown() { gShown.clear(); }
} // namespace DialogSeam
