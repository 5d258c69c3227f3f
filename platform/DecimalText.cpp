/*
 * Turns text typed into a setup cell into a number checked against the cell's DecimalRange, and
 * words the message when it is refused. ParseRangedDecimal runs the strict ParsePlainDecimal, then
 * KeepInRange, which rounds or cuts to the cell's places before testing the bounds. The bounds
 * test therefore sees the value the cell will show.
 */
#include "platform/DecimalText.h"

#include <cmath>

std::optional<double> ParsePlainDecimal(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype at = t.startsWith(u'-') ? 1 : 0;
    int digits = 0, points = 0;
    for (; at < t.size(); ++at) {
        const QChar c = t[at];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    // A lone "-" or "." passes the character loop but has no digit.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

RangedDecimal KeepInRange(double typed, const DecimalRange& range)
{
    RangedDecimal out;
    if (!std::isfinite(typed))
        return out;
    // The field keeps what the cell shows: the number written out to its places, read back.
    const double kept = range.cuts ? std::trunc(typed) : QString::number(typed, 'f', range.decimals).toDouble();
    out.value = kept + 0.0; // no "-0.00"
    // A typed -0.001 in a range from 0 keeps 0 yet is refused by the typed < 0 test.
    out.fault = kept < range.min || kept > range.max || (range.min >= 0 && typed < 0) ? RangedDecimal::Fault::outOfRange
                                                                                       : RangedDecimal::Fault::none;
    return out;
}

RangedDecimal ParseRangedDecimal(const QString& text, const DecimalRange& range)
{
    const std::optional<double> typed = ParsePlainDecimal(text);
    return typed ? KeepInRange(*typed, range) : RangedDecimal{};
}

QString RangeWords(const DecimalRange& range)
{
    return QStringLiteral("between %1 and %2")
        .arg(QString::number(range.min, 'f', range.decimals), QString::number(range.max, 'f', range.decimals));
}

QString RefusedNumberText(const RangedDecimal& refused, const DecimalRange& range)
{
    if (refused.fault == RangedDecimal::Fault::outOfRange)
        return "The value entered must be " + RangeWords(range) + ".";
    return QStringLiteral("The value entered is not a valid number.");
}
