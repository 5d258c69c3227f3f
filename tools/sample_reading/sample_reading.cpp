// Writes corvane_sample_data.cvd: one reading of a small bar with invented brands, cocktails
// and button groups, so that a report can be previewed before any reading was taken.
#include "reports/ReadingFiles.h"

#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Pours and prices are per pour size; bottleSize is in millilitres, and 0 marks an item with no
// bottle.
struct Brand {
    const char* name;
    const char* group;
    int pours[3];
    float prices[3];
    float bottleCost;
    float bottleSize;
};

struct Cocktail {
    const char* name;
    int pours[3];
    float prices[3];
    // The index is 0-based into the POD's brand list. For example, {3, 44.3f} in Harbor Margarita
    // is Silvermere Tequila.
    std::vector<std::pair<int, float>> ingredients; // brand index on the POD, ml per pour
};

// Millilitres of each of the three pour sizes, copied into every brand record.
const float kPour[3] = {29.5f, 44.3f, 59.1f};

const std::vector<Brand> kFrontBar = {
    {"Kestrel Gin", "Well", {212, 40, 9}, {4.00f, 5.50f, 7.00f}, 11.50f, 1000},
    {"Talon Vodka", "Well", {305, 61, 14}, {4.00f, 5.50f, 7.00f}, 10.75f, 1000},
    {"Orrin Dark Rum", "Well", {148, 22, 5}, {4.00f, 5.50f, 7.00f}, 12.25f, 1000},
    {"Silvermere Tequila", "Call", {131, 30, 11}, {5.50f, 7.50f, 9.50f}, 21.00f, 750},
    {"Brackwater Bourbon", "Call", {119, 44, 17}, {6.00f, 8.00f, 10.00f}, 24.50f, 750},
    {"Harrow Isle Scotch", "Premium", {57, 31, 12}, {8.50f, 11.00f, 14.00f}, 39.00f, 750},
    {"Finch Orange Liqueur", "Call", {64, 3, 0}, {5.00f, 6.50f, 8.00f}, 16.00f, 750},
    {"Corvid Coffee Liqueur", "Call", {42, 6, 1}, {5.00f, 6.50f, 8.00f}, 18.50f, 750},
};

const std::vector<Cocktail> kFrontCocktails = {
    {"Harbor Margarita", {96, 0, 0}, {9.00f, 0, 0}, {{3, 44.3f}, {6, 14.8f}}},
    {"Night Heron", {51, 0, 0}, {10.00f, 0, 0}, {{1, 29.5f}, {7, 22.1f}}},
    {"Lantern Punch", {38, 0, 0}, {11.00f, 0, 0}, {{0, 14.8f}, {1, 14.8f}, {2, 14.8f}}},
};

const std::vector<Brand> kBackBar = {
    {"Kestrel Gin", "Well", {88, 12, 2}, {4.00f, 5.50f, 7.00f}, 11.50f, 1000},
    {"Talon Vodka", "Well", {120, 19, 6}, {4.00f, 5.50f, 7.00f}, 10.75f, 1000},
    {"Brackwater Bourbon", "Call", {71, 25, 9}, {6.00f, 8.00f, 10.00f}, 24.50f, 750},
    {"Harrow Isle Scotch", "Premium", {33, 18, 7}, {8.50f, 11.00f, 14.00f}, 39.00f, 750},
    {"Pump #5", "None", {4, 0, 0}, {0, 0, 0}, 0, 0},
};

const std::vector<Cocktail> kBackCocktails = {
    {"Old Quarry", {27, 0, 0}, {9.50f, 0, 0}, {{2, 59.1f}}},
};

void AddPod(std::vector<ReadingButtonRecord>& out, int pod, const std::vector<Brand>& brands,
            const std::vector<Cocktail>& cocktails)
{
    // The first POD written starts at 1. The front bar's 8 brands and 3 cocktails make 11 records,
    // so the back bar's first brand is record 12.
    const int first = int(out.size()) + 1; // record number of the POD's first brand
    int button = 1;
    for (const Brand& b : brands) {
        ReadingButtonRecord r;
        r.SetItemName(b.name);
        r.SetButtonGroupName(b.group);
        r.system = 1;
        r.pod = pod;
        // Buttons restart at 1 on each POD, brands before cocktails, so the front bar's cocktails
        // are buttons 9 to 11.
        r.button = button++;
        for (int k = 0; k < 3; ++k) {
            r.pours[k] = b.pours[k];
            r.prices[k] = b.prices[k];
            r.amounts[0][k] = kPour[k];
        }
        r.bottleSize = b.bottleSize;
        // Cost per millilitre, for example 11.50 / 1000 = 0.0115 for Kestrel Gin. The guard keeps
        // the no-bottle pump from dividing by zero.
        r.costPerUnit = b.bottleSize > 0 ? b.bottleCost / b.bottleSize : 0;
        out.push_back(r);
    }
    for (const Cocktail& c : cocktails) {
        ReadingButtonRecord r;
        r.SetItemName(c.name);
        r.SetButtonGroupName("Cocktails");
        r.system = 1;
        r.pod = pod;
        r.button = button++;
        r.isCocktail = 1;
        for (int k = 0; k < 3; ++k) {
            r.pours[k] = c.pours[k];
            r.prices[k] = c.prices[k];
        }
        // At most five ingredients are stored, each with its amount in the first column only.
        // Margarita's tequila becomes record 1 + 3 = 4.
        for (size_t i = 0; i < c.ingredients.size() && i < 5; ++i) {
            r.ingredientRecords[i] = first + c.ingredients[i].first;
            r.amounts[i][0] = c.ingredients[i].second;
        }
        out.push_back(r);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    ReadingFileHeaderRecord header;
    header.readingTime = EncodeDate(2026, 1, 10) + EncodeTime(2, 30, 0);
    header.status = 0;
    header.SetSetupName("Sample");
    header.setup.version = 1;
    header.setup.days[4] = 1;
    header.setup.startTime = 2 + 100 * 30;
    header.setup.priceShiftId = 1;
    header.setup.SetPriceShiftName("REGULAR");
    header.setup.SetReportConfigName("Standard");
    // The previous reading is set seven days before readingTime.
    header.setup.lastReadingTime = EncodeDate(2026, 1, 3) + EncodeTime(2, 30, 0);
    header.setup.systems[0] = 1;
    header.setup.pods[0][1] = 1;
    header.setup.pods[0][2] = 1;

    std::vector<ReadingButtonRecord> records;
    AddPod(records, 2, kFrontBar, kFrontCocktails);
    AddPod(records, 3, kBackBar, kBackCocktails);

    // The file is the header followed directly by the records in POD order, with no padding
    // between them.
    std::vector<uint8_t> bytes(ReadingFileHeaderRecord::kSize + records.size() * ReadingButtonRecord::kSize);
    header.Encode(bytes.data());
    for (size_t i = 0; i < records.size(); ++i)
        records[i].Encode(bytes.data() + ReadingFileHeaderRecord::kSize + i * ReadingButtonRecord::kSize);

    QFile file(QString::fromLocal8Bit(argv[1]));
    // A short write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
