#pragma once
// Customers on disk: the folder name made from a customer's name and back, the one-line form of
// the multi-line details in customer.ini, the listing of the customers root, and the file work of
// adding and deleting a customer. No window is needed here.
#include <QString>
#include <QStringList>
#include <optional>

// The starter files of a new customer, beside the executable.
inline constexpr const char* kStarterReportConfig = "Standard.rep";
inline constexpr const char* kStarterReadingSetup = "Standard manual reset.red";
inline constexpr const char* kStarterBrands = "default_brands.db";
inline constexpr const char* kStarterSizes = "standard_sizes.db";

inline constexpr const char* kCustomerIniFile = "customer.ini";
inline constexpr const char* kSettingsIniFile = "settings.ini";
inline constexpr const char* kDefaultCustomerName = "Single User (default)";

// The four starter files of a new customer without a customer copied, from `exeDir` into
// `dataDir`; a starter file that is not there is passed over. Empty, or the file that could not
// be written.
[[nodiscard]] QString CopyStarterFiles(const QString& exeDir, const QString& dataDir);

// Every character but the last becomes '_' unless it is an ASCII letter or digit; the last is
// kept whatever it is, and a text of one character is returned as it is.
QString CustomerNameToDirectory(const QString& name);
// Every '_' but one in the last place becomes a space.
QString DirectoryToCustomerName(const QString& folder);
// CR LF pairs become "~|" and back; a lone CR or LF is left alone.
QString EncodeLineBreaks(const QString& text);
QString DecodeLineBreaks(const QString& text);
// Whatever line breaks a text box gives ("\n", "\r", U+2029, CR LF) as CR LF, so that no lone
// line feed reaches an ini line.
QString NormalizeLineBreaks(const QString& text);

// The folders of the customers root, sorted by name ignoring case (as the listing was always
// shown). Hidden folders (a desktop's trash, say) are no customers.
QStringList ListCustomerFolders(const QString& customersDir);

// The name the list shows for a folder: [Info] Name of its customer.ini, or the folder's own
// name made readable when the stored one does not map to the folder. A folder without a name
// gets the readable one written back; `nameNotStored` is set when that write failed.
QString ListedCustomerName(const QString& customersDir, const QString& folder, bool* nameNotStored = nullptr);

struct CustomerDetails {
    QString name, contact, phone, fax, address, city, state, zip, notes; // CR LF line breaks
    bool readable = true; // false: customer.ini is there but could not be read, and all is empty
};
[[nodiscard]] CustomerDetails ReadCustomerDetails(const QString& dataDir);
// Writes the eight contact keys (not Name). False when customer.ini could not be written.
[[nodiscard]] bool WriteCustomerDetails(const QString& dataDir, const CustomerDetails& details);

struct NewCustomer {
    QString name;                    // as typed
    std::optional<QString> copyFrom; // the data directory of the customer copied, if any
    bool copyInfo = false;
    bool copySystems = false;
    bool copyReportsReadings = false;
};
// NotWritten: a file of the new customer could not be written and the folder was removed again;
// NotWrittenNorRemoved: the folder could not be removed either.
enum class AddCustomerResult { Added, UnsafeName, Exists, NotCreated, NotWritten, NotWrittenNorRemoved };
// Makes the customer's folder under `customersDir` and fills it from the starter files of
// `exeDir` and the customer copied; a copy of the systems setup brings the source's number of
// systems and unit into settings.ini. `folder` gets the folder name, `failedFile` the file that
// could not be written.
[[nodiscard]] AddCustomerResult AddCustomer(const QString& exeDir, const QString& customersDir,
                                            const NewCustomer& customer, QString* folder = nullptr,
                                            QString* failedFile = nullptr);

// Deletes every entry of the folder that is not a folder, then the folder. False when the
// folder is still there.
[[nodiscard]] bool DeleteCustomerFolder(const QString& dir);
