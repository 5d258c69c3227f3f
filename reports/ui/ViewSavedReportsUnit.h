#pragma once
#include <QDialog>
#include <QStringList>

#include "platform/Report.h"

class QPushButton;
class QTableWidget;
namespace report {
class ReportPreview;
}

// The saved-reports viewer: the list of the data directory's saved reports, the chosen one in a
// preview, and its print button.
class TViewSavedReportsForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewSavedReportsForm(QWidget* parent = nullptr);

    QString dataDir;
    QTableWidget* AdvStringGridSavedReportsList = nullptr;
    report::ReportPreview* frPreviewSavedReport = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QPushButton* ButtonDone = nullptr;
    report::PreparedDocument frReportSavedReport;

    void Fill(const QStringList& names);
    void FormShow();
    void AdvStringGridSavedReportsListSelectCell(int col, int row); // row 0 is the header
    void ButtonPrintClick();
    void ButtonDoneClick() { accept(); }

protected:
    void showEvent(QShowEvent* event) override;
};

extern TViewSavedReportsForm* ViewSavedReportsForm;
