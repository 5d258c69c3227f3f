// The reading setup page on the offscreen platform: its edits, saving under a name, undo and the
// "Save changes?" question, answered through the dialog seam.
#include "app/ui/MainUnit.h"
#include "platform/Names.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "reports/ui/SaveDialogUnit.h"
#include "../SchedulerFakes.h"
#include "tests/platform/NoModeOverride.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <type_traits>
#include <utility>

namespace {

// Fixture that builds a main form over a temporary directory with two systems and a fake crontab,
// and answers the page's save dialog through the dialog seam. Each test starts with an empty setup
// list unless it writes `.red` files before `Enter()`.
class ReadingSetupPage : public ::testing::Test {
protected:
    // The test's whole world: the exe dir, data dir, tasks folder and fake cron directory all lie
    // inside it, so nothing a test saves outlives the fixture.
    QTemporaryDir dir;
    TMainForm* form = nullptr;
    QString saveAs; // the name the save prompt is answered with; empty: Cancel
    // Counts each run of the save dialog itself, whether it was answered with a name or cancelled;
    // other dialogs are not counted.
    int prompts = 0;
    // Held for the fixture's lifetime because the scheduler is handed its program path, which must
    // stay valid while saves consult the crontab.
    std::unique_ptr<scheduler_fakes::FakeCrontab> crontab;

    void SetUp() override
    {
        form = new TMainForm;
        // The page code reaches the form and the save dialog through these globals, so both must
        // be set before any page method runs, and they are cleared again in `TearDown`.
        MainForm = form;
        SaveDialogForm = new TSaveDialogForm(form);
        // `exeDir` carries a trailing slash and `dataDir` does not; both point into the temporary
        // directory, so `.red` files written with `dir.filePath` are the ones the page lists.
        form->workspace().exeDir = dir.path() + "/";
        form->workspace().dataDir = dir.path();
        form->workspace().tasksFolder = dir.path() + "/tasks";
        QDir().mkpath(form->workspace().tasksFolder);
        // Saves with the automatic reading off look at the crontab: a fake one, never the user's.
        QDir().mkpath(dir.path() + "/cron");
        crontab = std::make_unique<scheduler_fakes::FakeCrontab>(dir.path() + "/cron");
        form->readingScheduler().crontabProgram = crontab->program;
        // Tables are registered before the price levels load. With no `pricelevels.db` the load
        // still returns 0, and the page then offers `REGULAR`, as the empty-directory test checks.
        form->tables().RegisterTables();
        EXPECT_EQ(form->tables().LoadPriceLevels(), 0);
        // Two systems: A (`Main Bar`) with one POD in slot 0 named `Well`, and B (`Patio`) with
        // PODs in slots 1 and 4. The tests find those by the row texts and numbers they produce.
        form->model().numberOfCCPs = 2;
        SystemRecord* s = form->model().systems;
        std::strcpy(s[0].name, "Main Bar");
        s[0].nodeSlots[0].type = kNodePod;
        std::strcpy(s[0].nodes[0].name, "Well");
        std::strcpy(s[1].name, "Patio");
        for (int k : {1, 4}) {
            s[1].nodeSlots[k].type = kNodePod;
            // `k + 1` gives the names `Patio 2` and `Patio 5`. The POD grid test finds the latter
            // in its third row.
            std::snprintf(s[1].nodes[k].name, sizeof s[1].nodes[k].name, "Patio %d", k + 1);
        }
        DialogSeam::Activate();
        // Every dialog other than the save dialog is rejected. The save dialog is cancelled when
        // `saveAs` is empty; otherwise it gets the name as its combo's edit text and is accepted,
        // as if the user had typed it and pressed OK.
        DialogSeam::SetDialogHandler([this](QDialog* d) {
            if (d != SaveDialogForm)
                return int(QDialog::Rejected);
            ++prompts;
            if (saveAs.isEmpty())
                return int(QDialog::Rejected);
            SaveDialogForm->ComboBoxName->setEditText(saveAs);
            return int(QDialog::Accepted);
        });
    }
    // The seam is deactivated first, then the form is deleted and both globals are nulled, so the
    // next test's `SetUp` starts from null pointers.
    void TearDown() override
    {
        DialogSeam::Deactivate();
        delete form;
        MainForm = nullptr;
        SaveDialogForm = nullptr;
    }

    // Written as the page saves them: with the price level the page shows.
    void WriteSetup(const QString& name, ReadingSetupRecord setup)
    {
        // The record is taken by value, so a caller can change its own copy (as the overwrite
        // tests do with `old`) and write it again. Only this copy gets the price level.
        setup.priceShiftId = 1;
        setup.SetPriceShiftName("REGULAR");
        QFile f(dir.filePath(name + ".red"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteReadingSetupRecord(f, setup));
    }
    // Returns a default record when the open or the read fails; the `EXPECT`s then mark the test
    // failed but let it go on. `size`, when asked for, is the raw file length, taken before the
    // read.
    ReadingSetupRecord ReadSetup(const QString& name, int* size = nullptr)
    {
        ReadingSetupRecord r;
        QFile f(dir.filePath(name + ".red"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        if (size)
            *size = int(f.size());
        EXPECT_GT(ReadReadingSetupRecord(f, r), 0) << name.toStdString();
        return r;
    }
    // Raw file content, used to prove a file was left byte for byte as it was found.
    QByteArray Bytes(const QString& name)
    {
        QFile f(dir.filePath(name + ".red"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Enters the setup page through the take-reading page's button, the path a user takes; that
    // click also fills the names, systems and price-level controls.
    void Enter() { form->takeReadingPage().ButtonReadingSetupPageClick(); }
    Grid* Names() { return form->readingSetupPage().StringGridReportsAdvancedReadingSetupNames; }
    Grid* Pods() { return form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupPODs; }
    // Calls the names grid's select handler for column 0 of the row. `can` is the out flag the
    // handler may clear to refuse the move; its result is not checked here, so tests verify the
    // outcome through `readingSetupRow` or the shown fields.
    void Choose(int row)
    {
        bool can = true;
        form->readingSetupPage().StringGridReportsAdvancedReadingSetupNamesSelectCell(0, row, can);
    }
    // Row 0 is the header, so the search starts at 1. It returns -1 when no row has the name.
    // Tests look rows up again after a save because the refill can move them.
    int RowOf(const QString& name)
    {
        for (int r = 1; r < Names()->RowCount(); ++r)
            if (Names()->Cells(0, r) == name)
                return r;
        return -1;
    }
};

// With no setup files the names grid holds only its header row. The systems grid still lists both
// systems, row 2 showing `System B` and `Patio`, and leaving the page asks nothing because nothing
// was loaded or changed.
TEST_F(ReadingSetupPage, EmptyDirectoryListsNothingAndLeavingAsksNothing)
{
    Enter();
    EXPECT_EQ(Names()->RowCount(), 1);
    EXPECT_EQ(form->model().currentPage, 5);
    EXPECT_EQ(form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystems->Cells(1, 2), "System B");
    EXPECT_EQ(form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystems->Cells(2, 2), "Patio");
    EXPECT_EQ(form->readingSetupPage().ComboBoxReportsAdvancedReadingPriceShift->currentText(), "REGULAR");
    form->LeaveFocusedPanel();
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

// The class that holds the reading setup editor, whichever it is.
using ReadingSetup = std::remove_reference_t<decltype(std::declval<TMainForm&>().readingSetupPage())>;

// Leaving each edit clamps it to its range: hours 0 to 23 and minutes 0 to 59, shown two digits
// wide; day of month 1 to 31, with 0 shown empty. Text that is not a number is left as typed.
TEST_F(ReadingSetupPage, EditsAreClampedWhenLeftAndNoNumberCountsAsZero)
{
    Enter();
    // One row of the table: the edit, a pointer to the member that runs when focus leaves it, what
    // is typed, and what the edit shows afterwards.
    struct Case {
        QLineEdit* edit;
        void (ReadingSetup::*exit)();
        QString typed, shown;
    };
    const std::vector<Case> cases = {
        {form->readingSetupPage().EditReportsAdvancedReadingTimeHH, &ReadingSetup::EditReportsAdvancedReadingTimeHHExit, "-5", "00"},
        {form->readingSetupPage().EditReportsAdvancedReadingTimeHH, &ReadingSetup::EditReportsAdvancedReadingTimeHHExit, "24", "23"},
        {form->readingSetupPage().EditReportsAdvancedReadingTimeHH, &ReadingSetup::EditReportsAdvancedReadingTimeHHExit, "ab", "ab"},
        {form->readingSetupPage().EditReportsAdvancedReadingTimeMM, &ReadingSetup::EditReportsAdvancedReadingTimeMMExit, "60", "59"},
        {form->readingSetupPage().EditReportsAdvancedReadingTimeMM, &ReadingSetup::EditReportsAdvancedReadingTimeMMExit, "-1", "00"},
        {form->readingSetupPage().EditReportsAdvancedReadingDayOfMonth, &ReadingSetup::EditReportsAdvancedReadingDayOfMonthExit, "0", ""},
        {form->readingSetupPage().EditReportsAdvancedReadingDayOfMonth, &ReadingSetup::EditReportsAdvancedReadingDayOfMonthExit, "45", "31"},
        {form->readingSetupPage().EditReportsAdvancedReadingDayOfMonth, &ReadingSetup::EditReportsAdvancedReadingDayOfMonthExit, "7", "7"},
    };
    // Each case sets the text and then calls the exit handler directly, standing in for focus
    // leaving the edit.
    for (const Case& c : cases) {
        c.edit->setText(c.typed);
        // Through std::invoke: GCC's null check of a member-pointer call made here reads a
        // null object under the undefined-behaviour sanitizer and reports it.
        std::invoke(c.exit, form->readingSetupPage());
        EXPECT_EQ(c.edit->text(), c.shown) << c.typed.toStdString();
    }
    // Unparsed hour text counts as 0 when the page builds its record, and `startTime` is minutes
    // times 100 plus hours: 30 * 100 + 0 = 3000.
    form->readingSetupPage().EditReportsAdvancedReadingTimeHH->setText("ab");
    form->readingSetupPage().EditReportsAdvancedReadingTimeMM->setText("30");
    form->readingSetupPage().ReadingSetupToRecord();
    EXPECT_EQ(form->readingSetupPage().readingSetup.startTime, 3000);
}

// The page's current layout is saved under a new name: Monday ticked, 04:30, System B ticked
// (which adds both its PODs), and reset index 0, which stores `resetTallies` 1.
TEST_F(ReadingSetupPage, SavingUnderANewNameWritesTheCurrentLayoutAndRefillsThePage)
{
    Enter();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 1, true); // Monday
    form->readingSetupPage().EditReportsAdvancedReadingTimeHH->setText("4");
    form->readingSetupPage().EditReportsAdvancedReadingTimeMM->setText("30");
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(0, 2);
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(0);
    saveAs = "Nightly";
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();

    // 1591 is the exact length of a saved setup file, checked so a layout change shows up here.
    int size = 0;
    const ReadingSetupRecord saved = ReadSetup("Nightly", &size);
    EXPECT_EQ(size, 1591);
    EXPECT_EQ(saved.version, 1);
    // Monday, the first row of the days grid, is stored as `days[0]`. 04:30 is stored as 30 * 100
    // + 4 = 3004.
    EXPECT_EQ(saved.days[0], 1);
    EXPECT_EQ(saved.startTime, 3004);
    EXPECT_EQ(saved.resetTallies, 1);
    EXPECT_EQ(saved.systems[1], 1);
    // System B's PODs are stored under their slot indexes, 1 and 4, not under their row positions.
    EXPECT_EQ(saved.pods[1][1], 1);
    EXPECT_EQ(saved.pods[1][4], 1);
    EXPECT_EQ(saved.lastReadingTime, 0);
    EXPECT_EQ(saved.automatic, 0);
    // After saving, the list is refilled and the new setup is selected in row 1, its hour shown
    // padded as `04`. The page then counts as unchanged, so leaving would not ask.
    EXPECT_EQ(Names()->RowCount(), 2);
    EXPECT_EQ(form->readingSetupPage().readingSetupRow, 1);
    EXPECT_EQ(form->readingSetupPage().EditReportsAdvancedReadingTimeHH->text(), "04");
    EXPECT_EQ(form->readingSetupPage().EditReportsAdvancedReadingTimeMM->text(), "30");
    EXPECT_TRUE(form->readingSetupPage().ReadingSetupUnchanged());

    // Cancel in the prompt, or a name that would leave the data directory, saves nothing.
    saveAs.clear();
    // An empty `saveAs` cancels the prompt. A name with `../` is refused with a box that `mrOk`
    // answers, and only `Nightly.red` remains in the directory.
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    saveAs = "../Elsewhere";
    DialogSeam::QueueAnswer(mrOk);
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    EXPECT_FALSE(QFile::exists(dir.filePath("../Elsewhere.red")));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.red"}).size(), 1);
}

// Overwriting an existing setup keeps the last reading and report times from the file. Switching
// Auto Read to `Disabled` stores `automatic` 0 and deletes the task folder's `cv_<name>.job` file.
TEST_F(ReadingSetupPage, OverwritingKeepsTheTimesAndAutomaticOffRemovesTheJob)
{
    ReadingSetupRecord old;
    old.lastReadingTime = 46000.5;
    old.lastReportTime = 45999.25;
    old.automatic = 1;
    WriteSetup("Nightly", old);
    QFile job(form->workspace().tasksFolder + "/cv_Nightly.job");
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.close();
    Enter();
    // Column 1 of the names grid shows the stored `automatic` flag as `Enabled` or `Disabled`.
    EXPECT_EQ(Names()->Cells(1, 1), "Enabled");
    Names()->SetCells(1, 1, "Disabled");
    saveAs = "Nightly";
    // The one box this save raises is the overwrite question, answered Yes.
    DialogSeam::QueueAnswer(mrYes);
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Overwrite?");
    const ReadingSetupRecord saved = ReadSetup("Nightly");
    EXPECT_EQ(saved.lastReadingTime, 46000.5);
    EXPECT_EQ(saved.lastReportTime, 45999.25);
    EXPECT_EQ(saved.automatic, 0);
    EXPECT_FALSE(job.exists());
}

// The times saved are read from the file at save time, not the ones the page loaded: 101.5 was
// written after `Enter()`, and both saved times are 101.5, not 100.5 and 99.5.
TEST_F(ReadingSetupPage, SavingAfterAReadingKeepsTheTimesThatReadingWrote)
{
    ReadingSetupRecord old;
    old.lastReadingTime = 100.5;
    old.lastReportTime = 99.5;
    WriteSetup("Nightly", old);
    Enter();
    // A reading taken from the page since then has moved both times in the file.
    old.lastReadingTime = old.lastReportTime = 101.5;
    WriteSetup("Nightly", old);
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(0);
    saveAs = "Nightly";
    DialogSeam::QueueAnswer(mrYes);
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    const ReadingSetupRecord saved = ReadSetup("Nightly");
    EXPECT_EQ(saved.resetTallies, 1);
    EXPECT_EQ(saved.lastReadingTime, 101.5);
    EXPECT_EQ(saved.lastReportTime, 101.5);
}

TEST_F(ReadingSetupPage, ANameThatCannotBeStoredIsRefusedWhenTyped)
{
    Enter();
    saveAs = QString::fromUtf8("\u0141\u00f3d\u017a close");
    DialogSeam::QueueAnswer(mrOk);
    // The save is refused before any file is written, with one error box whose text
    // `UnstorableNameMessage` builds from the typed name.
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_EQ(DialogSeam::Shown()[0].text, UnstorableNameMessage(saveAs));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.red"}).isEmpty());
    // Characters that CP1252 has are kept as they are.
    saveAs = QString::fromUtf8("Caf\u00e9 \u20ac");
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    // The second name is saved and listed exactly as typed, so no box is queued for it.
    EXPECT_EQ(form->readingSetupPage().ListReadingSetupNames(), QStringList{saveAs});
}

// A setup stored as `Nightly.RED` is listed under its base name and its content is read (reset
// shows `Yes`). Saving under the same name writes back into that file instead of creating
// `Nightly.red` beside it.
TEST_F(ReadingSetupPage, ASetupFileWithAnUpperCaseExtensionIsListedOpenedAndSavedAsItself)
{
    ReadingSetupRecord upper;
    upper.resetTallies = 1;
    WriteSetup("Nightly", upper);
    ASSERT_TRUE(QFile::rename(dir.filePath("Nightly.red"), dir.filePath("Nightly.RED")));
    Enter();
    ASSERT_EQ(Names()->RowCount(), 2);
    EXPECT_EQ(Names()->Cells(0, 1), "Nightly");
    EXPECT_EQ(form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->currentText(), "Yes") << "its content was read";
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(1);
    saveAs = "Nightly";
    DialogSeam::QueueAnswer(mrYes);
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    // The case-sensitive listing finds no lower-case `.red` file, and `Nightly.*` matches only the
    // upper-case one.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.red"}, QDir::Files | QDir::CaseSensitive), QStringList{});
    ASSERT_EQ(QDir(dir.path()).entryList({"Nightly.*"}), QStringList{"Nightly.RED"});
    ReadingSetupRecord saved;
    // A full read returns the record's size. The value now stored is the `No` just chosen.
    ASSERT_EQ(ReadReadingSetupFile(form->tables(), dir.filePath("Nightly.RED"), saved), int(ReadingSetupRecord::kSize));
    EXPECT_EQ(saved.resetTallies, 0);
}

// The first save creates `Nightly` with Auto Read off. Enabling it and saving again raises the
// overwrite question and then a scheduling error, after which the stored record has `automatic` 0.
TEST_F(ReadingSetupPage, AutomaticReadingThatCannotBeScheduledIsSavedOff)
{
    Enter();
    saveAs = "Nightly";
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    Names()->SetCells(1, 1, "Enabled");
    DialogSeam::QueueAnswer(mrYes); // overwrite
    DialogSeam::QueueAnswer(mrOk);  // the scheduler's failure
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Error scheduling task!");
    EXPECT_EQ(ReadSetup("Nightly").automatic, 0);
}

// Row numbers are taken before any change; `b.startTime` 523 means 05:23, which the page shows as
// `23` and `05` once B is loaded.
TEST_F(ReadingSetupPage, ChoosingAnotherSetupAsksToSaveTheChangedOne)
{
    ReadingSetupRecord a, b;
    a.resetTallies = 1;
    b.startTime = 523;
    WriteSetup("A", a);
    WriteSetup("B", b);
    Enter();
    const int rowA = RowOf("A"), rowB = RowOf("B");
    Choose(rowA);
    const QByteArray fileA = Bytes("A");
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(1);

    // Answering No to `Save changes?` moves to B without writing A, so A's bytes match the copy
    // taken when it was chosen.
    DialogSeam::QueueAnswer(mrNo);
    Choose(rowB);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Save changes?");
    EXPECT_EQ(form->readingSetupPage().readingSetupRow, rowB);
    EXPECT_EQ(form->readingSetupPage().EditReportsAdvancedReadingTimeHH->text(), "23");
    EXPECT_EQ(form->readingSetupPage().EditReportsAdvancedReadingTimeMM->text(), "05");
    EXPECT_EQ(Bytes("A"), fileA);

    // Yes saves the changed setup, then loads the chosen one, wherever the refill put it.
    Choose(RowOf("A"));
    EXPECT_EQ(form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->currentText(), "Yes");
    form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(1);
    DialogSeam::ClearShown();
    // Yes to `Save changes?` opens the save prompt, answered with `B`, and then the overwrite
    // question, so two boxes are recorded. The page's A layout lands in B's file (`startTime` 0,
    // reset 0) while A keeps its reset 1.
    DialogSeam::QueueAnswer(mrYes); // save changes
    DialogSeam::QueueAnswer(mrYes); // overwrite
    saveAs = "B";
    Choose(RowOf("B"));
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(ReadSetup("B").startTime, 0) << "the page, showing A, was saved as B";
    EXPECT_EQ(ReadSetup("B").resetTallies, 0);
    EXPECT_EQ(ReadSetup("A").resetTallies, 1);
    EXPECT_EQ(form->readingSetupPage().readingSetupRow, RowOf("B"));
}

// A setup file cut short, and one the user may not read: the list shows both "Disabled"
// whatever their bytes say, and the page shows the cut one as the empty setup. However often the
// page reads them, the store lists each once (its box tells them in the window) and the page
// adds no box of its own; the cut one is kept beside it as it was found. Saved over, the cut one
// takes what the page shows and its copy stays; the one that could not be read is not saved
// over, and the box says why.
TEST_F(ReadingSetupPage, ASetupFileNotReadWholeIsKeptOrRefusedAndToldOnce)
{
    // Three files: `Cut` truncated to 1000 bytes, `Locked` with every permission removed, and
    // `Whole` left complete. `Cut` and `Locked` both hold `automatic` 1 and reset 1, so any value
    // shown from their bytes would be visible.
    ReadingSetupRecord automatic;
    automatic.automatic = 1;
    automatic.resetTallies = 1;
    WriteSetup("Cut", automatic);
    ASSERT_TRUE(QFile::resize(dir.filePath("Cut.red"), 1000));
    const QByteArray cut = Bytes("Cut");
    WriteSetup("Locked", automatic);
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("Locked.red"), {}));
    WriteSetup("Whole", ReadingSetupRecord{});
    // The test needs `Lowered()` to be true before it relies on `Locked`'s permissions.
    NoModeOverride user;
    ASSERT_TRUE(user.Lowered());
    // Every box is answered by caption: No to `Save changes?`, Yes to `Overwrite?`, OK to anything
    // else. The test later checks that only `Save changes?` was shown.
    DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox& box) {
        return int(box.caption == "Save changes?" ? mrNo : box.caption == "Overwrite?" ? mrYes : mrOk);
    });
    // `currentPage` is reset so that `Enter()` runs the page entry again. Both damaged files must
    // show `Disabled`, and the cut one loads as the empty setup, with reset `No`.
    auto visit = [&] {
        form->model().currentPage = 0;
        Enter();
        EXPECT_EQ(Names()->Cells(1, RowOf("Cut")).toStdString(), "Disabled");
        EXPECT_EQ(Names()->Cells(1, RowOf("Locked")).toStdString(), "Disabled");
        Choose(RowOf("Locked"));
        Choose(RowOf("Cut"));
        EXPECT_EQ(form->readingSetupPage().ComboBoxReportsAdvancedReadingResetTally->currentText(), "No");
    };
    visit();
    form->LeaveFocusedPanel();
    visit();

    const std::string cutPath = QFile::encodeName(dir.filePath("Cut.red")).toStdString();
    const std::string lockedPath = QFile::encodeName(dir.filePath("Locked.red")).toStdString();
    // However often the files were read, the store reports `Cut` once, not rebuilt, with a kept
    // copy whose bytes equal the truncated file, and reports `Locked` once as unreadable.
    const std::vector<TableStore::RepairedFile> kept = form->tables().TakeRepairedFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, cutPath);
    EXPECT_FALSE(kept[0].rebuilt);
    QFile copy(QFile::decodeName(kept[0].keptCopy.c_str()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), cut);
    EXPECT_EQ(Bytes("Cut"), cut) << "left as it was found";
    EXPECT_EQ(form->tables().TakeUnreadableFiles(), std::vector<std::string>{lockedPath});
    for (const DialogSeam::ShownBox& box : DialogSeam::Shown())
        EXPECT_EQ(box.caption, "Save changes?") << box.text.toStdString();

    // Saving over `Cut` writes a full record with what the page shows. The kept copy is unchanged,
    // and no second repair is reported.
    saveAs = "Cut";
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    EXPECT_EQ(Bytes("Cut").size(), qsizetype(ReadingSetupRecord::kSize));
    EXPECT_EQ(ReadSetup("Cut").resetTallies, 0) << "what the page showed";
    ASSERT_TRUE(copy.seek(0));
    EXPECT_EQ(copy.readAll(), cut);
    EXPECT_TRUE(form->tables().TakeRepairedFiles().empty());

    DialogSeam::ClearShown();
    // Choosing `Locked` and saving over it gets the overwrite question and then the refusal. The
    // file keeps no permissions, which shows it was not replaced.
    Choose(RowOf("Locked"));
    saveAs = "Locked";
    form->readingSetupPage().ButtonReportsAdvancedReadingSaveReadingClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 2u) << "overwrite, then the refusal";
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Error saving file!");
    EXPECT_EQ(DialogSeam::Shown()[1].text, "The reading setup was not saved.\r\n\r\nThe file " +
                                               QString::fromStdString(lockedPath) +
                                               " could not be read when it was loaded, so nothing is saved over it "
                                               "until Corvane is started again.");
    EXPECT_EQ(std::filesystem::status(lockedPath).permissions(), std::filesystem::perms::none) << "not replaced";
}

// A changed, unsaved setup cannot be taken: the take button shows `Reading data not saved!`. After
// undo the tick is gone, and the take runs against a setup with no systems, which stores nothing.
TEST_F(ReadingSetupPage, UndoRestoresAndTakeRefusesUnsavedChanges)
{
    WriteSetup("Nightly", ReadingSetupRecord{});
    Enter();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->SetCheckBoxState(0, 3, true);
    DialogSeam::QueueAnswer(mrOk);
    form->readingSetupPage().ButtonReportsAdvancedReadingTakeReadingClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Reading data not saved!");

    form->readingSetupPage().ButtonReadingUndoChangesClick();
    EXPECT_FALSE(form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->CheckBoxState(0, 3));
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrOk);
    form->readingSetupPage().ButtonReportsAdvancedReadingTakeReadingClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "No reading stored!") << "the reading ran and included nothing";
}

// Ticking both systems adds one POD row for A and two for B, 4 rows with the header. Row 3 is B's
// slot-4 POD: object 5, system letter `B`, name `Patio 5`, ticked and shaded.
TEST_F(ReadingSetupPage, TickingASystemAddsItsPodsAndUntickingRemovesExactlyThem)
{
    Enter();
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(0, 1);
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(0, 2);
    ASSERT_EQ(Pods()->RowCount(), 4);
    EXPECT_EQ(Pods()->Cells(1, 2), "POD #2");
    EXPECT_EQ(Pods()->Objects(1, 3), 5);
    EXPECT_EQ(Pods()->Cells(2, 3), "B");
    EXPECT_EQ(Pods()->Cells(3, 3), "Patio 5");
    EXPECT_TRUE(Pods()->CheckBoxState(0, 3));
    EXPECT_EQ(Pods()->ColorsOf(1, 3).background, QColor(255, 255, 225));
    // System B has one POD fewer since its rows were made: still exactly its rows go.
    form->model().activeSystems[1].nodeSlots[4].type = kNodeEmpty;
    form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(0, 2);
    ASSERT_EQ(Pods()->RowCount(), 2);
    EXPECT_EQ(Pods()->Cells(3, 1), "Well");
}

// Auto Read choice 0 shows the time edits and days grid; choice 1 hides the day-of-month label.
// `All systems` disables the systems grid, and that change makes leaving ask `Save changes?`. No
// leaves the file with `allSystems` 0.
TEST_F(ReadingSetupPage, AutoReadChoiceShowsOrHidesTheScheduleControlsAndLeavingAsks)
{
    WriteSetup("Nightly", ReadingSetupRecord{});
    Enter();
    EXPECT_TRUE(form->readingSetupPage().EditReportsAdvancedReadingTimeHH->isHidden()) << "Disabled setups hide them";
    form->readingSetupPage().StringGridReportsAdvancedReadingSetupNamesComboChange(0);
    EXPECT_FALSE(form->readingSetupPage().EditReportsAdvancedReadingTimeHH->isHidden());
    EXPECT_FALSE(form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->isHidden());
    form->readingSetupPage().StringGridReportsAdvancedReadingSetupNamesComboChange(1);
    EXPECT_TRUE(form->readingSetupPage().LabelDayOfMonth->isHidden());

    form->readingSetupPage().CheckBoxAllSystems->setChecked(true);
    EXPECT_FALSE(form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystems->isEnabled());
    DialogSeam::QueueAnswer(mrNo);
    form->LeaveFocusedPanel();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Save changes?");
    EXPECT_EQ(ReadSetup("Nightly").allSystems, 0);
}

// "Enabled" chosen in the Auto Read list and left with Escape: the cell says "Disabled", and so
// do the schedule's controls, hidden again.
TEST_F(ReadingSetupPage, AnAutoReadChoiceLeftWithEscapeHidesTheScheduleAgain)
{
    WriteSetup("Nightly", ReadingSetupRecord{});
    Enter();
    Grid* names = Names();
    ASSERT_EQ(names->Cells(1, 1), "Disabled");
    names->setFocus();
    ASSERT_TRUE(names->SetCurrentCell(1, 1));
    names->EditCell(1, 1);
    // The in-cell editor is the combo box that `EditCell` places as the cell's index widget; it is
    // needed to send real key presses.
    auto* box = qobject_cast<QComboBox*>(names->indexWidget(names->model()->index(1, 1)));
    ASSERT_NE(box, nullptr);
    // Moving to `Enabled` shows the schedule controls at once, before the edit is committed.
    // Escape then restores `Disabled` in the cell and hides them again.
    QTest::keyClick(box, Qt::Key_Up); // "Enabled", listed first
    EXPECT_FALSE(form->readingSetupPage().EditReportsAdvancedReadingTimeHH->isHidden());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(names->Cells(1, 1), "Disabled");
    EXPECT_TRUE(form->readingSetupPage().EditReportsAdvancedReadingTimeHH->isHidden());
    EXPECT_TRUE(form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays->isHidden());
}

} // namespace

namespace {

// A price level id at the top of the int32 range lists nothing of its own and ends the fill.
TEST_F(ReadingSetupPage, PriceLevelIdsFromTheFileNeverDriveTheList)
{
    // `pricelevels.db` is written as raw encoded records so that ids the page would not create can
    // be tested.
    QFile f(dir.filePath("pricelevels.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (auto [id, name] : {std::pair{1, "REGULAR"}, {2147483647, "BROKEN"}, {3, "HAPPY HOUR"}}) {
        PriceLevelRecord level;
        level.id = id;
        SetRecordText(level.name, name);
        uint8_t bytes[PriceLevelRecord::kSize];
        EncodeRecord(level, bytes);
        f.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    f.close();
    EXPECT_EQ(form->tables().LoadPriceLevels(), 0);
    // The largest id read from the file becomes `priceLevelMaxId`. The combo still ends with two
    // entries: `REGULAR`, and `HAPPY HOUR` carrying 3 as its item data. `BROKEN` is absent.
    ASSERT_EQ(form->tables().priceLevelMaxId, 2147483647);
    Enter();
    QComboBox* shift = form->readingSetupPage().ComboBoxReportsAdvancedReadingPriceShift;
    ASSERT_EQ(shift->count(), 2);
    EXPECT_EQ(shift->itemText(0), "REGULAR");
    EXPECT_EQ(shift->itemText(1), "HAPPY HOUR");
    EXPECT_EQ(shift->itemData(1).toInt(), 3);
}

} // namespace

namespace {
// A user's click on the check box of a grid row, or on another cell of it, ticks or unticks it
// once (the PODs grid's boxes are made and handled as the systems grid's).
TEST_F(ReadingSetupPage, AClickOnABoxOrItsRowTogglesItOnce)
{
    // The first show loads the default customer, whose data folder is to be the test's.
    form->workspace().defaultDataDir = dir.path();
    // The form is shown at a real size so that the grids get a layout and cell rectangles for
    // mouse clicks. The first show must leave the data directory pointing at the test's.
    form->workspace().customersDir = dir.path() + "/customers";
    form->resize(1024, 768);
    form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->workspace().dataDir, dir.path());
    Enter();
    QCoreApplication::processEvents();
    Grid* systems = form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystems;
    // The click lands 10 pixels inside the cell's left edge in column 0, where the box is, or at
    // the cell's centre otherwise. The wait past the double-click interval keeps the next click
    // from counting as a double click. The row's box state is returned.
    auto click = [](Grid* grid, int row, int col) {
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        const QPoint at = col == 0 ? QPoint(cell.left() + 10, cell.center().y()) : cell.center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        return grid->CheckBoxState(0, row);
    };
    // On both the days grid and the systems grid, a click on row 1's box ticks it, and a click on
    // another cell of the row unticks it, so each click toggles exactly once.
    for (Grid* grid : {form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays, systems}) {
        ASSERT_TRUE(grid->HasCheckBox(0, 1)) << grid->objectName().toStdString();
        EXPECT_TRUE(click(grid, 1, 0)) << grid->objectName().toStdString() << " on the box";
        EXPECT_FALSE(click(grid, 1, 1)) << grid->objectName().toStdString() << " on the row";
    }
}
} // namespace
