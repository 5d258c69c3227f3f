#pragma once
// The report step after a reading: whether the setup's report is due by its configuration's
// period, the walk back through the period's earlier readings, and where its CSV file goes.
#include "platform/DateTime.h"
#include "reports/ReadingFiles.h"
#include "reports/ReportConfig.h"

#include <QString>
#include <vector>

constexpr double kDailyReportThreshold = 0.9895834;  // 23 h 45 min, rounded up
constexpr double kWeeklyReportThreshold = 6.9895834; // 6 days 23 h 45 min, rounded up
constexpr double kMonthlyReportThreshold = 25;

// printDay: the weekday for weekly reports (0 Sunday .. 6 Saturday); for monthly ones 0 the 1st,
// 1 the 15th, 2 the last day of the month, any other value any day.
bool ReportIsDue(int32_t printPeriod, int32_t printDay, TDateTime readingTime, TDateTime lastReportTime);

// The earlier readings of the period, newest first, from the header of this reading: each
// named by the one after it, as long as they share the setup's last report time. The walk ends
// on a missing file, a header cut short, a file met before, or a reading of an earlier report.
std::vector<QString> WalkBackReadings(const QString& dataDir, const QString& setupName, const QString& thisReading,
                                      const ReadingFileHeaderRecord& header, const ReadingSetupRecord& setup);

// The folder the CSV export writes into: the configuration's, or the data directory when that is
// empty or not an absolute path here (a folder from the older platform such as "C:\Reports").
QString ReportExportFolder(const ReportConfigRecord& config, const QString& dataDir, bool* fellBack = nullptr);
// <config name>(yyyy-mm-dd_hhnnss).csv
QString ReportCsvFileName(const QString& configName, TDateTime when);
