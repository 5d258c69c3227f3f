/*
 * Decides whether a setup's report is due after a reading, finds the earlier reading files that
 * report covers, and gives the folder and name of its CSV export. ReportIsDue measures the gap
 * since the last report in days of TDateTime and checks it against each period's threshold.
 * WalkBackReadings moves from one reading file to the one before it, using the lastReadingTime
 * kept in each header's embedded setup. Only the header bytes of each file are read, through a
 * ByteSource over an in-memory buffer.
 */
#include "reports/ReportAfterReading.h"
#include "reports/ReportFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <cstring>
#include <set>

bool ReportIsDue(int32_t printPeriod, int32_t printDay, TDateTime readingTime, TDateTime lastReportTime)
{
    // In days. Example for printDaily: a report at 18:10 and a reading at 18:00 the next day give
    // d ≈ 0.993, which is at least 0.9896, so the report is due.
    const double d = readingTime - lastReportTime;
    switch (printPeriod) {
    case printEveryReading: return true;
    case printDaily: return d >= kDailyReportThreshold;
    // printDay counts from 0, so DayOfWeekOld's result is shifted down by one before the two are
    // compared.
    case printWeekly: return DayOfWeekOld(readingTime) - 1 == printDay && d >= kWeeklyReportThreshold;
    case printMonthly: {
        // The calendar date of the stored local time, so that month ends follow leap years.
        const QDate date = ToQDateTime(readingTime).date();
        // Any printDay other than 0, 1 or 2 leaves day true, so only the 25-day gap decides. With
        // printDay 2 in a leap-year February, only the 29th matches.
        bool day = true;
        if (printDay == 0)
            day = date.day() == 1;
        else if (printDay == 1)
            day = date.day() == 15;
        else if (printDay == 2)
            day = date.day() == date.daysInMonth();
        return day && d >= kMonthlyReportThreshold;
    }
    default: return false;
    }
}

std::vector<QString> WalkBackReadings(const QString& dataDir, const QString& setupName, const QString& thisReading,
                                      const ReadingFileHeaderRecord& header, const ReadingSetupRecord& setup)
{
    std::vector<QString> out;
    // Zero means the setup has no earlier reading on record, so the walk finds nothing.
    if (setup.lastReadingTime == 0)
        return out;
    // Readings of one minute share a file name, so a file can name itself as its predecessor.
    std::set<QString> seen{QDir::cleanPath(thisReading)};
    // c is the header of the reading visited last; its setup's lastReadingTime names the file
    // before it.
    ReadingFileHeaderRecord c = header;
    for (;;) {
        const QString path =
            QDir::cleanPath(PathByExtension(dataDir, setupName + ReadingTimeSuffix(c.setup.lastReadingTime), "cvd"));
        // If the insert fails the path was already visited, and following it again would loop
        // forever.
        if (!seen.insert(path).second)
            break;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            break;
        // Only the header is needed, so the button records after it are not read.
        const QByteArray bytes = file.read(qint64(ReadingFileHeaderRecord::kSize));
        file.close();
        size_t pos = 0, headerBytes = 0;
        ReadingFileHeaderRecord next;
        // take is capped at what is left in the buffer. A short file therefore yields fewer bytes,
        // and the header reader reports it as cut.
        ByteSource source = [&bytes, &pos](uint8_t* buf, size_t n) {
            const size_t take = std::min(n, size_t(bytes.size()) - pos);
            std::memcpy(buf, bytes.constData() + pos, take);
            pos += take;
            return take;
        };
        // A header cut short would leave the times of the one before and walk in a circle.
        if (ReadReadingFileHeader(source, next, &headerBytes) != 0 || headerBytes == 0)
            break;
        c = next;
        // A different last report time means this file belongs to another report's period, so it
        // is left out.
        if (c.setup.lastReportTime != setup.lastReportTime)
            break;
        out.push_back(path);
        // Once this reading's predecessor is at or before the last report, that predecessor falls
        // outside the period. This file is kept, and the walk stops.
        if (!(c.setup.lastReadingTime > setup.lastReportTime))
            break;
    }
    return out;
}

QString ReportExportFolder(const ReportConfigRecord& config, const QString& dataDir, bool* fellBack)
{
    // An empty result means the configured folder is unusable; the caller learns this through
    // fellBack.
    QString dir = UsableExportDirectory(config);
    if (fellBack)
        *fellBack = dir.isEmpty();
    return dir.isEmpty() ? dataDir : dir;
}

QString ReportCsvFileName(const QString& configName, TDateTime when)
{
    // The name carries seconds, unlike reading file names, so exports made a second apart get
    // different names.
    return configName + FormatDateTime("(yyyy-mm-dd_hhnnss)", when) + ".csv";
}
