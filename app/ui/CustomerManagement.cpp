/*
 * Carries out the main window's customer actions. ManageCustomers saves settings, pour times and
 * report groups, shows the customer dialog modally, then closes the communication link, unloads
 * the tables and loads whatever data directory the dialog left set. ImportLegacyData asks for a
 * folder of the older program's data, optionally confirms, and runs LegacyImport into the
 * workspace tables, reloading the settings before the run and saving or reloading them after it.
 * All its state lives in the frame, workspace and services it is given.
 */
#include "app/ui/CustomerManagement.h"

#include "app/LegacyImport.h"
#include "app/ui/CustomerUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Navigation.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "store/ui/StoreBoxes.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {
// Sets the wait cursor for its lifetime and restores it when the scope ends, early return
// included; copying is disabled so each override is restored exactly once.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

CustomerManagement::CustomerManagement(TMainForm& frame, Workspace& workspace, WindowServices& services)
    : frame_(frame), workspace_(workspace), services_(services)
{
}

void CustomerManagement::ManageCustomers()
{
    // What goes with the customer that is unloaded below: each failed save is told.
    if (!frame_.SaveSettings())
        frame_.TellSettingsNotSaved({workspace_.settingsFileName()});
    SavePourTimesOrTell(workspace_.tables);
    frame_.reportsState().SaveReportGroups();
    // When CustomerForm tests false the dialog is skipped, but the unload and reload below still
    // run.
    if (CustomerForm) {
        CustomerForm->FormShow();
        ShowModalDialog(CustomerForm);
    }
    // The link is closed and the tables unloaded before LoadDataDir, which loads from whatever
    // dataDir the dialog set.
    frame_.gateway().CloseCommLink();
    workspace_.tables.UnloadTables();
    frame_.LoadDataDir();
    frame_.SetCurrentPage(kToolsPage);
}

QString CustomerManagement::LegacyStartFolder() const
{
    IniFile ini(workspace_.iniFileName(), IniText::Utf8);
    // The folder chooser starts in the home folder then; stderr says why.
    if (!ini.Load())
        std::fprintf(stderr, "corvane: cannot read %s; the import starts in the home folder\n",
                     qPrintable(QDir::toNativeSeparators(workspace_.iniFileName())));
    // The home folder is the fallback when the key is absent.
    return ini.ReadString("Import", "DravikFolder", QDir::homePath());
}

void CustomerManagement::ImportLegacyData(bool confirm, const QString& customerName)
{
    // With no directory chooser in the services, folder stays empty and the import returns at
    // once.
    QString folder = services_.chooseDirectory ? services_.chooseDirectory("Choose Dravik data directory to import", LegacyStartFolder())
                                     : QString();
    if (folder.isEmpty())
        return;
    // Trailing slashes are cut but a lone "/" is kept: "/data/old//" becomes "/data/old".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);

    // The older program's customer name is converted from Windows-1252; when it is empty the
    // question leaves that line out.
    const QString legacyName = FromCp1252(ReadLegacyCustomerNameIn(folder));
    if (confirm) {
        QString text = "You are about to import Dravik data.\r\n\r\nAny data that you have already entered for this "
                       "customer will be lost!\r\nThe Dravik data files, however, will not be modified.\r\n\r\n";
        if (!legacyName.isEmpty())
            text += "Importing from Dravik customer: " + legacyName + "\r\n";
        text += "Importing to the current customer: " + customerName +
                "\r\n\r\nAre you sure you want to continue importing?";
        // Any answer but Yes stops the import before the settings are loaded or anything is
        // imported.
        if (ShowMessageBox(text, "Are you sure you want to import dravik data over the current customer?",
                           MessageButtons::YesNo, MessageIcon::Question) != mrYes)
            return;
    }
    LegacyImportResult result;
    {
        WaitCursor wait;
        // The customer imported into need not be the one loaded: its own measurement system
        // converts the amounts, and its own stamps are written back.
        frame_.LoadSettings();
        result = LegacyImport(workspace_.tables, workspace_.model).Run(folder);
        // A failed import changed no file: the settings it read are put back, not saved.
        if (!result.imported)
            frame_.LoadSettings();
        else if (!frame_.SaveSettings())
            frame_.TellSettingsNotSaved({workspace_.settingsFileName()});
    }
    if (!result.imported) {
        ShowMessageBox(LegacyImportFailureText(result, workspace_.dataDir), "Import failed!", MessageButtons::Ok,
                       MessageIcon::Warning);
        return;
    }
    // When the leftover text is empty the finish message stands alone; otherwise the text follows
    // it after a blank line.
    const QString leftover = LegacyImportLeftoverText(result, workspace_.dataDir);
    ShowMessageBox(leftover.isEmpty() ? QString("Finished importing Dravik data.")
                                      : "Finished importing Dravik data.\r\n\r\n" + leftover,
                   "Import complete!", MessageButtons::Ok, MessageIcon::Information);
}
