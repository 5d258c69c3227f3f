#include "platform/ui/Dialogs.h"
#include "platform/Startup.h"
#include "platform/ui/ReadingOrder.h"
#include "platform/ui/WindowFit.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

namespace {
int gSuppress = 0;
CollectMessageBoxes* gCollector = nullptr;
bool gSeamActive = false;
std::deque<int> gAnswers;
std::function<int(const DialogSeam::ShownBox&)> gBoxHandler;
std::function<int(QDialog*)> gDialogHandler;
std::function<void(QDialog*)> gProgressHandler;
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

// The answers a box with these buttons can give.
bool BoxHasAnswer(MessageButtons b, int answer)
{
    switch (b) {
    case MessageButtons::Ok: return answer == mrOk;
    case MessageButtons::OkCancel: return answer == mrOk || answer == mrCancel;
    case MessageButtons::YesNo: return answer == mrYes || answer == mrNo;
    case MessageButtons::YesNoCancel: return answer == mrYes || answer == mrNo || answer == mrCancel;
    case MessageButtons::RetryCancel: return answer == mrRetry || answer == mrCancel;
    }
    return false;
}

// A dialog a user can accept has a button to do it with.
bool DialogCanBeAccepted(const QDialog* dialog)
{
    for (const QPushButton* b : dialog->findChildren<QPushButton*>())
        if (!b->isHidden() && b->isEnabled())
            return true;
    return false;
}

[[noreturn]] void SeamMisuse(const QString& what)
{
    std::fprintf(stderr, "DialogSeam: %s\n", qPrintable(what));
    std::abort();
}

QString Shown(const QString& text)
{
    QString t = text;
    t.replace("\r\n", "\n");
    return t;
}

// A box sizes itself to its whole text, taller than the screen for a long list of files, with its
// buttons out of reach. Such a text is shown in a scrolling area of a height the screen can hold
// beside the buttons; the box's own label stays, hidden, so that the box sizes itself to the area.
void LetLongTextScroll(QMessageBox& box, QWidget* parent)
{
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen)
        return;
    // The width a box wraps its text at, and room for its frame, margins and buttons.
    const QRect available = screen->availableGeometry();
    const int width = std::min(available.width() / 2, 500);
    const int room = std::max(available.height() - 260, 120);
    auto* shown = new QLabel(label->text());
    shown->setTextFormat(label->textFormat());
    shown->setTextInteractionFlags(label->textInteractionFlags());
    shown->setWordWrap(true);
    shown->setFont(label->font());
    shown->setContentsMargins(0, 0, 8, 0); // the text kept off the scroll bar
    if (shown->heightForWidth(width) <= room) {
        delete shown;
        return;
    }
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName("ScrollBoxMessageText");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(shown);
    scroll->setFixedSize(width + scroll->verticalScrollBar()->sizeHint().width(), room);
    label->hide();
    grid->addWidget(scroll, row, column, rows, columns);
}

// The window a closed box gave the keys back to, until the window system has made it active.
QPointer<QWidget> gKeysGivenBackTo;

// A window system without a window manager gives the keyboard to no window when a box or a
// dialog goes, so that keys go nowhere, or unseen to the window under the pointer, until a click.
// The window that opened it is made active again, with its control that had the focus.
class KeysComeBack {
public:
    KeysComeBack()
    {
        window_ = QApplication::activeWindow();
        // A box right after another one: the window that one gave the keys back to is not
        // active yet.
        if (!window_)
            window_ = gKeysGivenBackTo;
        if (window_)
            focus_ = window_->focusWidget();
    }
    // The keys back to `window` as it is now.
    explicit KeysComeBack(QWidget* window) : window_(window), focus_(window->focusWidget()) {}
    KeysComeBack(const KeysComeBack&) = delete;
    KeysComeBack& operator=(const KeysComeBack&) = delete;
    QWidget* Window() const { return window_; }
    ~KeysComeBack()
    {
        if (!window_ || !window_->isVisible())
            return;
        if (!window_->isActiveWindow()) {
            window_->activateWindow();
            gKeysGivenBackTo = window_;
        }
        if (focus_ && focus_->window() == window_ && focus_->isVisible() && focus_->isEnabled())
            focus_->setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

// Gives the keys back to the window under a window not modal when it goes (see KeysComeBack).
class KeysComeBackOnHide : public QObject {
public:
    explicit KeysComeBackOnHide(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName("corvaneKeysComeBackOnHide");
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only when it had the keys: closed while another window has them, it takes nothing away.
        const QWidget* active = QApplication::activeWindow();
        if (watched == window_ && event->type() == QEvent::Hide && (!active || active == window_))
            if (QWidget* opener = window_->parentWidget() ? window_->parentWidget()->window() : nullptr)
                const KeysComeBack keys(opener);
        return false;
    }

private:
    QWidget* window_;
};
} // namespace

SuppressMessageBoxes::SuppressMessageBoxes() { ++gSuppress; }
SuppressMessageBoxes::~SuppressMessageBoxes() { --gSuppress; }
bool MessageBoxesSuppressed() { return gSuppress > 0 || commandLineRun; }

CollectMessageBoxes::CollectMessageBoxes() : outer_(gCollector) { gCollector = this; }
CollectMessageBoxes::~CollectMessageBoxes() { gCollector = outer_; }

int ShowMessageBox(const QString& text, const QString& caption, MessageButtons buttons, MessageIcon icon)
{
    if (gCollector) {
        gCollector->collected_.push_back({caption, text});
        return SafeAnswer(buttons);
    }
    if (gSeamActive) {
        DialogSeam::ShownBox box{text, caption, buttons, icon};
        gShown.push_back(box);
        if (MessageBoxesSuppressed())
            return SafeAnswer(buttons);
        if (!gBoxHandler && gAnswers.empty())
            SeamMisuse(QString("unanswered message box \"%1\": %2").arg(caption, Shown(text)));
        int r = 0;
        if (gBoxHandler) {
            r = gBoxHandler(box);
        } else {
            r = gAnswers.front();
            gAnswers.pop_front();
        }
        // A test answers only as a user could: with a button the box has.
        if (!BoxHasAnswer(buttons, r))
            SeamMisuse(QString("answer %1 is no button of the box \"%2\": %3").arg(r).arg(caption, Shown(text)));
        return r;
    }
    if (MessageBoxesSuppressed()) {
        int r = SafeAnswer(buttons);
        std::fprintf(stderr, "%s: %s%s\n", qPrintable(caption), qPrintable(Shown(text)),
                     buttons == MessageButtons::Ok ? "" : " (answered No)");
        return r;
    }
    const KeysComeBack keys;
    const std::unique_ptr<QMessageBox> box = NewMessageBox(text, caption, buttons, icon, keys.Window());
    switch (box->exec()) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Retry: return mrRetry;
    default: return mrCancel;
    }
}

std::unique_ptr<QMessageBox> NewMessageBox(const QString& text, const QString& caption, MessageButtons buttons,
                                           MessageIcon icon, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption);
    box->setText(Shown(text));
    switch (icon) {
    case MessageIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box->setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box->setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MessageButtons::RetryCancel: box->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    LetLongTextScroll(*box, parent);
    return box;
}

int ShowModalDialog(QDialog* dialog)
{
    // Qt's file and print dialogs come with a keyboard order of their own.
    if (!qobject_cast<QFileDialog*>(dialog) && !qobject_cast<QAbstractPrintDialog*>(dialog))
        KeepReadingOrder(dialog);
    KeepOnScreen(dialog);
    const KeysComeBack keys;
    if (gSeamActive) {
        if (!gDialogHandler)
            return QDialog::Rejected;
        const int r = gDialogHandler(dialog);
        if (r == QDialog::Accepted && !DialogCanBeAccepted(dialog))
            SeamMisuse(QString("dialog \"%1\" was accepted, but it has no button to accept it with")
                           .arg(dialog->objectName()));
        return r;
    }
    return dialog->exec();
}

void KeysComeBackWhenClosed(QWidget* window)
{
    if (!window->findChild<KeysComeBackOnHide*>("corvaneKeysComeBackOnHide", Qt::FindDirectChildrenOnly))
        new KeysComeBackOnHide(window);
}

namespace DialogSeam {
void Activate() { gSeamActive = true; }
void Deactivate()
{
    gSeamActive = false;
    gAnswers.clear();
    gBoxHandler = nullptr;
    gDialogHandler = nullptr;
    gProgressHandler = nullptr;
    gShown.clear();
}
bool Active() { return gSeamActive; }
void QueueAnswer(int result) { gAnswers.push_back(result); }
void SetBoxHandler(std::function<int(const ShownBox&)> handler) { gBoxHandler = std::move(handler); }
void SetDialogHandler(std::function<int(QDialog*)> handler) { gDialogHandler = std::move(handler); }
void SetProgressHandler(std::function<void(QDialog*)> handler) { gProgressHandler = std::move(handler); }
const std::function<void(QDialog*)>& ProgressHandler() { return gProgressHandler; }
const std::vector<ShownBox>& Shown() { return gShown; }
void ClearShown() { gShown.clear(); }
} // namespace DialogSeam
