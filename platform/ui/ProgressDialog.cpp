#include "platform/ui/ProgressDialog.h"

#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReadingOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {
std::atomic<int> showAfterMs{WindowProgress::kShowAfterMs};
std::atomic<int> intervalMs{WindowProgress::kIntervalMs};
} // namespace

ProgressDialog::ProgressDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("ProgressDialog");
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    LabelWhat = new QLabel(this);
    LabelWhat->setObjectName("LabelWhat");
    LabelFigures = new QLabel(this);
    LabelFigures->setObjectName("LabelFigures");
    Bar = new QProgressBar(this);
    Bar->setObjectName("Bar");
    Bar->setTextVisible(false);
    Bar->setMinimumWidth(320);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->setDefault(true);
    layout->addWidget(LabelWhat);
    layout->addWidget(LabelFigures);
    layout->addWidget(Bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void ProgressDialog::ShowProgress(const Progress& progress)
{
    if (progress.Cancelled()) {
        LabelWhat->setText("Stopping...");
        ButtonCancel->setEnabled(false);
    } else {
        LabelWhat->setText(progress.What() + "...");
    }
    LabelFigures->setText(progress.Figures());
    if (progress.Total() > 0) {
        // The bar counts in thousandths: a count of pages may pass what its int holds.
        Bar->setRange(0, 1000);
        Bar->setValue(int(std::min<qint64>(1000, progress.Done() * 1000 / progress.Total())));
    } else {
        Bar->setRange(0, 0); // not known: the bar only shows that the work goes on
    }
}

void ProgressDialog::reject() { emit cancelRequested(); }

// A close of a window while the work runs: the work is stopped, the close held back.
class WindowProgress::CloseCatcher : public QObject {
public:
    explicit CloseCatcher(WindowProgress& progress) : progress_(progress) { qApp->installEventFilter(this); }
    ~CloseCatcher() override
    {
        qApp->removeEventFilter(this);
        // The desktop's closes are done now; code that asked for a close asks again itself.
        for (const QPointer<QWidget>& w : fromDesktop_)
            if (w)
                QTimer::singleShot(0, w, [w] {
                    if (w && w->isVisible())
                        w->close();
                });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == progress_.dialog_ || !widget->isWindow())
            return false;
        event->ignore();
        progress_.Cancel();
        if (event->spontaneous())
            fromDesktop_.emplace_back(widget);
        return true;
    }

private:
    WindowProgress& progress_;
    std::vector<QPointer<QWidget>> fromDesktop_;
};

WindowProgress::WindowProgress(QWidget* window, const QString& caption)
    : window_(window ? window->window() : nullptr), caption_(caption)
{
    SetInterval(intervalMs.load());
    running_.start();
    if (!commandLineRun)
        closes_ = std::make_unique<CloseCatcher>(*this);
}

WindowProgress::~WindowProgress()
{
    if (dialog_) {
        dialog_->hide();
        delete dialog_.data();
    }
    closes_.reset();
}

void WindowProgress::SetTimings(int showAfter, int interval)
{
    showAfterMs.store(showAfter);
    intervalMs.store(interval);
}

void WindowProgress::ShowDialog()
{
    dialog_ = new ProgressDialog(window_);
    dialog_->setWindowTitle(caption_);
    QObject::connect(dialog_, &ProgressDialog::cancelRequested, dialog_, [this] {
        Cancel();
        dialog_->ShowProgress(*this);
    });
    KeepReadingOrder(dialog_);
    KeysComeBackWhenClosed(dialog_);
    dialog_->ShowProgress(*this);
    dialog_->show();
    dialog_->ButtonCancel->setFocus();
}

void WindowProgress::Serve()
{
    if (commandLineRun)
        return;
    if (!dialog_ && running_.elapsed() >= showAfterMs.load())
        ShowDialog();
    const bool seam = dialog_ && DialogSeam::Active() && DialogSeam::ProgressHandler();
    // The figures change faster than they can be read: drawing them each time would cost the
    // work. The test seam reads them each time, as they are when it reads them.
    if (dialog_ && (seam || !sinceShown_.isValid() || sinceShown_.elapsed() >= kRedrawMs)) {
        dialog_->ShowProgress(*this);
        sinceShown_.start();
    }
    // Until the dialog is up nothing may be clicked: the page the work is for would change under it.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (seam && dialog_ && !Cancelled())
        DialogSeam::ProgressHandler()(dialog_);
}
