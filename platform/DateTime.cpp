/*
 * Converts TDateTime day counts to and from QDate and QTime, and formats and parses them as text.
 * SplitDateTime and JoinDateTime read the integer part as days from kEpoch and the absolute
 * fraction as the time of day, so -1.25 is the day before the epoch at 06:00. FormatDateTime walks
 * an old-library pattern run by run, and LocaleDateTimeText uses the default locale's formats
 * instead. ParseDateTimeLenient accepts a U.S. form or ISO 8601 and stores the wall-clock date and
 * time it reads.
 */
#include "platform/DateTime.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {
// Constant-initialised, so that date-times computed during static initialisation are right too.
constexpr QDate kEpoch = QDate::fromJulianDay(2415019); // 30 December 1899
const char* kMonthLong[] = {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"};
const char* kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Zero-pads on the left to w digits and keeps longer numbers whole: Pad(7, 2) gives "07",
// Pad(2026, 2) gives "2026".
QString Pad(int v, int w) { return QString::number(v).rightJustified(w, '0'); }
} // namespace

// Date and time of day without any time zone: a stored value is wall-clock time, and a
// local QDateTime would move a time inside a daylight-saving gap.
static void SplitDateTime(TDateTime value, QDate& date, QTime& time)
{
    // A value from a damaged file may be no day at all: it gives no date rather than a count
    // of days that does not fit.
    if (!(std::fabs(value) < 1e15)) {
        date = QDate();
        time = QTime(0, 0);
        return;
    }
    // The old library keeps the time of day as the absolute fraction, also before the epoch.
    double days = std::trunc(value);
    double frac = std::fabs(value - days);
    // Rounding can reach a whole day: a fraction of 0.9999999999 gives 86400000 ms. That spills
    // into the next day away from the epoch, so the time stays within 0..86399999 ms.
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        days += value < 0 ? -1 : 1;
    }
    date = kEpoch.addDays(qint64(days));
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

static TDateTime JoinDateTime(const QDate& date, const QTime& time)
{
    double days = double(kEpoch.daysTo(date));
    double frac = time.msecsSinceStartOfDay() / 86400000.0;
    // Subtracting below the epoch mirrors SplitDateTime's absolute fraction: 18:00 on the day
    // before the epoch is -1 - 0.75 = -1.75, which splits back to the same day and time.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime ToQDateTime(TDateTime value)
{
    QDate d;
    QTime t;
    SplitDateTime(value, d, t);
    return QDateTime(d, t);
}

TDateTime FromQDateTime(const QDateTime& value) { return JoinDateTime(value.date(), value.time()); }

TDateTime NowDateTime() { return FromQDateTime(QDateTime::currentDateTime()); }
TDateTime EncodeDate(int y, int m, int d) { return double(kEpoch.daysTo(QDate(y, m, d))); }
TDateTime EncodeTime(int h, int n, int s, int ms) { return (((h * 60 + n) * 60 + s) * 1000 + ms) / 86400000.0; }

int DayOfWeekOld(TDateTime value)
{
    QDate d;
    QTime t;
    SplitDateTime(value, d, t);
    // Qt numbers Monday 1 to Sunday 7. % 7 + 1 turns Sunday 7 into 1, Monday 1 into 2 and Saturday
    // 6 into 7.
    return d.dayOfWeek() % 7 + 1;
}

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    QDate d;
    QTime t;
    SplitDateTime(value, d, t);
    QString out;
    // Set by an h run and kept across ':' and ' ', so in "h:mm" the m run prints minutes. y, m and
    // d runs and any other unquoted literal clear it.
    bool lastWasHour = false;
    const int n = int(pattern.size());
    auto starts = [&](int i, const char* s) { return pattern.mid(i, int(strlen(s))).compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    // A marker anywhere in the pattern makes every h run 12-hour, also one written before the
    // marker.
    bool hasAmPm = pattern.contains("am/pm", Qt::CaseInsensitive) || pattern.contains("ampm", Qt::CaseInsensitive);
    for (int i = 0; i < n;) {
        QChar c = pattern[i].toLower();
        if (pattern[i] == '"' || pattern[i] == '\'') {
            int j = pattern.indexOf(pattern[i], i + 1);
            if (j < 0) j = n;
            out += pattern.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        auto run = [&](QChar ch) { int j = i; while (j < n && pattern[j].toLower() == ch) ++j; return j - i; };
        if (starts(i, "am/pm")) { out += t.hour() < 12 ? "AM" : "PM"; i += 5; continue; }
        if (starts(i, "ampm")) { out += t.hour() < 12 ? "AM" : "PM"; i += 4; continue; }
        if (c == 'y') { int k = run('y'); out += k <= 2 ? Pad(d.year() % 100, 2) : Pad(d.year(), 4); i += k; lastWasHour = false; continue; }
        if (c == 'm') {
            int k = run('m');
            // Only a run of one or two m right after an hour means minutes; "h:mmm" still gives
            // the month's short name.
            if (lastWasHour && k <= 2) out += k == 2 ? Pad(t.minute(), 2) : QString::number(t.minute());
            else if (k >= 4) out += d.isValid() ? kMonthLong[d.month() - 1] : ""; // no date, no name
            else if (k == 3) out += d.isValid() ? kMonthShort[d.month() - 1] : "";
            else out += k == 2 ? Pad(d.month(), 2) : QString::number(d.month());
            i += k; lastWasHour = false; continue;
        }
        if (c == 'd') {
            // % 7 maps Qt's Monday 1..Sunday 7 to 1..6 and 0, the indexes of kDayLong and
            // kDayShort, which start at Sunday.
            int k = run('d'); int dow = d.dayOfWeek() % 7;
            if (k >= 4) out += d.isValid() ? kDayLong[dow] : ""; else if (k == 3) out += d.isValid() ? kDayShort[dow] : "";
            else out += k == 2 ? Pad(d.day(), 2) : QString::number(d.day());
            i += k; lastWasHour = false; continue;
        }
        if (c == 'h') {
            int k = run('h'); int h = t.hour();
            // For example hour 0 shows as 12 and hour 13 as 1.
            if (hasAmPm) { h %= 12; if (h == 0) h = 12; }
            out += k >= 2 ? Pad(h, 2) : QString::number(h);
            i += k; lastWasHour = true; continue;
        }
        if (c == 'n') { int k = run('n'); out += k >= 2 ? Pad(t.minute(), 2) : QString::number(t.minute()); i += k; continue; }
        if (c == 's') { int k = run('s'); out += k >= 2 ? Pad(t.second(), 2) : QString::number(t.second()); i += k; continue; }
        if (c == 'z') { int k = run('z'); out += k >= 3 ? Pad(t.msec(), 3) : QString::number(t.msec()); i += k; continue; }
        if (c != ':' && c != ' ') lastWasHour = false;
        out += pattern[i];
        ++i;
    }
    return out;
}

QString UsDateTimeText(TDateTime value) { return FormatDateTime("m/d/yyyy h:nn:ss am/pm", value); }

QString LocaleDateTimeText(TDateTime value)
{
    const QLocale locale;
    // The stamps hold no time zone: the zone letters of the long time format are left out.
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    QString time;
    bool quoted = false;
    // Quote marks are kept and toggle quoting, so literal text inside quotes keeps its letters.
    // simplified() then removes the space a dropped zone letter leaves at the end.
    for (QChar c : longTime) {
        if (c == '\'')
            quoted = !quoted;
        if (quoted || c != 't')
            time += c;
    }
    const QDateTime at = ToQDateTime(value);
    return locale.toString(at.date(), QLocale::ShortFormat) + ' ' + locale.toString(at.time(), time.simplified());
}

bool ParseDateTimeLenient(const QString& text, TDateTime& out)
{
    QString s = text.trimmed();
    static const QRegularExpression us(
        R"(^(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?$)");
    auto m = us.match(s);
    if (m.hasMatch()) {
        int mon = m.captured(1).toInt(), day = m.captured(2).toInt(), year = m.captured(3).toInt();
        // Two-digit years pivot at 50: "49" is 2049 and "50" is 1950.
        if (m.captured(3).size() == 2) year += year < 50 ? 2000 : 1900;
        // Absent time groups read as 0, so "12/15/2026" is midnight.
        int h = m.captured(4).toInt(), n = m.captured(5).toInt(), sec = m.captured(6).toInt();
        QString ap = m.captured(7).toUpper();
        if (!ap.isEmpty()) {
            // With AM or PM the hour must be 1..12: 12 AM becomes 0 and 1 PM becomes 13.
            if (h < 1 || h > 12) return false;
            if (ap == "AM" && h == 12) h = 0;
            else if (ap == "PM" && h != 12) h += 12;
        }
        QDate d(year, mon, day);
        // An impossible day such as 2/30/2026, or an hour above 23, is refused rather than rolled
        // over.
        if (!d.isValid() || h > 23 || n > 59 || sec > 59) return false;
        out = JoinDateTime(d, QTime(h, n, sec));
        return true;
    }
    // Text with a zone offset keeps its own date and time: only date() and time() are stored,
    // without conversion to any other zone.
    QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    if (!iso.isValid()) {
        QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid()) return false;
        // A date alone is midnight. The UTC spec keeps that midnight out of any local
        // daylight-saving gap.
        iso = QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    out = JoinDateTime(iso.date(), iso.time());
    return true;
}
