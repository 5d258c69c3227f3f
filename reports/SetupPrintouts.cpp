/*
 * Builds the layouts of four printouts (cost, retail price, dispenser and POP information) and
 * supplies their values on demand. Each layout is a page header, data band(s) and page footer
 * built from one Column table, so heads and fields line up. Bracketed fields are answered by the
 * report's onGetValue callback, which reads header values from members and row values from
 * prepared text grids indexed by the dataset's record number; the onCheckEof callbacks end a band
 * at the grid's size. The dispenser printout is master/detail: BuildDispenserRows flattens the
 * customer tables into cocktail rows with ingredient rows, and both datasets' Next callbacks copy
 * the current record into shared text members that onGetValue returns.
 */
#include "reports/SetupPrintouts.h"

#include "platform/Cp1252.h"
#include "store/CustomerTables.h"
#include "store/VolumeConversions.h"

#include <QLocale>

using report::Align;
using report::BandKind;

namespace {

// Every band spans 0..kWidth, and each table's last column is sized kWidth - x so that it ends at
// the right margin.
constexpr double kWidth = 191.9; // between the margins of a Letter page
// Height of one ordinary row of text in the page header and in the master data band.
constexpr double kLine = 5;

// x and w place both the head in the page header and the field in the data band. `head` is printed
// as is and may itself be a bracketed field such as "[Price1Title]"; `field` is the bracketed name
// answered by onGetValue; `decimals` is handed to withDecimals unchanged (-1 everywhere but the
// money columns, which use 2).
struct Column {
    double x, w;
    const char* head;
    const char* field;
    Align align = Align::Left;
    int decimals = -1;
};

// Title, the node the printout is of, optional line under it, the column heads and a rule.
report::Band& PageHeader(report::Report& r, const QString& nodeLine, const QString& extraLine,
                         const std::vector<Column>& columns)
{
    auto& header = r.band(BandKind::PageHeader);
    header.text(0, 0, kWidth, 8, QStringLiteral("[Title]"), Align::Center).sized(14).bolded();
    header.text(0, 8.5, kWidth, 6, nodeLine, Align::Center).sized(11);
    // y is the top of the column heads: 17 without an extra line, 23 with one. The band's height
    // follows it, for example 17 + 5 + 2 = 24 for the cost header and 30 for the price header.
    double y = 17;
    if (!extraLine.isEmpty()) {
        header.text(0, y, kWidth, kLine, extraLine).sized(10);
        y += 6;
    }
    for (const Column& c : columns)
        header.text(c.x, y, c.w, kLine, QString::fromLatin1(c.head), c.align).bolded();
    header.line(0, y + kLine + 0.5, kWidth, y + kLine + 0.5, 0.4);
    header.height = y + kLine + 2;
    // The report's column starts are replaced, not appended to, so they match the columns of this
    // header only.
    r.columns.clear();
    for (const Column& c : columns)
        r.columns.push_back(c.x);
    return header;
}

// The band is bound to `dataset`, and each item's text is a field name like "[Pump]", resolved
// again for every record.
report::Band& DataBand(report::Report& r, BandKind kind, report::UserDataset& dataset, const std::vector<Column>& columns)
{
    auto& data = r.band(kind);
    data.height = kLine;
    data.dataset = &dataset;
    for (const Column& c : columns)
        data.text(c.x, 0, c.w, kLine, QString::fromLatin1(c.field), c.align).withDecimals(c.decimals);
    return data;
}

void PageFooter(report::Report& r)
{
    auto& footer = r.band(BandKind::PageFooter);
    footer.height = 8;
    footer.line(0, 1, kWidth, 1);
    footer.text(0, 2.5, 100, 4.5, QStringLiteral("Printed: [DATE] at [TIME]"));
    // The page box is 60 wide and right-aligned so that it ends exactly at kWidth.
    footer.text(kWidth - 60, 2.5, 60, 4.5, QStringLiteral("Page: [PAGE#] of [TOTALPAGES]"), Align::Right);
}

// An out-of-range record or a row shorter than `col` gives an empty string, so a short grid row
// prints blank cells.
QString Cell(const GridTexts& rows, int record, int col)
{
    if (record < 0 || size_t(record) >= rows.size() || col >= rows[size_t(record)].size())
        return QString();
    return rows[size_t(record)][col];
}

// The value of a text column (names[i] is column i) or a number column (numbers[i] is
// column first + i) of the record's row; an invalid QVariant when `name` is neither.
QVariant GridValue(const QString& name, const GridTexts& rows, int record, std::initializer_list<const char*> texts,
                   std::initializer_list<const char*> numbers)
{
    // col runs on from the text names into the number names: for the cost printout Pump is 0,
    // Brand 1, Size 2, Cost 3 and CostPerOz 4.
    int col = 0;
    for (const char* t : texts) {
        if (name == QLatin1String(t))
            return Cell(rows, record, col);
        ++col;
    }
    for (const char* n : numbers) {
        if (name == QLatin1String(n))
            return GridCellNumber(Cell(rows, record, col));
        ++col;
    }
    // Header fields such as Title are answered by the callers before this is reached.
    return QVariant();
}

const std::vector<Column> kPopInfoColumns = {{0, 25, "Pump", "[Pump]", Align::Center}, {30, kWidth - 30, "Brand", "[Brand]"}};

const std::vector<Column> kCostColumns = {{0, 16, "Pmp", "[Pump]", Align::Center},
                                          {20, 80, "Brand", "[Brand]"},
                                          {102, 40, "Size", "[Size]"},
                                          {144, 22, "Cost", "[Cost]", Align::Right, 2},
                                          {168, kWidth - 168, "Cost/Oz", "[CostPerOz]", Align::Right, 2}};

// The three price heads are fields answered by frReportPriceGetValue according to pricingView, so
// their captions change with the pricing view.
const std::vector<Column> kPriceColumns = {{0, 14, "Btn", "[Button]", Align::Center},
                                           {16, 62, "Name", "[Name]"},
                                           {80, 45, "Price Style", "[PriceStyle]"},
                                           {127, 20, "[Price1Title]", "[Price1]", Align::Right, 2},
                                           {149, 20, "[Price2Title]", "[Price2]", Align::Right, 2},
                                           {171, kWidth - 171, "[Price3Title]", "[Price3]", Align::Right, 2}};

const std::vector<Column> kDispenserColumns = {{0, 12, "Btn", "[Button]", Align::Center},
                                               {14, 58, "Name", "[Name]"},
                                               {74, 14, "Pump", "[Pump]", Align::Center},
                                               {90, 14, "Sol", "[Solenoid]", Align::Center},
                                               {106, 16, "PLU", "[PLU]", Align::Right},
                                               {126, 32, "Pour Style", "[PourStyle]"},
                                               {160, kWidth - 160, "Button Group", "[ButtonGroup]"}};

// Indented under their cocktail; the amounts take the places of PLU, pour style and group.
const std::vector<Column> kIngredientColumns = {{4, 10, "Btn", "[IngredientNum]", Align::Center},
                                                {18, 54, "Ingredient", "[IngredientName]"},
                                                {74, 14, "Pump", "[IngredientPump]", Align::Center},
                                                {90, 14, "Sol", "[IngredientSolenoid]", Align::Center},
                                                {104, 26, "Amount 1", "[IngredientAmount1]", Align::Right},
                                                {132, 26, "Amount 2", "[IngredientAmount2]", Align::Right},
                                                {160, 26, "Amount 3", "[IngredientAmount3]", Align::Right}};

} // namespace

// Parsed with the C locale after trimming, so "1.50" reads as 1.5 whatever the user's locale.
// "1,50", an empty cell or any other unparseable text gives 0.
double GridCellNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

// Rounds to three decimals and drops trailing zeros while keeping at least one decimal. For
// example, 1.5 gives "1.500" and then "1.5", 2 gives "2.0", and 0.125 stays "0.125". A tiny
// negative such as -0.0001 would print "-0.0", so it becomes "0.0".
QString AmountText(double value)
{
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')) && text.at(text.size() - 2) != QLatin1Char('.'))
        text.chop(1);
    return text == QLatin1String("-0.0") ? QStringLiteral("0.0") : text;
}

namespace {

// Name and pump number of a brand button's pump, "-" for both when it has none on the POP.
void PumpTexts(const CustomerTables& t, int pop, const ButtonRecord& b, QString& name, QString& pump)
{
    // Both outputs are set to dashes first, so every early return leaves dashes.
    name = pump = QStringLiteral("-");
    if (pop < 0 || pop >= kNodesPerSystem)
        return;
    // Null pumps have their own list and count. Their printed numbers follow the regular pumps:
    // with pumpCount 8, null pump number 2 prints "10".
    const bool nullPump = b.nullPump != 0;
    const std::vector<PumpRecord>& list = nullPump ? t.nullPumps[pop] : t.pumps[pop];
    const int32_t count = nullPump ? t.nullPumpCount[pop] : t.pumpCount[pop];
    // b.pump is a 1-based index that must lie within both the recorded count and the vector
    // actually held.
    if (b.pump < 1 || b.pump > count || size_t(b.pump) > list.size())
        return;
    name = t.GetPumpLabel(pop, b.pump, nullPump);
    pump = QString::number(list[size_t(b.pump) - 1].number + (nullPump ? t.pumpCount[pop] : 0));
}

// An id outside 1..maxId, or one FindById cannot find, gives "-"; a found name is converted from
// CP1252.
template <class R>
QString NameOrDash(const std::vector<R*>& index, int32_t maxId, int32_t id)
{
    const R* r = id >= 1 && id <= maxId ? FindById(index, id) : nullptr;
    return r ? FromCp1252(RecordText(r->name)) : QStringLiteral("-");
}

} // namespace

std::vector<DispenserRow> BuildDispenserRows(const CustomerTables& t, int pop, int pod, uint8_t measurement,
                                             uint8_t measurementSystem)
{
    std::vector<DispenserRow> rows;
    // A POD index outside 0..kNodesPerSystem-1 gives no rows.
    if (pod < 0 || pod >= kNodesPerSystem)
        return rows;
    const std::vector<ButtonRecord>& buttons = t.buttons[pod];
    // Uses the smaller of the recorded count and the vector size, so a count larger than the
    // loaded buttons never indexes past them.
    const int count = std::min<int>(t.buttonCount[pod], int(buttons.size()));
    auto recipeOf = [&](const ButtonRecord& b) -> const RecipeRecord* {
        return b.recipe >= 1 && b.recipe <= t.recipeMaxId[pod] ? FindById(t.recipeById[pod], b.recipe) : nullptr;
    };
    // Amounts are stored in millilitres and converted to ounces unless millilitres is the chosen
    // measurement.
    auto amount = [&](float ml) {
        return AmountText(measurement == measurementMillilitres ? double(ml) : MillilitresToOunces(ml, measurementSystem));
    };
    for (int i = 0; i < count; ++i) {
        const ButtonRecord& b = buttons[size_t(i)];
        DispenserRow row;
        // Button numbers are 1-based positions in the POD's button list.
        row.button = QString::number(i + 1);
        // A pour style of -1 marks a cocktail button. Only cocktails look up a recipe, and a
        // missing recipe leaves the row without ingredients.
        const RecipeRecord* recipe = b.pourStyle == -1 ? recipeOf(b) : nullptr;
        if (b.pourStyle == -1) {
            row.name = recipe ? FromCp1252(RecordText(recipe->name)) : QStringLiteral("-");
            row.pump = row.solenoid = QStringLiteral("-");
        } else {
            PumpTexts(t, pop, b, row.name, row.pump);
            row.solenoid = QString::number(b.solenoid);
        }
        row.plu = QString::number(b.basePlu);
        // A cocktail shows "COCKTAIL" in place of a pour style name.
        row.pourStyle = b.pourStyle == -1 ? QStringLiteral("COCKTAIL") : NameOrDash(t.pourStyleById, t.pourStyleMaxId, b.pourStyle);
        row.buttonGroup = NameOrDash(t.buttonGroupById, t.buttonGroupMaxId, b.buttonGroup);
        // The walk ends at the first slot that names no button of the POD.
        for (int k = 0; recipe && k < kItemsPerButton; ++k) {
            const int32_t ib = recipe->ingredientButtons[k];
            if (ib < 1 || ib > count)
                break;
            // Ingredient slots hold 1-based button numbers of the same POD.
            const ButtonRecord& ingredient = buttons[size_t(ib) - 1];
            DispenserIngredientRow in;
            in.button = QString::number(ib);
            // An ingredient that is itself a cocktail has no pump or amounts of its own, so every
            // cell of it prints "-".
            if (ingredient.pourStyle == -1) {
                in.name = in.pump = in.solenoid = QStringLiteral("-");
                for (QString& a : in.amounts)
                    a = QStringLiteral("-");
            } else {
                PumpTexts(t, pop, ingredient, in.name, in.pump);
                in.solenoid = QString::number(ingredient.solenoid);
                // Slot k's amount for each pour size, converted like the others.
                for (int s = 0; s < kPourSizes; ++s)
                    in.amounts[s] = amount(recipe->amounts[k][s]);
            }
            row.ingredients.push_back(in);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Cost, retail price and dispenser -------------------------------------------------------

SetupReports::SetupReports()
{
    // The layouts are built once; their callbacks capture `this` and read members at print time.
    BuildCostLayout();
    BuildPriceLayout();
    BuildDispenserLayout();
}

void SetupReports::BuildCostLayout()
{
    report::Report& r = frReportCost;
    r.title = QStringLiteral("Cost Information");
    PageHeader(r, QStringLiteral("POP [POPNumber]: [POPName]"), QString(), kCostColumns);
    DataBand(r, BandKind::MasterData, frUserDatasetCost, kCostColumns);
    PageFooter(r);
    r.onGetValue = [this](const QString& name) { return frReportCostGetValue(name); };
    // Cost values are read straight from costRows by record number, so only the end test is
    // needed.
    frUserDatasetCost.onCheckEof = [this] { return frUserDatasetCostCheckEOF(); };
}

void SetupReports::BuildPriceLayout()
{
    report::Report& r = frReportPrice;
    r.title = QStringLiteral("Retail Price Information");
    PageHeader(r, QStringLiteral("POD [PODNumber]: [PODName]"), QStringLiteral("Price Level: [PriceLevel]"), kPriceColumns);
    DataBand(r, BandKind::MasterData, frUserDatasetPrice, kPriceColumns);
    PageFooter(r);
    r.onGetValue = [this](const QString& name) { return frReportPriceGetValue(name); };
    frUserDatasetPrice.onCheckEof = [this] { return frUserDatasetPriceCheckEOF(); };
}

void SetupReports::BuildDispenserLayout()
{
    report::Report& r = frReportDispenser;
    r.title = QStringLiteral("Dispenser Information");
    PageHeader(r, QStringLiteral("POD [PODNumber]: [PODName]"), QString(), kDispenserColumns);
    auto& master = DataBand(r, BandKind::MasterData, frUserDatasetDispenser, kDispenserColumns);
    // The cocktail row is kept with the ingredient rows that follow it.
    master.keepWithNext = true;
    master.reprintOnNewPage = true;
    // The ingredients' heads stand only over a cocktail that has ingredients.
    master.beforePrint = [this](report::BandContext&) {
        // Runs before each master row. Items 4..6 of the heads band are the three amount heads,
        // because the items follow kIngredientColumns' order, so reordering that table would
        // retitle the wrong heads.
        const DispenserRow* row = CurrentDispenserRow();
        report::Band& heads = frReportDispenser.band(BandKind::DetailHeader);
        heads.visible = row && !row->ingredients.empty();
        // The unit follows the same measurement switch as the conversion in BuildDispenserRows.
        const QString unit = measurement == measurementMillilitres ? QStringLiteral("ml") : QStringLiteral("oz");
        for (int s = 0; s < kPourSizes; ++s)
            heads.items[size_t(4 + s)].text = QStringLiteral("Amount %1 (%2)").arg(s + 1).arg(unit);
    };

    auto& heads = r.band(BandKind::DetailHeader);
    heads.height = 4.5;
    for (const Column& c : kIngredientColumns)
        heads.text(c.x, 0, c.w, 4.5, QString::fromLatin1(c.head), c.align).sized(8).bolded();
    // DataBand gives kLine heights; the loop below shrinks the ingredient rows to 4.5 with size 8
    // text.
    auto& ingredients = DataBand(r, BandKind::DetailData, frUserDatasetDispenserIngredients, kIngredientColumns);
    ingredients.height = 4.5;
    for (report::Item& item : ingredients.items) {
        item.h = 4.5;
        item.sized(8);
    }
    auto& footer = r.band(BandKind::DetailFooter);
    // An empty thin band that leaves a small gap after a cocktail's ingredient rows.
    footer.height = 0.8;
    PageFooter(r);

    r.onGetValue = [this](const QString& name) { return frReportDispenserGetValue(name); };
    // onFirst and onNext both copy the record into the shared text members. Ingredient records
    // overwrite the button, name, pump and solenoid texts of their master row, so those members
    // only reflect the record last moved to.
    frUserDatasetDispenser.onFirst = [this] { frUserDatasetDispenserNext(); };
    frUserDatasetDispenser.onNext = [this] { frUserDatasetDispenserNext(); };
    frUserDatasetDispenser.onCheckEof = [this] { return frUserDatasetDispenserCheckEOF(); };
    frUserDatasetDispenserIngredients.onFirst = [this] { frUserDatasetDispenserIngredientsNext(); };
    frUserDatasetDispenserIngredients.onNext = [this] { frUserDatasetDispenserIngredientsNext(); };
    frUserDatasetDispenserIngredients.onCheckEof = [this] { return frUserDatasetDispenserIngredientsCheckEOF(); };
}

QVariant SetupReports::frReportCostGetValue(const QString& name) const
{
    if (name == QLatin1String("Title"))
        return QStringLiteral("Cost Information");
    if (name == QLatin1String("POPNumber"))
        return popIndex + 1;
    if (name == QLatin1String("POPName"))
        return popName;
    return GridValue(name, costRows, frUserDatasetCost.recordNo(), {"Pump", "Brand", "Size"}, {"Cost", "CostPerOz"});
}

QVariant SetupReports::frReportPriceGetValue(const QString& name) const
{
    // Rows are pricing views 0..2 and columns the three price styles; any other view leaves the
    // heads blank.
    static const char* const kTitles[3][3] = {{"PS1 Price", "PS2 Price", "PS3 Price"},
                                              {"PS1 Cost", "PS2 Cost", "PS3 Cost"},
                                              {"PS1 Cost %", "PS2 Cost %", "PS3 Cost %"}};
    for (int k = 0; k < 3; ++k)
        if (name == QStringLiteral("Price%1Title").arg(k + 1))
            return pricingView >= 0 && pricingView <= 2 ? QString::fromLatin1(kTitles[pricingView][k]) : QString();
    if (name == QLatin1String("PriceLevel"))
        return priceLevel;
    if (name == QLatin1String("Title"))
        return QStringLiteral("Retail Price Information");
    if (name == QLatin1String("PODNumber"))
        return podIndex + 1;
    if (name == QLatin1String("PODName"))
        return podName;
    return GridValue(name, priceRows, frUserDatasetPrice.recordNo(), {"Button", "Name", "PriceStyle"},
                     {"Price1", "Price2", "Price3"});
}

QVariant SetupReports::frReportDispenserGetValue(const QString& name) const
{
    // One shared member answers up to two field names, the master band's and the ingredient
    // band's. nullptr marks a field only one band uses.
    struct Answer {
        const char* names[2];
        const QString SetupReports::*text;
    };
    static const Answer kAnswers[] = {{{"Button", "IngredientNum"}, &SetupReports::buttonText},
                                      {{"Name", "IngredientName"}, &SetupReports::nameText},
                                      {{"Pump", "IngredientPump"}, &SetupReports::pumpText},
                                      {{"Solenoid", "IngredientSolenoid"}, &SetupReports::solenoidText},
                                      {{"PLU", nullptr}, &SetupReports::pluText},
                                      {{"PourStyle", nullptr}, &SetupReports::pourStyleText},
                                      {{"ButtonGroup", nullptr}, &SetupReports::buttonGroupText},
                                      {{"IngredientAmount1", nullptr}, &SetupReports::amount1Text},
                                      {{"IngredientAmount2", nullptr}, &SetupReports::amount2Text},
                                      {{"IngredientAmount3", nullptr}, &SetupReports::amount3Text}};
    // Both names of an entry return the same member, so "Button" and "IngredientNum" print
    // whichever record was copied last.
    for (const Answer& a : kAnswers)
        for (const char* n : a.names)
            if (n && name == QLatin1String(n))
                return this->*a.text;
    if (name == QLatin1String("Title"))
        return QStringLiteral("Dispenser Information");
    if (name == QLatin1String("PODNumber"))
        return podIndex + 1;
    if (name == QLatin1String("PODName"))
        return podName;
    return QVariant();
}

// A negative record number converts to a huge size_t, which also counts as the end.
bool SetupReports::frUserDatasetCostCheckEOF() const { return size_t(frUserDatasetCost.recordNo()) >= costRows.size(); }

bool SetupReports::frUserDatasetPriceCheckEOF() const
{
    return size_t(frUserDatasetPrice.recordNo()) >= priceRows.size();
}

bool SetupReports::frUserDatasetDispenserCheckEOF() const { return CurrentDispenserRow() == nullptr; }

const DispenserRow* SetupReports::CurrentDispenserRow() const
{
    // A negative record number becomes a huge index and yields nullptr, as does one past the last
    // row.
    const size_t record = size_t(frUserDatasetDispenser.recordNo());
    return record < dispenserRows.size() ? &dispenserRows[record] : nullptr;
}

bool SetupReports::frUserDatasetDispenserIngredientsCheckEOF() const
{
    const DispenserRow* row = CurrentDispenserRow();
    // Without a current cocktail row there are no ingredients to print.
    return !row || size_t(frUserDatasetDispenserIngredients.recordNo()) >= row->ingredients.size();
}

void SetupReports::frUserDatasetDispenserNext()
{
    const DispenserRow* row = CurrentDispenserRow();
    // Past the end the shared texts keep the last row's values.
    if (!row)
        return;
    buttonText = row->button;
    nameText = row->name;
    pumpText = row->pump;
    solenoidText = row->solenoid;
    pluText = row->plu;
    pourStyleText = row->pourStyle;
    buttonGroupText = row->buttonGroup;
}

void SetupReports::frUserDatasetDispenserIngredientsNext()
{
    // The end test also proves CurrentDispenserRow is not null and the index is in range for the
    // lookup below.
    if (frUserDatasetDispenserIngredientsCheckEOF())
        return;
    const DispenserIngredientRow& in =
        CurrentDispenserRow()->ingredients[size_t(frUserDatasetDispenserIngredients.recordNo())];
    buttonText = in.button;
    nameText = in.name;
    pumpText = in.pump;
    solenoidText = in.solenoid;
    amount1Text = in.amounts[0];
    amount2Text = in.amounts[1];
    amount3Text = in.amounts[2];
}

bool SetupReports::PrepareCost(report::PreparedDocument& out, const report::PrepareOptions& options, QString* error)
{
    // The rows, names and indexes must be filled before this call, since the callbacks read them
    // while the report is prepared.
    return report::PrepareReport(frReportCost, out, options, error);
}

bool SetupReports::PreparePrice(report::PreparedDocument& out, const report::PrepareOptions& options, QString* error)
{
    return report::PrepareReport(frReportPrice, out, options, error);
}

bool SetupReports::PrepareDispenser(report::PreparedDocument& out, const report::PrepareOptions& options,
                                    QString* error)
{
    return report::PrepareReport(frReportDispenser, out, options, error);
}

// ---- POP information ------------------------------------------------------------------------

POPInfoReport::POPInfoReport()
{
    // Same pattern as the cost printout, with two columns and no number fields.
    report::Report& r = frReportPOPInfo;
    r.title = QStringLiteral("POP Information");
    PageHeader(r, QStringLiteral("POP [POPNumber]: [POPName]"), QString(), kPopInfoColumns);
    DataBand(r, BandKind::MasterData, frUserDataset, kPopInfoColumns);
    PageFooter(r);
    r.onGetValue = [this](const QString& name) { return frReportPOPInfoGetValue(name); };
    frUserDataset.onCheckEof = [this] { return frUserDatasetCheckEOF(); };
}

QVariant POPInfoReport::frReportPOPInfoGetValue(const QString& name) const
{
    if (name == QLatin1String("POPName"))
        return popName;
    if (name == QLatin1String("POPNumber"))
        return popIndex + 1;
    if (name == QLatin1String("Title"))
        return QStringLiteral("POP Information");
    // Only text columns: Pump is column 0 and Brand column 1 of pumpRows.
    return GridValue(name, pumpRows, frUserDataset.recordNo(), {"Pump", "Brand"}, {});
}

// The end is reached once the record number reaches the number of pump rows.
bool POPInfoReport::frUserDatasetCheckEOF() const { return size_t(frUserDataset.recordNo()) >= pumpRows.size(); }

bool POPInfoReport::Prepare(report::PreparedDocument& out, const report::PrepareOptions& options, QString* error)
{
    return report::PrepareReport(frReportPOPInfo, out, options, error);
}
