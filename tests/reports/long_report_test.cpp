#include "LongReport.h"
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Digest(const QByteArray& bytes)
{
    return QStringLiteral("%1 %2").arg(bytes.size()).arg(
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the outputs of the long report were when every page was held until the end, pinned by
// size and digest. Regenerate with CORVANE_UPDATE_GOLDEN=1 only for a change meant to alter them.
QString Reference()
{
    return QString::fromLatin1(ReadFile(QStringLiteral(CORVANE_TEST_DATA) + "/reports/long_report.digests"));
}

void UpdateReference(const QString& text)
{
    if (!qEnvironmentVariableIsSet("CORVANE_UPDATE_GOLDEN"))
        return;
    QFile out(QStringLiteral(CORVANE_TEST_DATA) + "/reports/long_report.digests");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toLatin1());
}

// The text of the pages as they pass, as PreparedDocument::text() gives it.
class TextSink final : public report::PageSink {
public:
    QString text;
    int pages = 0;
    bool addPage(report::PreparedPage&& page, QString*) override
    {
        text += QStringLiteral("=== page %1 ===\n").arg(++pages) + report::PageText(page);
        return true;
    }
};

QString Outputs(int pages, const QByteArray& csv, const QByteArray& frp, const QString& text)
{
    return QStringLiteral("pages %1\ncsv %2\nfrp %3\ntext %4\n")
        .arg(pages)
        .arg(Digest(csv), Digest(frp), Digest(text.toUtf8()));
}

class LongReport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    longreport::Fixture f{dir.path()};
    report::PrepareOptions options = longreport::FixedClock();
    report::PageProducer produce = f.printouts.Producer(options);
};

TEST_F(LongReport, EveryWayToTheOutputsGivesTheReferenceBytes)
{
    report::PreparedDocument doc;
    QString error;
    ASSERT_TRUE(f.printouts.Prepare(doc, options, &error)) << error.toStdString();
    const QString whole = Outputs(int(doc.pages.size()), report::CsvFromPreparedReport(doc),
                                  report::EncodePreparedReport(doc), doc.text());
    UpdateReference(whole);
    EXPECT_EQ(whole, Reference());

    // Straight from the run into the files, a page at a time.
    const QString csvPath = dir.filePath("Daily.csv"), frpPath = dir.filePath("Daily.frp");
    ASSERT_TRUE(report::ExportCsvFile(csvPath.toStdString(), produce, &error)) << error.toStdString();
    ASSERT_TRUE(report::SavePreparedReport(frpPath.toStdString(), produce, &error)) << error.toStdString();
    TextSink text;
    ASSERT_TRUE(f.printouts.Prepare(text, options, &error));
    EXPECT_EQ(Outputs(text.pages, ReadFile(csvPath), ReadFile(frpPath), text.text), Reference());

    // Kept encoded, in memory and in a temporary file, and copied out again.
    for (const bool inFile : {false, true}) {
        report::PreparedPages kept(dir.path().toStdString());
        if (inFile)
            kept.setMemoryLimit(64 * 1024);
        ASSERT_TRUE(f.printouts.Prepare(kept, options, &error)) << error.toStdString();
        EXPECT_EQ(kept.inFile(), inFile);
        TextSink keptText;
        ASSERT_TRUE(report::CopyPages(kept, keptText, &error));
        ASSERT_TRUE(report::ExportCsvFile(csvPath.toStdString(), report::ProducerOf(kept), &error));
        ASSERT_TRUE(report::SavePreparedReport(frpPath.toStdString(), report::ProducerOf(kept), &error));
        EXPECT_EQ(Outputs(kept.pageCount(), ReadFile(csvPath), ReadFile(frpPath), keptText.text), Reference())
            << (inFile ? "in a file" : "in memory");
        // The file has no name: the folder holds what it held before.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".corvane").size(), 0);
    }

    // What was saved while the pages came loads as the document it was made from.
    report::PreparedDocument loaded;
    ASSERT_TRUE(report::LoadPreparedReport(frpPath.toStdString(), loaded, &error)) << error.toStdString();
    EXPECT_TRUE(loaded == doc);
}

// The exports let each page go once it is written: however long the report, a few pages exist
// at once, where holding the document keeps every one of them.
TEST_F(LongReport, TheExportsHoldAFewPagesAtOnce)
{
    QString error;
    const int before = report::LivePageCount::now();
    auto peakDuring = [&](const std::function<bool()>& run) {
        report::LivePageCount::resetPeak();
        EXPECT_TRUE(run()) << error.toStdString();
        return report::LivePageCount::peak() - before;
    };
    EXPECT_LE(peakDuring([&] { return report::ExportCsvFile(dir.filePath("a.csv").toStdString(), produce, &error); }), 3);
    EXPECT_LE(peakDuring([&] { return report::SavePreparedReport(dir.filePath("a.frp").toStdString(), produce, &error); }), 3);
    report::PreparedPages kept(dir.path().toStdString());
    kept.setMemoryLimit(64 * 1024);
    EXPECT_LE(peakDuring([&] { return f.printouts.Prepare(kept, options, &error); }), 3);
    EXPECT_LE(peakDuring([&] { return report::ExportCsvFile(dir.filePath("b.csv").toStdString(), report::ProducerOf(kept), &error); }), 3);

    report::PreparedDocument doc;
    EXPECT_GT(peakDuring([&] { return f.printouts.Prepare(doc, options, &error); }), 500);
}

// Left at its default, a store keeps 8 MB of pages in memory and the rest in its file, so that
// a year's preview holds a bounded number of pages however long the report.
TEST(PreparedPagesDefault, KeepsEightMegabytesOfPagesInMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    report::PreparedPages kept(dir.path().toStdString());
    QString error;
    ASSERT_TRUE(kept.begin({{QStringLiteral("Pages"), 1}}, &error));
    // A page of one line of 64 KiB: a few bytes more than that when kept.
    constexpr int kPageText = 64 * 1024;
    int inMemory = 0;
    while (!kept.inFile() && inMemory < 1000) {
        report::PreparedPage page;
        report::PreparedItem line;
        line.text = QString(kPageText, QChar('x'));
        page.items.push_back(line);
        ASSERT_TRUE(kept.addPage(std::move(page), &error)) << error.toStdString();
        if (!kept.inFile())
            ++inMemory;
    }
    EXPECT_TRUE(kept.inFile()) << "1000 pages of 64 KiB stayed in memory";
    EXPECT_LE(inMemory, (8 << 20) / kPageText);
    EXPECT_GE(inMemory, (8 << 20) / kPageText - 8);
}

TEST_F(LongReport, PagesThatCannotBeKeptFailTheRunAndLeaveTheOldFile)
{
    // A folder that is a file: the temporary file cannot be made there, root or not.
    const QString notAFolder = dir.filePath("not a folder");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    report::PreparedPages kept(notAFolder.toStdString());
    kept.setMemoryLimit(64 * 1024);
    QString error;
    EXPECT_FALSE(f.printouts.Prepare(kept, options, &error));
    EXPECT_TRUE(error.contains("could not be kept in a temporary file")) << error.toStdString();
    EXPECT_TRUE(error.contains(notAFolder)) << error.toStdString();

    // A run that fails part way leaves the file it was to replace as it was.
    const QString csv = dir.filePath("Daily.csv");
    QFile old(csv);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old export\r\n");
    old.close();
    report::PrepareOptions capped = options;
    capped.maxPages = 100;
    EXPECT_FALSE(report::ExportCsvFile(csv.toStdString(), f.printouts.Producer(capped), &error));
    EXPECT_TRUE(error.contains("more than 100 pages")) << error.toStdString();
    EXPECT_EQ(ReadFile(csv), "old export\r\n");
    EXPECT_FALSE(report::SavePreparedReport(dir.filePath("no such folder/x.frp").toStdString(), produce, &error));
    EXPECT_TRUE(error.contains("could not be saved")) << error.toStdString();
    EXPECT_FALSE(report::ExportCsvFile(dir.filePath("no such folder/x.csv").toStdString(), produce, &error));
    EXPECT_TRUE(error.contains("could not be exported")) << error.toStdString();
}

} // namespace
