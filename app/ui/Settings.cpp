#include "app/ui/MainUnit.h"

#include "app/LegacyImport.h"
#include "store/Customers.h"

#include "platform/IniFile.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "reports/ui/ReadingSetupPage.h"
#include "setup/ui/SystemEditUnit.h"
#include "store/ui/StoreBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
// Where an earlier version noted in the program ini file what such a close kept aside.
const char* const kKeptSection = "Kept At Close";
const char kKeptCaption[] = "Reading setup changes kept";
const char kNotesHeader[] = "# What Corvane could not show during a scheduled reading; shown once at its next start.";
const char kNoteKey[] = "note=";
constexpr qint64 kMaxNotesFileSize = 1024 * 1024;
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
    workspace_.dataDir = LastDataDir(ini, workspace_.defaultDataDir);
    if (workspace_.dataDir == workspace_.defaultDataDir) {
        // No installer puts the starter files here; a folder that is there already is the
        // user's and is left as it is.
        const bool absent = !QFileInfo::exists(workspace_.defaultDataDir) && !QFileInfo(workspace_.defaultDataDir).isSymLink();
        if (QDir().mkpath(workspace_.defaultDataDir) && absent) {
            const QString failed = CopyStarterFiles(workspace_.exeDir, workspace_.defaultDataDir);
            if (!failed.isEmpty())
                ShowMessageBox("The starter file " + QDir::toNativeSeparators(failed) +
                                   " could not be written!\r\n\r\nYour computer is either out of disk space or you "
                                   "do not have proper permissions.",
                               "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
        }
    }
    QDir().mkpath(workspace_.customersDir);
}

bool TMainForm::SaveDataDirSetting()
{
    IniFile ini(workspace_.iniFileName(), IniText::Utf8);
    // A file that is there but cannot be read is not replaced by one that holds this key alone.
    if (!ini.Load()) {
        Complain("cannot read", workspace_.iniFileName());
        return false;
    }
    // A scheduled reading for another customer leaves the user's current one as it was.
    ini.WriteString("System", "LastDataDir", workspace_.dataDirOfSettings.isEmpty() ? workspace_.dataDir : workspace_.dataDirOfSettings);
    if (ini.Save())
        return true;
    Complain("cannot write", workspace_.iniFileName());
    return false;
}

QString LastDataDir(const IniFile& programIni, const QString& defaultDataDir)
{
    const QString dir = programIni.ReadString("System", "LastDataDir", defaultDataDir);
    return dir.isEmpty() || !QFileInfo(dir).isDir() ? defaultDataDir : dir;
}

CloseNote KeptSetupNote(const QString& path)
{
    const QString name = UnsavedSetupName(path);
    return {kKeptCaption,
            "Corvane was closed for an unattended reading while the reading setup \"" + name +
                "\" had changes that were not saved. The setup was left as it was last saved; the changes were "
                "kept in the file:\r\n" + QDir::toNativeSeparators(path) +
                "\r\n\r\nTo take the changes back, close Corvane and rename the kept file to " + name +
                ".red, which replaces the setup as it was saved."};
}

void TMainForm::KeepCloseNotes(const std::vector<CloseNote>& notes)
{
    if (notes.empty())
        return;
    QFile file(CloseNotesFileName());
    const bool fresh = !file.exists();
    QByteArray lines = fresh ? QByteArray(kNotesHeader) + '\n' : QByteArray();
    for (const CloseNote& note : notes)
        lines += kNoteKey + EncodeCloseNote(note) + '\n';
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(lines) == lines.size() && file.flush())
        return;
    // The window is closing: stderr is the last place left, and the asking run logs them too.
    Complain("cannot write", CloseNotesFileName());
    for (const CloseNote& note : notes)
        std::fprintf(stderr, "%s: %s\n", qPrintable(note.caption), qPrintable(QString(note.text).replace("\r\n", "\n")));
}

void TMainForm::TellKeptAtClose()
{
    std::vector<CloseNote> notes;
    QFile file(CloseNotesFileName());
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            Complain("cannot read", CloseNotesFileName());
            return;
        }
        for (const QByteArray& line : file.read(kMaxNotesFileSize).split('\n')) {
            CloseNote note;
            if (line.startsWith(kNoteKey) && DecodeCloseNote(line.mid(int(sizeof kNoteKey) - 1), note))
                notes.push_back(note);
        }
        file.close();
        // Shown once; a file that cannot be removed shows them again at the next start.
        if (!file.remove())
            Complain("cannot remove", CloseNotesFileName());
    }
    IniFile ini(workspace_.iniFileName(), IniText::Utf8);
    if (ini.Load() && !ini.ReadSection(kKeptSection).empty()) {
        for (const QString& key : ini.ReadSection(kKeptSection))
            if (const QString path = ini.ReadString(kKeptSection, key, QString()); !path.isEmpty())
                notes.push_back(KeptSetupNote(path));
        ini.EraseSection(kKeptSection);
        if (!ini.Save())
            Complain("cannot write", workspace_.iniFileName());
    }
    if (notes.empty())
        return;
    const bool keptOnly = std::all_of(notes.begin(), notes.end(), [](const CloseNote& n) { return n.caption == kKeptCaption; });
    QString text;
    for (const CloseNote& note : notes)
        text += (text.isEmpty() ? "" : "\r\n\r\n") + (keptOnly ? note.text : note.caption + "\r\n" + note.text);
    if (keptOnly) {
        ShowMessageBox(text, kKeptCaption, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    // A close for a scheduled reading, or the unattended run itself, raised them.
    ShowMessageBox(QString("During a scheduled reading, Corvane could not show you ") +
                       (notes.size() == 1 ? "this message:" : "these messages:") + "\r\n\r\n" + text,
                   "Messages from a scheduled reading", MessageButtons::Ok, MessageIcon::Warning);
}

void TMainForm::TellSettingsNotSaved(const QStringList& files)
{
    QStringList shown;
    for (const QString& file : files)
        shown << QDir::toNativeSeparators(file);
    // An unattended run is read back from its log; no one is there to see a box.
    if (commandLineRun) {
        const QString line = "ERROR: The settings could not be saved to " + shown.join(" and ") + "!";
        // stderr is the one place left to read a line the log would not take, or a run without a log.
        const QString logPath = readingRunner().readingWork.logPath;
        if (logPath.isEmpty() || !AppendReadingLogLine(logPath, line))
            std::fprintf(stderr, "corvane: %s\n", qPrintable(line));
        return;
    }
    ShowMessageBox("The settings could not be saved to:\r\n" + shown.join("\r\n") +
                       "\r\n\r\nYour computer is either out of disk space or you do not have proper permissions.",
                   "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
}

void TMainForm::LoadSettings()
{
    SystemModel& m = workspace_.model;
    IniFile ini(workspace_.settingsFileName());
    if (!ini.Load())
        Complain("cannot read", workspace_.settingsFileName());
    m.comPort = ini.ReadInteger("System", "ComPort", 1);
    m.baudRate = ini.ReadInteger("System", "BaudRate", 2400);
    // Both index the 26-entry systems arrays: a value out of range must not reach them.
    m.numberOfCCPs = std::clamp(ini.ReadInteger("System", "NumberOfCCPs", 1), 1, kMaxSystems);
    m.blackBox = ini.ReadBool("System", "BlackBox", false);
    m.measurement = static_cast<uint8_t>(ini.ReadInteger("System", "Measurement", 0));
    m.measurementSystem = static_cast<uint8_t>(ini.ReadInteger("System", "MeasurementSystem", 0));
    m.currentSystem = std::clamp(ini.ReadInteger("System", "CurrentSystem", 0), 0, m.numberOfCCPs - 1);
    m.autoHelper = false;
    m.wizards = ini.ReadBool("Help", "Wizards", true);
    m.viewType = ini.ReadInteger("Layout", "ViewType", 0);
    TDateTime* stamps[4] = {&m.lastCalibrated, &m.lastSetupChange, &m.lastOnlineWrite, &m.lastReadingTaken};
    for (int i = 0; i < 4; ++i)
        *stamps[i] = ReadStamp(ini, kStampKeys[i]);

    toolsPage().ShowViewType();
    // A dialog not made yet starts in the simple layout: only the technician's view needs it now.
    if (SystemEditForm.IfMade() || m.viewType == viewTypeTechnician) {
        if (m.viewType == viewTypeSimple && SystemEditForm->advancedLayout)
            SystemEditForm->ToggleLayout();
        else if (m.viewType == viewTypeTechnician && !SystemEditForm->advancedLayout)
            SystemEditForm->ToggleLayout();
    }
    ShowDataFileInformation();
}

bool TMainForm::SaveSettings()
{
    const SystemModel& m = workspace_.model;
    IniFile ini(workspace_.settingsFileName());
    // A file that is there but cannot be read is not written over: what it holds would be lost.
    if (!ini.Load()) {
        Complain("cannot read", workspace_.settingsFileName());
        return false;
    }
    ini.WriteInteger("System", "ComPort", m.comPort);
    ini.WriteInteger("System", "BaudRate", m.baudRate);
    ini.WriteInteger("System", "NumberOfCCPs", m.numberOfCCPs);
    ini.WriteBool("System", "BlackBox", m.blackBox);
    ini.WriteInteger("System", "Measurement", m.measurement);
    ini.WriteInteger("System", "MeasurementSystem", m.measurementSystem);
    ini.WriteInteger("System", "CurrentSystem", m.currentSystem);
    ini.WriteBool("Help", "AutoHelper", m.autoHelper);
    ini.WriteBool("Help", "Wizards", m.wizards);
    ini.WriteInteger("Layout", "ViewType", m.viewType);
    const TDateTime stamps[4] = {m.lastCalibrated, m.lastSetupChange, m.lastOnlineWrite, m.lastReadingTaken};
    for (int i = 0; i < 4; ++i)
        ini.WriteString("Info", kStampKeys[i], StampText(stamps[i]));
    if (ini.Save())
        return true;
    Complain("cannot write", workspace_.settingsFileName());
    return false;
}

void TMainForm::ShowDataFileInformation()
{
    const SystemModel& m = workspace_.model;
    const QString calibrated = ShownStamp(m.lastCalibrated);
    const QString setupChange = ShownStamp(m.lastSetupChange);
    const QString onlineWrite = ShownStamp(m.lastOnlineWrite);
    const QString readingTaken = ShownStamp(m.lastReadingTaken);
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
    workspace_.model.customerName.clear();
    const QString customerIni = workspace_.dataDir + "/customer.ini";
    if (QFileInfo::exists(customerIni)) {
        IniFile ini(customerIni);
        if (!ini.Load())
            Complain("cannot read", customerIni);
        workspace_.model.customerName = ini.ReadString("Info", "Name", QString());
    }
    StaticTextCustomerName->setText(workspace_.model.customerName);
    StaticTextVersion->setText("Corvane v" + workspace_.versionText + " (build " + workspace_.buildText + ")");

    CustomerTables& t = workspace_.tables;
    // Every file is loaded whatever the one before gave; each loader tells what it could not read
    // or left damaged. A missing calibration base is none yet.
    bool whole = t.LoadBrandList() == 0;
    whole = t.ReloadTables("all", workspace_.model.offlineMode) == 0 && whole;
    whole = t.LoadPourTimes() >= 0 && whole;
    whole = reportsState().LoadReportGroups() >= 0 && whole;
    whole = t.LoadButtonGroups() == 0 && whole;
    whole = t.LoadPriceLevels() == 0 && whole;
    whole = t.LoadPriceStyles() == 0 && whole;
    whole = t.LoadPrices() == 0 && whole;
    whole = t.LoadPourStyles() == 0 && whole;
    whole = t.LoadSizes() == 0 && whole;
    workspace_.model.readingsListChanged = true;
    if (!whole)
        TellFilesNotLoaded(t);
}

void TMainForm::LoadDataDir()
{
    const StoppedImport stopped = FinishStoppedImport(workspace_.dataDir);
    if (stopped.Tell()) {
        const QString text = StoppedImportText(stopped, workspace_.dataDir);
        const QString caption = !stopped.notFinished.empty() ? "Import not finished!"
                                : stopped.finished           ? "Import complete!"
                                                             : "Error deleting file!";
        if (commandLineRun) {
            std::fprintf(stderr, "corvane: %s\n", qPrintable(QString(text).replace("\r\n\r\n", " ")));
            // No one sees an unattended run: the next interactive start shows it.
            KeepCloseNotes({{caption, text}});
        } else {
            const bool whole = stopped.notFinished.empty() && stopped.notRemoved.empty();
            // Once the window is up, as the box of repaired files.
            QTimer::singleShot(0, this, [text, caption, whole] {
                ShowMessageBox(text, caption, MessageButtons::Ok, whole ? MessageIcon::Information : MessageIcon::Warning);
            });
        }
    }
    LoadSettings();
    LoadCustomer();
}

void TMainForm::CloseDataStore()
{
    gateway().CloseCommLink();
    workspace_.tables.UnloadTables();
    workspace_.tables.FreeTableRegistry();
}
