/*
 * Keeps the figures of the current stage and lets Step and Poll call the subclass's Serve at most
 * once per interval, the clock being restarted on each due look; each returns whether the work may
 * go on.
 */
#include "platform/Progress.h"

#include <QLocale>

Progress::Progress() { sinceServed_.start(); }

void Progress::Begin(const QString& what, const QString& unit, qint64 total)
{
    what_ = what;
    unit_ = unit;
    done_ = 0;
    total_ = total;
}

bool Progress::Step(qint64 done)
{
    done_ = done;
    return Poll();
}

bool Progress::Poll()
{
    if (Due())
        Serve();
    return !Cancelled();
}

bool Progress::Due()
{
    if (sinceServed_.elapsed() < intervalMs_)
        return false;
    sinceServed_.restart();
    return true;
}

QString Progress::Figures() const
{
    // The figures use English digit grouping, so 1234 reads "1,234" whatever the user's locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString text = unit_ + QLatin1Char(' ') + english.toString(done_);
    if (total_ >= 0)
        text += QStringLiteral(" of ") + english.toString(total_);
    return text;
}

QString CancelledText() { return QStringLiteral("Cancelled."); }
