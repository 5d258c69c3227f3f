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
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
