#pragma once
// A report of several hundred pages for the tests of the report's outputs: eighty daily readings
// of two PODs, listed by "Button #" reading by reading and in the grand total, in both printouts,
// with names that the CSV must quote and a CP1252 letter. The clock is fixed and the text
// measured by estimate, so that the pages are the same on every machine.
#include "ReadingFileGen.h"
#include "reports/ReportPrintouts.h"
#include "store/SystemModel.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace longreport {

constexpr int kReadings = 80;
constexpr int kButtons = 90; // per POD

inline std::vector<QString> WriteReadings(const QString& dir)
{
    const TDateTime first = EncodeDate(2025, 1, 1) + EncodeTime(4, 0, 0);
    std::vector<QString> paths;
    for (int day = 0; day < kReadings; ++day) {
        readinggen::Reading r;
        r.setupName = "Daily";
        r.readingTime = first + day;
        r.lastReadingTime = day ? first + day - 1 : 0;
        r.priceShift = day % 7 == 5 ? "HAPPY HOUR" : "REGULAR";
        for (int pod = 1; pod <= 2; ++pod)
            for (int b = 1; b <= kButtons; ++b) {
                std::string name = "Brand " + std::to_string(b);
                if (b % 17 == 0)
                    name = "Gin, \"Old Tom\" " + std::to_string(b);
                else if (b % 13 == 0)
                    name = "Caf\xE9 Liqueur " + std::to_string(b);
                const int pours = (day * 7 + b * 3 + pod) % 40;
                if (b > kButtons - 8) {
                    r.records.push_back(readinggen::Cocktail(1, pod, b, "Cocktail " + std::to_string(b), "Cocktails",
                                                             pours, 8.5f, {{(pod - 1) * kButtons + 1, 15}}));
                } else {
                    ReadingButtonRecord brand = readinggen::Brand(1, pod, b, name, b % 2 ? "Well" : "Call", pours,
                                                                  4.0f + float(b % 5), 30, 0.02f + 0.001f * float(b % 10));
                    brand.pours[1] = pours / 3;
                    brand.prices[1] = 6.5f;
                    brand.amounts[0][1] = 45;
                    r.records.push_back(brand);
                }
            }
        paths.push_back(readinggen::Write(dir, r));
    }
    return paths;
}

inline ReportConfigRecord Config()
{
    ReportConfigRecord c = DefaultReportConfig();
    c.includeAllGroups = 1;
    c.sortBy = sortByButton;
    c.subtotalByReading = 1;
    c.readingShowItems = 1;
    c.grandTotal = 1;
    c.grandTotalShowItems = 1;
    c.bottleUsage = 1;
    c.bottleUsageByReading = 1;
    c.bottleUsageGrandTotal = 1;
    return c;
}

inline report::PrepareOptions FixedClock()
{
    report::PrepareOptions o;
    o.now = [] { return EncodeDate(2025, 3, 22) + EncodeTime(6, 15, 0); };
    return o;
}

// The report built over the readings and its printouts assembled, ready to prepare.
struct Fixture {
    ReportGroups groups;
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    ReportData data;
    ReportPrintouts printouts{data};

    explicit Fixture(const QString& dir)
    {
        ReportSources sources;
        sources.reportGroups = &groups;
        sources.activeSystems = model->systems;
        sources.now = EncodeDate(2025, 3, 22);
        PrepareReportData(data, Config(), sources, WriteReadings(dir), QString());
        printouts.version = QStringLiteral("1.7.0.9 (build 9)");
        printouts.customerName = QStringLiteral("Harbour Lights");
        printouts.activeSystems = model->systems;
        printouts.numberOfCCPs = 1;
        printouts.AssembleCompositeReport();
    }
};

} // namespace longreport
