#include "app/ui/MainUnit.h"

#include "app/LegacyImport.h"
#include "app/ui/CustomerUnit.h"
#include "app/ui/Navigation.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

void TMainForm::ButtonCustsomerManagementClick()
{
    SaveSettings();
    SavePourTimes();
    reportsState().SaveReportGroups();
    if (CustomerForm) {
        CustomerForm->FormShow();
        ShowModalDialog(CustomerForm);
    }
    gateway().CloseCommLink();
    UnloadTables();
    LoadSettings();
    LoadCustomer();
    SetCurrentPage(kToolsPage);
}

QString TMainForm::LegacyStartFolder() const
{
    IniFile ini(workspace_.iniFileName(), IniText::Utf8);
    ini.Load();
    return ini.ReadString("Import", "DravikFolder", QDir::homePath());
}

void TMainForm::ImportLegacyData(bool confirm, const QString& customerName)
{
    QString folder = services_.chooseDirectory ? services_.chooseDirectory("Choose Dravik data directory to import", LegacyStartFolder())
                                     : QString();
    if (folder.isEmpty())
        return;
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);

    const QString legacyName = FromCp1252(ReadLegacyCustomerNameIn(folder));
    if (confirm) {
        QString text = "You are about to import Dravik data.\r\n\r\nAny data that you have already entered for this "
                       "customer will be lost!\r\nThe Dravik data files, however, will not be modified.\r\n\r\n";
        if (!legacyName.isEmpty())
            text += "Importing from Dravik customer: " + legacyName + "\r\n";
        text += "Importing to the current customer: " + customerName +
                "\r\n\r\nAre you sure you want to continue importing?";
        if (ShowMessageBox(text, "Are you sure you want to import dravik data over the current customer?",
                           MessageButtons::YesNo, MessageIcon::Question) != mrYes)
            return;
    }
    {
        WaitCursor wait;
        // The customer imported into need not be the one loaded: its own measurement system
        // converts the amounts, and its own stamps are written back.
        LoadSettings();
        LegacyImport(*this, *this).Run(folder);
        SaveSettings();
    }
    ShowMessageBox("Finished importing Dravik data.", "Import complete!", MessageButtons::Ok,
                   MessageIcon::Information);
}

void TMainForm::ButtonImportBrandsClick()
{
    QFileDialog dialog(this, "Select Dravik brands file to import", LegacyStartFolder(),
                       "Dravik Brands File (BRANDS.LIB)");
    dialog.setObjectName("ImportBrandsDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ShowModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    const int result = ImportLegacyBrandsFile(*this, path);
    if (result == -1)
        ShowMessageBox("The brands file could not be opened:\r\n" + QDir::toNativeSeparators(path),
                       "Import BRANDS.LIB", MessageButtons::Ok, MessageIcon::Warning);
    else if (result != 0)
        ShowMessageBox("The brands could not be saved!\r\n\r\nYour computer is either out of disk space or you do "
                       "not have proper permissions.",
                       "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
}
