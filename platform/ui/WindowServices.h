#pragma once
// The window's answers that the tests replace: the folder browser, the export file dialog and
// the printer step. Unset members (but the folder browser) mean the real dialog.
#include "platform/ui/ReportPainter.h"

#include <QString>
#include <functional>

class QWidget;

class WindowServices {
public:
    explicit WindowServices(QWidget* window);

    // The folder browser. Empty: cancelled.
    std::function<QString(const QString& title, const QString& start)> chooseDirectory;
    // ExportDialog: the chosen file, empty when cancelled.
    std::function<QString(const QString& directory, const QString& proposedName)> chooseExportFile;
    // The printer step.
    std::function<report::PrintOutcome(const report::PreparedDocument&, bool interactive, QString* error)> printReport;

    report::PrintOutcome Print(const report::PreparedDocument& doc, bool interactive, QString* error);
    report::PrintOutcome Print(const report::PageSource& pages, bool interactive, QString* error);
    // Straight to the printer, no dialog, each page printed as `produce` prepares it. Under the
    // test's printer step the pages are gathered first and handed to it whole.
    report::PrintOutcome PrintAsPrepared(const report::PageProducer& produce, QString* error);
    // Prints through the printer step; a failure is said under `caption`.
    report::PrintOutcome PrintPreparedDocument(const report::PreparedDocument& doc, const QString& caption);
    report::PrintOutcome PrintPreparedDocument(const report::PageSource& pages, const QString& caption);
    QWidget* Window() const { return window_; }

private:
    QWidget* window_;
};
