/*
 * Tests the customer folder functions on disk: names to folder names and back, line breaks kept on
 * one ini line, listing customers, storing details, adding a customer new or as a copy, undoing an
 * add that cannot be written, the mode of copied files and deleting a customer's folder. The
 * CustomerFiles fixture makes a temporary executable folder with an empty customers folder and the
 * four starter files, each holding "starter " and its own file name, so a read tells a starter
 * copy from a copied file. Writes are made to fail by a FileSizeCap held in a block, which the
 * tests treat as a full disk.
 */
#include "store/Customers.h"
#include "tests/reports/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An absent or unreadable file reads as empty bytes rather than stopping the test.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE here leaves only this helper, not the test that called it; the failure is still
// recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The cases show the rule: the last character is kept whatever it is, while earlier spaces,
// punctuation and letters outside ASCII become '_'. So "été" gives "_té", ".." gives "_." and
// "Bar/" stays as it is; an empty name gives an empty folder.
TEST(CustomerNames, FolderNamesAndBack)
{
    struct Case {
        QString name, folder;
    } cases[] = {
        {"Dock's Bar", "Dock_s_Bar"},     {"Bar & Grill!", "Bar___Grill!"}, {"Pub 7", "Pub_7"},
        {"Bar!", "Bar!"},                 {"x", "x"},                       {"", ""},
        {"Caf\u00e9", "Caf\u00e9"},       {"\u00e9t\u00e9", "_t\u00e9"},    {"Bar/", "Bar/"},
        {"..", "_."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomerNameToDirectory(c.name), c.folder) << qPrintable(c.name);
    // Back from a folder, each '_' except a last one becomes a space: "Main_Street_" gives "Main
    // Street_" and a lone "_" stays, while "Dock_s_Bar" cannot give back its apostrophe.
    EXPECT_EQ(DirectoryToCustomerName("Dock_s_Bar"), "Dock s Bar");
    EXPECT_EQ(DirectoryToCustomerName("Main_Street_"), "Main Street_");
    EXPECT_EQ(DirectoryToCustomerName("_"), "_");
}

// Only a CR LF pair becomes "~|". NormalizeLineBreaks turns a lone LF, a lone CR and the paragraph
// separator U+2029 into CR LF, which is how a text box's lone LF still reaches the file as "~|" in
// the details test below.
TEST(CustomerNames, LineBreaksOnOneIniLine)
{
    EXPECT_EQ(EncodeLineBreaks("12 Main St\r\nSuite 4\r\n"), "12 Main St~|Suite 4~|");
    EXPECT_EQ(EncodeLineBreaks("a\nb\rc"), "a\nb\rc"); // a lone CR or LF is not encoded
    EXPECT_EQ(DecodeLineBreaks("a~|b~|"), "a\r\nb\r\n");
    EXPECT_EQ(NormalizeLineBreaks("a\nb\r\nc\rd\u2029e"), "a\r\nb\r\nc\r\nd\r\ne");
}

class CustomerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        exeDir = temp.path() + "/";
        customersDir = exeDir + "customers";
        QDir().mkpath(customersDir);
        // Each starter's contents name the file it came from: the brands starter holds "starter
        // default_brands.db" and is read back as brands.db in an added customer.
        for (const char* starter : {kStarterReportConfig, kStarterReadingSetup, kStarterBrands, kStarterSizes})
            WriteFile(exeDir + starter, QByteArray("starter ") + starter);
    }
    QString Dir(const QString& folder) { return customersDir + "/" + folder; }

    QTemporaryDir temp;
    QString exeDir, customersDir;
};

// Only folders are listed, in name order, without the plain file or the hidden folder. A folder's
// listed name is its customer.ini Name only while that Name maps back to the folder: "Oak Tree"
// would be Oak_Tree, so Elm_Tree lists as "Elm Tree". A folder without customer.ini gets one
// written with the derived name; a mismatching one is left as it is.
TEST_F(CustomerFiles, TheListShowsStoredNamesOrWhatTheFolderSays)
{
    QDir().mkpath(Dir("Main_Street"));
    QDir().mkpath(Dir("Dock_s_Bar"));
    WriteFile(Dir("Dock_s_Bar") + "/customer.ini", "[Info]\r\nName=Dock's Bar\r\nPhone=5\r\n");
    QDir().mkpath(Dir("Elm_Tree"));
    WriteFile(Dir("Elm_Tree") + "/customer.ini", "[Info]\r\nName=Oak Tree\r\n");
    WriteFile(customersDir + "/a_file", "not a customer");
    QDir().mkpath(customersDir + "/.Trash-1000");

    EXPECT_EQ(ListCustomerFolders(customersDir), (QStringList{"Dock_s_Bar", "Elm_Tree", "Main_Street"}));
    EXPECT_EQ(ListedCustomerName(customersDir, "Dock_s_Bar"), "Dock's Bar");
    EXPECT_EQ(ListedCustomerName(customersDir, "Elm_Tree"), "Elm Tree"); // its Name maps elsewhere
    EXPECT_EQ(ListedCustomerName(customersDir, "Main_Street"), "Main Street");
    EXPECT_EQ(ReadFile(Dir("Main_Street") + "/customer.ini"), "[Info]\r\nName=Main Street\r\n");
    EXPECT_EQ(ReadFile(Dir("Elm_Tree") + "/customer.ini"), "[Info]\r\nName=Oak Tree\r\n");
}

// Writing keeps the stored Name and a key it does not know (Own), ignores d.name, and writes the
// eight detail keys in a fixed order, empty for unset fields. The notes' lone LF and the address's
// CR LF both reach the file as "~|" and read back as CR LF.
TEST_F(CustomerFiles, DetailsAreStoredOneLinePerKey)
{
    QDir().mkpath(Dir("Bar"));
    WriteFile(Dir("Bar") + "/customer.ini", "[Info]\r\nName=Bar\r\nOwn=kept\r\n");
    CustomerDetails d;
    d.name = "ignored";
    d.phone = "555-0100";
    d.notes = "first line\nsecond line"; // as a text box gives it
    d.address = "1 Pier\r\nDock 2";
    ASSERT_TRUE(WriteCustomerDetails(Dir("Bar"), d));
    EXPECT_EQ(ReadFile(Dir("Bar") + "/customer.ini"),
              "[Info]\r\nName=Bar\r\nOwn=kept\r\nContact=\r\nPhone=555-0100\r\nFax=\r\nAddress=1 Pier~|Dock 2\r\n"
              "City=\r\nState=\r\nZip=\r\nNotes=first line~|second line\r\n");
    const CustomerDetails back = ReadCustomerDetails(Dir("Bar"));
    EXPECT_EQ(back.name, "Bar");
    EXPECT_EQ(back.notes, "first line\r\nsecond line");
    EXPECT_EQ(back.address, "1 Pier\r\nDock 2");
}

// A new customer gets the four starters under their customer names and a customer.ini that holds
// only its Name.
TEST_F(CustomerFiles, AddingNewOrAsACopy)
{
    NewCustomer fresh;
    fresh.name = "Dock's Bar";
    QString folder;
    ASSERT_EQ(AddCustomer(exeDir, customersDir, fresh, &folder), AddCustomerResult::Added);
    EXPECT_EQ(folder, "Dock_s_Bar");
    const QString dock = Dir("Dock_s_Bar");
    EXPECT_EQ(ReadFile(dock + "/Standard.rep"), "starter Standard.rep");
    EXPECT_EQ(ReadFile(dock + "/Standard manual reset.red"), "starter Standard manual reset.red");
    EXPECT_EQ(ReadFile(dock + "/brands.db"), "starter default_brands.db");
    EXPECT_EQ(ReadFile(dock + "/sizes.db"), "starter standard_sizes.db");
    EXPECT_EQ(ReadFile(dock + "/customer.ini"), "[Info]\r\nName=Dock's Bar\r\n");

    // The source: its own setup, readings and details.
    WriteFile(dock + "/customer.ini", "[Info]\r\nName=Dock's Bar\r\nPhone=555\r\n");
    // Gives the source a file of every kind a copy can take, each unlike its starter, so every
    // case can see which were copied.
    WriteFile(dock + "/brands.db", "own brands");
    WriteFile(dock + "/systems.db", "own systems");
    WriteFile(dock + "/Standard.rep", "own report");
    WriteFile(dock + "/Late.RED", "own setup");
    WriteFile(dock + "/r(2024-01-01_1200).cvd", "reading");
    WriteFile(dock + "/saved.frp", "report");
    WriteFile(dock + "/settings.ini", "[System]\r\nComPort=4\r\nNumberOfCCPs=3\r\nMeasurement=1\r\nMeasurementSystem=1\r\n"
                                      "CurrentSystem=2\r\n[Info]\r\nLastCalibrated=01/02/2024 10:00:00 AM\r\n");

    // Customer details follow copyInfo; brands.db, Standard.rep, systems.db and the reading setup
    // Late.RED follow copySystems; readings and saved reports follow copyReportsReadings, but only
    // together with copySystems.
    struct Case {
        const char* name;
        bool info, systems, readings;
        QByteArray brands, report, phone;
        bool systemsFile, readingFile;
    } cases[] = {
        {"Info Only", true, false, false, "starter default_brands.db", "starter Standard.rep", "555", false, false},
        {"Setup Only", false, true, false, "own brands", "own report", "", true, false},
        {"Everything", true, true, true, "own brands", "own report", "555", true, true},
        // Without the systems setup, readings are not copied either.
        {"Readings Alone", false, false, true, "starter default_brands.db", "starter Standard.rep", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewCustomer copy;
        copy.name = c.name;
        copy.copyFrom = dock;
        copy.copyInfo = c.info;
        copy.copySystems = c.systems;
        copy.copyReportsReadings = c.readings;
        ASSERT_EQ(AddCustomer(exeDir, customersDir, copy, &folder), AddCustomerResult::Added);
        const QString dir = Dir(folder);
        EXPECT_EQ(ReadFile(dir + "/brands.db"), c.brands);
        EXPECT_EQ(ReadFile(dir + "/Standard.rep"), c.report);
        EXPECT_EQ(ReadFile(dir + "/Standard manual reset.red"), "starter Standard manual reset.red");
        EXPECT_EQ(QFile::exists(dir + "/systems.db"), c.systemsFile);
        EXPECT_EQ(QFile::exists(dir + "/Late.RED"), c.systemsFile);
        EXPECT_EQ(QFile::exists(dir + "/r(2024-01-01_1200).cvd"), c.readingFile);
        EXPECT_EQ(QFile::exists(dir + "/saved.frp"), c.readingFile);
        // The copied systems come with their number and unit; the rest starts anew.
        if (c.systemsFile)
            EXPECT_EQ(ReadFile(dir + "/settings.ini"), "[System]\r\nNumberOfCCPs=3\r\nMeasurement=1\r\n");
        else
            EXPECT_FALSE(QFile::exists(dir + "/settings.ini"));
        const CustomerDetails d = ReadCustomerDetails(dir);
        EXPECT_EQ(d.name, c.name); // the new name over a copied file
        EXPECT_EQ(d.phone, c.phone);
    }
}

// A name is refused as existing when its folder exists, also when it only maps to that folder:
// "Dock s Bar" and "Dock's Bar" both give Dock_s_Bar. An empty name, a lone dot, and names holding
// a slash, backslash or tab are unsafe. Each refusal must leave the customers folder, hidden
// entries included, as it was.
TEST_F(CustomerFiles, NamesThatCannotBeAddedLeaveNothingBehind)
{
    NewCustomer first;
    first.name = "Dock's Bar";
    ASSERT_EQ(AddCustomer(exeDir, customersDir, first), AddCustomerResult::Added);
    const QStringList before = QDir(customersDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    struct Case {
        QString name;
        AddCustomerResult result;
    } cases[] = {
        {"Dock's Bar", AddCustomerResult::Exists},
        {"Dock s Bar", AddCustomerResult::Exists},
        {".", AddCustomerResult::UnsafeName},
        {"/", AddCustomerResult::UnsafeName},
        {"Bar/", AddCustomerResult::UnsafeName},
        {"Bar\\", AddCustomerResult::UnsafeName},
        {"Bar\t", AddCustomerResult::UnsafeName},
        {"", AddCustomerResult::UnsafeName},
    };
    for (const Case& c : cases) {
        NewCustomer customer;
        customer.name = c.name;
        EXPECT_EQ(AddCustomer(exeDir, customersDir, customer), c.result) << qPrintable(c.name);
    }
    EXPECT_EQ(QDir(customersDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // Only the customers folder may sit in the temporary root beside the starter files, so no
    // refused name made a folder there.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"customers"});

    // A last character above 127 names the folder in UTF-8 and maps back.
    NewCustomer accented;
    accented.name = "Caf\u00e9";
    ASSERT_EQ(AddCustomer(exeDir, customersDir, accented), AddCustomerResult::Added);
    EXPECT_TRUE(QFileInfo(customersDir + "/Caf\u00e9").isDir());
    EXPECT_EQ(ListedCustomerName(customersDir, "Caf\u00e9"), "Caf\u00e9");
}

// A full disk part-way through adding: the first file that cannot be written is named and the
// folder goes again, so that no half-made customer is listed.
TEST_F(CustomerFiles, AFileThatCannotBeWrittenUndoesTheAdd)
{
    // The Settings case copies this source's systems. Its settings.ini is 41 bytes, so a 36-byte
    // cap lets every starter through (the largest, "starter Standard manual reset.red", is 33
    // bytes) but stops the copied settings.
    const QString source = Dir("Source");
    QDir().mkpath(source);
    WriteFile(source + "/systems.db", "systems");
    WriteFile(source + "/settings.ini", "[System]\r\nNumberOfCCPs=3\r\nMeasurement=1\r\n");

    struct Case {
        const char* name;
        bool starters;
        bool copySystems;
        rlim_t maxBytes;
        const char* failed;
    } cases[] = {
        {"Name Only", false, false, 10, "customer.ini"},
        {"Starter", true, false, 10, "Standard.rep"},
        // The starters and the copied table fit; the copied settings do not.
        {"Settings", true, true, 36, "settings.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no starters the first file written is customer.ini. With starters the 20-byte
        // Standard.rep fails first, though the customer.ini of that case would not fit in 10 bytes
        // either, which shows the starters are written before it.
        const QString starters = c.starters ? exeDir : temp.path() + "/no starters/";
        NewCustomer customer;
        customer.name = c.name;
        if (c.copySystems) {
            customer.copyFrom = source;
            customer.copySystems = true;
        }
        const QStringList before = ListCustomerFolders(customersDir);
        QString folder, failed;
        AddCustomerResult result;
        {
            // The cap lasts only for this block, so the checks and the add after it write freely.
            FileSizeCap full(c.maxBytes);
            result = AddCustomer(starters, customersDir, customer, &folder, &failed);
        }
        EXPECT_EQ(result, AddCustomerResult::NotWritten);
        // The failed file is a full path in the folder the add chose, which must be gone again.
        EXPECT_EQ(failed, Dir(folder) + "/" + c.failed);
        EXPECT_FALSE(QFileInfo::exists(Dir(folder)));
        EXPECT_EQ(ListCustomerFolders(customersDir), before);
        // With room on the disk the same add goes through.
        EXPECT_EQ(AddCustomer(starters, customersDir, customer), AddCustomerResult::Added);
    }
}

// Under a 5-byte cap the derived name is still returned and notStored is set, with no partial
// customer.ini left. The next call, uncapped, writes the file and sets notStored back to false, so
// the flag reports each call on its own.
TEST_F(CustomerFiles, AListedNameThatCannotBeStoredIsSaid)
{
    QDir().mkpath(Dir("Main_Street"));
    bool notStored = false;
    {
        FileSizeCap full(5);
        EXPECT_EQ(ListedCustomerName(customersDir, "Main_Street", &notStored), "Main Street");
    }
    EXPECT_TRUE(notStored);
    EXPECT_FALSE(QFile::exists(Dir("Main_Street") + "/customer.ini"));
    EXPECT_EQ(ListedCustomerName(customersDir, "Main_Street", &notStored), "Main Street");
    EXPECT_FALSE(notStored);
    EXPECT_EQ(ReadFile(Dir("Main_Street") + "/customer.ini"), "[Info]\r\nName=Main Street\r\n");
}

// A customer copied from one whose files are read-only (a copy from a CD, an archive) can be
// changed: its files get the user's mode for new files, not the source's.
TEST_F(CustomerFiles, ACopyOfReadOnlyFilesIsTheUsersToWrite)
{
    const QString source = Dir("Archive");
    QDir().mkpath(source);
    WriteFile(source + "/customer.ini", "[Info]\r\nName=Archive\r\nPhone=5\r\n");
    WriteFile(source + "/systems.db", "systems");
    WriteFile(source + "/Standard.rep", "own report");
    WriteFile(source + "/r(2024-01-01_1200).cvd", "reading");
    for (const QString& file : QDir(source).entryList(QDir::Files))
        ASSERT_EQ(::chmod(QFile::encodeName(source + "/" + file).constData(), 0444), 0);

    // With umask 022 the mode for new files is 0666 without 022, that is 0644, the mode each
    // copied file must have although every source file is 0444. The old mask is put back before
    // any ASSERT can end the test early.
    const mode_t oldMask = ::umask(022);
    NewCustomer copy;
    copy.name = "Copy";
    copy.copyFrom = source;
    copy.copyInfo = copy.copySystems = copy.copyReportsReadings = true;
    const AddCustomerResult result = AddCustomer(exeDir, customersDir, copy);
    ::umask(oldMask);
    ASSERT_EQ(result, AddCustomerResult::Added);
    for (const char* file : {"customer.ini", "systems.db", "Standard.rep", "r(2024-01-01_1200).cvd",
                             "Standard manual reset.red"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(Dir("Copy") + "/" + file).constData(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 07777, 0644u) << file;
    }
    EXPECT_EQ(ReadFile(Dir("Copy") + "/Standard.rep"), "own report");
    // The copied details keep their Phone under the new Name.
    EXPECT_EQ(ReadFile(Dir("Copy") + "/customer.ini"), "[Info]\r\nName=Copy\r\nPhone=5\r\n");
}

// Deleting removes plain and hidden files and a symbolic link itself, leaving the file it points
// to. A folder inside makes the delete return false; the files beside it are removed anyway and
// the inner folder keeps its contents.
TEST_F(CustomerFiles, DeletingRemovesFilesAndLinksButNoFolderInside)
{
    const QString bar = Dir("Bar");
    QDir().mkpath(bar);
    WriteFile(bar + "/systems.db", "x");
    WriteFile(bar + "/.hidden", "x");
    WriteFile(exeDir + "outside", "keep me");
    ASSERT_EQ(::symlink(QFile::encodeName(exeDir + "outside").constData(), QFile::encodeName(bar + "/link").constData()), 0);
    EXPECT_TRUE(DeleteCustomerFolder(bar));
    EXPECT_FALSE(QFileInfo::exists(bar));
    EXPECT_EQ(ReadFile(exeDir + "outside"), "keep me");

    const QString pub = Dir("Pub");
    QDir().mkpath(pub + "/inner");
    WriteFile(pub + "/inner/kept", "x");
    WriteFile(pub + "/systems.db", "x");
    EXPECT_FALSE(DeleteCustomerFolder(pub));
    EXPECT_FALSE(QFile::exists(pub + "/systems.db"));
    EXPECT_TRUE(QFile::exists(pub + "/inner/kept"));
}

} // namespace
