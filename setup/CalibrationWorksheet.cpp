/*
 * Lays out the worksheet report once, in the constructor: a page header with title, POD name and
 * column heads; one data band line per row, fed by frUserDataset; and a footer with date and page
 * count. Values reach the report by name through Value, and CheckEof ends the data band after the
 * last row. podName, units and rows must be set before Prepare.
 */
#include "setup/CalibrationWorksheet.h"

using report::Align;
using report::BandKind;

namespace {

constexpr double kWidth = 191.9; // between the margins of a Letter page
constexpr double kLine = 8;      // room enough to write an amount in the box
// Left edges of Button #, Pump #, Brand, Set OZ, Set MLs and the poured box.
constexpr double kCol[] = {0, 20, 40, 108, 132, 156};
// 191.9 - 156 leaves 35.9 for the poured box.
constexpr double kBoxWidth = kWidth - kCol[5];

// Each text column runs to the next edge less a 2 gap, so Brand is 108 - 40 - 2 = 66 wide; the
// last column is the box.
double ColWidth(int i) { return i < 5 ? kCol[i + 1] - kCol[i] - 2 : kBoxWidth; }

} // namespace

CalibrationWorksheet::CalibrationWorksheet()
{
    report::Report& r = frReportCalibrationWorksheet;
    r.title = QStringLiteral("Calibration Worksheet");
    r.columns.assign(std::begin(kCol), std::end(kCol));
    // Both callbacks capture this, which is why the class cannot be copied.
    r.onGetValue = [this](const QString& name) { return Value(name); };
    frUserDataset.onCheckEof = [this] { return CheckEof(); };

    auto& header = r.band(BandKind::PageHeader);
    header.height = 27;
    header.text(0, 0, kWidth, 8, QStringLiteral("[Title]"), Align::Center).sized(14).bolded();
    header.text(0, 8.5, kWidth, 6, QStringLiteral("[PODName]"), Align::Center).sized(11);
    const char* heads[] = {"Button #", "Pump #", "Brand", "Set OZ", "Set MLs", "[Units] Poured"};
    for (int i = 0; i < 6; ++i)
        header.text(kCol[i], 19, ColWidth(i), 5, QString::fromLatin1(heads[i]), i == 2 ? Align::Left : Align::Center)
            .bolded();
    header.line(0, 25, kWidth, 25, 0.4);

    auto& data = r.band(BandKind::MasterData);
    data.height = kLine;
    data.dataset = &frUserDataset;
    const char* fields[] = {"[Button]", "[Pump]", "[Brand]", "[SetOZ]", "[SetML]"};
    for (int i = 0; i < 5; ++i)
        data.text(kCol[i], 1.5, ColWidth(i), 5, QString::fromLatin1(fields[i]), i == 2 ? Align::Left : Align::Center);
    // An empty framed box, inset 0.8 top and bottom inside the 8-high line.
    data.text(kCol[5], 0.8, kBoxWidth, kLine - 1.6, QString()).framed();

    auto& footer = r.band(BandKind::PageFooter);
    footer.height = 8;
    footer.line(0, 1, kWidth, 1);
    footer.text(0, 2.5, 100, 4.5, QStringLiteral("Printed: [DATE] at [TIME]"));
    footer.text(kWidth - 60, 2.5, 60, 4.5, QStringLiteral("Page: [PAGE#] of [TOTALPAGES]"), Align::Right);
}

QVariant CalibrationWorksheet::Value(const QString& name) const
{
    if (name == QLatin1String("PODName"))
        return podName;
    if (name == QLatin1String("Title"))
        return QStringLiteral("Calibration Worksheet");
    if (name == QLatin1String("Units"))
        return units;
    // The template's names: SetOZ is the set amount in either unit, SetML the poured column.
    static const char* const kFields[] = {"Button", "Pump", "Brand", "SetOZ", "SetML"};
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(kFields[i])) {
            // The row follows the dataset's current record; past the end the cell is empty.
            const size_t row = size_t(frUserDataset.recordNo());
            return row < rows.size() ? rows[row][size_t(i)] : QString();
        }
    return QVariant();
}

// No rows means no data lines.
bool CalibrationWorksheet::CheckEof() const { return size_t(frUserDataset.recordNo()) >= rows.size(); }

bool CalibrationWorksheet::Prepare(report::PreparedDocument& out, const report::PrepareOptions& options,
                                   QString* error)
{
    return report::PrepareReport(frReportCalibrationWorksheet, out, options, error);
}
