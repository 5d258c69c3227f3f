#pragma once
// Builds small reading files and reading setups for the tests: current and older headers,
// chains of readings of one setup, and files cut short.
#include "reports/ReadingFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace readinggen {

// The pours, prices and amounts of the three pour sizes, in size order.
using Sizes = std::array<int32_t, 3>;
using SizePrices = std::array<float, 3>;
using SizeAmounts = std::array<float, 3>;

inline ReadingButtonRecord Button(int system, int pod, int button, const std::string& name, const std::string& group,
                                  const Sizes& pours, const SizePrices& prices)
{
    ReadingButtonRecord r;
    r.SetItemName(name);
    r.SetButtonGroupName(group);
    r.system = system;
    r.pod = pod;
    r.button = button;
    for (int k = 0; k < 3; ++k) {
        r.pours[k] = pours[size_t(k)];
        r.prices[k] = prices[size_t(k)];
    }
    return r;
}

inline ReadingButtonRecord Brand(int system, int pod, int button, const std::string& name, const std::string& group,
                                 const Sizes& pours, const SizePrices& prices, const SizeAmounts& amounts,
                                 float costPerUnit, float bottleSize = 750)
{
    ReadingButtonRecord r = Button(system, pod, button, name, group, pours, prices);
    for (int k = 0; k < 3; ++k)
        r.amounts[0][k] = amounts[size_t(k)];
    r.costPerUnit = costPerUnit;
    r.bottleSize = bottleSize;
    return r;
}

// A brand that pours only its first size.
inline ReadingButtonRecord Brand(int system, int pod, int button, const std::string& name, const std::string& group,
                                 int pours1, float price1, float amount1, float costPerUnit, float bottleSize = 750)
{
    return Brand(system, pod, button, name, group, {pours1, 0, 0}, {price1, 0, 0}, {amount1, 0, 0}, costPerUnit,
                 bottleSize);
}

// ingredients: (record number in the file, ml per pour of each size)
inline ReadingButtonRecord Cocktail(int system, int pod, int button, const std::string& name, const std::string& group,
                                    const Sizes& pours, const SizePrices& prices,
                                    std::vector<std::pair<int, SizeAmounts>> ingredients)
{
    ReadingButtonRecord r = Button(system, pod, button, name, group, pours, prices);
    r.isCocktail = 1;
    for (size_t i = 0; i < ingredients.size() && i < 5; ++i) {
        r.ingredientRecords[i] = ingredients[i].first;
        for (int k = 0; k < 3; ++k)
            r.amounts[i][k] = ingredients[i].second[size_t(k)];
    }
    return r;
}

// A cocktail that pours only its first size: (record number, ml per pour of size 1).
inline ReadingButtonRecord Cocktail(int system, int pod, int button, const std::string& name, const std::string& group,
                                    int pours1, float price1, std::vector<std::pair<int, float>> ingredients)
{
    std::vector<std::pair<int, SizeAmounts>> sized;
    for (const auto& [record, amount1] : ingredients)
        sized.push_back({record, {amount1, 0, 0}});
    return Cocktail(system, pod, button, name, group, {pours1, 0, 0}, {price1, 0, 0}, std::move(sized));
}

struct Reading {
    TDateTime readingTime = 0;
    TDateTime lastReadingTime = 0;
    std::string setupName = "Nightly";
    std::string priceShift = "REGULAR";
    int32_t status = 0;
    bool olderSetup = false; // embed the 1,303-byte setup of the older layout
    std::vector<ReadingButtonRecord> records;
};

inline QByteArray Bytes(const Reading& reading)
{
    ReadingFileHeaderRecord h;
    h.readingTime = reading.readingTime;
    h.status = reading.status;
    h.SetSetupName(reading.setupName);
    h.setup.version = 1;
    h.setup.lastReadingTime = reading.lastReadingTime;
    h.setup.SetPriceShiftName(reading.priceShift);
    h.setup.allSystems = 1;
    QByteArray out(int(ReadingFileHeaderRecord::kSize), '\0');
    h.Encode(reinterpret_cast<uint8_t*>(out.data()));
    if (reading.olderSetup) {
        // Version 0, and the tail of eight systems and their PODs instead of twenty-six.
        std::memset(out.data() + ReadingFileHeaderRecord::kOwnSize + 1154, 0, 4);
        out.truncate(int(ReadingFileHeaderRecord::kOwnSize + ReadingSetupRecord::kOldSize));
    }
    for (const ReadingButtonRecord& r : reading.records) {
        uint8_t b[ReadingButtonRecord::kSize];
        r.Encode(b);
        out.append(reinterpret_cast<const char*>(b), int(sizeof b));
    }
    return out;
}

inline QString Write(const QString& dir, const QString& fileName, const QByteArray& bytes)
{
    QString path = QDir(dir).filePath(fileName);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

inline QString Write(const QString& dir, const Reading& reading)
{
    return Write(dir, ReadingFileName(QString::fromStdString(reading.setupName), reading.readingTime), Bytes(reading));
}

// Readings of one setup taken at the given times, each pointing back at the one before.
inline std::vector<Reading> Chain(const std::vector<TDateTime>& times, const Reading& like)
{
    std::vector<Reading> out;
    TDateTime previous = 0;
    for (TDateTime t : times) {
        Reading r = like;
        r.readingTime = t;
        r.lastReadingTime = previous;
        previous = t;
        out.push_back(r);
    }
    return out;
}

} // namespace readinggen
