#pragma once
// The customers of the program: the customer dialog with what must be saved before it and loaded
// after it, and the import of the older program's data. It has no widgets of its own.
#include <QString>

class TMainForm;
class WindowServices;
class Workspace;

class CustomerManagement {
public:
    // `frame` saves and loads the settings and the customer around the dialog.
    CustomerManagement(TMainForm& frame, Workspace& workspace, WindowServices& services);
    CustomerManagement(const CustomerManagement&) = delete;
    CustomerManagement& operator=(const CustomerManagement&) = delete;

    // Saves what is open, shows the customer dialog, then loads the customer chosen there.
    void ManageCustomers();
    // The whole import into dataDir; `customerName` is the name the question names.
    void ImportLegacyData(bool confirm, const QString& customerName);
    // Where the folder browser of the import starts: [Import] DravikFolder of the program ini.
    QString LegacyStartFolder() const;

private:
    TMainForm& frame_;
    Workspace& workspace_;
    WindowServices& services_;
};
