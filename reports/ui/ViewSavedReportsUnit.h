#pragma once
#include <QDialog>
#include <QStringList>

#include <memory>

class QPushButton;
class QTableWidget;
namespace report {
class PreparedPages;
class ReportPageBar;
class ReportPreview;
}

// The saved-reports viewer: the list of the data directory's saved reports, the chosen one in a
// preview with its page buttons, and its print button. The shown report's pages are read from
// its file into a store of the data folder, so that a report of any length can be shown.
class TViewSavedReportsForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewSavedReportsForm(QWidget* parent = nullptr);

    QString dataDir;
    QTableWidget* AdvStringGridSavedReportsList = nullptr;
    report::ReportPreview* frPreviewSavedReport = nullptr;
    report::ReportPageBar* PreviewPageBar = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QPushButton* ButtonDone = nullptr;
    std::shared_ptr<report::PreparedPages> frReportSavedReport; // the shown report; none when empty

    void Fill(const QStringList& names);
    void FormShow();
    void AdvStringGridSavedReportsListSelectCell(int col, int row); // row 0 is the header
    void ButtonPrintClick();
    void ButtonDoneClick() { accept(); }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowNoReport();
};

extern TViewSavedReportsForm* ViewSavedReportsForm;
