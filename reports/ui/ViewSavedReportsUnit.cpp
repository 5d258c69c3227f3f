/*
 * A modal viewer for saved reports. Fill lists the report names. Clicking a name, or pressing
 * Return on it, loads the matching .frp file from dataDir under a progress window, shows its pages
 * in the preview with a page bar, and enables Print. The loaded pages are shared between
 * frReportSavedReport, which Print uses, and the preview. ShowNoReport drops both, on each Fill
 * and whenever the dialog closes.
 */
#include "reports/ui/ViewSavedReportsUnit.h"

#include "platform/PreparedReportFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/ReportPainter.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ReportFiles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TViewSavedReportsForm* ViewSavedReportsForm = nullptr;

TViewSavedReportsForm::TViewSavedReportsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ViewSavedReportsForm");
    setWindowTitle("Saved Reports Viewer");
    setModal(true);
    resize(900, 640);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    AdvStringGridSavedReportsList = new QTableWidget(this);
    AdvStringGridSavedReportsList->setObjectName("AdvStringGridSavedReportsList");
    AdvStringGridSavedReportsList->setColumnCount(1);
    AdvStringGridSavedReportsList->setHorizontalHeaderLabels({"Saved Reports"});
    FitColumnsToText(AdvStringGridSavedReportsList);
    AdvStringGridSavedReportsList->verticalHeader()->hide();
    AdvStringGridSavedReportsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGridSavedReportsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGridSavedReportsList->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(AdvStringGridSavedReportsList, 1);
    ButtonPrint = new QPushButton("Print", this);
    ButtonPrint->setObjectName("ButtonPrint");
    ButtonDone = new QPushButton("Done", this);
    ButtonDone->setObjectName("ButtonDone");
    left->addWidget(ButtonPrint);
    left->addWidget(ButtonDone);
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    frPreviewSavedReport = new report::ReportPreview(this);
    frPreviewSavedReport->setObjectName("frPreviewSavedReport");
    right->addWidget(frPreviewSavedReport, 1);
    PreviewPageBar = new report::ReportPageBar(frPreviewSavedReport, this);
    PreviewPageBar->setObjectName("PreviewPageBar");
    right->addWidget(PreviewPageBar, 0, Qt::AlignHCenter);
    layout->addLayout(right, 3);

    connect(AdvStringGridSavedReportsList, &QTableWidget::cellClicked, this,
            [this](int r, int c) { AdvStringGridSavedReportsListSelectCell(c, r + 1); });
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { ButtonPrintClick(); });
    connect(ButtonDone, &QPushButton::clicked, this, [this] { ButtonDoneClick(); });
}

void TViewSavedReportsForm::Fill(const QStringList& names)
{
    AdvStringGridSavedReportsList->clearContents();
    AdvStringGridSavedReportsList->setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r)
        AdvStringGridSavedReportsList->setItem(r, 0, new QTableWidgetItem(names[r]));
    // A new list leaves no report loaded or shown.
    ShowNoReport();
}

void TViewSavedReportsForm::ShowNoReport()
{
    frPreviewSavedReport->clear();
    frReportSavedReport.reset();
}

void TViewSavedReportsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Print starts disabled every time the dialog is shown, until a report loads.
void TViewSavedReportsForm::FormShow() { ButtonPrint->setEnabled(false); }

// The arrow keys only move along the list, as a report may take a while to read: Return opens
// the one they are on.
void TViewSavedReportsForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const int row = AdvStringGridSavedReportsList->currentRow();
    // Only Return or Enter, while the list has focus and has a current row, opens a report. Every
    // other key goes to QDialog, so Escape still closes the dialog.
    if (enter && focusWidget() == AdvStringGridSavedReportsList && row >= 0) {
        AdvStringGridSavedReportsListSelectCell(0, row + 1);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The pages of a long report fill a temporary file: it goes when the viewer closes.
void TViewSavedReportsForm::done(int result)
{
    // Every way of closing, whether accept, reject or Escape, passes through done, so the pages
    // are always dropped.
    ShowNoReport();
    QDialog::done(result);
}

void TViewSavedReportsForm::AdvStringGridSavedReportsListSelectCell(int, int row)
{
    // Row 0 or a row without an item disables Print and leaves the currently shown report in
    // place.
    QTableWidgetItem* item = row >= 1 ? AdvStringGridSavedReportsList->item(row - 1, 0) : nullptr;
    if (!item) {
        ButtonPrint->setEnabled(false);
        return;
    }
    // The report shown stays until the chosen one is read whole, so that a cancel leaves the
    // viewer as it was; then it lets its pages go.
    QString error;
    auto pages = std::make_shared<report::PreparedPages>(dataDir.toStdString());
    bool loaded = false, cancelled = false;
    {
        WindowProgress progress(this, "Saved Reports Viewer");
        progress.Begin("Reading the saved report", "Page");
        // The file is the selected name with the frp extension, in dataDir.
        loaded = report::LoadPreparedReport(PathByExtension(dataDir, item->text(), "frp").toStdString(), *pages,
                                            &error, &progress);
        // The cancel state is read before the progress window closes at the end of this scope.
        cancelled = progress.Cancelled();
    }
    // The list's cursor stays where the user took it, so that Return opens the report again.
    if (cancelled)
        return;
    // The old report is dropped only now that the read has finished. A failed load leaves nothing
    // shown and reports its error in a warning.
    ShowNoReport();
    if (loaded) {
        ButtonPrint->setEnabled(true);
        // The member keeps a share of the pages for printing, and the preview takes the other
        // share.
        frReportSavedReport = pages;
        frPreviewSavedReport->setPages(std::move(pages));
    } else {
        ButtonPrint->setEnabled(false);
        ShowMessageBox(error, "Saved Reports Viewer", MessageButtons::Ok, MessageIcon::Warning);
    }
}

void TViewSavedReportsForm::ButtonPrintClick()
{
    // Without a loaded report, or with one that has no pages, Print does nothing.
    if (!frReportSavedReport || frReportSavedReport->empty())
        return;
    QString error;
    // Only a Failed outcome shows the error; any other outcome shows nothing.
    if (report::PrintPreparedReport(*frReportSavedReport, this, true, &error) == report::PrintOutcome::Failed)
        ShowMessageBox(error, "Print", MessageButtons::Ok, MessageIcon::Warning);
}
