// The stored readings on the Create a Report page: when the list is rebuilt, its rows, the
// popup menu's commands, the log viewer and the range dialog, answered through the seam.
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"
#include "reports/ui/LogViewerUnit.h"
#include "reports/ui/SelectRangeUnit.h"
#include "../ReadingFileGen.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using readinggen::Reading;

namespace {

// Drives the Create a Report page of a real TMainForm over a temporary data directory filled with
// generated reading files, with every modal dialog routed through DialogSeam to the test's
// onDialog callback or to queued answers. Each test writes readings with Add, or raw bytes with
// WriteText, and sets readingsListChanged when the list should be rebuilt. It then calls Enter to
// show the page and reads the grid back through Rows and RowOf. Grid handlers and menu commands
// are called directly, so a command acts on the row last chosen by
// StringGridCheckSortReportsReadingsToIncludeMouseDown. kMar5 is the Monday that every reading
// time is built from.
const TDateTime kMar5 = EncodeDate(2007, 3, 5);

// Owns the form for one test; SetUp points the global form pointers used by the page code at it,
// and TearDown clears them.
class StoredReadingsPage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    // Answers each dialog the seam shows; while it is empty, every dialog is rejected.
    std::function<int(QDialog*)> onDialog;

    void SetUp() override
    {
        // The seam is turned on before anything here can open a dialog.
        DialogSeam::Activate();
        form = std::make_unique<TMainForm>();
        // The page code reaches the main, log viewer and range forms through these globals, so
        // they must point at this test's forms before Enter runs.
        MainForm = form.get();
        LogViewerForm = new TLogViewerForm(form.get());
        SelectRangeForm = new TSelectRangeForm(form.get());
        // Both directories are the temporary one, so readings, logs and saved report setups land
        // there and go with it; exeDir carries a trailing slash, dataDir does not.
        form->workspace().dataDir = dir.path();
        form->workspace().exeDir = dir.path() + "/";
        // The lambda reads onDialog at each call, so a test may swap the callback between
        // commands.
        DialogSeam::SetDialogHandler([this](QDialog* d) { return onDialog ? onDialog(d) : int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        // The form is destroyed first, then the globals are nulled so no later test holds pointers
        // into it, and the seam's record of shown dialogs is emptied last.
        form.reset();
        MainForm = nullptr;
        LogViewerForm = nullptr;
        SelectRangeForm = nullptr;
        DialogSeam::Deactivate();
        DialogSeam::ClearShown();
    }
    // Writes one reading file through readinggen and returns its full path; a non-zero status
    // marks the reading as having had an error.
    QString Add(const std::string& setup, TDateTime t, TDateTime last = 0, int status = 0)
    {
        Reading r;
        r.setupName = setup;
        r.readingTime = t;
        r.lastReadingTime = last;
        r.status = status;
        return readinggen::Write(dir.path(), r);
    }
    // Writes the bytes verbatim, for logs and for files that are not valid readings; a failed
    // ASSERT returns only from this helper.
    void WriteText(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTableWidget* List() { return form->createReportPage().StringGridCheckSortReportsReadingsToInclude; }
    // Column texts of each row, "|"-joined, with "[ ]" or "[x]" for the check box.
    QStringList Rows()
    {
        QStringList out;
        for (int r = 0; r < List()->rowCount(); ++r) {
            const QTableWidgetItem* check = List()->item(r, 0);
            // An item with no check-state data is a row without a box, shown as "-", which is how
            // an unreadable file appears.
            QString row = !check->data(Qt::CheckStateRole).isValid() ? "-"
                          : check->checkState() == Qt::Checked         ? "[x]"
                                                                       : "[ ]";
            // Columns 1 to 4 hold the date, weekday, time and name, as the expected strings show.
            for (int c = 1; c < 5; ++c)
                row += "|" + List()->item(r, c)->text();
            out << row;
        }
        return out;
    }
    void Enter()
    {
        // Page 0 is made current and then the enter handler is called by hand.
        form->SetCurrentPage(0);
        form->createReportPage().PanelCreateReportEnter();
    }
    // Matches the stored path (UserRole on column 0) by its trailing file name and returns the row
    // counted from 1, the numbering the mouse-down handler uses, where 0 is the header; returns -1
    // when nothing matches.
    int RowOf(const QString& fileName)
    {
        for (int r = 0; r < List()->rowCount(); ++r)
            if (List()->item(r, 0)->data(Qt::UserRole).toString().endsWith("/" + fileName))
                return r + 1;
        return -1;
    }
};

} // namespace

TEST_F(StoredReadingsPage, ListIsRebuiltOnlyWhenReadingsChangedAndUnreadableFilesShow)
{
    // Readings at 04:00 on Monday and Tuesday; the Tuesday one, from setup "Bar (main)", has
    // status 10.
    Add("Nightly", kMar5 + 4.0 / 24);
    Add("Bar (main)", kMar5 + 1 + 4.0 / 24, 0, 10);
    // 200 zero bytes under a reading's name make a file the list cannot read.
    WriteText("Cut(2007-03-07_0400).cvd", QByteArray(200, '\0'));
    form->model().readingsListChanged = true;
    // With the flag set, Enter rebuilds the list and clears the flag.
    Enter();
    EXPECT_FALSE(form->model().readingsListChanged);
    // Newest first; the unreadable file comes last, with no box and empty date, day and time
    // cells.
    EXPECT_EQ(Rows(), (QStringList{"[ ]|03/06/2007|Tuesday|04:00|Bar (2007-03-06_0400)",
                                   "[ ]|03/05/2007|Monday|04:00|Nightly", "-||||Cut"}));
    EXPECT_EQ(List()->item(1, 4)->data(Qt::UserRole + 2).toInt(), 1);
    // Status 10 puts the error text with its code on the row; the unreadable file reports code
    // -100, and a reading with status 0 has no tooltip.
    EXPECT_EQ(List()->item(0, 2)->toolTip(), "This reading had an error (Error code: 10).  Right click on this reading "
                                             "and select 'View log...' for details.");
    EXPECT_TRUE(List()->item(2, 3)->toolTip().contains("(Error code: -100)"));
    EXPECT_TRUE(List()->item(1, 1)->toolTip().isEmpty());

    // Ticks survive going elsewhere and back; a reading taken meanwhile comes with the flag.
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeClickCell(0, 2, false);
    // The click above, on column 0 of grid row 2, ticked Monday's Nightly reading (table row 1);
    // this Wednesday reading is written without raising the flag.
    Add("Nightly", kMar5 + 2 + 4.0 / 24);
    Enter();
    // Without the flag there is no rebuild, so there are still three rows and the tick is kept.
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_TRUE(Rows()[1].startsWith("[x]"));
    form->model().readingsListChanged = true;
    // The rebuild puts the new reading first and leaves Monday's reading, ticked before, with an
    // unticked box.
    Enter();
    EXPECT_EQ(Rows().size(), 4);
    EXPECT_TRUE(Rows()[2].startsWith("[ ]"));

    // Select all ticks every row that has a box, de-select all unticks them.
    form->createReportPage().Selectallreadings1Click();
    // Three of the four rows get ticked, and the unreadable row keeps its "-".
    EXPECT_EQ(Rows().filter("[x]").size(), 3);
    EXPECT_TRUE(Rows()[3].startsWith("-"));
    form->createReportPage().Deselectallreadings1Click();
    EXPECT_EQ(Rows().filter("[x]").size(), 0);
}

TEST_F(StoredReadingsPage, CtrlAAndCtrlDWorkOnTheList)
{
    Add("Nightly", kMar5);
    Add("Nightly", kMar5 + 1);
    form->model().readingsListChanged = true;
    Enter();
    // Key presses need a shown, exposed window with the page's panel visible, unlike the direct
    // handler calls used elsewhere.
    form->resize(1024, 768);
    form->show();
    form->createReportPage().PanelCreateReport->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    // The offscreen platform may never report the window active; the keys go to the list anyway.
    (void)QTest::qWaitForWindowActive(form.get());
    List()->setFocus();
    // Ctrl+A ticks both rows and Ctrl+D unticks them again.
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Rows().filter("[x]").size(), 2);
    QTest::keyClick(List(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Rows().filter("[x]").size(), 0);
    EXPECT_EQ(form->createReportPage().PopupMenuReadings->actions().size(), 5); // four commands and a separator
    EXPECT_FALSE(form->createReportPage().StringGridCheckSortReportsReadingsToIncludeMouseDown(0)) << "no menu on the header";
}

TEST_F(StoredReadingsPage, DeletingRemovesTheRowsOwnFileAndLogOnly)
{
    // A copied file whose header time is a day later than its name: the row's texts would
    // rebuild the name of the other reading.
    const QString other = Add("Nightly", kMar5 + 1 + 4.0 / 24);
    Reading r;
    r.readingTime = kMar5 + 1 + 4.0 / 24;
    // Written under an explicit name, so the name and the header time disagree.
    readinggen::Write(dir.path(), "Nightly(2007-03-05_0400).cvd", readinggen::Bytes(r));
    // Each reading gets its own log, so the test can see which one is removed.
    WriteText("Nightly(2007-03-05_0400).log", "log of the copy\r\n");
    WriteText("Nightly(2007-03-06_0400).log", "log of the other\r\n");
    form->model().readingsListChanged = true;
    Enter();
    const int row = RowOf("Nightly(2007-03-05_0400).cvd");
    ASSERT_GT(row, 0);
    // Mouse-down on the row makes it the one the menu commands act on; it must return true for the
    // deletion to follow.
    ASSERT_TRUE(form->createReportPage().StringGridCheckSortReportsReadingsToIncludeMouseDown(row));

    // The first answer, No, must show the confirmation and leave the file in place; the second
    // answer, Yes, deletes it.
    DialogSeam::QueueAnswer(mrNo);
    form->createReportPage().DeleteReading1Click();
    // Exactly one message box, with this caption and text, Yes and No buttons and no icon.
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Delete selected reading?");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "Reading selected: Nightly(2007-03-05_0400).cvd\r\n\r\nDeleting a reading is permanent and data will be "
              "lost.\r\n\r\nAre you sure you would like to DELETE the selected reading?");
    EXPECT_EQ(DialogSeam::Shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(DialogSeam::Shown()[0].icon, MessageIcon::None);
    EXPECT_TRUE(QFile::exists(dir.filePath("Nightly(2007-03-05_0400).cvd")));

    DialogSeam::QueueAnswer(mrYes);
    form->createReportPage().DeleteReading1Click();
    // The file named on the clicked row and its log go, while the Tuesday reading and its log
    // stay, so the row's stored path was used.
    EXPECT_FALSE(QFile::exists(dir.filePath("Nightly(2007-03-05_0400).cvd")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Nightly(2007-03-05_0400).log")));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(dir.filePath("Nightly(2007-03-06_0400).log")));
    // After a deletion the model's current page reads 2, and the list is rebuilt down to the one
    // remaining reading.
    EXPECT_EQ(form->model().currentPage, 2);
    EXPECT_EQ(Rows(), QStringList{"[ ]|03/06/2007|Tuesday|04:00|Nightly"});
}

TEST_F(StoredReadingsPage, TheLogIsShownAsPlainTextAndAMissingOneShowsNothing)
{
    Add("Nightly", kMar5 + 4.0 / 24);
    Add("Weekly", kMar5 + 5.0 / 24);
    // The log holds markup, one non-ASCII byte and CRLF line ends.
    WriteText("Nightly(2007-03-05_0400).log", "03/05/2007 04:00:00  Reading <b>Bar</b> in caf\xe9\r\nsecond line\r\n");
    form->model().readingsListChanged = true;
    Enter();
    QString caption, text;
    int shown = 0;
    // Runs while the viewer is modal: it captures the viewer's title and text, and checks that the
    // cursor starts at the top.
    onDialog = [&](QDialog* d) {
        ++shown;
        caption = d->windowTitle();
        text = LogViewerForm->RichEditViewer->toPlainText();
        EXPECT_EQ(LogViewerForm->RichEditViewer->textCursor().position(), 0);
        return int(QDialog::Accepted);
    };
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeMouseDown(RowOf("Nightly(2007-03-05_0400).cvd"));
    form->createReportPage().ViewLog1Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, "Log Viewer - Viewing: Nightly(2007-03-05_0400).log");
    // Tags stay literal, byte 0xE9 comes out as é, CRLF becomes a newline, and the final line end
    // is dropped.
    EXPECT_EQ(text, QString::fromUtf8("03/05/2007 04:00:00  Reading <b>Bar</b> in caf\u00e9\nsecond line"));
    // Weekly has no log, so View log opens no dialog and shown stays at 1.
    form->createReportPage().StringGridCheckSortReportsReadingsToIncludeMouseDown(RowOf("Weekly(2007-03-05_0500).cvd"));
    form->createReportPage().ViewLog1Click();
    EXPECT_EQ(shown, 1);
}

TEST_F(StoredReadingsPage, TheRangeTicksItsOwnReadingsByFile)
{
    // Two setups read in the same minute; Nightly's chain is 08:00:05, 12:00:05, 16:00:05.
    const TDateTime t8 = kMar5 + EncodeTime(8, 0, 5), t12 = kMar5 + EncodeTime(12, 0, 5),
                    t16 = kMar5 + EncodeTime(16, 0, 5);
    Add("Nightly", t8);
    Add("Nightly", t12, t8);
    Add("Nightly", t16, t12);
    // Weekly's previous-reading time is also Nightly's first reading, and its 12:00:30 shows as
    // 12:00, like Nightly's second reading.
    Add("Weekly", kMar5 + EncodeTime(12, 0, 30), t8);
    form->model().readingsListChanged = true;
    Enter();
    QStringList types, from, to;
    onDialog = [&](QDialog* d) {
        EXPECT_EQ(d, SelectRangeForm);
        auto items = [](QComboBox* c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        types = items(SelectRangeForm->ComboBoxReading);
        // Choosing Nightly and calling the change handler by hand refills From and To with that
        // setup's readings only.
        SelectRangeForm->ComboBoxReading->setCurrentIndex(1);
        SelectRangeForm->ComboBoxReadingChange();
        from = items(SelectRangeForm->ComboBoxFrom);
        to = items(SelectRangeForm->ComboBoxTo);
        // From index 1 (08:01) to To index 2 (16:00) covers Nightly's 12:00 and 16:00 readings.
        SelectRangeForm->ComboBoxFrom->setCurrentIndex(1);
        SelectRangeForm->ComboBoxTo->setCurrentIndex(2);
        return int(QDialog::Accepted);
    };
    form->createReportPage().ButtonReportSelectRangeClick();
    EXPECT_EQ(types, (QStringList{"All", "Nightly", "Weekly"}));
    // From offers Start of data and then a point one minute past each earlier reading; To offers
    // each reading's own time.
    EXPECT_EQ(from, (QStringList{"Start of data", "03/05/2007 08:01 - Monday", "03/05/2007 12:01 - Monday"}));
    EXPECT_EQ(to, (QStringList{"03/05/2007 08:00 - Monday", "03/05/2007 12:00 - Monday", "03/05/2007 16:00 - Monday"}));
    // Weekly's row shows the same date and time as Nightly's 12:00 reading and stays unticked.
    EXPECT_EQ(Rows(), (QStringList{"[x]|03/05/2007|Monday|16:00|Nightly", "[ ]|03/05/2007|Monday|12:00|Weekly",
                                   "[x]|03/05/2007|Monday|12:00|Nightly", "[ ]|03/05/2007|Monday|08:00|Nightly"}));
    EXPECT_TRUE(SelectRangeForm->lists.FromList().empty()) << "the lists are freed after use";

    // Cancel changes nothing, and without readings there is no dialog.
    form->createReportPage().Deselectallreadings1Click();
    onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    // When the dialog returns Rejected, every box stays as it was, here all unticked.
    form->createReportPage().ButtonReportSelectRangeClick();
    EXPECT_EQ(Rows().filter("[x]").size(), 0);
    // Only the files are removed and the flag is not raised, yet the range button then opens no
    // dialog.
    for (const QString& f : QDir(dir.path()).entryList({"*.cvd"}))
        QFile::remove(dir.filePath(f));
    int shown = 0;
    onDialog = [&](QDialog*) { return ++shown, int(QDialog::Accepted); };
    form->createReportPage().ButtonReportSelectRangeClick();
    EXPECT_EQ(shown, 0);
}

TEST_F(StoredReadingsPage, EnteringChoosesStandardAndLoadsIt)
{
    // The two saved setups differ only in includeAllGroups: Alpha has 0 and Standard has 1.
    form->reportsState().reportConfig = DefaultReportConfig();
    form->reportsState().reportConfig.includeAllGroups = 0;
    ASSERT_EQ(form->reportsState().SaveReportConfiguration(form->reportsState().ReportConfigPath("Alpha")), 0);
    form->reportsState().reportConfig.includeAllGroups = 1;
    ASSERT_EQ(form->reportsState().SaveReportConfiguration(form->reportsState().ReportConfigPath("Standard")), 0);
    // The in-memory config goes back to 0 and the name is cleared, so a 1 afterwards can only come
    // from loading Standard's file.
    form->reportsState().reportConfig.includeAllGroups = 0;
    form->reportsState().reportConfigName.clear();
    // Entering with no setup named selects Standard in the combo, even though Alpha also exists.
    Enter();
    EXPECT_EQ(form->createReportPage().ComboBoxReportsCreateReportReportType->currentText(), "Standard");
    EXPECT_EQ(form->reportsState().reportConfigName, "Standard");
    EXPECT_EQ(form->reportsState().reportConfig.includeAllGroups, 1) << "the change handler loaded it";
    // The groups grid has the report setup page's popup menu.
    EXPECT_EQ(form->createReportPage().StringGridCheckSortReportsStationsToInclude->contextMenuPolicy(), Qt::CustomContextMenu);
}
