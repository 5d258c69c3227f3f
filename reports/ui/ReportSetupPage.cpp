#include "app/ui/MainUnit.h"
#include "platform/ui/Grid.h"

#include "platform/Cp1252.h"
#include "platform/Names.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"
#include "reports/ui/SaveDialogUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

std::unique_ptr<ReportTables> MakeMainFormReportTables(TMainForm& form);
void ConnectGroupsPopupMenu(TMainForm& form, QTableWidget* grid);

namespace {

constexpr int kReportSetupPageId = 6;
constexpr int kCreateReportPageId = 2;

// Kinds of the groups-to-include rows.
constexpr int kKindButtonGroup = 1;
constexpr int kKindPod = 2;
constexpr int kKindReportGroup = 3;
constexpr int kKindRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2; // the stored CP1252 bytes of the row's name

const QColor kInfoBackground(255, 255, 225);
const QColor kFuchsia(255, 0, 255);
const QColor kBlue(0, 0, 255);

class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }

private:
    bool& flag_;
};

struct BoxField {
    QCheckBox* box;
    uint8_t ReportConfigRecord::*field;
    QCheckBox* parent;  // enabled only while this is checked; null: always enabled
    bool guarded;       // does nothing while another handler of the page runs
};

std::vector<BoxField> BoxFields(TMainForm& f)
{
    using R = ReportConfigRecord;
    return {
        {f.CheckBoxReportsSubTotalReading, &R::subtotalByReading, nullptr, true},
        {f.CheckBoxReportsSubTotalReadingShowItems, &R::readingShowItems, f.CheckBoxReportsSubTotalReading, false},
        {f.CheckBoxReportsSubTotalReportGroup, &R::subtotalByReportGroup, nullptr, true},
        {f.CheckBoxReportsSubTotalReportGroupShowItems, &R::reportGroupShowItems, f.CheckBoxReportsSubTotalReportGroup, false},
        {f.CheckBoxReportsSubTotalButtonGroup, &R::subtotalByButtonGroup, nullptr, true},
        {f.CheckBoxReportsSubTotalButtonGroupShowItems, &R::buttonGroupShowItems, f.CheckBoxReportsSubTotalButtonGroup, false},
        {f.CheckBoxReportsSubTotalPOD, &R::subtotalByPod, nullptr, true},
        {f.CheckBoxReportsSubTotalPODShowItems, &R::podShowItems, f.CheckBoxReportsSubTotalPOD, false},
        {f.CheckBoxReportsGrandTotal, &R::grandTotal, nullptr, true},
        {f.CheckBoxReportsGrandTotalShowItems, &R::grandTotalShowItems, f.CheckBoxReportsGrandTotal, false},
        {f.CheckBoxReportsBottleUsage, &R::bottleUsage, nullptr, true},
        {f.CheckBoxReportsBottleUsageReading, &R::bottleUsageByReading, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsageReportGroup, &R::bottleUsageByReportGroup, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsageButtonGroup, &R::bottleUsageByButtonGroup, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsagePOD, &R::bottleUsageByPod, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsageGrandTotal, &R::bottleUsageGrandTotal, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsNewPage, &R::newPage, nullptr, true},
        {f.CheckBoxReportsAutoExport, &R::autoExport, nullptr, true},
    };
}

void SetEditEnabled(QLineEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base)
                                         : QApplication::palette().color(QPalette::Button));
    edit->setPalette(pal);
}

QTableWidget* NewCheckGrid(QWidget* parent, const char* name, const QString& header)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({QString(), header});
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Six rows at least stay in view, and no name is cut.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           6 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
    FitColumnsToText(grid);
    SpaceClicksCheckBoxes(grid);
    return grid;
}

// A row of a check grid. The check box is drawn but not toggled by the view: the handlers toggle it.
void SetCheckRow(QTableWidget* grid, int tableRow, const QString& text, int kind, int key, const std::string& name)
{
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled);
    check->setCheckState(Qt::Unchecked);
    check->setData(kKindRole, kind);
    auto* label = new QTableWidgetItem(text);
    label->setFlags(Qt::ItemIsEnabled);
    label->setData(kKeyRole, key);
    label->setData(kNameRole, QByteArray::fromStdString(name));
    grid->setItem(tableRow, 0, check);
    grid->setItem(tableRow, 1, label);
}

bool IsTicked(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 0);
    return item && item->checkState() == Qt::Checked;
}

void SetTicked(QTableWidget* grid, int tableRow, bool ticked)
{
    if (QTableWidgetItem* item = grid->item(tableRow, 0))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

int RowKind(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 0);
    return item ? item->data(kKindRole).toInt() : 0;
}

int RowKey(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 1);
    return item ? item->data(kKeyRole).toInt() : 0;
}

std::string RowName(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 1);
    return item ? item->data(kNameRole).toByteArray().toStdString() : std::string();
}

QString RowText(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 1);
    return item ? item->text() : QString();
}

// Ticked rows have the info background; report groups are drawn fuchsia, button groups blue.
void PaintGroupsGrid(QTableWidget* grid)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        bool ticked = IsTicked(grid, r);
        int kind = RowKind(grid, r);
        for (int c = 0; c < 2; ++c)
            if (QTableWidgetItem* item = grid->item(r, c)) {
                item->setBackground(ticked ? QBrush(kInfoBackground) : QBrush());
                item->setForeground(kind == kKindReportGroup ? QBrush(kFuchsia)
                                    : kind == kKindButtonGroup ? QBrush(kBlue)
                                                               : QBrush());
            }
    }
}

void PaintConfigurationsGrid(QTableWidget* grid) { PaintGroupsGrid(grid); }

QStringList ConfigurationNames(const QString& dataDir) { return ListNamesByExtension(dataDir, "rep"); }

QGroupBox* ColorKey(QWidget* parent)
{
    auto* box = new QGroupBox(" Color Key ", parent);
    auto* l = new QVBoxLayout(box);
    auto add = [&](const char* text, const QColor& color) {
        auto* label = new QLabel(text, box);
        if (color.isValid())
            label->setStyleSheet(QString("color: %1").arg(color.name()));
        l->addWidget(label);
    };
    add("Report Groups", kFuchsia);
    add("Button Groups", kBlue);
    add("PODs", QColor());
    return box;
}

} // namespace

// ---- Configuration files ------------------------------------------------------------------

int TMainForm::SaveReportConfiguration(const QString& path)
{
    if (SaveReportConfigurationFile(path.toStdString(), reportConfig, reportButtonGroupNames,
                                    reportReportGroupNames) == 0)
        return 0;
    ShowMessageBox(kReportSetupSaveFailedText, kSaveFailedCaption, MessageButtons::Ok, MessageIcon::Warning);
    return -1;
}

int TMainForm::LoadReportConfiguration(const QString& path)
{
    return LoadReportConfigurationFile(path.toStdString(), reportConfig, reportButtonGroupNames,
                                       reportReportGroupNames);
}

// ---- Building the page ----------------------------------------------------------------------

void TMainForm::BuildReportSetupPanel()
{
    if (!reportTables)
        reportTables = MakeMainFormReportTables(*this);

    Panel* panel = PanelAdvancedReportSetup;
    auto* outer = new QVBoxLayout(panel);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel("Report Setup", panel);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    ButtonReportsAdvancedReportSetupSimple = new QPushButton("Simple", panel);
    ButtonReportsAdvancedReportSetupSimple->setObjectName("ButtonReportsAdvancedReportSetupSimple");
    titleRow->addWidget(ButtonReportsAdvancedReportSetupSimple);
    outer->addLayout(titleRow);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Options. Each "Show Details" stands beside its sub total, and the bottle usage reports two
    // to a row, so that the page fits the window's height.
    auto* options = new QGridLayout;
    options->setVerticalSpacing(2);
    options->setColumnMinimumWidth(0, 16);
    int row = 0;
    auto box = [&](QCheckBox*& b, const char* name, const char* caption, int r, int col, int span) {
        b = new QCheckBox(caption, panel);
        b->setObjectName(name);
        options->addWidget(b, r, col, 1, span);
    };
    const struct Total {
        QCheckBox*& total;
        const char* name;
        const char* caption;
        QCheckBox*& details;
        const char* detailsName;
    } totals[] = {
        {CheckBoxReportsSubTotalReading, "CheckBoxReportsSubTotalReading", "Sub Total by Reading",
         CheckBoxReportsSubTotalReadingShowItems, "CheckBoxReportsSubTotalReadingShowItems"},
        {CheckBoxReportsSubTotalReportGroup, "CheckBoxReportsSubTotalReportGroup", "Sub Total by Report Group",
         CheckBoxReportsSubTotalReportGroupShowItems, "CheckBoxReportsSubTotalReportGroupShowItems"},
        {CheckBoxReportsSubTotalButtonGroup, "CheckBoxReportsSubTotalButtonGroup", "Sub Total by Button Group",
         CheckBoxReportsSubTotalButtonGroupShowItems, "CheckBoxReportsSubTotalButtonGroupShowItems"},
        {CheckBoxReportsSubTotalPOD, "CheckBoxReportsSubTotalPOD", "Sub Total by POD",
         CheckBoxReportsSubTotalPODShowItems, "CheckBoxReportsSubTotalPODShowItems"},
        {CheckBoxReportsGrandTotal, "CheckBoxReportsGrandTotal", "Grand Total", CheckBoxReportsGrandTotalShowItems,
         "CheckBoxReportsGrandTotalShowItems"},
    };
    for (const Total& t : totals) {
        box(t.total, t.name, t.caption, row, 0, 2);
        box(t.details, t.detailsName, "Show Details", row++, 2, 1);
    }
    box(CheckBoxReportsBottleUsage, "CheckBoxReportsBottleUsage", "Bottle Usage Reports", row++, 0, 3);
    box(CheckBoxReportsBottleUsageReading, "CheckBoxReportsBottleUsageReading", "by Reading", row, 1, 1);
    box(CheckBoxReportsBottleUsageReportGroup, "CheckBoxReportsBottleUsageReportGroup", "by Report Group", row++, 2, 1);
    box(CheckBoxReportsBottleUsageButtonGroup, "CheckBoxReportsBottleUsageButtonGroup", "by Button Group", row, 1, 1);
    box(CheckBoxReportsBottleUsagePOD, "CheckBoxReportsBottleUsagePOD", "by POD", row++, 2, 1);
    box(CheckBoxReportsBottleUsageGrandTotal, "CheckBoxReportsBottleUsageGrandTotal", "by Grand Total", row++, 1, 1);
    box(CheckBoxReportsNewPage, "CheckBoxReportsNewPage", "Use a New Page for Each Report", row++, 0, 3);
    box(CheckBoxReportsAutoExport, "CheckBoxReportsAutoExport", "Automatically Save as Spreadsheet to :", row++, 0, 3);
    EditAutoSaveDirectory = new QLineEdit(panel);
    EditAutoSaveDirectory->setObjectName("EditAutoSaveDirectory");
    ButtonBrowseAutoSaveDirectory = new QPushButton("Browse...", panel);
    ButtonBrowseAutoSaveDirectory->setObjectName("ButtonBrowseAutoSaveDirectory");
    options->addWidget(EditAutoSaveDirectory, row, 1);
    options->addWidget(ButtonBrowseAutoSaveDirectory, row++, 2);

    auto combo = [&](QComboBox*& c, const char* name, const char* label, const QStringList& items) {
        c = new QComboBox(panel);
        c->setObjectName(name);
        c->addItems(items);
        options->addWidget(new QLabel(label, panel), row, 0, 1, 2);
        options->addWidget(c, row++, 2);
    };
    combo(ComboBoxReportsSortBy, "ComboBoxReportsSortBy", "Sort By", {"Button #", "Cost %", "Item Name", "Profit", "Usage"});
    combo(ComboBoxReportsPrintReport, "ComboBoxReportsPrintReport", "Print Report",
          {"Every Reading", "Daily", "Weekly", "Monthly"});
    StaticTextReportsAdvancedOn = new QLabel("on", panel);
    StaticTextReportsAdvancedOn->setObjectName("StaticTextReportsAdvancedOn");
    ComboBoxReportsAdvancedOn = new QComboBox(panel);
    ComboBoxReportsAdvancedOn->setObjectName("ComboBoxReportsAdvancedOn");
    options->addWidget(StaticTextReportsAdvancedOn, row, 0, 1, 2, Qt::AlignRight);
    options->addWidget(ComboBoxReportsAdvancedOn, row++, 2);
    // The row keeps its place while hidden, so that choosing Weekly moves no button.
    for (QWidget* w : std::initializer_list<QWidget*>{StaticTextReportsAdvancedOn, ComboBoxReportsAdvancedOn}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }
    options->setRowStretch(row, 1);
    body->addLayout(options);

    // Groups to include.
    auto* groupsColumn = new QVBoxLayout;
    CheckBoxReportsAdvancedAllGroups = new QCheckBox("Include All", panel);
    CheckBoxReportsAdvancedAllGroups->setObjectName("CheckBoxReportsAdvancedAllGroups");
    groupsColumn->addWidget(CheckBoxReportsAdvancedAllGroups);
    AdvStringGridReportsAdvancedButtonGroups =
        NewCheckGrid(panel, "AdvStringGridReportsAdvancedButtonGroups", "PODs/Groups to Include");
    groupsColumn->addWidget(AdvStringGridReportsAdvancedButtonGroups, 1);
    groupsColumn->addWidget(ColorKey(panel));
    body->addLayout(groupsColumn, 1);

    // Saved configurations and the buttons.
    auto* configColumn = new QVBoxLayout;
    StringGridCheckSortReportsAdvancedSetupConfigurations =
        NewCheckGrid(panel, "StringGridCheckSortReportsAdvancedSetupConfigurations", "Saved Report Configurations");
    StringGridCheckSortReportsAdvancedSetupConfigurations->setRowCount(1);
    configColumn->addWidget(StringGridCheckSortReportsAdvancedSetupConfigurations, 1);
    ButtonReportsSaveConfiguration = new QPushButton("Save Configuration As...", panel);
    ButtonReportsSaveConfiguration->setObjectName("ButtonReportsSaveConfiguration");
    ButtonReportsViewReport = new QPushButton("View Report", panel);
    ButtonReportsViewReport->setObjectName("ButtonReportsViewReport");
    ButtonExportReport = new QPushButton("Export Report", panel);
    ButtonExportReport->setObjectName("ButtonExportReport");
    for (QPushButton* b : {ButtonReportsSaveConfiguration, ButtonReportsViewReport, ButtonExportReport})
        configColumn->addWidget(b);
    body->addLayout(configColumn, 1);

    frPreviewSmallReportAdvanced = new QWidget(panel);
    frPreviewSmallReportAdvanced->setObjectName("frPreviewSmallReportAdvanced");
    frPreviewSmallReportAdvanced->setMinimumHeight(120);
    outer->addWidget(frPreviewSmallReportAdvanced, 1);

    // Handlers. A check box's handler runs when code changes the box too, as the page expects.
    for (const BoxField& bf : BoxFields(*this)) {
        connect(bf.box, &QCheckBox::toggled, this, [this, bf](bool checked) {
            if (bf.guarded && reportControlsBusy)
                return;
            std::optional<BusyFlag> busy;
            if (bf.guarded)
                busy.emplace(reportControlsBusy);
            reportConfig.*bf.field = checked ? 1 : 0;
            UpdateReportOptionControls();
        });
    }
    connect(CheckBoxReportsAdvancedAllGroups, &QCheckBox::toggled, this,
            [this] { CheckBoxReportsAllGroupsClick(CheckBoxReportsAdvancedAllGroups); });
    connect(ButtonBrowseAutoSaveDirectory, &QPushButton::clicked, this, [this] { ButtonBrowseAutoSaveDirectoryClick(); });
    // Combo handlers run only on a user's choice.
    connect(ComboBoxReportsSortBy, &QComboBox::activated, this, [this] { ComboBoxReportsSortByChange(); });
    connect(ComboBoxReportsPrintReport, &QComboBox::activated, this, [this] { ComboBoxReportsPrintReportChange(); });
    connect(ComboBoxReportsAdvancedOn, &QComboBox::activated, this, [this] { ComboBoxReportsAdvancedOnChange(); });
    connect(StringGridCheckSortReportsAdvancedSetupConfigurations, &QTableWidget::cellClicked, this,
            [this](int r, int c) { StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(c, r + 1); });
    connect(ButtonReportsSaveConfiguration, &QPushButton::clicked, this, [this] { ButtonReportsSaveConfigurationClick(); });
    connect(ButtonReportsViewReport, &QPushButton::clicked, this, [this] { ButtonReportsViewReportClick(); });
    connect(ButtonExportReport, &QPushButton::clicked, this, [this] { ButtonExportReportClick(); });
    connect(ButtonReportsAdvancedReportSetupSimple, &QPushButton::clicked, this,
            [this] { ButtonReportsAdvancedReportSetupSimpleClick(); });

    QTableWidget* grid = AdvStringGridReportsAdvancedButtonGroups;
    connect(grid, &QTableWidget::cellClicked, this,
            [this, grid](int r, int c) { StringGridCheckSortReportsStationsToIncludeClickCell(grid, c, r + 1); });
    ConnectGroupsPopupMenu(*this, grid);

    ReportConfigToControls();
}

// ---- Options ----------------------------------------------------------------------------------

void TMainForm::UpdateReportOptionControls()
{
    if (loadingReportConfig)
        return;
    for (const BoxField& bf : BoxFields(*this))
        if (bf.parent)
            bf.box->setEnabled(bf.parent->isChecked());
    bool exportOn = CheckBoxReportsAutoExport->isChecked();
    SetEditEnabled(EditAutoSaveDirectory, exportOn);
    ButtonBrowseAutoSaveDirectory->setEnabled(exportOn);
    RefreshReportSetupPreview();
}

namespace {

// Shows the day selector a period needs, refilled and on its first entry.
void PrepareDaySelector(TMainForm& f, int period)
{
    QSignalBlocker block(f.ComboBoxReportsAdvancedOn);
    if (period == printWeekly || period == printMonthly) {
        f.ComboBoxReportsAdvancedOn->clear();
        if (period == printWeekly)
            f.ComboBoxReportsAdvancedOn->addItems(
                {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
        else
            f.ComboBoxReportsAdvancedOn->addItems({"First day", "15th", "Last day"});
        f.ComboBoxReportsAdvancedOn->setCurrentIndex(0);
        f.ComboBoxReportsAdvancedOn->show();
        f.StaticTextReportsAdvancedOn->show();
    } else {
        f.ComboBoxReportsAdvancedOn->hide();
        f.StaticTextReportsAdvancedOn->hide();
    }
}

} // namespace

void TMainForm::ReportConfigToControls()
{
    loadingReportConfig = true;
    for (const BoxField& bf : BoxFields(*this)) {
        bf.box->setChecked(reportConfig.*bf.field != 0);
        if (bf.parent)
            bf.box->setEnabled(bf.parent->isChecked());
    }
    CheckBoxReportsAdvancedAllGroups->setChecked(reportConfig.includeAllGroups != 0);
    bool exportOn = reportConfig.autoExport != 0;
    SetEditEnabled(EditAutoSaveDirectory, exportOn);
    ButtonBrowseAutoSaveDirectory->setEnabled(exportOn);
    // Always this configuration's own directory, so that turning the export on shows where it goes.
    EditAutoSaveDirectory->setText(QString::fromUtf8(reportConfig.ExportDirectory()));
    {
        QSignalBlocker b1(ComboBoxReportsSortBy), b2(ComboBoxReportsPrintReport);
        ComboBoxReportsSortBy->setCurrentIndex(reportConfig.sortBy >= 0 && reportConfig.sortBy < 5 ? reportConfig.sortBy : -1);
        int period = reportConfig.printPeriod >= 0 && reportConfig.printPeriod < 4 ? reportConfig.printPeriod : -1;
        ComboBoxReportsPrintReport->setCurrentIndex(period);
        PrepareDaySelector(*this, period);
        QSignalBlocker b3(ComboBoxReportsAdvancedOn);
        int days = ComboBoxReportsAdvancedOn->count();
        ComboBoxReportsAdvancedOn->setCurrentIndex(reportConfig.printDay >= 0 && reportConfig.printDay < days
                                                       ? reportConfig.printDay
                                                       : (days ? 0 : -1));
    }
    loadingReportConfig = false;
    RefreshReportSetupPreview();
}

void TMainForm::ComboBoxReportsPrintReportChange()
{
    int period = ComboBoxReportsPrintReport->currentIndex();
    PrepareDaySelector(*this, period);
    if (period == printWeekly)
        ComboBoxReportsAdvancedOn->setFocus();
    reportConfig.printPeriod = period;
    reportConfig.printDay = 0;
}

void TMainForm::ComboBoxReportsAdvancedOnChange() { reportConfig.printDay = ComboBoxReportsAdvancedOn->currentIndex(); }

void TMainForm::ComboBoxReportsSortByChange()
{
    reportConfig.sortBy = ComboBoxReportsSortBy->currentIndex();
    UpdateReportOptionControls();
}

void TMainForm::ButtonBrowseAutoSaveDirectoryClick()
{
    EditAutoSaveDirectory->setFocus();
    QString chosen = services_.chooseDirectory ? services_.chooseDirectory("Choose directory where reports will be saved",
                                                       EditAutoSaveDirectory->text())
                                     : QString();
    if (chosen.isEmpty())
        return;
    reportConfig.SetExportDirectory(chosen);
    EditAutoSaveDirectory->setText(QString::fromUtf8(reportConfig.ExportDirectory()));
}

// ---- Entering the page and choosing a configuration ---------------------------------------

void TMainForm::PanelAdvancedReportSetupEnter()
{
    int previous = currentPage;
    if (!EnterPanelPage(kReportSetupPageId))
        return;

    QTableWidget* grid = StringGridCheckSortReportsAdvancedSetupConfigurations;
    grid->clearContents();
    QStringList names = ConfigurationNames(workspace_.dataDir);
    // With no configuration the grid keeps one empty row, which "Save Configuration As..." uses.
    grid->setRowCount(std::max<qsizetype>(1, names.size()));
    int ticked = -1;
    for (int i = 0; i < names.size(); ++i) {
        SetCheckRow(grid, i, names[i], 0, 0, ToCp1252(names[i]));
        if (names[i] == reportConfigName)
            ticked = i;
    }
    if (ticked >= 0) {
        SetTicked(grid, ticked, true);
        // Coming from the Create a Report page, its edits of the configuration stay.
        if (previous != kCreateReportPageId)
            LoadReportConfiguration(ReportConfigPath(reportConfigName));
    }
    PaintConfigurationsGrid(grid);
    ReportConfigToControls();

    FillGroupsToIncludeGrid(AdvStringGridReportsAdvancedButtonGroups);
    if (reportConfig.includeAllGroups)
        CheckBoxReportsAdvancedAllGroups->setChecked(true);
    UpdateReportOptionControls();
}

void TMainForm::ButtonReportsAdvancedReportSetupSimpleClick()
{
    ShowSidePanel(PanelCreateReport);
}

void TMainForm::StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(int, int row)
{
    QTableWidget* grid = StringGridCheckSortReportsAdvancedSetupConfigurations;
    if (row < 1 || row > grid->rowCount() || reportControlsBusy)
        return;
    QString name = RowText(grid, row - 1);
    if (!IsSafeFileName(name))
        return; // the empty row
    BusyFlag busy(reportControlsBusy);
    for (int r = 0; r < grid->rowCount(); ++r)
        SetTicked(grid, r, r == row - 1);
    PaintConfigurationsGrid(grid);
    reportConfigName = name;
    if (LoadReportConfiguration(ReportConfigPath(name)) == 0) {
        QTableWidget* groupsGrid = AdvStringGridReportsAdvancedButtonGroups;
        for (int r = 0; r < groupsGrid->rowCount(); ++r) {
            bool on = reportConfig.includeAllGroups != 0;
            if (!on) {
                int kind = RowKind(groupsGrid, r);
                int key = RowKey(groupsGrid, r);
                std::string rowName = RowName(groupsGrid, r);
                on = kind == kKindReportGroup   ? reportReportGroupNames.Contains(rowName)
                     : kind == kKindButtonGroup ? reportButtonGroupNames.Contains(rowName)
                     : kind == kKindPod         ? reportConfig.PodSelected(key / 1000, key % 1000)
                                                : false;
            }
            SetTicked(groupsGrid, r, on);
        }
        PaintGroupsGrid(groupsGrid);
    }
    ReportConfigToControls();
}

void TMainForm::ButtonReportsSaveConfigurationClick()
{
    TSaveDialogForm* prompt = SaveDialogForm;
    QTableWidget* grid = StringGridCheckSortReportsAdvancedSetupConfigurations;
    if (!prompt)
        return;
    prompt->ComboBoxName->clear();
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!RowText(grid, r).isEmpty())
            prompt->ComboBoxName->addItem(RowText(grid, r));
    prompt->ComboBoxName->setEditText(QString());
    if (ShowModalDialog(prompt) != QDialog::Accepted)
        return;
    QString name = prompt->Name();
    if (!IsStorableName(name)) {
        ShowMessageBox(UnstorableNameMessage(name), "Save", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    QString path = ReportConfigPath(name);
    if (QFileInfo::exists(path)) {
        if (ShowMessageBox("A Report Configuration already exists with that name!\r\n\r\n"
                           "Would you like to overwrite it?",
                           "Overwrite?", MessageButtons::YesNo, MessageIcon::Warning) != mrYes)
            return;
        SaveReportConfiguration(path);
        return;
    }

    QString previousName = reportConfigName;
    int previousTicked = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (IsTicked(grid, r))
            previousTicked = r;
    int last = grid->rowCount() - 1;
    bool reused = last >= 0 && RowText(grid, last).isEmpty();
    int newRow = reused ? last : grid->rowCount();
    if (!reused)
        grid->setRowCount(newRow + 1);
    SetCheckRow(grid, newRow, name, 0, 0, ToCp1252(name));
    StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(1, newRow + 1);

    if (SaveReportConfiguration(path) != 0) {
        // No row may stand for a configuration that was not written.
        if (reused) {
            delete grid->takeItem(newRow, 0);
            delete grid->takeItem(newRow, 1);
        } else {
            grid->removeRow(newRow);
        }
        reportConfigName = previousName;
        for (int r = 0; r < grid->rowCount(); ++r)
            SetTicked(grid, r, r == previousTicked);
        PaintConfigurationsGrid(grid);
    }
}

// ---- The groups-to-include grids ---------------------------------------------------------------

void TMainForm::FillGroupsToIncludeGrid(QTableWidget* grid)
{
    if (!grid)
        return;
    grid->clearContents();
    grid->setRowCount(0);
    bool all = reportConfig.includeAllGroups != 0;
    auto append = [&](const QString& text, int kind, int key, const std::string& name, bool ticked) {
        int r = grid->rowCount();
        grid->setRowCount(r + 1);
        SetCheckRow(grid, r, text, kind, key, name);
        SetTicked(grid, r, ticked);
    };
    for (int i = 0; i < reportGroups.Count(); ++i) {
        const std::string& name = reportGroups.At(i).GetName();
        append(FromCp1252(name), kKindReportGroup, i + 1, name, all || reportReportGroupNames.Contains(name));
    }
    if (reportTables)
        for (const auto& bg : ButtonGroupsById(*reportTables))
            append(FromCp1252(bg.name), kKindButtonGroup, bg.id, ReportNameKey(bg.name),
                   all || reportButtonGroupNames.Contains(bg.name));
    for (int s = 0; s < numberOfCCPs && s < kMaxSystems; ++s)
        for (int n = 0; n < kWorkingNodes; ++n)
            if (activeSystems[s].nodeSlots[n].type == kNodePod)
                append(ReportPodText(activeSystems[s], s, n), kKindPod, (s + 1) * 1000 + n + 1, std::string(),
                       all || reportConfig.PodSelected(s + 1, n + 1));
    PaintGroupsGrid(grid);
}

namespace {

// The selections as the ticked rows give them, top to bottom, each put at the front of its list.
void SelectionsFromTickedRows(TMainForm& f, QTableWidget* grid)
{
    f.reportButtonGroupNames.Clear();
    f.reportReportGroupNames.Clear();
    f.reportConfig.includeAllGroups = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (!IsTicked(grid, r))
            continue;
        int key = RowKey(grid, r);
        switch (RowKind(grid, r)) {
        case kKindButtonGroup: f.reportButtonGroupNames.PushFront(RowName(grid, r)); break;
        case kKindReportGroup: f.reportReportGroupNames.PushFront(RowName(grid, r)); break;
        case kKindPod:
            if (key / 1000 != 0 && key % 1000 != 0)
                f.reportConfig.SetPodSelected(key / 1000, key % 1000, true);
            break;
        default: break;
        }
    }
}

} // namespace

namespace {
QCheckBox* IncludeAllBoxOf(TMainForm& f, QTableWidget* grid)
{
    return grid == f.AdvStringGridReportsAdvancedButtonGroups ? f.CheckBoxReportsAdvancedAllGroups
                                                              : f.CheckBoxReportsAllGroups;
}
void RefreshPreviewOf(TMainForm& f, QTableWidget* grid)
{
    if (grid == f.AdvStringGridReportsAdvancedButtonGroups)
        f.UpdateReportOptionControls();
    else
        f.RefreshReportPreview();
}
} // namespace

void TMainForm::StringGridCheckSortReportsStationsToIncludeClickCell(QTableWidget* grid, int, int row)
{
    if (!grid || row < 1 || row > grid->rowCount() || reportControlsBusy)
        return;
    BusyFlag busy(reportControlsBusy);
    int r = row - 1;
    QCheckBox* box = IncludeAllBoxOf(*this, grid);
    if (reportConfig.includeAllGroups || (box && box->isChecked())) {
        if (box)
            box->setChecked(false);
        SelectionsFromTickedRows(*this, grid);
    }
    bool ticked = !IsTicked(grid, r);
    SetTicked(grid, r, ticked);
    int key = RowKey(grid, r);
    std::string name = RowName(grid, r);
    switch (RowKind(grid, r)) {
    case kKindButtonGroup:
        if (ticked)
            reportButtonGroupNames.PushFront(name);
        else
            reportButtonGroupNames.RemoveFirstMatch(name);
        break;
    case kKindReportGroup:
        if (ticked)
            reportReportGroupNames.PushFront(name);
        else
            reportReportGroupNames.RemoveFirstMatch(name);
        break;
    case kKindPod: reportConfig.SetPodSelected(key / 1000, key % 1000, ticked); break;
    default: break;
    }
    PaintGroupsGrid(grid);
    RefreshPreviewOf(*this, grid);
}

void TMainForm::CheckBoxReportsAllGroupsClick(QCheckBox* box)
{
    if (!box)
        return;
    QTableWidget* grid = box == CheckBoxReportsAdvancedAllGroups ? AdvStringGridReportsAdvancedButtonGroups
                                                                 : StringGridCheckSortReportsStationsToInclude;
    // Showing a configuration sets the box from its own flag; the lists it loaded are kept.
    if (loadingReportConfig) {
        reportConfig.includeAllGroups = box->isChecked() ? 1 : 0;
        return;
    }
    if (reportControlsBusy || !grid)
        return;
    BusyFlag busy(reportControlsBusy);
    if (box->isChecked()) {
        reportConfig.includeAllGroups = 1;
        reportButtonGroupNames.Clear();
        reportReportGroupNames.Clear();
        for (int r = 0; r < grid->rowCount(); ++r)
            SetTicked(grid, r, true);
    } else {
        SelectionsFromTickedRows(*this, grid);
    }
    PaintGroupsGrid(grid);
    RefreshPreviewOf(*this, grid);
}

void TMainForm::MenuItemSelectAllGroupsClick(QTableWidget* grid)
{
    if (!grid || reportControlsBusy)
        return;
    BusyFlag busy(reportControlsBusy);
    if (QCheckBox* box = IncludeAllBoxOf(*this, grid))
        box->setChecked(false);
    reportConfig.ClearPodFlags();
    for (int r = 0; r < grid->rowCount(); ++r)
        SetTicked(grid, r, true);
    SelectionsFromTickedRows(*this, grid);
    PaintGroupsGrid(grid);
    RefreshPreviewOf(*this, grid);
}

void TMainForm::MenuItemDeselectAllGroupsClick(QTableWidget* grid)
{
    if (!grid || reportControlsBusy)
        return;
    BusyFlag busy(reportControlsBusy);
    if (QCheckBox* box = IncludeAllBoxOf(*this, grid))
        box->setChecked(false);
    reportConfig.includeAllGroups = 0;
    reportButtonGroupNames.Clear();
    reportReportGroupNames.Clear();
    reportConfig.ClearPodFlags();
    for (int r = 0; r < grid->rowCount(); ++r)
        SetTicked(grid, r, false);
    PaintGroupsGrid(grid);
    RefreshPreviewOf(*this, grid);
}

// The Create a Report page builds its groups grid and colour key as this page does.
// The popup menu of both pages' groups grids.
void ConnectGroupsPopupMenu(TMainForm& form, QTableWidget* grid)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, &form, [&form, grid](const QPoint& pos) {
        QMenu menu(grid);
        menu.setObjectName("PopupMenuReportsGroupsToInclude");
        QAction* all = menu.addAction("Select all groups/PODs");
        QAction* none = menu.addAction("De-select all groups/PODs");
        QAction* chosen = menu.exec(grid->viewport()->mapToGlobal(pos));
        if (chosen == all)
            form.MenuItemSelectAllGroupsClick(grid);
        else if (chosen == none)
            form.MenuItemDeselectAllGroupsClick(grid);
    });
}

QTableWidget* NewGroupsToIncludeGrid(QWidget* parent, const char* name, const QString& header)
{
    return NewCheckGrid(parent, name, header);
}
QGroupBox* NewGroupsColorKey(QWidget* parent) { return ColorKey(parent); }
