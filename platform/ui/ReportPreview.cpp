/*
 * Shows prepared report pages on screen. ReportPreview is a scroll area holding a PageView.
 * updatePageSize recomputes the view's size from the current page's millimetres, the zoom mode and
 * the viewport whenever the page, the zoom or the area changes. PageView paints grey surround, a
 * shadow and white paper, then fetches the current page from the source and draws it with
 * PaintPreparedPage. ReportPageBar and ReportPreviewWindow follow pageChanged to refresh their
 * label and buttons. ShowReportPreviewWindow either runs the window modally and deletes it, or
 * lets it delete itself when closed.
 */
#include "platform/ui/ReportPreview.h"
#include "platform/ui/ReadingOrder.h"
#include "platform/ui/WindowFit.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/ReportPainter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace report {

namespace {
constexpr int kMargin = 12;               // grey around the paper, pixels
// 96 pixels per inch over 25.4 mm per inch, about 3.78 px/mm; zoom 1.0 shows the page at that
// density.
constexpr double kPixelsPerMm = 96 / 25.4; // zoom 1.0
} // namespace

class ReportPreview::PageView : public QWidget {
public:
    explicit PageView(ReportPreview* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        // Reads the owner's current page at each paint; -1 means there are no pages, so only grey
        // is drawn.
        const int i = owner_->page_;
        if (i < 0)
            return;
        const QRectF paper = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
        // A dark copy offset by 3 px gives the paper a shadow.
        p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(paper, Qt::white);
        // The page is fetched from the source at each paint; a page it cannot give leaves the
        // paper blank.
        if (const PreparedPage* page = owner_->pages_->page(i))
            PaintPreparedPage(p, *page, paper);
    }

private:
    ReportPreview* owner_;
};

// Starts with an empty document, so pages_ is never null and the page stays -1.
ReportPreview::ReportPreview(QWidget* parent)
    : QScrollArea(parent), pages_(std::make_shared<DocumentPages>(PreparedDocument())), view_(new PageView(this))
{
    setWidget(view_);
    // Not resizable: updatePageSize sets the view's size itself, and the area scrolls when the
    // view is larger than the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    updatePageSize();
}

void ReportPreview::setDocument(PreparedDocument doc) { setPages(std::make_shared<DocumentPages>(std::move(doc))); }

void ReportPreview::setPages(std::shared_ptr<const PageSource> pages)
{
    // A null source is replaced by an empty document, keeping pages_ non-null.
    pages_ = pages ? std::move(pages) : std::make_shared<DocumentPages>(PreparedDocument());
    page_ = pages_->empty() ? -1 : 0;
    updatePageSize();
    view_->update();
    // Emitted even when the page number is unchanged, so listeners pick up the new page count.
    emit pageChanged(page_);
}

void ReportPreview::clear() { setDocument(PreparedDocument()); }

void ReportPreview::setCurrentPage(int page)
{
    if (pages_->empty())
        return;
    // Out-of-range requests go to the nearest page, so Next on the last page stays there, and a
    // repeat of the current page emits nothing.
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == page_)
        return;
    page_ = page;
    updatePageSize();
    view_->update();
    emit pageChanged(page_);
}

void ReportPreview::setZoomMode(ZoomMode mode, double factor)
{
    mode_ = mode;
    // The factor is clamped to 0.1–8 and kept even in the fit modes, where it is unused.
    factor_ = std::clamp(factor, 0.1, 8.0);
    updatePageSize();
    view_->update();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The fit modes depend on the viewport, so every resize recomputes the view's size.
    updatePageSize();
}

void ReportPreview::updatePageSize()
{
    // Without a current page, a fixed default paper size keeps the view sized.
    double w = 215.9, h = 279.4;
    if (const PreparedPage* page = pages_->page(page_)) {
        w = page->width;
        h = page->height;
    }
    const QSize avail = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    double scale = factor_ * kPixelsPerMm;
    // Page width leaves room for a vertical scroll bar. Example: with 800 px available and a 17 px
    // bar, a 210 mm page gets 783 / 210 ≈ 3.73 px/mm. The max keeps the width at least 1 px.
    if (mode_ == ZoomMode::PageWidth)
        scale = std::max(1.0, double(avail.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent))) / w;
    else if (mode_ == ZoomMode::WholePage)
        scale = std::min(std::max(1, avail.width()) / w, std::max(1, avail.height()) / h);
    // The scaled size is truncated to whole pixels, and the margin is added on each side.
    view_->resize(int(w * scale) + 2 * kMargin, int(h * scale) + 2 * kMargin);
}

ReportPageBar::ReportPageBar(ReportPreview* preview, QWidget* parent) : QWidget(parent), preview_(preview)
{
    first_ = new QPushButton(QStringLiteral("|<"), this);
    previous_ = new QPushButton(QStringLiteral("<"), this);
    pageLabel_ = new QLabel(this);
    next_ = new QPushButton(QStringLiteral(">"), this);
    last_ = new QPushButton(QStringLiteral(">|"), this);
    for (QPushButton* b : {first_, previous_, next_, last_})
        b->setFixedWidth(36);
    first_->setToolTip(QStringLiteral("First page"));
    previous_->setToolTip(QStringLiteral("Previous page"));
    next_->setToolTip(QStringLiteral("Next page"));
    last_->setToolTip(QStringLiteral("Last page"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(first_);
    bar->addWidget(previous_);
    bar->addWidget(pageLabel_);
    bar->addWidget(next_);
    bar->addWidget(last_);

    connect(first_, &QPushButton::clicked, this, [this] { preview_->setCurrentPage(0); });
    connect(previous_, &QPushButton::clicked, this, [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { preview_->setCurrentPage(preview_->pageCount() - 1); });
    connect(preview_, &ReportPreview::pageChanged, this, [this] { updateControls(); });
    updateControls();
}

void ReportPageBar::updateControls()
{
    const int n = preview_->pageCount(), i = preview_->currentPage();
    pageLabel_->setText(n ? QStringLiteral("Page %1 of %2").arg(i + 1).arg(n) : QStringLiteral("No pages"));
    // First and previous are enabled only after page 0, and next and last only before the last
    // page. With no pages, i is -1 and every button is off.
    first_->setEnabled(i > 0);
    previous_->setEnabled(i > 0);
    next_->setEnabled(i >= 0 && i < n - 1);
    last_->setEnabled(i >= 0 && i < n - 1);
}

ReportPreviewWindow::ReportPreviewWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    setWindowTitle(QStringLiteral("Preview"));
    FitOnScreen(this, QSize(860, 1000));
    preview_ = new ReportPreview(this);
    pageBar_ = new ReportPageBar(preview_, this);
    zoom_ = new QComboBox(this);
    zoom_->addItem(QStringLiteral("Page width"));
    zoom_->addItem(QStringLiteral("Whole page"));
    for (int percent : {50, 75, 100, 150, 200})
        zoom_->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    print_ = new QPushButton(QStringLiteral("Print"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(pageBar_);
    bar->addSpacing(16);
    bar->addWidget(zoom_);
    bar->addStretch();
    bar->addWidget(print_);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(preview_, 1);

    connect(preview_, &ReportPreview::pageChanged, this, [this] { updateControls(); });
    // Indices 0 and 1 are the two fit modes added first; the items after them are fixed factors.
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i == 0)
            preview_->setZoomMode(ReportPreview::ZoomMode::PageWidth);
        else if (i == 1)
            preview_->setZoomMode(ReportPreview::ZoomMode::WholePage);
        else
            preview_->setZoomMode(ReportPreview::ZoomMode::Factor, zoom_->itemData(i).toDouble());
    });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    updateControls();
}

void ReportPreviewWindow::setDocument(PreparedDocument doc)
{
    preview_->setDocument(std::move(doc));
    updateControls();
}

void ReportPreviewWindow::setPages(std::shared_ptr<const PageSource> pages)
{
    preview_->setPages(std::move(pages));
    updateControls();
}

void ReportPreviewWindow::print()
{
    QString error;
    // Prints the preview's own page source interactively; a cancelled print shows nothing, and
    // only a failure shows its message.
    if (PrintPreparedReport(preview_->pages(), this, true, &error) == PrintOutcome::Failed)
        ShowMessageBox(error, QStringLiteral("Print"), MessageButtons::Ok, MessageIcon::Error);
}

void ReportPreviewWindow::updateControls()
{
    pageBar_->updateControls();
    // Print is enabled only when there is a page to print.
    print_->setEnabled(preview_->pageCount() > 0);
}

void ShowReportPreviewWindow(const PreparedDocument& doc, QWidget* parent, bool modal, const QString& caption)
{
    ShowReportPreviewWindow(std::make_shared<DocumentPages>(doc), parent, modal, caption);
}

void ShowReportPreviewWindow(std::shared_ptr<const PageSource> pages, QWidget* parent, bool modal,
                             const QString& caption)
{
    auto* window = new ReportPreviewWindow(parent);
    window->setWindowTitle(caption);
    window->setPages(std::move(pages));
    if (modal) {
        // ShowModalDialog returns once the window is closed, and the window is then deleted here.
        ShowModalDialog(window);
        delete window;
        return;
    }
    // A window that is not modal deletes itself when closed; its keyboard order is kept to reading
    // order before it is shown.
    window->setAttribute(Qt::WA_DeleteOnClose);
    KeepReadingOrder(window);
    window->show();
}

} // namespace report
