// Writes one starter file of a new customer's data directory, chosen by the file name of its
// one argument: the standard report configuration, the standard reading setup, the starter
// brands and the standard bottle sizes. Brand names are generic; no product is named.
#include "store/Customers.h"
#include "platform/SafeSave.h"
#include "reports/ReadingFiles.h"
#include "reports/ReportConfig.h"
#include "store/TableRecords.h"
#include "store/TableStore.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kBrandNames[] = {
    "VODKA",          "GIN",           "LIGHT RUM",       "DARK RUM",        "SPICED RUM",
    "TEQUILA",        "BOURBON",       "RYE WHISKEY",     "SCOTCH",          "IRISH WHISKEY",
    "CANADIAN WHISKY", "BRANDY",       "COGNAC",          "TRIPLE SEC",      "AMARETTO",
    "COFFEE LIQUEUR", "IRISH CREAM",   "PEACH SCHNAPPS",  "PEPPERMINT SCHNAPPS", "BLUE CURACAO",
    "MELON LIQUEUR",  "SLOE GIN",      "CREME DE CACAO",  "CREME DE MENTHE", "DRY VERMOUTH",
    "SWEET VERMOUTH", "GRENADINE",     "SOUR MIX",        "LIME JUICE",      "SIMPLE SYRUP",
};

struct Size {
    const char* name;
    float millilitres;
};
const Size kSizes[] = {
    {"50 ml", 50},        {"200 ml", 200},         {"375 ml", 375},           {"700 ml", 700},
    {"750 ml", 750},      {"1 Liter", 1000},       {"1.5 Liter", 1500},       {"1.75 Liter", 1750},
};

template <class R>
bool WriteRecords(const QString& path, const std::vector<R>& records)
{
    std::string bytes;
    for (const R& r : records) {
        uint8_t buffer[R::kSize];
        EncodeRecord(r, buffer);
        bytes.append(reinterpret_cast<const char*>(buffer), R::kSize);
    }
    return SaveFileAtomically(QFile::encodeName(path).toStdString(), bytes);
}

// The store the setup files are written through; it refuses nothing in a folder it has not read.
TableStore& Store()
{
    static const auto model = std::make_unique<SystemModel>();
    static TableStore store(*model);
    return store;
}

// The standard configuration reports everything a new customer has.
bool WriteReportConfig(const QString& path)
{
    ReportConfigRecord config = DefaultReportConfig();
    config.includeAllGroups = 1;
    return SaveReportConfigurationFile(Store(), QFile::encodeName(path).toStdString(), config, {}, {}) == 0;
}

// A reading taken by hand of every POD of every system, its tallies cleared afterwards, with
// the standard report and the regular prices.
bool WriteReadingSetup(const QString& path)
{
    ReadingSetupRecord setup;
    setup.allSystems = 1;
    setup.resetTallies = 1;
    setup.priceShiftId = 1;
    setup.SetPriceShiftName("REGULAR");
    setup.SetReportConfigName("Standard");
    setup.version = 1;
    return SaveReadingSetupFile(Store(), path, setup);
}

bool WriteBrands(const QString& path)
{
    std::vector<BrandRecord> brands;
    for (const char* name : kBrandNames) {
        BrandRecord r;
        r.id = int32_t(brands.size()) + 1;
        SetRecordText(r.name, name);
        brands.push_back(r);
    }
    return WriteRecords(path, brands);
}

bool WriteSizes(const QString& path)
{
    std::vector<SizeRecord> sizes;
    for (const Size& s : kSizes) {
        SizeRecord r;
        r.id = int32_t(sizes.size()) + 1;
        SetRecordText(r.name, s.name);
        r.size = s.millilitres;
        sizes.push_back(r);
    }
    return WriteRecords(path, sizes);
}

struct Starter {
    const char* fileName;
    bool (*write)(const QString& path);
};
const Starter kStarters[] = {
    {kStarterReportConfig, WriteReportConfig},
    {kStarterReadingSetup, WriteReadingSetup},
    {kStarterBrands, WriteBrands},
    {kStarterSizes, WriteSizes},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>/<starter file name>\n", argv[0]);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const QString name = QFileInfo(path).fileName();
    for (const Starter& starter : kStarters) {
        if (name != QLatin1String(starter.fileName))
            continue;
        if (!starter.write(path)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "%s: no starter file is named %s\n", argv[0], qPrintable(name));
    return 2;
}
