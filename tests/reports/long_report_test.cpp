#include "LongReport.h"
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Digest(const QByteArray& bytes)
{
    return QStringLiteral("%1 %2").arg(bytes.size()).arg(
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

// What the outputs of the long report were before they were written page by page, pinned by
// size and digest. Regenerate with CORVANE_UPDATE_GOLDEN=1 only for a change meant to alter them.
QString Reference()
{
    const QString golden = QStringLiteral(CORVANE_TEST_DATA) + "/reports/long_report.digests";
    QFile in(golden);
    return in.open(QIODevice::ReadOnly) ? QString::fromLatin1(in.readAll()) : QString();
}

void UpdateReference(const QString& text)
{
    if (!qEnvironmentVariableIsSet("CORVANE_UPDATE_GOLDEN"))
        return;
    QFile out(QStringLiteral(CORVANE_TEST_DATA) + "/reports/long_report.digests");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toLatin1());
}

TEST(LongReport, OutputsMatchTheReference)
{
    QTemporaryDir dir;
    longreport::Fixture f(dir.path());
    report::PreparedDocument doc;
    QString error;
    ASSERT_TRUE(f.printouts.Prepare(doc, longreport::FixedClock(), &error)) << error.toStdString();
    const QString outputs = QStringLiteral("pages %1\ncsv %2\nfrp %3\ntext %4\n")
                                .arg(doc.pages.size())
                                .arg(Digest(report::CsvFromPreparedReport(doc)), Digest(report::EncodePreparedReport(doc)),
                                     Digest(doc.text().toUtf8()));
    UpdateReference(outputs);
    EXPECT_EQ(outputs, Reference());
}

} // namespace
