#pragma once
#include <QDateTime>
#include <QString>

// A TDateTime: days since 30 December 1899, the fraction is the time of day.
using TDateTime = double;

QDateTime ToQDateTime(TDateTime value);   // rounded to the whole millisecond
TDateTime FromQDateTime(const QDateTime& value);
TDateTime NowDateTime();
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
int DayOfWeekOld(TDateTime value); // 1 = Sunday .. 7 = Saturday, as the old library counted

// Formats with an old-library pattern: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s
// am/pm ampm "quoted" 'quoted'; mm right after h/hh is minutes. English names always.
QString FormatDateTime(const QString& pattern, TDateTime value);
// The U.S. short date and long time: "12/15/2026 7:08:00 AM".
QString UsDateTimeText(TDateTime value);
// The short date and long time of the default locale, without a time zone: how a date is shown
// to the user ("12/15/26 7:08:00 AM" in the U.S., "15.12.26 07:08:00" in Germany).
QString LocaleDateTimeText(TDateTime value);
// Reads "m/d/yyyy h:nn:ss AM", with or without seconds, AM/PM or time, two- or four-digit
// years, and ISO 8601. Returns false when the text is none of these.
bool ParseDateTimeLenient(const QString& text, TDateTime& out);
