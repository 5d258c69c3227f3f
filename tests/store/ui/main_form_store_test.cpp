#include "app/ui/MainUnit.h"
#include "reports/ui/ReportsState.h"
#include "reports/ui/TakeReadingPage.h"
#include "store/Customers.h"
#include "store/NodeEdits.h"
#include "store/Pricing.h"
#include "store/ui/StoreBoxes.h"
#include "platform/ui/Dialogs.h"
#include "store/TableLock.h"
#include "tests/platform/NoModeOverride.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <memory>

TEST(MainFormStore, RegistryAndDataDirectory)
{
    auto form = std::make_unique<TMainForm>();
    form->FormCreate();
    std::vector<std::pair<std::string, int>> registry;
    for (const DB_HEADER* h = form->tables().tableRegistry; h; h = h->next)
        registry.emplace_back(h->name, h->typeId);
    std::vector<std::pair<std::string, int>> expected = {
        {"brandlist", 1}, {"recipes", 2}, {"brands", 3},  {"prices", 4},  {"price_styles", 5},
        {"price_levels", 12}, {"pour_styles", 11}, {"buttons", 6}, {"pumps", 7}, {"systems", 8},
        {"status", 9}, {"button_groups", 10}, {"sizes", 13},
    };
    EXPECT_EQ(registry, expected);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->workspace().dataDir = dir.path();
    EXPECT_EQ(form->tables().LoadSystems(), 0);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path().toStdString()) / "systems.db"));
    EXPECT_EQ(form->model().lastSetupChange, 0) << "creating the missing file changed no setup";
    SavePourTimesOrTell(form->tables());
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir.path().toStdString()) / "pour_times.db"), 425984u);
}

// systems.db and pour_times.db that are there but cannot be read are told in one box once the
// load has finished, are not saved over, and the refused save at close is told too.
TEST(MainFormStore, UnreadableSystemsAndPourTimesAreToldAndNotSavedOver)
{
    QTemporaryDir dir;
    auto form = std::make_unique<TMainForm>();
    form->FormCreate();
    form->workspace().dataDir = dir.path();
    const std::string systems = (dir.path() + "/systems.db").toStdString();
    const std::string pourTimes = (dir.path() + "/pour_times.db").toStdString();
    const std::string systemsBytes(26 * 553, '\x11'), pourTimesBytes(425984, '\x22');
    std::ofstream(systems, std::ios::binary) << systemsBytes;
    std::ofstream(pourTimes, std::ios::binary) << pourTimesBytes;
    const int holders[] = {OpenTableFd(systems, TableOpen::Hold), OpenTableFd(pourTimes, TableOpen::Hold)};
    ASSERT_GE(holders[0], 0);
    ASSERT_GE(holders[1], 0);

    DialogSeam::Activate();
    DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox&) { return int(mrOk); });
    form->LoadCustomer();
    for (int fd : holders)
        ::close(fd);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    const DialogSeam::ShownBox& box = DialogSeam::Shown()[0];
    EXPECT_EQ(box.caption, "Error reading file!");
    EXPECT_EQ(box.icon, MessageIcon::Error);
    auto told = [](const std::string& path) {
        return "The file " + QString::fromStdString(path) +
               " could not be read. Nothing will be saved over it until Corvane is started again.";
    };
    EXPECT_EQ(box.text, told(systems) + "\r\n\r\n" + told(pourTimes));
    EXPECT_EQ(form->tables().SaveSystems(), -1);
    SavePourTimesOrTell(form->tables());
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].text, "The file " + QString::fromStdString(pourTimes) +
                                               " could not be read when Corvane started, so the pour times "
                                               "were not saved over it.");
    DialogSeam::Deactivate();
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytesOf(systems), systemsBytes);
    EXPECT_EQ(bytesOf(pourTimes), pourTimesBytes);
}

namespace {

// A window whose program folder, with its default data folder, is `dir`; its store's clock at
// 9 December 2025, 12:00.
std::unique_ptr<TMainForm> FormOnFolder(const QTemporaryDir& dir)
{
    auto form = std::make_unique<TMainForm>();
    form->FormCreate();
    form->workspace().exeDir = dir.path() + "/";
    form->workspace().defaultDataDir = dir.path() + "/data";
    form->workspace().customersDir = dir.path() + "/customers";
    form->workspace().tasksFolder = dir.path() + "/tasks";
    form->tables().currentTime = [] { return 46000.5; };
    EXPECT_TRUE(QDir().mkpath(dir.path() + "/data"));
    return form;
}

// The boxes shown while `act` runs and the events it leaves are served, each answered OK. The
// question a page left with changes asks is answered No and not taken: it is the page's, about
// what it shows.
std::vector<DialogSeam::ShownBox> TakeBoxes(const std::function<void()>& act)
{
    DialogSeam::Activate();
    DialogSeam::SetBoxHandler(
        [](const DialogSeam::ShownBox& box) { return int(box.caption == "Save changes?" ? mrNo : mrOk); });
    act();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    std::vector<DialogSeam::ShownBox> shown;
    for (const DialogSeam::ShownBox& box : DialogSeam::Shown())
        if (box.caption != "Save changes?")
            shown.push_back(box);
    DialogSeam::SetBoxHandler({});
    DialogSeam::Deactivate();
    return shown;
}

// The window shown as at a start, at 1024x768, and the boxes it showed while it loaded.
std::vector<DialogSeam::ShownBox> StartAndTakeBoxes(TMainForm& form)
{
    return TakeBoxes([&form] {
        form.resize(1024, 768);
        form.show();
    });
}

} // namespace

// A start on a systems.db cut to 100 bytes: it is rebuilt, the file as found is kept beside it,
// and a box says which file was repaired and where its copy is.
TEST(MainFormStore, AStartOnACutSystemsFileKeepsItAndSaysSo)
{
    QTemporaryDir dir;
    const std::unique_ptr<TMainForm> form = FormOnFolder(dir);
    const std::string systems = (dir.path() + "/data/systems.db").toStdString();
    const std::string cut(100, '\x41');
    std::ofstream(systems, std::ios::binary) << cut;

    const std::vector<DialogSeam::ShownBox> shown = StartAndTakeBoxes(*form);
    ASSERT_EQ(shown.size(), 1u);
    const DialogSeam::ShownBox& box = shown[0];
    EXPECT_EQ(box.caption, "Damaged file repaired!");
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_EQ(box.text, "The file " + QString::fromStdString(systems) +
                            " was damaged and has been repaired. The file as it was found is kept as " +
                            QString::fromStdString(systems) + ".damaged-2025-12-09_1200.");
    std::ifstream copy(systems + ".damaged-2025-12-09_1200", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), cut);
    EXPECT_EQ(std::filesystem::file_size(systems), 26u * 553);
    EXPECT_STREQ(form->model().systems[0].nodes[15].name, "System A");
}

// Two files found damaged at one start, a prices.db cut inside a record and a pour styles file
// of garbage: one box names both, each with its copy, and both are rebuilt as they loaded.
TEST(MainFormStore, TwoDamagedFilesAtOneStartAreBothNamed)
{
    QTemporaryDir dir;
    const std::unique_ptr<TMainForm> form = FormOnFolder(dir);
    const std::string prices = (dir.path() + "/data/prices.db").toStdString();
    const std::string pourStyles = (dir.path() + "/data/pourstyles.db").toStdString();
    PriceRecord price{.id = 1, .priceStyle = 1, .priceLevel = 1, .prices = {2.5f, 3, 4}};
    uint8_t record[PriceRecord::kSize];
    EncodeRecord(price, record);
    const std::string cutPrices = std::string(reinterpret_cast<const char*>(record), sizeof record) + "cut";
    const std::string garbage(100, '\xff');
    std::ofstream(prices, std::ios::binary) << cutPrices;
    std::ofstream(pourStyles, std::ios::binary) << garbage;

    const std::vector<DialogSeam::ShownBox> shown = StartAndTakeBoxes(*form);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Damaged file repaired!");
    const QString told = "The file %1 was damaged and has been repaired. The file as it was found is kept as "
                         "%1.damaged-2025-12-09_1200.";
    EXPECT_EQ(shown[0].text, told.arg(QString::fromStdString(prices)) + "\r\n\r\n" +
                                 told.arg(QString::fromStdString(pourStyles)));
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytesOf(prices + ".damaged-2025-12-09_1200"), cutPrices);
    EXPECT_EQ(bytesOf(pourStyles + ".damaged-2025-12-09_1200"), garbage);
    EXPECT_EQ(bytesOf(prices), cutPrices.substr(0, PriceRecord::kSize));
    EXPECT_EQ(bytesOf(pourStyles), "");
    EXPECT_EQ(form->tables().priceCount, 1);
    EXPECT_EQ(form->tables().pourStyleCount, 0);
}

// A damaged prices.db that another program holds open while the window starts: it cannot be
// rebuilt, so the box says it is left as found, and the Pricing page's next edit does not go
// over it.
TEST(MainFormStore, ADamagedFileThatCannotBeRebuiltIsToldAsLeftAsFound)
{
    QTemporaryDir dir;
    const std::unique_ptr<TMainForm> form = FormOnFolder(dir);
    const std::string prices = (dir.path() + "/data/prices.db").toStdString();
    const std::string cut(30, '\x01');
    std::ofstream(prices, std::ios::binary) << cut;
    const int reader = OpenTableFd(prices, TableOpen::Read);
    ASSERT_GE(reader, 0);
    const std::vector<DialogSeam::ShownBox> shown = StartAndTakeBoxes(*form);
    ::close(reader);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Damaged file!");
    EXPECT_EQ(shown[0].text, "The file " + QString::fromStdString(prices) +
                                 " is damaged. It could not be repaired and is left as it was found; nothing will "
                                 "be saved over it until Corvane is started again.");
    PriceRecord added{.priceStyle = 1, .priceLevel = 1};
    EXPECT_EQ(form->tables().AddPrice(&added), -2);
    std::ifstream in(prices, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
    EXPECT_FALSE(std::filesystem::exists(prices + ".damaged-2025-12-09_1200"));
}

namespace {

// A customer's data folder as a full setup leaves it, made through the program's own code: the
// starter files, a first start, a POP and a POD on system A with pumps, buttons and a cocktail,
// button groups, prices, pour styles and sizes, a calibration base and a report group.
void MakeFullSetup(const QTemporaryDir& dir)
{
    const std::unique_ptr<TMainForm> form = FormOnFolder(dir);
    const QString dataDir = dir.path() + "/data";
    ASSERT_TRUE(CopyStarterFiles(QStringLiteral(CORVANE_BINARY_DIR "/"), dataDir).isEmpty());
    ASSERT_TRUE(StartAndTakeBoxes(*form).empty());
    CustomerTables& t = form->tables();
    SystemModel& m = form->model();
    ASSERT_EQ(SaveNodeEdit(t, m, {.node = 0, .kind = kNodePop, .name = "Back bar", .typedCount = 4}), 0);
    ASSERT_EQ(SaveNodeEdit(t, m, {.node = 1, .kind = kNodePod, .name = "Bar", .typedCount = 4, .connectedPop = 1}), 0);
    ASSERT_EQ(t.UpdatePump(0, 0, {.number = 1, .brand = 1, .bottleSize = 750, .bottleCost = 12}, false), 0);
    ButtonGroupRecord group;
    SetRecordText(group.name, "WELLS");
    ASSERT_EQ(t.AddButtonGroup(&group), 1);
    PourStyleRecord pour{.amounts = {30, 45, 60}};
    SetRecordText(pour.name, "SHOT");
    ASSERT_EQ(t.AddPourStyle(&pour), 1);
    SizeRecord size{.size = 1750};
    SetRecordText(size.name, "HANDLE");
    ASSERT_GT(t.AddSize(&size), 0);
    ASSERT_EQ(t.LoadPriceLevels(), 0);
    ASSERT_EQ(t.LoadPriceStyles(), 0);
    PriceStyleRecord style;
    SetRecordText(style.name, "HOUSE");
    ASSERT_EQ(AddStyleWithPrices(t, style), 1);
    RecipeRecord recipe{.ingredientButtons = {1, 2}};
    SetRecordText(recipe.name, "HIGHBALL");
    ASSERT_EQ(t.AddRecipe(0, 1, &recipe), 1);
    ButtonRecord button{.number = 1, .solenoid = 1, .pump = 1, .buttonGroup = 1, .priceStyle = 1, .pourStyle = 1};
    SetRecordText(button.name, "VODKA");
    ASSERT_EQ(t.UpdateButton(0, 1, button), 0);
    m.basePourTimes[0][1][0] = 1200;
    ASSERT_EQ(t.SavePourTimes(), 0);
    ReportGroups& groups = form->reportsState().reportGroups;
    groups.At(groups.Add("Main bar") - 1).AddPOD(1, 2);
    ASSERT_EQ(form->reportsState().WriteReportGroups(), 0);
}

std::string FileBytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The data folder of `setup` copied into `dir`.
void CopyDataFolder(const QTemporaryDir& setup, const QTemporaryDir& dir)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
    for (const QString& file : QDir(setup.path() + "/data").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(setup.path() + "/data/" + file, dir.path() + "/data/" + file));
}

// The stored files of a customer's data folder: its tables and files of its own layout, its
// reading setups and its report configurations.
const QStringList kStoredFiles = {"*.db", "*.red", "*.rep"};

// `check` once for every stored file of the full setup in `setup`, each on a copy of its data
// folder of its own; `path` is that file in the copy.
void ForEachStoredFile(const QTemporaryDir& setup,
                       const std::function<void(const QTemporaryDir& dir, const QString& path)>& check)
{
    for (const QString& name : QDir(setup.path() + "/data").entryList(kStoredFiles, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(CopyDataFolder(setup, dir));
        check(dir, dir.path() + "/data/" + name);
    }
}

// The boxes shown, one "caption: text" each.
std::string Told(const std::vector<DialogSeam::ShownBox>& shown)
{
    QStringList told;
    for (const DialogSeam::ShownBox& box : shown)
        told << box.caption + ": " + box.text;
    return told.join("\n").toStdString();
}

// What a user's going from page to page reads of a customer's setups: the reading setups listed
// on their page, and the report configuration that the Create a Report page shows.
void ReadTheSetupsAgain(TMainForm& form)
{
    form.takeReadingPage().ButtonReadingSetupPageClick();
    form.ShowReportsPanel(ReportsPanel::CreateReport);
}

} // namespace

// Every stored file that a full setup leaves in the data folder (the tables, the node status
// file, the calibration base, the report groups: its *.db files; its reading setups and report
// configurations; its ini files are lines of text), cut by one byte, the program started on it
// and its pages visited: the file as it was found is kept beside it, and the one box names it,
// once. A table is rebuilt as it loaded; a setup the user writes is left as it was found.
TEST(MainFormStore, EveryStoredFileCutByOneByteIsKeptAndTold)
{
    QTemporaryDir setup;
    MakeFullSetup(setup);
    if (testing::Test::HasFatalFailure())
        return;
    const QStringList stored = QDir(setup.path() + "/data").entryList(kStoredFiles, QDir::Files, QDir::Name);
    for (const char* kind : {"systems.db", "0status.db", "pour_times.db", "report_groups.db", "0buttons_node2.db",
                             "0pumps_node1.db", "0recipes_node2.db", "prices.db", "Standard.rep",
                             "Standard manual reset.red"})
        ASSERT_TRUE(stored.contains(kind)) << kind << " is one the full setup leaves";

    ForEachStoredFile(
        setup,
        [](const QTemporaryDir& dir, const QString& path) {
            const std::string whole = FileBytes(path);
            ASSERT_FALSE(whole.empty());
            ASSERT_TRUE(QFile::resize(path, qint64(whole.size()) - 1));
            const std::string cut = whole.substr(0, whole.size() - 1);
            const QString copy = path + ".damaged-2025-12-09_1200";
            const bool table = path.endsWith(".db");

            const std::unique_ptr<TMainForm> form = FormOnFolder(dir);
            std::string told = Told(StartAndTakeBoxes(*form));
            told += Told(TakeBoxes([&] { ReadTheSetupsAgain(*form); }));
            EXPECT_EQ(told, (table ? "Damaged file repaired!: The file " + path +
                                         " was damaged and has been repaired. The file as it was found is kept as " +
                                         copy + "."
                                   : "Damaged file!: The file " + path +
                                         " is damaged and could not be read whole; it is left as it was found, and a "
                                         "copy of it is kept as " + copy + ".")
                                .toStdString());
            EXPECT_EQ(FileBytes(copy), cut);
            if (!table)
                EXPECT_EQ(FileBytes(path), cut);
            EXPECT_EQ(Told(TakeBoxes([&] { ReadTheSetupsAgain(*form); })), "") << "told once";
            EXPECT_EQ(QDir(dir.path() + "/data").entryList({"*.damaged-*"}, QDir::Files), QStringList{QFileInfo(copy).fileName()});
        });
}

// The same files, each made one its user may not read (mode 000, without root's power over
// modes) before the program is started on them and its pages visited: the one box at the start
// (or at the page that reads it) names it, nothing is written over it, and it stays refused its
// saves for the run.
TEST(MainFormStore, EveryStoredFileThatCannotBeReadIsToldAndRefused)
{
    QTemporaryDir setup;
    MakeFullSetup(setup);
    if (testing::Test::HasFatalFailure())
        return;
    ForEachStoredFile(
        setup,
        [](const QTemporaryDir& dir, const QString& path) {
            const std::string whole = FileBytes(path);
            ASSERT_TRUE(QFile::setPermissions(path, {}));

            const std::unique_ptr<TMainForm> form = FormOnFolder(dir);
            std::string told;
            {
                NoModeOverride user;
                ASSERT_TRUE(user.Lowered());
                told = Told(StartAndTakeBoxes(*form));
                told += Told(TakeBoxes([&] { ReadTheSetupsAgain(*form); }));
            }
            EXPECT_EQ(told, ("Error reading file!: " + UnreadableFileText(path.toStdString())).toStdString());
            EXPECT_EQ(form->tables().RefusedBecause(path.toStdString()), TableStore::Refusal::unreadable);
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            EXPECT_EQ(FileBytes(path), whole);
        });
}
