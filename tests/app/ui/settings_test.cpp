/*
 * Tests how the main form loads and saves its settings. They cover settings.ini in the data
 * directory, the program ini that keeps the last data directory, value ranges, the view type, date
 * stamps, first-start files, customer loading and the system pulldown. Each test gets a fresh
 * TMainForm whose workspace paths all point into its own temporary directory, so every test starts
 * from an empty disk. LoadDataDirSetting picks dataDir, and LoadSettings and LoadCustomer then
 * read files beneath it, so tests call them in that order.
 */
#include "app/ui/MainUnit.h"
#include "store/ui/SystemPulldown.h"
#include "platform/DateTime.h"
#include "setup/ui/SystemEditUnit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture shared by every test below; `form` is rebuilt for each test and `temp` gives it a disk
// of its own.
class Settings : public ::testing::Test {
protected:
    // exeDir ends in a slash because the other paths are made by plain concatenation, e.g. exeDir
    // + "data" gives "<temp>/data".
    void SetUp() override
    {
        // A fatal failure here ends the test before any path is built on an invalid directory.
        ASSERT_TRUE(temp.isValid());
        form = std::make_unique<TMainForm>();
        form->workspace().exeDir = temp.path() + "/";
        form->workspace().defaultDataDir = form->workspace().exeDir + "data";
        form->workspace().customersDir = form->workspace().exeDir + "customers";
    }

    // Opening WriteOnly truncates, so a second write to the same path replaces the earlier body. A
    // failed ASSERT only leaves this helper; the test itself goes on.
    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing or unreadable file gives an empty array, so a byte comparison against it fails
    // instead of throwing.
    QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // settings.ini of the default data directory holding `body`, loaded.
    void LoadFrom(const QByteArray& body)
    {
        // The fresh temporary directory has no data folder, and dataDir is set before
        // settingsFileName is asked for so the file lands in the default data directory.
        QDir().mkpath(form->workspace().defaultDataDir);
        form->workspace().dataDir = form->workspace().defaultDataDir;
        WriteFile(form->workspace().settingsFileName(), body);
        form->LoadSettings();
    }

    // Declared before `form`, so `form` is destroyed first and the directory is removed only after
    // the form is gone.
    QTemporaryDir temp;
    std::unique_ptr<TMainForm> form;
};

TEST_F(Settings, FirstStartGivesTheDefaultsAndWritesEveryKeyInOrder)
{
    // With no program ini yet, the default data folder is chosen, and both it and the customers
    // folder are made.
    form->LoadDataDirSetting();
    EXPECT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
    EXPECT_TRUE(QDir(form->workspace().defaultDataDir).exists());
    EXPECT_TRUE(QDir(form->workspace().customersDir).exists());

    // No settings.ini exists, so every model value here is a default.
    form->LoadSettings();
    EXPECT_EQ(form->model().comPort, 1);
    EXPECT_EQ(form->model().baudRate, 2400);
    EXPECT_EQ(form->model().numberOfCCPs, 1);
    EXPECT_EQ(form->model().viewType, viewTypeSimple);
    EXPECT_FALSE(form->model().autoHelper);
    EXPECT_TRUE(form->model().wizards);
    for (QLabel* l : {form->toolsPage().StaticTextToolsLastCalibrated, form->toolsPage().StaticTextToolsLastSetupChange,
                      form->toolsPage().StaticTextToolsLastOnlineWrite, form->toolsPage().StaticTextToolsLastReadingTaken})
        EXPECT_EQ(l->text(), "N/A");
    EXPECT_EQ(form->StaticTextCustomerName->toolTip(),
              "Data File Information:\nLast Calibration: N/A\nLast Setup Change: N/A\n"
              "Last Online Write: N/A\nLast Reading Taken: N/A");

    // Zero stamps are shown as "N/A" but written as "Never". The expected bytes pin the CRLF
    // endings and the order of sections and keys.
    ASSERT_TRUE(form->SaveSettings());
    EXPECT_EQ(ReadFile(form->workspace().settingsFileName()),
              "[System]\r\nComPort=1\r\nBaudRate=2400\r\nNumberOfCCPs=1\r\nBlackBox=0\r\nMeasurement=0\r\n"
              "MeasurementSystem=0\r\nCurrentSystem=0\r\n[Help]\r\nAutoHelper=0\r\nWizards=1\r\n"
              "[Layout]\r\nViewType=0\r\n[Info]\r\nLastCalibrated=Never\r\nLastSetupChange=Never\r\n"
              "LastOnlineWrite=Never\r\nLastReadingTaken=Never\r\n");

    // The chosen folder goes to the program ini, not to settings.ini.
    ASSERT_TRUE(form->SaveDataDirSetting());
    EXPECT_TRUE(ReadFile(form->workspace().iniFileName()).contains("LastDataDir=" + form->workspace().defaultDataDir.toUtf8()));
}

TEST_F(Settings, ForeignKeysStayAndAutoHelperIsWrittenAsZero)
{
    // OurOwn and [Other] are unknown to the form. The test expects OurOwn to stay in place between
    // ComPort and BaudRate, with its comma and quotes verbatim.
    LoadFrom("[System]\r\nComPort=3\r\nOurOwn=a, \"b\"\r\nBaudRate=4800\r\n[Help]\r\nAutoHelper=1\r\n"
             "[Other]\r\nX=1\r\n");
    EXPECT_EQ(form->model().comPort, 3);
    EXPECT_EQ(form->model().baudRate, 4800);
    ASSERT_TRUE(form->SaveSettings());
    QByteArray text = ReadFile(form->workspace().settingsFileName());
    EXPECT_TRUE(text.startsWith("[System]\r\nComPort=3\r\nOurOwn=a, \"b\"\r\nBaudRate=4800\r\n")) << text.constData();
    // AutoHelper=1 was read, yet the saved value is 0.
    EXPECT_TRUE(text.contains("[Help]\r\nAutoHelper=0\r\n"));
    EXPECT_TRUE(text.contains("[Other]\r\nX=1\r\n"));
}

// Measurement and MeasurementSystem wrap like 8-bit values (257 gives 1, -1 gives 255).
// NumberOfCCPs is held to 1..26 and CurrentSystem to 0..NumberOfCCPs-1. So 40 and 30 give 26 and
// 25, 3 and 30 give 3 and 2, and "abc" falls back to 1 and forces CurrentSystem to 0.
TEST_F(Settings, ValuesReadAreKeptInTheirRange)
{
    struct Case {
        QByteArray body;
        int numberOfCCPs, currentSystem, measurement, measurementSystem;
    } cases[] = {
        {"[System]\r\nMeasurement=257\r\nMeasurementSystem=-1\r\n", 1, 0, 1, 255},
        {"[System]\r\nNumberOfCCPs=40\r\nCurrentSystem=30\r\n", 26, 25, 0, 0},
        {"[System]\r\nNumberOfCCPs=3\r\nCurrentSystem=30\r\n", 3, 2, 0, 0},
        {"[System]\r\nNumberOfCCPs=0\r\nCurrentSystem=-4\r\n", 1, 0, 0, 0},
        {"[System]\r\nNumberOfCCPs=abc\r\nCurrentSystem=1\r\n", 1, 0, 0, 0},
    };
    // One form loads every case in turn. Keys a body lacks are expected at their defaults, e.g.
    // measurement is 0 again after the first case set it to 1.
    for (const Case& c : cases) {
        LoadFrom(c.body);
        EXPECT_EQ(form->model().numberOfCCPs, c.numberOfCCPs) << c.body.constData();
        EXPECT_EQ(form->model().currentSystem, c.currentSystem) << c.body.constData();
        EXPECT_EQ(form->model().measurement, c.measurement) << c.body.constData();
        EXPECT_EQ(form->model().measurementSystem, c.measurementSystem) << c.body.constData();
    }
}

TEST_F(Settings, ViewTypeSelectsTheComboAndTheNodeDialogLayout)
{
    // SystemEditForm is global, so it is pointed at this stack dialog and cleared again before the
    // dialog leaves scope.
    TSystemEditForm dialog(nullptr, form->workspace());
    SystemEditForm = &dialog;
    LoadFrom("[Layout]\r\nViewType=2\r\n");
    EXPECT_EQ(form->model().viewType, viewTypeTechnician);
    EXPECT_EQ(form->toolsPage().ComboBoxViewType->currentIndex(), 2);
    EXPECT_TRUE(dialog.advancedLayout);
    LoadFrom("[Layout]\r\nViewType=1\r\n");
    EXPECT_TRUE(dialog.advancedLayout); // the Customer Support view leaves the layout alone
    LoadFrom("[Layout]\r\nViewType=0\r\n");
    EXPECT_FALSE(dialog.advancedLayout);
    // Emptied so the next part can show the holder making a dialog itself.
    SystemEditForm = nullptr;

    // A dialog made on first use: the simple and Customer Support views leave it unmade, as its
    // first layout is theirs; the technician's view makes it in the advanced layout.
    int made = 0;
    // The maker counts how often the holder builds a dialog on first use.
    SystemEditForm.SetMaker([&] {
        ++made;
        return new TSystemEditForm(form.get(), form->workspace());
    });
    LoadFrom("[Layout]\r\nViewType=0\r\n");
    LoadFrom("[Layout]\r\nViewType=1\r\n");
    EXPECT_EQ(made, 0);
    LoadFrom("[Layout]\r\nViewType=2\r\n");
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(SystemEditForm->advancedLayout);
    LoadFrom("[Layout]\r\nViewType=1\r\n");
    EXPECT_TRUE(SystemEditForm->advancedLayout);
    SystemEditForm = nullptr;

    // The change handler is called directly; combo index 1 is expected to become
    // viewTypeCustomerSupport.
    form->toolsPage().ComboBoxViewType->setCurrentIndex(1);
    form->toolsPage().ComboBoxViewTypeChange();
    EXPECT_EQ(form->model().viewType, viewTypeCustomerSupport);
}

TEST_F(Settings, DateStampsUseOneFixedFormAndReadLeniently)
{
    // Shown in the user's locale, stored in the fixed form whatever the locale.
    struct DefaultLocale {
        // Setting and restoring the default locale in a destructor resets it even when an
        // assertion ends the test early.
        explicit DefaultLocale(const QLocale& l) { QLocale::setDefault(l); }
        ~DefaultLocale() { QLocale::setDefault(QLocale::system()); }
    } us(QLocale(QLocale::English, QLocale::UnitedStates));
    // Four kinds of input: a US stamp with seconds, an impossible date, an ISO stamp, and a
    // two-digit year with no seconds. [System] comes after [Info] to show parsing goes on past the
    // bad stamp.
    LoadFrom("[Info]\r\nLastCalibrated=12/15/2026 7:08:00 AM\r\nLastSetupChange=31/31/2026 99:00\r\n"
             "LastOnlineWrite=2026-01-02T13:14:15\r\nLastReadingTaken=1/2/26 1:05 PM\r\n"
             "[System]\r\nComPort=4\r\n");
    EXPECT_EQ(form->model().comPort, 4); // a bad stamp costs no other key
    // The unreadable stamp becomes 0, shown as "N/A" and saved as "Never".
    EXPECT_EQ(form->model().lastSetupChange, 0);
    EXPECT_EQ(form->toolsPage().StaticTextToolsLastSetupChange->text(), "N/A");
    EXPECT_EQ(form->toolsPage().StaticTextToolsLastCalibrated->text(), "12/15/26 7:08:00 AM");
    EXPECT_EQ(form->toolsPage().StaticTextToolsLastOnlineWrite->text(), "1/2/26 1:14:15 PM");
    EXPECT_EQ(form->toolsPage().StaticTextToolsLastReadingTaken->text(), "1/2/26 1:05:00 PM");
    EXPECT_TRUE(form->StaticTextCustomerName->toolTip().contains("Last Calibration: 12/15/26 7:08:00 AM\n"));
    // Only the display follows the locale; ShowDataFileInformation must be called again for the
    // labels to change.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    form->ShowDataFileInformation();
    EXPECT_EQ(form->toolsPage().StaticTextToolsLastCalibrated->text(), "15.12.26 07:08:00");

    // The default locale is still German here, yet the stamps are written in the US form M/d/yyyy
    // h:mm:ss AP.
    ASSERT_TRUE(form->SaveSettings());
    QByteArray text = ReadFile(form->workspace().settingsFileName());
    EXPECT_TRUE(text.contains("LastCalibrated=12/15/2026 7:08:00 AM\r\n"));
    EXPECT_TRUE(text.contains("LastSetupChange=Never\r\n"));
    EXPECT_TRUE(text.contains("LastOnlineWrite=1/2/2026 1:14:15 PM\r\n"));
    TDateTime calibrated = form->model().lastCalibrated;
    // Reading back what was saved gives the same TDateTime, which equals 2026-12-15 07:08:00.
    form->LoadSettings();
    EXPECT_EQ(form->model().lastCalibrated, calibrated);
    EXPECT_EQ(form->model().lastCalibrated, EncodeDate(2026, 12, 15) + EncodeTime(7, 8, 0));
}

// The program's ini file is named after the executable and keeps a data folder whose name is
// not Latin-1, so the next start finds the same customer.
TEST_F(Settings, LastDataDirWithAnyLettersSurvivesARestart)
{
    // The program ini takes its name from exeBaseName inside exeDir, e.g.
    // "<temp>/corvane-test.ini".
    form->workspace().exeBaseName = "corvane-test";
    EXPECT_EQ(form->workspace().iniFileName(), temp.path() + "/corvane-test.ini");
    // The folder name holds letters outside Latin-1; the ini is expected to hold its UTF-8 bytes.
    const QString folder = form->workspace().customersDir + QString::fromUtf8("/\u0141\u00f3d\u017a Bar");
    QDir().mkpath(folder);
    form->workspace().dataDir = folder;
    ASSERT_TRUE(form->SaveDataDirSetting());
    EXPECT_TRUE(ReadFile(form->workspace().iniFileName()).contains("LastDataDir=" + folder.toUtf8() + "\r\n"));
    // Cleared so the value must come back from the file.
    form->workspace().dataDir.clear();
    form->LoadDataDirSetting();
    EXPECT_EQ(form->workspace().dataDir, folder);
}

TEST_F(Settings, AFirstStartGivesTheDefaultFolderItMakesTheStarterFiles)
{
    // Two starters get a new name when copied: default_brands.db becomes brands.db and
    // standard_sizes.db becomes sizes.db.
    const char* starters[] = {"Standard.rep", "Standard manual reset.red", "default_brands.db", "standard_sizes.db"};
    for (const char* name : starters)
        WriteFile(form->workspace().exeDir + name, QByteArray("starter ") + name);
    form->LoadDataDirSetting();
    ASSERT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
    EXPECT_EQ(ReadFile(form->workspace().dataDir + "/Standard.rep"), "starter Standard.rep");
    EXPECT_EQ(ReadFile(form->workspace().dataDir + "/Standard manual reset.red"), "starter Standard manual reset.red");
    EXPECT_EQ(ReadFile(form->workspace().dataDir + "/brands.db"), "starter default_brands.db");
    EXPECT_EQ(ReadFile(form->workspace().dataDir + "/sizes.db"), "starter standard_sizes.db");

    // A folder that is there already is never touched, whether it was emptied or has its own.
    for (const char* name : {"Standard.rep", "Standard manual reset.red", "brands.db"})
        ASSERT_TRUE(QFile::remove(form->workspace().dataDir + "/" + name));
    WriteFile(form->workspace().dataDir + "/sizes.db", "own sizes");
    // The ini names a folder that does not exist, so loading falls back to the default folder,
    // which is there already and gets no copies.
    WriteFile(form->workspace().iniFileName(), ("[System]\r\nLastDataDir=" + temp.path() + "/gone\r\n").toUtf8());
    form->LoadDataDirSetting();
    ASSERT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);
    EXPECT_EQ(QDir(form->workspace().dataDir).entryList(QDir::Files), QStringList{"sizes.db"});
    EXPECT_EQ(ReadFile(form->workspace().dataDir + "/sizes.db"), "own sizes");
}

TEST_F(Settings, LastDataDirThatIsGoneFallsBackToTheDefault)
{
    QString other = temp.path() + "/elsewhere";
    // A remembered folder is used only if it exists on disk; until then the default is chosen.
    WriteFile(form->workspace().iniFileName(), ("[System]\r\nLastDataDir=" + other + "\r\n").toUtf8());
    form->LoadDataDirSetting();
    EXPECT_EQ(form->workspace().dataDir, form->workspace().defaultDataDir);

    QDir().mkpath(other);
    form->LoadDataDirSetting();
    EXPECT_EQ(form->workspace().dataDir, other);
}

TEST_F(Settings, LoadCustomerShowsTheNameAndTheVersionLine)
{
    LoadFrom("");
    form->workspace().versionText = "1.7";
    form->workspace().buildText = "9";
    // The name is written as Latin-1 (0xE9) and is expected to come back as "é".
    WriteFile(form->workspace().dataDir + "/customer.ini", "[Info]\r\nName=Caf\xe9 Bar\r\n");
    form->LoadCustomer();
    EXPECT_EQ(form->model().customerName, QString::fromUtf8("Café Bar"));
    EXPECT_EQ(form->StaticTextCustomerName->text(), QString::fromUtf8("Café Bar"));
    // The version line is built from versionText and buildText.
    EXPECT_EQ(form->StaticTextVersion->text(), "Corvane v1.7 (build 9)");
    EXPECT_TRUE(form->model().readingsListChanged);
}

} // namespace

namespace {

TEST_F(Settings, FirstLoadOfAnEmptyDirectoryStampsNoSetupChange)
{
    // Paths are set again after FormCreate so they point into the temporary directory.
    form->FormCreate();
    form->workspace().exeDir = temp.path() + "/";
    form->workspace().defaultDataDir = form->workspace().exeDir + "data";
    form->workspace().customersDir = form->workspace().exeDir + "customers";
    form->LoadDataDirSetting();
    form->LoadSettings();
    form->LoadCustomer();
    // Loading an empty folder makes the systems file and the first node's pump file, with one
    // price level and no setup-change stamp.
    EXPECT_TRUE(QFile::exists(form->workspace().dataDir + "/systems.db"));
    EXPECT_TRUE(QFile::exists(form->workspace().dataDir + "/0nullpumps_node1.db"));
    EXPECT_EQ(form->tables().priceLevelCount, 1);
    EXPECT_EQ(form->model().lastSetupChange, 0);
    EXPECT_EQ(form->toolsPage().StaticTextToolsLastSetupChange->text(), "N/A");

    // Once the directory is set up, a record written is a setup change, shown at once.
    BrandRecord brand;
    SetRecordText(brand.name, "Gin");
    // Writing a record after setup stamps lastSetupChange and refreshes the label and tooltip at
    // once.
    EXPECT_EQ(form->tables().AddBrand(&brand), 1);
    EXPECT_GT(form->model().lastSetupChange, 0);
    EXPECT_NE(form->toolsPage().StaticTextToolsLastSetupChange->text(), "N/A");
    EXPECT_TRUE(form->StaticTextCustomerName->toolTip().contains(
        "Last Setup Change: " + form->toolsPage().StaticTextToolsLastSetupChange->text()));

    // A second load of the same directory finds its systems and loads the brand.
    form->model().lastSetupChange = 0;
    // Reloading the same folder is expected to read the brand back, even though the stamp was
    // reset first.
    form->LoadCustomer();
    EXPECT_EQ(form->tables().brandCount, 1);
}

TEST_F(Settings, SystemPulldownListsTheSystemsInUse)
{
    // Systems are named by letter from A. A single system hides the combo, zero gives an empty
    // list, and 40 is capped at 26, ending at "System Z".
    QComboBox combo;
    form->model().numberOfCCPs = 3;
    form->model().currentSystem = 1;
    FillSystemPulldown(&combo, form->model());
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "System A");
    EXPECT_EQ(combo.itemText(2), "System C");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FALSE(combo.isHidden());

    form->model().numberOfCCPs = 1;
    FillSystemPulldown(&combo, form->model());
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_TRUE(combo.isHidden());

    form->model().numberOfCCPs = 0; // before the settings are read
    FillSystemPulldown(&combo, form->model());
    EXPECT_EQ(combo.count(), 0);
    form->model().numberOfCCPs = 40;
    FillSystemPulldown(&combo, form->model());
    EXPECT_EQ(combo.count(), 26);
    EXPECT_EQ(combo.itemText(25), "System Z");
}

} // namespace
