/*
 * Drives the customer management dialog and its Add New Customer form against a main form whose
 * folders lie in a temporary directory. The fixture copies the starter files beside the program,
 * loads settings and the current customer, creates both dialogs, points the global CustomerForm
 * and CustomerAddCopyForm at them and activates DialogSeam, so exec and message boxes are answered
 * by handlers or queued answers. Tests cover listing, adding with or without a copy, saving
 * details on a row change, deletion, Escape, failed writes, Dravik imports including one resumed
 * after a stop between renames, the BRANDS.LIB import, and dialog size.
 */
#include "tests/app/LegacyFolderGen.h"
#include "tests/reports/TempFiles.h"

#include "store/Customers.h"
#include "app/LegacyImport.h"
#include "app/ui/CustomerAddCopyUnit.h"
#include "app/ui/CustomerUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Navigation.h"
#include "platform/IniFile.h"
#include "platform/SafeSave.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "store/TableLock.h"
#include "store/VolumeConversions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using namespace legacygen;

// Empty result for a missing file, so a byte comparison fails rather than throwing.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CustomerDialog : public ::testing::Test {
protected:
    // Order matters: the executable folder and the starter files must be in place before the
    // data-folder setting, the settings and the customer are loaded, since the first load fills
    // the default folder from the starter files.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        form = std::make_unique<TMainForm>();
        form->FormCreate();
        form->workspace().exeDir = temp.path() + "/";
        form->workspace().defaultDataDir = form->workspace().exeDir + "data";
        form->workspace().customersDir = form->workspace().exeDir + "customers";
        for (const char* starter : {kStarterReportConfig, kStarterReadingSetup, kStarterBrands, kStarterSizes})
            QFile::copy(QString(CORVANE_BINARY_DIR) + "/" + starter, form->workspace().exeDir + starter);
        form->LoadDataDirSetting();
        form->LoadSettings();
        form->LoadCustomer();
        form->SetCurrentPage(kToolsPage);
        dialog = std::make_unique<TCustomerForm>(form.get());
        add = std::make_unique<TCustomerAddCopyForm>(form.get());
        // The main form's Tools button reaches the dialogs through these globals, so they must
        // point at the fixture's instances.
        CustomerForm = dialog.get();
        CustomerAddCopyForm = add.get();
        // From here on, dialogs and boxes go to the seam instead of blocking.
        DialogSeam::Activate();
    }
    void TearDown() override
    {
        // The globals are cleared because the fixture's unique_ptrs free the dialogs after this.
        DialogSeam::Deactivate();
        CustomerForm = nullptr;
        CustomerAddCopyForm = nullptr;
    }

    Grid* List() { return dialog->AdvStringGridCustomerList; }
    // Row 0 is the header, so customer names start at row 1.
    QStringList Rows()
    {
        QStringList rows;
        for (int r = 1; r < List()->RowCount(); ++r)
            rows << List()->Cells(0, r);
        return rows;
    }
    // Adds 1 for the header row; a name not listed gives indexOf -1 and so row 0, the header.
    int RowOf(const QString& text) { return int(Rows().indexOf(text)) + 1; }
    QString Dir(const QString& folder) { return form->workspace().customersDir + "/" + folder; }

    // "Add New Customer" answered as a user would: the name, the customer to copy, the boxes.
    void Add(const QString& name, const QString& copyFrom = QString(), bool info = false, bool systems = false,
             bool readings = false)
    {
        DialogSeam::SetDialogHandler([&](QDialog* d) {
            EXPECT_EQ(d, add.get());
            add->EditName->setText(name);
            if (!copyFrom.isEmpty()) {
                add->ComboBoxCopyFrom->setCurrentIndex(add->ComboBoxCopyFrom->findText(copyFrom));
                // The change handler is called by hand because setting the index in code may not
                // run it, and it decides which boxes are enabled.
                add->ComboBoxCopyFromChange();
                add->CheckBoxAddress->setChecked(info);
                add->CheckBoxSystems->setChecked(systems);
                add->CheckBoxReportsReadings->setChecked(readings);
            }
            return add->ButtonOk->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        dialog->ButtonAddClick();
        DialogSeam::SetDialogHandler({});
    }
    void Open()
    {
        // The dialog is shown from the Tools page, the page it returns to.
        form->SetCurrentPage(kToolsPage);
        dialog->FormShow();
    }

    QTemporaryDir temp;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TCustomerForm> dialog;
    std::unique_ptr<TCustomerAddCopyForm> add;
};

TEST_F(CustomerDialog, WithNoCustomersOnlyTheDefaultIsListed)
{
    Open();
    EXPECT_EQ(Rows(), QStringList{"Single User (default)"});
    EXPECT_EQ(List()->Cells(0, 0), "Customer Name");
    EXPECT_FALSE(dialog->EditContact->isEnabled());
    EXPECT_FALSE(dialog->MemoNotes->isEnabled());
    EXPECT_FALSE(dialog->ButtonDelete->isEnabled());
    EXPECT_TRUE(dialog->ButtonImport->isEnabled());
    // While the dialog is shown the main form's page is 121.
    EXPECT_EQ(form->model().currentPage, 121);
}

TEST_F(CustomerDialog, AddingNewAndAsCopiesWithAndWithoutTheSetup)
{
    Open();
    Add("Dock's Bar");
    EXPECT_EQ(Rows(), (QStringList{"Single User (default)", "Dock's Bar"}));
    EXPECT_EQ(form->model().currentPage, 121); // 149 while the list was filled again
    EXPECT_EQ(List()->Row(), 1); // the current customer stays selected
    EXPECT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
    // The folder name replaces the apostrophe and space with underscores: "Dock's Bar" becomes
    // Dock_s_Bar.
    const QString dock = Dir("Dock_s_Bar");
    // A new customer without a copy gets the starter brands, sizes and report configuration byte
    // for byte, and a manual reset reading setup.
    EXPECT_EQ(ReadFile(dock + "/brands.db"), ReadFile(form->workspace().exeDir + kStarterBrands));
    EXPECT_EQ(ReadFile(dock + "/sizes.db"), ReadFile(form->workspace().exeDir + kStarterSizes));
    EXPECT_EQ(ReadFile(dock + "/Standard.rep"), ReadFile(form->workspace().exeDir + kStarterReportConfig));
    EXPECT_TRUE(QFile::exists(dock + "/Standard manual reset.red"));

    // What the copy offers, and how its boxes follow the choices.
    QFile own(dock + "/brands.db");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    // 35 bytes that are not a starter table, so a copy of them is easy to tell apart.
    own.write(QByteArray(35, 'b'));
    own.close();
    IniFile ini(dock + "/customer.ini");
    ASSERT_TRUE(ini.Load());
    ini.WriteString("Info", "Phone", "555-0100");
    ASSERT_TRUE(ini.Save());
    // The entries come in any order; the combo lists the "don't copy" choice first and the rest by
    // name.
    add->FillCopyFrom({{"zeta", 3}, {"Single User (default)", TCustomerForm::kDefaultCustomerObject}, {"Alpha", 2}});
    QStringList items;
    for (int i = 0; i < add->ComboBoxCopyFrom->count(); ++i)
        items << add->ComboBoxCopyFrom->itemText(i);
    EXPECT_EQ(items, (QStringList{" [- Don't copy -]", "Alpha", "Single User (default)", "zeta"}));
    add->ComboBoxCopyFrom->setCurrentIndex(1);
    add->ComboBoxCopyFromChange();
    EXPECT_TRUE(add->CheckBoxAddress->isEnabled());
    EXPECT_TRUE(add->CheckBoxSystems->isEnabled());
    // The reports and readings box needs the systems box: unchecked systems keep it disabled.
    EXPECT_FALSE(add->CheckBoxReportsReadings->isEnabled());
    add->CheckBoxSystems->setChecked(true);
    EXPECT_TRUE(add->CheckBoxReportsReadings->isEnabled());
    // Going back to "don't copy" disables the boxes again.
    add->ComboBoxCopyFrom->setCurrentIndex(0);
    add->ComboBoxCopyFromChange();
    EXPECT_FALSE(add->CheckBoxAddress->isEnabled());
    EXPECT_FALSE(add->CheckBoxReportsReadings->isEnabled());
    add->CheckBoxSystems->setChecked(false);

    // Copying only the setup takes the 35-byte brands but not the phone from customer.ini.
    Add("With Setup", "Dock's Bar", false, true);
    EXPECT_EQ(ReadFile(Dir("With_Setup") + "/brands.db"), QByteArray(35, 'b'));
    EXPECT_EQ(ReadCustomerDetails(Dir("With_Setup")).phone, "");
    // Copying only the information takes the phone but gives starter brands, and the name stored
    // is the new customer's own.
    Add("Info Only", "Dock's Bar", true, false);
    EXPECT_EQ(ReadFile(Dir("Info_Only") + "/brands.db"), ReadFile(form->workspace().exeDir + kStarterBrands));
    EXPECT_EQ(ReadCustomerDetails(Dir("Info_Only")).phone, "555-0100");
    EXPECT_EQ(ReadCustomerDetails(Dir("Info_Only")).name, "Info Only");
    EXPECT_EQ(Rows(), (QStringList{"Single User (default)", "Dock's Bar", "Info Only", "With Setup"}));

}

TEST_F(CustomerDialog, RefusedNamesAreTold)
{
    Open();
    Add("Dock's Bar");
    std::vector<DialogSeam::ShownBox> boxes;
    DialogSeam::SetBoxHandler([&](const DialogSeam::ShownBox& box) {
        boxes.push_back(box);
        return int(mrOk);
    });
    // "Dock s Bar" also maps to Dock_s_Bar, so it is refused as an existing folder.
    Add("Dock s Bar");
    // A slash cannot be in a folder name, so the second box reports an unusable file name.
    Add("Bar/");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not create new customer!\r\n\r\nCustomer directory already exists!");
    EXPECT_EQ(boxes[0].caption, "Could not create new customer!");
    EXPECT_TRUE(boxes[1].text.contains("cannot be used as a file name")) << qPrintable(boxes[1].text);
    EXPECT_EQ(Rows(), (QStringList{"Single User (default)", "Dock's Bar"}));
}

TEST_F(CustomerDialog, DetailsAreStoredWhenAnotherRowIsSelected)
{
    Open();
    Add("Dock's Bar");
    const QString ini = Dir("Dock_s_Bar") + "/customer.ini";
    dialog->SelectRow(RowOf("Dock's Bar"));
    // Selecting a row loads that customer at once: the data folder follows the selection.
    EXPECT_EQ(form->workspace().dataDir, Dir("Dock_s_Bar"));
    EXPECT_TRUE(dialog->EditContact->isEnabled());
    EXPECT_TRUE(dialog->ButtonDelete->isEnabled());
    EXPECT_EQ(dialog->EditName->text(), "Dock's Bar");
    EXPECT_EQ(dialog->infoChanged, 0); // filling the boxes is no edit

    dialog->EditPhone->setText("555-0100");
    dialog->MemoNotes->setPlainText("Closed Mondays\nKeys at the bar");
    // Either edit sets the flag to 1; a second edit does not raise it further.
    EXPECT_EQ(dialog->infoChanged, 1);
    dialog->SelectRow(1);
    EXPECT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
    EXPECT_EQ(dialog->EditName->text(), "Single User (default)");
    EXPECT_FALSE(dialog->EditPhone->isEnabled());
    // The line break in the notes is stored as ~| so the note fits on one INI line.
    EXPECT_TRUE(ReadFile(ini).contains("Notes=Closed Mondays~|Keys at the bar\r\n")) << ReadFile(ini).constData();
    EXPECT_TRUE(ReadFile(ini).contains("Phone=555-0100\r\n"));

    dialog->SelectRow(RowOf("Dock's Bar"));
    EXPECT_EQ(dialog->MemoNotes->toPlainText(), "Closed Mondays\nKeys at the bar");

    // Select without choosing another row keeps what was typed out of the file.
    const QByteArray before = ReadFile(ini);
    dialog->EditPhone->setText("555-0199");
    dialog->ButtonSelectClick();
    EXPECT_EQ(ReadFile(ini), before);
    EXPECT_EQ(form->workspace().dataDir, Dir("Dock_s_Bar"));
    // Select frees the folder list the dialog built.
    EXPECT_TRUE(dialog->customerFolders.isEmpty());
}

TEST_F(CustomerDialog, EditsGoToTheCustomerTheyWereTypedForWhenTheListChanges)
{
    Open();
    Add("Bravo");
    Add("Delta");
    dialog->SelectRow(RowOf("Delta"));
    dialog->EditPhone->setText("555-0142");
    // A new customer ahead of Delta in the list moves every index behind it.
    Add("Alpha");
    // The edit is stored against Delta's folder, not the row index it had, so Bravo at that index
    // keeps an empty phone.
    EXPECT_EQ(ReadCustomerDetails(Dir("Delta")).phone, "555-0142");
    EXPECT_EQ(ReadCustomerDetails(Dir("Bravo")).phone, "");
    // The selection follows Delta to its new row after the list is filled again.
    EXPECT_EQ(List()->Cells(0, List()->Row()), "Delta");
    EXPECT_EQ(form->workspace().dataDir, Dir("Delta"));
}

TEST_F(CustomerDialog, DeletingSelectsTheCustomerCurrentBefore)
{
    Open();
    Add("Bravo");
    Add("Delta");
    dialog->SelectRow(RowOf("Delta"));
    // Select makes Delta the current customer before the dialog is shown again.
    dialog->ButtonSelectClick();
    ASSERT_EQ(form->workspace().dataDir, Dir("Delta"));

    // Shown anew: Delta is current. Bravo goes; Delta is selected again.
    Open();
    EXPECT_EQ(List()->Cells(0, List()->Row()), "Delta");
    dialog->SelectRow(RowOf("Bravo"));
    dialog->EditPhone->setText("typed for Bravo");
    // The first confirmation is answered No, so Bravo's folder stays.
    DialogSeam::QueueAnswer(mrNo);
    dialog->ButtonDeleteClick();
    EXPECT_TRUE(QFile::exists(Dir("Bravo")));
    DialogSeam::QueueAnswer(mrYes);
    dialog->ButtonDeleteClick();
    // Both confirmations were shown, the No and the Yes, in order.
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].text,
              "You are about to delete the customer:\r\nBravo\r\n\r\nAre you SURE you want to delete this customer?");
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Are you sure you want to delete the current customer?");
    EXPECT_FALSE(QFile::exists(Dir("Bravo")));
    EXPECT_EQ(Rows(), (QStringList{"Single User (default)", "Delta"}));
    EXPECT_EQ(List()->Cells(0, List()->Row()), "Delta");
    // Deleting another customer keeps the one current before the dialog loaded.
    EXPECT_EQ(form->workspace().dataDir, Dir("Delta"));
    // The selection index is 0 after the deletion.
    EXPECT_EQ(dialog->selectedCustomer, 0);

    // Deleting the customer current before the dialog leaves the default one.
    DialogSeam::QueueAnswer(mrYes);
    dialog->ButtonDeleteClick();
    EXPECT_FALSE(QFile::exists(Dir("Delta")));
    // Deleting the last customer leaves only the default, which cannot be deleted, so Delete is
    // disabled.
    EXPECT_EQ(Rows(), QStringList{"Single User (default)"});
    EXPECT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
    EXPECT_FALSE(dialog->ButtonDelete->isEnabled());
    dialog->ButtonSelectClick();
    EXPECT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
}

TEST_F(CustomerDialog, TheToolsButtonSavesShowsAndLoadsTheChosenCustomer)
{
    Open();
    Add("Dock's Bar");
    form->SetCurrentPage(kToolsPage);
    // The technician view must be saved in the default folder's settings before the switch loads
    // the chosen customer's own.
    form->model().viewType = viewTypeTechnician;
    QDialog* shown = nullptr;
    DialogSeam::SetDialogHandler([&](QDialog* d) {
        shown = d;
        // While the dialog is open the main form is on page 121.
        EXPECT_EQ(form->model().currentPage, 121);
        dialog->SelectRow(RowOf("Dock's Bar"));
        dialog->ButtonSelectClick();
        return int(QDialog::Accepted);
    });
    form->toolsPage().ButtonCustsomerManagement->click();
    EXPECT_EQ(shown, dialog.get());
    // The view type is written as 2, and pour times are saved, before the customer changes.
    EXPECT_TRUE(ReadFile(form->workspace().defaultDataDir + "/settings.ini").contains("ViewType=2"));
    EXPECT_TRUE(QFile::exists(form->workspace().defaultDataDir + "/pour_times.db"));
    EXPECT_EQ(form->workspace().dataDir, Dir("Dock_s_Bar"));
    EXPECT_EQ(form->model().customerName, "Dock's Bar");
    EXPECT_EQ(form->model().viewType, viewTypeSimple); // the new customer's own settings
    // A new customer starts with the starter tables: 30 brands and the 8 sizes.
    EXPECT_EQ(form->tables().brandCount, 30);           // and its tables: the starter brands
    EXPECT_EQ(form->tables().sizeCount, 8);
    EXPECT_EQ(form->model().currentPage, kToolsPage);
}

// Escape closes the dialog as Select does, from the list and from a detail box alike: the
// customer chosen in the list is the one loaded, and the details typed are not stored.
TEST_F(CustomerDialog, EscapeClosesItAsSelectDoes)
{
    Open();
    Add("Dock's Bar");
    Add("Pub 7");
    const std::pair<QWidget*, QString> cases[] = {{dialog->AdvStringGridCustomerList, "Ann"}, {dialog->EditContact, "Bob"}};
    for (const auto& [keys, contact] : cases) {
        SCOPED_TRACE(keys->objectName().toStdString());
        Open();
        dialog->show();
        dialog->SelectRow(RowOf("Pub 7"));
        dialog->EditContact->setText(contact);
        QTest::keyClick(keys, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(form->workspace().dataDir, Dir("Pub_7"));
        EXPECT_TRUE(dialog->customerFolders.isEmpty()) << "freed as Select frees it";
        EXPECT_FALSE(ReadFile(Dir("Pub_7") + "/customer.ini").contains(contact.toUtf8()));
    }
}

TEST_F(CustomerDialog, SavesThatFailBeforeTheDialogAreEachTold)
{
    Open();
    // Folders where the files should be: no save can replace them.
    ASSERT_TRUE(QDir().mkpath(form->workspace().dataDir + "/settings.ini"));
    ASSERT_TRUE(QDir().mkpath(form->workspace().dataDir + "/pour_times.db"));
    // The dialog is rejected at once, so only the two saves before it produce boxes.
    DialogSeam::SetDialogHandler([](QDialog*) { return int(QDialog::Rejected); });
    DialogSeam::ClearShown();
    // One OK is queued for each of the two error boxes.
    DialogSeam::QueueAnswer(mrOk);
    DialogSeam::QueueAnswer(mrOk);
    form->toolsPage().ButtonCustsomerManagement->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    // settings.ini fails first and pour times second, each with its own caption.
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains(form->workspace().dataDir + "/settings.ini"))
        << DialogSeam::Shown()[0].text.toStdString();
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Error writing file!");
    EXPECT_TRUE(DialogSeam::Shown()[1].text.contains("pour times could not be saved"));
}

// A full disk while the list writes a name back, and while a customer is added.
TEST_F(CustomerDialog, FilesThatCannotBeWrittenAreToldAndNoHalfMadeCustomerIsListed)
{
    // A customer folder without customer.ini: filling the list writes the name back into it.
    QDir().mkpath(Dir("Main_Street"));
    {
        // Within this scope the FileSizeCap makes that write fail, and the error box must appear
        // once.
        FileSizeCap full(5);
        DialogSeam::QueueAnswer(mrOk);
        Open();
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains(Dir("Main_Street") + "/customer.ini"));
    // The customer is still listed, its underscores shown as spaces.
    EXPECT_EQ(Rows(), (QStringList{"Single User (default)", "Main Street"}));

    DialogSeam::ClearShown();
    {
        // The cap is in place while adding, so writing Standard.rep fails partway through making
        // the folder.
        FileSizeCap full(10);
        DialogSeam::QueueAnswer(mrOk);
        Add("Dock's Bar");
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Could not create new customer!");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.startsWith("Could not create new customer!\r\n\r\nError writing " +
                                                       Dir("Dock_s_Bar") + "/Standard.rep!"))
        << DialogSeam::Shown()[0].text.toStdString();
    // The half-made folder is removed and the list is unchanged.
    EXPECT_FALSE(QFileInfo::exists(Dir("Dock_s_Bar")));
    EXPECT_EQ(Rows(), (QStringList{"Single User (default)", "Main Street"}));
}

TEST_F(CustomerDialog, ImportIntoACustomerThatIsNotLoaded)
{
    Open();
    Add("Bar");
    const QString bar = Dir("Bar");
    QFile settings(bar + "/settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The customer's own measurement system and calibration stamp, to show what the import keeps.
    settings.write("[System]\r\nMeasurementSystem=1\r\n[Info]\r\nLastCalibrated=01/02/2024 10:00\r\n");
    settings.close();
    // Kept to prove the import leaves the loaded default folder's brands alone.
    const QByteArray loadedBrands = ReadFile(form->workspace().defaultDataDir + "/brands.db");

    const QString older = temp.path() + "/older";
    // A Dravik folder with a customer file, general settings, one pop and one pod whose shot pours
    // one ounce.
    Write(older, "CUSTOMER.QV", Customer("dock's bar"));
    Write(older, "UNIVERSL.QV", Universal("1", "9600"));
    Write(older, "POPDATA.001", PopData(Pop{{"GIN", "RUM"}, "2", "0"}));
    Pod pod;
    pod.count1 = "1";
    pod.pourStyles[0] = "SHOT";
    pod.pourAmounts[0][0] = 1.0;
    pod.buttons = {Button{0, 0, 2, 1, 76}};
    pod.connectedPop = 1;
    Write(older, "PODDATA.002", PodData(pod));

    dialog->SelectRow(RowOf("Bar"));
    QString browserTitle;
    // The folder browser is replaced so the import reads from the built folder; the title is kept
    // to check it.
    form->services().chooseDirectory = [&](const QString& title, const QString&) {
        browserTitle = title;
        return older + "/";
    };
    // No at the question imports nothing.
    DialogSeam::QueueAnswer(mrNo);
    dialog->ButtonImportClick();
    EXPECT_FALSE(QFile::exists(bar + "/systems.db"));
    // The browser comes before the question, and its title must be exact.
    EXPECT_EQ(browserTitle, "Choose Dravik data directory to import");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Are you sure you want to import dravik data over the current customer?");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "You are about to import Dravik data.\r\n\r\nAny data that you have already entered for this customer "
              "will be lost!\r\nThe Dravik data files, however, will not be modified.\r\n\r\nImporting from Dravik "
              "customer: DOCK'S BAR\r\nImporting to the current customer: Bar\r\n\r\nAre you sure you want to "
              "continue importing?");

    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrYes);
    // Yes to the question and OK to the completion box.
    DialogSeam::QueueAnswer(mrOk);
    dialog->ButtonImportClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Import complete!");
    EXPECT_EQ(DialogSeam::Shown()[1].text, "Finished importing Dravik data.");
    // The import loads the target customer.
    EXPECT_EQ(form->workspace().dataDir, bar);

    // The customer's own measurement system converted the ounces; its stamps stay.
    QFile styles(bar + "/pourstyles.db");
    ASSERT_TRUE(styles.open(QIODevice::ReadOnly));
    const QByteArray bytes = styles.readAll();
    ASSERT_EQ(bytes.size(), qsizetype(PourStyleRecord::kSize));
    PourStyleRecord shot;
    DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.constData()), shot);
    // The shot's one ounce is stored in millilitres using the imperial conversion, the system the
    // customer's settings keep.
    EXPECT_FLOAT_EQ(shot.amounts[0], float(OuncesToMillilitres(1.0, measurementSystemImperial)));
    const QByteArray written = ReadFile(bar + "/settings.ini");
    EXPECT_TRUE(written.contains("MeasurementSystem=1\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("BaudRate=9600\r\n"));
    // The stamp is kept but rewritten in another date format.
    EXPECT_TRUE(written.contains("LastCalibrated=1/2/2024 10:00:00 AM\r\n")) << written.constData();
    EXPECT_TRUE(QFile::exists(bar + "/Standard.rep"));
    // The import wrote only into the target customer's folder.
    EXPECT_EQ(ReadFile(form->workspace().defaultDataDir + "/brands.db"), loadedBrands);

    // A cancelled browser asks nothing.
    DialogSeam::ClearShown();
    form->services().chooseDirectory = [](const QString&, const QString&) { return QString(); };
    dialog->ButtonImportClick();
    // Nothing is asked when the browser is cancelled, since no folder was chosen.
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

// The folder as a stop at the first rename of an import's tables leaves it: the safe save's step
// hook copies it aside there, and the import goes on.
QString stoppedFrom, stoppedCopy;
// Counts the renames seen while the journal file exists.
int renamesWithJournal = 0;
// Copies files, hidden ones included, and recurses into subfolders, so the snapshot keeps the
// journal and any temporary files.
void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            CopyFolder(entry.filePath(), to + "/" + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + "/" + entry.fileName());
    }
}
void CopyAtTheFirstTableRename(SafeSaveStep step)
{
    // The journal's own save is the first rename it is there for.
    if (step == SafeSaveStep::renamed && QFile::exists(stoppedFrom + "/.import.journal") && ++renamesWithJournal == 2)
        CopyFolder(stoppedFrom, stoppedCopy);
}

TEST_F(CustomerDialog, AnImportStoppedBetweenItsRenamesIsFinishedWhenItsCustomerIsLoaded)
{
    Open();
    Add("Bar");
    const QString bar = Dir("Bar");
    const QString older = temp.path() + "/older";
    Write(older, "UNIVERSL.QV", Universal("1", "9600"));
    Write(older, "POPDATA.001", PopData(Pop{{"GIN", "RUM"}, "2", "0"}));
    // Maps each .db file, hidden ones included, to its bytes.
    auto tables = [](const QString& folder) {
        std::map<QString, QByteArray> all;
        for (const QString& name : QDir(folder).entryList({"*.db"}, QDir::Files | QDir::Hidden))
            all[name] = ReadFile(folder + "/" + name);
        return all;
    };
    const std::map<QString, QByteArray> before = tables(bar);
    {
        // A separate model and tables run the import outside the main form, as another program run
        // would.
        auto model = std::make_unique<SystemModel>();
        CustomerTables barTables(*model);
        barTables.RegisterTables();
        // encodeName gives the path in the file system's encoding before the switch to
        // std::string.
        barTables.SetDataDir(QFile::encodeName(bar).toStdString());
        stoppedFrom = bar;
        stoppedCopy = temp.path() + "/stopped";
        // The hook is cleared right after the run so no later save copies the folder.
        SetSafeSaveHook(CopyAtTheFirstTableRename);
        const bool imported = LegacyImport(barTables, *model).Run(older).imported;
        SetSafeSaveHook(nullptr);
        ASSERT_TRUE(imported);
    }
    const std::map<QString, QByteArray> imported = tables(bar);
    // The finished folder is replaced by the snapshot, as if the import had stopped there.
    ASSERT_TRUE(QDir(bar).removeRecursively());
    ASSERT_TRUE(QDir().rename(stoppedCopy, bar));
    // The snapshot must differ from both the starting tables and the finished ones, or the test
    // would not show a stop partway.
    ASSERT_TRUE(tables(bar) != before && tables(bar) != imported) << "the stop left no mix";

    // The user chooses the customer.
    DialogSeam::SetDialogHandler([&](QDialog*) {
        dialog->SelectRow(RowOf("Bar"));
        dialog->ButtonSelectClick();
        return int(QDialog::Accepted);
    });
    // OK for the completion box the load shows.
    DialogSeam::QueueAnswer(mrOk);
    form->toolsPage().ButtonCustsomerManagement->click();
    DialogSeam::SetDialogHandler({});
    // Lets pending events run before the boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Import complete!");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "An import of Dravik data into this customer was stopped while it put the new tables in place. It "
              "has now been finished: the customer holds the imported data.");
    // Every table is the import's (the load makes the ones a customer lacks).
    const std::map<QString, QByteArray> loaded = tables(bar);
    for (const auto& [name, bytes] : imported)
        EXPECT_TRUE(loaded.count(name) && loaded.at(name) == bytes) << name.toStdString();
    // No journal or temporary file is left once the import is finished.
    EXPECT_EQ(QDir(bar).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QRegularExpression(R"(^\.import|\.tmp)")),
              QStringList());
    EXPECT_EQ(form->model().baudRate, 9600) << "the settings read by the import are loaded";
    // The first node slot of the first system is the imported pop.
    EXPECT_EQ(form->model().systems[0].nodeSlots[0].type, kNodePop);
}

TEST_F(CustomerDialog, AnImportThatCannotWriteATableSaysWhichAndChangesNothing)
{
    Open();
    Add("Bar");
    const QString bar = Dir("Bar");
    const QString older = temp.path() + "/older";
    Write(older, "POPDATA.001", PopData(Pop{{"GIN", "RUM"}, "2", "0"}));
    Write(older, "UNIVERSL.QV", Universal("3", "9600"));
    // Name and hex content of every entry, so any change to any file shows up.
    auto files = [&bar] {
        QStringList listed;
        for (const QString& name : QDir(bar).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            listed << name + "=" + ReadFile(bar + "/" + name).toHex();
        return listed;
    };
    const QStringList before = files();
    // The brands table must exist for the held file below to be the one that fails.
    ASSERT_TRUE(before.filter(QRegularExpression("^brands\\.db=")).size() == 1) << "the starter brands";

    // Another program reads the customer's brands while the import runs.
    const int held = OpenTableFd(QFile::encodeName(bar + "/brands.db").toStdString(), TableOpen::Read);
    ASSERT_GE(held, 0);
    dialog->SelectRow(RowOf("Bar"));
    // Without a trailing slash, unlike the import test above.
    form->services().chooseDirectory = [&](const QString&, const QString&) { return older; };
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrYes);
    DialogSeam::QueueAnswer(mrOk);
    dialog->ButtonImportClick();
    ::close(held);
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Import failed!");
    EXPECT_EQ(DialogSeam::Shown()[1].text,
              "The Dravik data was not imported: the table " + QDir::toNativeSeparators(bar + "/brands.db") +
                  " could not be written.\r\n\r\nThe customer's files were left as they were. Your computer is "
                  "either out of disk space, or the file is in use, or you do not have proper permissions.");
    // Every file, settings.ini included, is left exactly as before.
    EXPECT_EQ(files(), before) << "settings.ini too";

    // The older program's three systems and baud rate went with the failed import: the next
    // close writes the customer's own.
    form->FormClose();
    const QByteArray written = ReadFile(bar + "/settings.ini");
    // 2400 and 1 are the customer's own values, not the 9600 and 3 from UNIVERSL.QV.
    EXPECT_TRUE(written.contains("BaudRate=2400\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("NumberOfCCPs=1\r\n")) << written.constData();
}

TEST_F(CustomerDialog, TheBrandLibraryFromTheToolsPage)
{
    // The Tools page button captions are checked as shown.
    EXPECT_EQ(form->toolsPage().ButtonImportBrands->text(), "Import BRANDS.LIB");
    EXPECT_EQ(form->toolsPage().ButtonCustsomerManagement->text(), "Customer Management");
    const QString library = temp.path() + "/BRANDS.LIB";
    Write(temp.path(), "BRANDS.LIB", BrandsLib({"vodka", "Old Stock"}));
    const int before = form->tables().brandCount;
    QString title, filter;
    // The file dialog goes through the seam; its title and filter are recorded and the library is
    // chosen as if the user picked it.
    DialogSeam::SetDialogHandler([&](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        EXPECT_NE(files, nullptr);
        if (!files)
            return int(QDialog::Rejected);
        title = files->windowTitle();
        filter = files->nameFilters().join(";");
        files->selectFile(library);
        return int(QDialog::Accepted);
    });
    form->toolsPage().ButtonImportBrands->click();
    EXPECT_EQ(title, "Select Dravik brands file to import");
    EXPECT_EQ(filter, "Dravik Brands File (BRANDS.LIB)");
    // The first start gave the default folder the starter brands, VODKA among them.
    EXPECT_EQ(form->tables().brandCount, before + 1);
    EXPECT_EQ(RecordText(form->tables().brands.back().name), "Old Stock");

    // A library that no longer exists is told in a box under the button's caption and adds no
    // brand.
    QFile::remove(library);
    DialogSeam::QueueAnswer(mrOk);
    form->toolsPage().ButtonImportBrands->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Import BRANDS.LIB");
    EXPECT_EQ(form->tables().brandCount, before + 1);
}

TEST_F(CustomerDialog, BothDialogsFitTheSmallestScreen)
{
    // Each dialog's laid-out size, grown to at least its minimum hint, must fit within 1024 by
    // 728.
    for (QDialog* d : std::initializer_list<QDialog*>{dialog.get(), add.get()}) {
        d->adjustSize();
        const QSize size = d->size().expandedTo(d->minimumSizeHint());
        EXPECT_LE(size.width(), 1024) << qPrintable(d->objectName());
        EXPECT_LE(size.height(), 768 - 40) << qPrintable(d->objectName());
    }
}

} // namespace
