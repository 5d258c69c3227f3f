/*
 * Routes a window's printing either to the replaceable printReport step or, when that is unset, to
 * the real report printing. It also provides a default folder browser. Because printReport only
 * accepts a whole prepared document, page sources and producers are first gathered into one when
 * it is set. If gathering fails, the result is Failed and printReport is not called.
 */
#include "platform/ui/WindowServices.h"

#include "platform/ui/Dialogs.h"

#include <QFileDialog>

WindowServices::WindowServices(QWidget* window) : window_(window)
{
    // Made here rather than by the page that first needs it: the customer import and the report
    // setup both browse, whichever page has been built.
    chooseDirectory = [this](const QString& title, const QString& start) {
        QFileDialog dialog(window_, title, start);
        dialog.setObjectName("ChooseDirectoryDialog");
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // Cancelling, or accepting with nothing selected, returns an empty string.
        if (ShowModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
}

report::PrintOutcome WindowServices::Print(const report::PreparedDocument& doc, bool interactive, QString* error)
{
    return printReport ? printReport(doc, interactive, error)
                       : report::PrintPreparedReport(doc, window_, interactive, error);
}

report::PrintOutcome WindowServices::Print(const report::PageSource& pages, bool interactive, QString* error)
{
    if (!printReport)
        return report::PrintPreparedReport(pages, window_, interactive, error);
    report::PreparedDocument doc;
    // PrepareInto collects every page before printing starts. On failure it returns false, which
    // comes back as Failed; error is presumably filled by the collection step.
    if (!report::PrepareInto(doc, report::ProducerOf(pages), error))
        return report::PrintOutcome::Failed;
    return printReport(doc, interactive, error);
}

report::PrintOutcome WindowServices::PrintAsPrepared(const report::PageProducer& produce, QString* error)
{
    if (!printReport)
        return report::PrintAsPrepared(produce, error);
    report::PreparedDocument doc;
    if (!report::PrepareInto(doc, produce, error))
        return report::PrintOutcome::Failed;
    // Printing as prepared has no dialog, so the step is told it is not interactive.
    return printReport(doc, false, error);
}

report::PrintOutcome WindowServices::PrintPreparedDocument(const report::PreparedDocument& doc, const QString& caption)
{
    return PrintPreparedDocument(report::DocumentPages::Over(doc), caption);
}

report::PrintOutcome WindowServices::PrintPreparedDocument(const report::PageSource& pages, const QString& caption)
{
    QString error;
    const report::PrintOutcome outcome = Print(pages, true, &error);
    // Only a failure is reported to the user; any other outcome is returned without a message.
    if (outcome == report::PrintOutcome::Failed)
        ShowMessageBox(error, caption, MessageButtons::Ok, MessageIcon::Warning);
    return outcome;
}
