#include "app/ui/MainUnit.h"

#include "store/Customers.h"

#include "platform/IniFile.h"
#include "setup/ui/SystemEditUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <cstdio>

namespace {
const char* const kStampKeys[4] = {"LastCalibrated", "LastSetupChange", "LastOnlineWrite", "LastReadingTaken"};

// A stamp that does not parse reads as never, so that one bad value cannot cost the others.
TDateTime ReadStamp(const IniFile& ini, const char* key)
{
    QString text = ini.ReadString("Info", key, "Never").trimmed();
    TDateTime value = 0;
    if (text.compare("Never", Qt::CaseInsensitive) == 0 || !ParseDateTimeLenient(text, value))
        return 0;
    return value;
}

// One fixed form whatever the machine's locale, so that the file reads back on any machine.
QString StampText(TDateTime value) { return value == 0 ? QStringLiteral("Never") : UsDateTimeText(value); }

// Shown in the user's own form; only the file keeps the fixed one.
QString ShownStamp(TDateTime value) { return value == 0 ? QStringLiteral("N/A") : LocaleDateTimeText(value); }

void Complain(const char* what, const QString& path)
{
    std::fprintf(stderr, "corvane: %s %s\n", what, qPrintable(QDir::toNativeSeparators(path)));
}
} // namespace

void TMainForm::LoadDataDirSetting()
{
    IniFile ini(workspace_.iniFileName(), IniText::Utf8);
    if (!ini.Load())
        Complain("cannot read", workspace_.iniFileName());
    workspace_.dataDir = ini.ReadString("System", "LastDataDir", workspace_.defaultDataDir);
    if (workspace_.dataDir.isEmpty() || !QFileInfo(workspace_.dataDir).isDir()) {
        workspace_.dataDir = workspace_.defaultDataDir;
        // No installer puts the starter files here; a folder that is there already is the
        // user's and is left as it is.
        const bool absent = !QFileInfo::exists(workspace_.defaultDataDir) && !QFileInfo(workspace_.defaultDataDir).isSymLink();
        if (QDir().mkpath(workspace_.defaultDataDir) && absent)
            CopyStarterFiles(workspace_.exeDir, workspace_.defaultDataDir);
    }
    QDir().mkpath(workspace_.customersDir);
}

void TMainForm::SaveDataDirSetting()
{
    IniFile ini(workspace_.iniFileName(), IniText::Utf8);
    ini.Load();
    // A scheduled reading for another customer leaves the user's current one as it was.
    ini.WriteString("System", "LastDataDir", workspace_.dataDirOfSettings.isEmpty() ? workspace_.dataDir : workspace_.dataDirOfSettings);
    if (!ini.Save())
        Complain("cannot write", workspace_.iniFileName());
}

void TMainForm::LoadSettings()
{
    IniFile ini(workspace_.settingsFileName());
    if (!ini.Load())
        Complain("cannot read", workspace_.settingsFileName());
    comPort = ini.ReadInteger("System", "ComPort", 1);
    baudRate = ini.ReadInteger("System", "BaudRate", 2400);
    // Both index the 26-entry systems arrays: a value out of range must not reach them.
    numberOfCCPs = std::clamp(ini.ReadInteger("System", "NumberOfCCPs", 1), 1, kMaxSystems);
    blackBox = ini.ReadBool("System", "BlackBox", false);
    measurement = static_cast<uint8_t>(ini.ReadInteger("System", "Measurement", 0));
    measurementSystem = static_cast<uint8_t>(ini.ReadInteger("System", "MeasurementSystem", 0));
    currentSystem = std::clamp(ini.ReadInteger("System", "CurrentSystem", 0), 0, numberOfCCPs - 1);
    autoHelper = false;
    wizards = ini.ReadBool("Help", "Wizards", true);
    viewType = ini.ReadInteger("Layout", "ViewType", 0);
    TDateTime* stamps[4] = {&lastCalibrated, &lastSetupChange, &lastOnlineWrite, &lastReadingTaken};
    for (int i = 0; i < 4; ++i)
        *stamps[i] = ReadStamp(ini, kStampKeys[i]);

    toolsPage().ShowViewType();
    if (SystemEditForm) {
        if (viewType == viewTypeSimple && SystemEditForm->advancedLayout)
            SystemEditForm->ToggleLayout();
        else if (viewType == viewTypeTechnician && !SystemEditForm->advancedLayout)
            SystemEditForm->ToggleLayout();
    }
    ShowDataFileInformation();
}

void TMainForm::SaveSettings()
{
    IniFile ini(workspace_.settingsFileName());
    ini.Load();
    ini.WriteInteger("System", "ComPort", comPort);
    ini.WriteInteger("System", "BaudRate", baudRate);
    ini.WriteInteger("System", "NumberOfCCPs", numberOfCCPs);
    ini.WriteBool("System", "BlackBox", blackBox);
    ini.WriteInteger("System", "Measurement", measurement);
    ini.WriteInteger("System", "MeasurementSystem", measurementSystem);
    ini.WriteInteger("System", "CurrentSystem", currentSystem);
    ini.WriteBool("Help", "AutoHelper", autoHelper);
    ini.WriteBool("Help", "Wizards", wizards);
    ini.WriteInteger("Layout", "ViewType", viewType);
    const TDateTime stamps[4] = {lastCalibrated, lastSetupChange, lastOnlineWrite, lastReadingTaken};
    for (int i = 0; i < 4; ++i)
        ini.WriteString("Info", kStampKeys[i], StampText(stamps[i]));
    if (!ini.Save())
        Complain("cannot write", workspace_.settingsFileName());
}

void TMainForm::ShowDataFileInformation()
{
    const QString calibrated = ShownStamp(lastCalibrated);
    const QString setupChange = ShownStamp(lastSetupChange);
    const QString onlineWrite = ShownStamp(lastOnlineWrite);
    const QString readingTaken = ShownStamp(lastReadingTaken);
    // Harmless while the window is still being built: the Tools tab comes late in its constructor.
    if (toolsPage_)
        toolsPage_->ShowStamps(calibrated, setupChange, onlineWrite, readingTaken);
    if (StaticTextCustomerName)
        StaticTextCustomerName->setToolTip("Data File Information:\nLast Calibration: " + calibrated +
                                           "\nLast Setup Change: " + setupChange + "\nLast Online Write: " +
                                           onlineWrite + "\nLast Reading Taken: " + readingTaken);
}

void TMainForm::LoadCustomer()
{
    customerName.clear();
    const QString customerIni = workspace_.dataDir + "/customer.ini";
    if (QFileInfo::exists(customerIni)) {
        IniFile ini(customerIni);
        if (!ini.Load())
            Complain("cannot read", customerIni);
        customerName = ini.ReadString("Info", "Name", QString());
    }
    StaticTextCustomerName->setText(customerName);
    StaticTextVersion->setText("Corvane v" + workspace_.versionText + " (build " + workspace_.buildText + ")");

    LoadBrandList();
    ReloadTables("all", offlineMode);
    LoadPourTimes();
    reportsState().LoadReportGroups();
    LoadButtonGroups();
    LoadPriceLevels();
    LoadPriceStyles();
    LoadPrices();
    LoadPourStyles();
    LoadSizes();
    readingsListChanged = true;
}

std::string TMainForm::TableDataDir() const { return workspace_.TablesDataDir(); }

void TMainForm::CloseDataStore()
{
    gateway().CloseCommLink();
    UnloadTables();
    FreeTableRegistry();
}
