/*
 * Generates reading files in memory and on disk. ReadingBytes encodes one header record followed
 * by one button record per system, POD and button of an Installation. WriteYear writes one such
 * file per day for 365 days into a folder and returns their paths. StatusKiB and ResidentKiB read
 * the process's memory figures from /proc.
 */
#pragma once
// A year of daily readings of one installation, as the report benchmarks read them.
#include "reports/ReadingFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// systems, PODs per system and buttons per POD; their product is the number of button records in
// each reading.
struct Installation {
    const char* title;
    int systems;
    int pods;
    int buttons;
};

// A line of the process's status in KiB: "VmRSS:" what is resident now, "VmHWM:" its peak.
inline long StatusKiB(const QByteArray& key)
{
    QFile status("/proc/self/status");
    // Returns 0 when the file cannot be opened, as off Linux, or when the key is absent.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

inline long ResidentKiB() { return StatusKiB("VmRSS:"); }

// One reading: every button of every POD, the last eighth of each POD's buttons cocktails made
// of the POD's first buttons.
inline QByteArray ReadingBytes(const Installation& inst, int day, TDateTime time, TDateTime previous)
{
    static const char* groups[] = {"Well", "Call", "Premium", "Top Shelf", "Beer", "Wine", "House", "Cocktails"};
    ReadingFileHeaderRecord h;
    h.readingTime = time;
    h.SetSetupName("Daily");
    h.setup.version = 1;
    h.setup.allSystems = 1;
    h.setup.lastReadingTime = previous;
    h.setup.SetPriceShiftName(day % 7 == 5 ? "HAPPY HOUR" : "REGULAR");
    // The product is taken in size_t, not int; the zero-filled buffer leaves every field not set
    // below at zero.
    const size_t count = size_t(inst.systems) * inst.pods * inst.buttons;
    QByteArray out(int(ReadingFileHeaderRecord::kSize + count * ReadingButtonRecord::kSize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    h.Encode(p);
    p += ReadingFileHeaderRecord::kSize;
    int record = 0;
    // With 256 buttons this is 224, so buttons 225 to 256 are cocktails; with 8 it is 7, so only
    // button 8 is.
    const int firstCocktail = inst.buttons - inst.buttons / 8;
    for (int s = 1; s <= inst.systems; ++s)
        for (int pod = 1; pod <= inst.pods; ++pod) {
            const int podFirst = record + 1;
            for (int b = 1; b <= inst.buttons; ++b, ++record, p += ReadingButtonRecord::kSize) {
                ReadingButtonRecord r;
                r.system = s;
                r.pod = pod;
                r.button = b;
                for (int k = 0; k < 3; ++k) {
                    r.pours[k] = (day * 7 + b * 3 + pod + k) % 50;
                    r.prices[k] = 4.0f + float(k) + float(b % 5);
                }
                if (b > firstCocktail) {
                    std::string name = "Cocktail ";
                    name += std::to_string(b - firstCocktail);
                    r.SetItemName(name);
                    r.SetButtonGroupName("Cocktails");
                    r.isCocktail = 1;
                    for (int i = 0; i < 3; ++i) {
                        // (b + i) % firstCocktail stays below firstCocktail, so each ingredient is
                        // one of the POD's plain brands: b 225 with 224 gives podFirst + 1, the
                        // POD's second button.
                        r.ingredientRecords[i] = podFirst + (b + i) % firstCocktail;
                        r.amounts[i][0] = 15.0f;
                    }
                } else {
                    std::string name = "Brand ";
                    name += std::to_string(b);
                    if (s > 1)
                        name += char('A' + s - 1);
                    r.SetItemName(name);
                    r.SetButtonGroupName(groups[b % 7]);
                    for (int k = 0; k < 3; ++k)
                        r.amounts[0][k] = 30.0f + 15.0f * float(k);
                    r.bottleSize = 750;
                    r.costPerUnit = 0.02f + 0.001f * float(b % 10);
                }
                r.Encode(p);
            }
        }
    return out;
}

inline std::vector<QString> WriteYear(const Installation& inst, const QString& dir)
{
    std::vector<QString> paths;
    const TDateTime start = EncodeDate(2025, 1, 1) + EncodeTime(4, 0, 0);
    for (int day = 0; day < 365; ++day) {
        TDateTime t = start + day;
        QString path = QDir(dir).filePath(ReadingFileName("Daily", t));
        QFile f(path);
        // Each reading's previous time is a day earlier, and 0 for the first; a failed open or
        // write ends the process with status 1.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ReadingBytes(inst, day, t, day ? t - 1 : 0)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        paths.push_back(path);
    }
    return paths;
}

} // namespace bench
