/*
 * Checks that the starter files the build puts beside the program read back as the program
 * expects. The report configuration loads without error and matches the defaults. The reading
 * setup fills a whole record and names "Standard" and "REGULAR". The brand and size tables decode
 * into numbered brands and the expected bottle volumes. Records reads one built file and decodes
 * it as a table of fixed-size records of the given type.
 */
#include "store/Customers.h"
#include "reports/ReadingFiles.h"
#include "reports/ReportConfig.h"
#include "store/TableRecords.h"
#include "tests/store/OwnStore.h"
#include "tests/store/TableBytes.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Joins the build output folder, fixed at compile time by CORVANE_BINARY_DIR, with a starter
// file's name.
QString Built(const char* name) { return QString(CORVANE_BINARY_DIR) + "/" + name; }

// Returns an empty vector when the file cannot be opened, so the size checks in the test then
// fail.
template <class R>
std::vector<R> Records(const char* name)
{
    QFile f(Built(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // A length that is not a whole number of records points to a cut or foreign table; the check
    // reports it but decoding still goes on.
    EXPECT_EQ(bytes.size() % qsizetype(R::kSize), 0);
    return DecodeTable<R>(bytes);
}

TEST(StarterFiles, TheBuildPutsEachBesideTheProgram)
{
    OwnStore own;
    ReportConfigRecord config;
    ReportNameList buttonGroups, reportGroups;
    ASSERT_EQ(LoadReportConfigurationFile(own.store, Built(kStarterReportConfig).toStdString(), config, buttonGroups,
                                          reportGroups),
              0);
    const ReportConfigRecord standard = DefaultReportConfig();
    EXPECT_EQ(config.grandTotal, standard.grandTotal);
    EXPECT_EQ(config.sortBy, standard.sortBy);
    EXPECT_EQ(config.printPeriod, standard.printPeriod);
    EXPECT_EQ(config.includeAllGroups, 1);
    EXPECT_TRUE(buttonGroups.Empty());

    ReadingSetupRecord setup;
    // The reader returns the number of bytes it took, so a full record must come back.
    ASSERT_EQ(ReadReadingSetupFile(own.store, Built(kStarterReadingSetup), setup), int(ReadingSetupRecord::kSize));
    EXPECT_EQ(setup.automatic, 0);
    EXPECT_NE(setup.resetTallies, 0);
    EXPECT_NE(setup.allSystems, 0);
    EXPECT_EQ(setup.ReportConfigName(), "Standard");
    EXPECT_EQ(setup.PriceShiftName(), "REGULAR");

    const auto brands = Records<BrandRecord>(kStarterBrands);
    ASSERT_GE(brands.size(), 10u);
    for (size_t i = 0; i < brands.size(); ++i) {
        // Ids follow file order from 1: the first record is id 1, the tenth id 10.
        EXPECT_EQ(brands[i].id, int32_t(i) + 1);
        EXPECT_FALSE(RecordText(brands[i].name).empty());
    }
    EXPECT_EQ(RecordText(brands[0].name), "VODKA");

    const auto sizes = Records<SizeRecord>(kStarterSizes);
    std::vector<float> ml;
    for (const SizeRecord& s : sizes)
        ml.push_back(s.size);
    // Volumes in millilitres, in file order; the fifth entry, 750, is the one named "750 ml"
    // below.
    EXPECT_EQ(ml, (std::vector<float>{50, 200, 375, 700, 750, 1000, 1500, 1750}));
    EXPECT_EQ(RecordText(sizes[4].name), "750 ml");
}

} // namespace
