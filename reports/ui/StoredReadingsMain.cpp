// The stored readings on the Create a Report page: the readings list's popup menu, a reading's
// log, deleting a reading with its log, and the range dialog that ticks readings.
#include "app/ui/MainUnit.h"

#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "reports/StoredReadings.h"
#include "reports/ui/LogViewerUnit.h"
#include "reports/ui/ReadingsList.h"
#include "reports/ui/SelectRangeUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextCursor>

using namespace readings_list;

namespace {

// Only ever ticks rows, never clears them. Rows without a check box are skipped, and rows where
// tick returns false keep their current state. Repainting is left to the caller.
void TickRows(QTableWidget* grid, const std::function<bool(int row)>& tick)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (HasCheckBox(grid, r) && tick(r))
            grid->item(r, 0)->setCheckState(Qt::Checked);
}

} // namespace

void TMainForm::BuildReadingsPopupMenu()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    PopupMenuReadings = new QMenu(this);
    PopupMenuReadings->setObjectName("PopupMenuReadings");
    // Creates a menu action, stores it in the member passed as a, and connects its trigger to the
    // given member-function handler on this form.
    auto action = [&](QAction*& a, const char* name, const char* text, void (TMainForm::*handler)()) {
        a = PopupMenuReadings->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    action(ViewLog1, "ViewLog1", "View log for this reading", &TMainForm::ViewLog1Click);
    action(DeleteReading1, "DeleteReading1", "Delete this reading", &TMainForm::DeleteReading1Click);
    PopupMenuReadings->addSeparator();
    action(Deselectallreadings1, "Deselectallreadings1", "De-select all readings", &TMainForm::Deselectallreadings1Click);
    action(Selectallreadings1, "Selectallreadings1", "Select all readings", &TMainForm::Selectallreadings1Click);
    Deselectallreadings1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    Selectallreadings1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The two shortcuts work wherever the list has the focus, not only while the menu is open.
    for (QAction* a : {Deselectallreadings1, Selectallreadings1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Adding the action to the grid is what makes its shortcut work outside the menu.
        grid->addAction(a);
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
        const QModelIndex at = grid->indexAt(pos);
        // Grid rows are 0-based but the handlers take 1-based rows. A click outside any row passes
        // 0, which the mouse-down handler rejects, so no menu opens there.
        if (StringGridCheckSortReportsReadingsToIncludeMouseDown(at.isValid() ? at.row() + 1 : 0))
            PopupMenuReadings->exec(grid->viewport()->mapToGlobal(pos));
    });
}

bool TMainForm::StringGridCheckSortReportsReadingsToIncludeMouseDown(int row)
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // Accepts 1-based rows from 1 to rowCount. It stores the row for the menu's actions and moves
    // the current cell there, so the row the menu acts on is the one shown as selected.
    if (row < 1 || row > grid->rowCount())
        return false;
    readingsMenuRow = row;
    grid->setCurrentCell(row - 1, 0);
    return true;
}

// Acts on the row stored by the last accepted right-click.
void TMainForm::ViewLog1Click() { StringGridCheckSortReportsReadingsToIncludeButtonClick(readingsMenuRow); }

void TMainForm::StringGridCheckSortReportsReadingsToIncludeButtonClick(int row)
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    if (row < 1 || row > grid->rowCount() || !grid->item(row - 1, 0))
        return;
    // The log name is derived from the file name kept in the item's kPathRole data, not from the
    // row's visible text.
    const QString file = QFileInfo(grid->item(row - 1, 0)->data(kPathRole).toString()).fileName();
    OpenLogViewer(ReadingLogName(file));
}

void TMainForm::OpenLogViewer(const QString& fileName)
{
    TLogViewerForm* viewer = LogViewerForm;
    QFile file(QDir(workspace_.dataDir).filePath(fileName));
    // The log is looked for in the data folder. A missing log, a file that cannot be opened or a
    // missing viewer form all return without any message.
    if (!viewer || !file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    viewer->setWindowTitle("Log Viewer - Viewing: " + fileName);
    viewer->RichEditViewer->clear();
    // The bytes are decoded as Windows-1252 and CRLF becomes LF. One trailing line break is then
    // dropped so the viewer does not show an empty last line.
    QString text = FromCp1252(file.readAll().toStdString());
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    viewer->RichEditViewer->setPlainText(text);
    // Moves the cursor to the start so the log opens at its top, not at its end.
    viewer->RichEditViewer->moveCursor(QTextCursor::Start);
    ShowModalDialog(viewer);
}

void TMainForm::DeleteReading1Click()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    const int row = readingsMenuRow;
    if (row < 1 || row > grid->rowCount() || !grid->item(row - 1, 0))
        return;
    // The row's own file: a name rebuilt from the row's texts can name another reading.
    const QString path = grid->item(row - 1, 0)->data(kPathRole).toString();
    const QString file = QFileInfo(path).fileName();
    if (ShowMessageBox("Reading selected: " + file +
                           "\r\n\r\nDeleting a reading is permanent and data will be lost.\r\n\r\nAre you sure you would "
                           "like to DELETE the selected reading?",
                       "Delete selected reading?", MessageButtons::YesNo, MessageIcon::None) != mrYes)
        return;
    // The results of both removals are ignored. The log is removed by name from the data folder,
    // so a reading that has no log is still deleted.
    QFile::remove(path);
    QFile::remove(QDir(workspace_.dataDir).filePath(ReadingLogName(file)));
    // Returns to page 0 and re-enters the Create a Report panel with the readings list flagged as
    // changed.
    SetCurrentPage(0);
    readingsListChanged = true;
    PanelCreateReportEnter();
}

void TMainForm::Selectallreadings1Click()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    TickRows(grid, [](int) { return true; });
    PaintReadingsToInclude();
    RefreshReportPreview();
}

void TMainForm::Deselectallreadings1Click()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // Unlike TickRows, this clears the check state of every row that has a check box.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (HasCheckBox(grid, r))
            grid->item(r, 0)->setCheckState(Qt::Unchecked);
    PaintReadingsToInclude();
    RefreshReportPreview();
}

void TMainForm::ButtonReportSelectRangeClick()
{
    TSelectRangeForm* dialog = SelectRangeForm;
    if (!dialog)
        return;
    dialog->ComboBoxFrom->clear();
    dialog->ComboBoxTo->clear();
    dialog->readings = ReadStoredReadings(workspace_.dataDir);
    // With no stored readings the range dialog does not open, and FormDestroy is not called.
    if (dialog->readings.empty())
        return;
    {
        // Signals are blocked while the reading-type list is refilled. Its change handler
        // therefore runs once, explicitly below, after index 0 is set, and not for each step of
        // the refill.
        QSignalBlocker block(dialog->ComboBoxReading);
        dialog->ComboBoxReading->clear();
        dialog->ComboBoxReading->addItems(ReadingTypes(dialog->readings));
        dialog->ComboBoxReading->setCurrentIndex(0);
    }
    dialog->ComboBoxReadingChange();
    if (ShowModalDialog(dialog) == QDialog::Accepted) {
        const QStringList files = dialog->ChosenFiles();
        if (!files.isEmpty()) {
            QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
            // By file: of two readings in one minute the range's own is ticked.
            TickRows(grid, [&](int r) {
                // ChosenFiles holds plain file names, so each one is compared with the file-name
                // part of the row's stored path.
                return files.contains(QFileInfo(grid->item(r, 0)->data(kPathRole).toString()).fileName());
            });
            PaintReadingsToInclude();
            RefreshReportPreview();
        }
    }
    // Every path that gets past the empty-readings check reaches this call, whether the dialog was
    // accepted or not.
    dialog->FormDestroy();
}
