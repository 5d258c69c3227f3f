#pragma once
// Previews of prepared reports: an embedded preview area for a page of a form, and the preview
// window with page navigation, zoom and a print button. Both draw with PaintPreparedPage, a
// page at a time as it is shown, from a page source that may hold the pages encoded.

#include "platform/Report.h"

#include <QDialog>
#include <QScrollArea>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace report {

class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Factor };

    explicit ReportPreview(QWidget* parent = nullptr);

    void setDocument(PreparedDocument doc); // shows its first page
    void setPages(std::shared_ptr<const PageSource> pages);
    void clear();                           // an empty preview, as for an empty composite
    const PageSource& pages() const { return *pages_; }

    int pageCount() const { return pages_->pageCount(); }
    int currentPage() const { return page_; } // 0-based; -1 without pages
    void setCurrentPage(int page);

    void setZoomMode(ZoomMode mode, double factor = 1.0); // factor: 1.0 is the page at 96 dpi
    ZoomMode zoomMode() const { return mode_; }
    double zoomFactor() const { return factor_; }

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PageView;
    void updatePageSize();

    std::shared_ptr<const PageSource> pages_;
    int page_ = -1;
    ZoomMode mode_ = ZoomMode::PageWidth;
    double factor_ = 1.0;
    PageView* view_;
};

// The page buttons of a preview: first, previous, "Page n of N", next and last.
class ReportPageBar : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageBar(ReportPreview* preview, QWidget* parent = nullptr);
    void updateControls();

private:
    ReportPreview* preview_;
    QPushButton* first_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* last_;
    QLabel* pageLabel_;
};

class ReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewWindow(QWidget* parent = nullptr);
    void setDocument(PreparedDocument doc);
    void setPages(std::shared_ptr<const PageSource> pages);
    ReportPreview* preview() const { return preview_; }
    // The print button's work; the outcome's message (when it failed) is shown in a box.
    void print();

private:
    void updateControls();

    ReportPreview* preview_;
    ReportPageBar* pageBar_;
    QComboBox* zoom_;
    QPushButton* print_;
};

// Shows the document in a preview window: modal (returns when it is closed) or not (the window
// deletes itself when closed).
void ShowReportPreviewWindow(const PreparedDocument& doc, QWidget* parent, bool modal, const QString& caption);
void ShowReportPreviewWindow(std::shared_ptr<const PageSource> pages, QWidget* parent, bool modal,
                             const QString& caption);

} // namespace report
