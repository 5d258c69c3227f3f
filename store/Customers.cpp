#include "store/Customers.h"

#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/Names.h"
#include "platform/SafeSave.h"
#include "store/TableRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
bool IsAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

fs::path FsPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString CustomerIni(const QString& dataDir) { return dataDir + "/" + kCustomerIniFile; }

// A file that is not there is passed over: a starter file may be missing, and nothing else
// depends on it. One that is there and cannot be copied is a failure, named in `failed`. The
// copy is the user's to change, whatever the mode of the file it came from.
[[nodiscard]] bool CopyOver(const QString& from, const QString& to, QString* failed)
{
    std::error_code ec;
    if (!fs::is_regular_file(FsPath(from), ec) || CopyFileAtomically(FsPath(from), FsPath(to)))
        return true;
    if (failed)
        *failed = to;
    return false;
}

[[nodiscard]] bool CopyBySuffix(const QString& fromDir, const QString& toDir, const QStringList& suffixes,
                                QString* failed)
{
    const QFileInfoList files = QDir(fromDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const bool wanted = std::any_of(suffixes.begin(), suffixes.end(), [&](const QString& suffix) {
            return name.endsWith(suffix, Qt::CaseInsensitive);
        });
        if (wanted && !CopyOver(file.filePath(), toDir + "/" + name, failed))
            return false;
    }
    return true;
}

[[nodiscard]] bool CopyStarterReports(const QString& exeDir, const QString& dataDir, QString* failed)
{
    return CopyOver(exeDir + kStarterReportConfig, dataDir + "/" + kStarterReportConfig, failed) &&
           CopyOver(exeDir + kStarterReadingSetup, dataDir + "/" + kStarterReadingSetup, failed);
}

[[nodiscard]] bool CopyStarterTables(const QString& exeDir, const QString& dataDir, QString* failed)
{
    return CopyOver(exeDir + kStarterBrands, dataDir + "/" + kBrandsFile, failed) &&
           CopyOver(exeDir + kStarterSizes, dataDir + "/" + kSizesFile, failed);
}

// Copied systems are in use only up to the number of systems, and their amounts are shown in
// the source's unit; the other settings start as a new customer's.
[[nodiscard]] bool CopySystemsSettings(const QString& fromDir, const QString& toDir, QString* failed)
{
    IniFile from(fromDir + "/" + kSettingsIniFile);
    if (!from.Load())
        return true;
    IniFile to(toDir + "/" + kSettingsIniFile);
    bool any = false;
    for (const char* key : {"NumberOfCCPs", "Measurement"}) {
        if (!from.ValueExists("System", key))
            continue;
        to.WriteString("System", key, from.ReadString("System", key, QString()));
        any = true;
    }
    if (!any || to.Save())
        return true;
    if (failed)
        *failed = to.FileName();
    return false;
}

// The files of a new customer in `target`, made a moment ago; false at the first that could not
// be written, named in `failed`.
[[nodiscard]] bool FillNewCustomer(const QString& exeDir, const QString& target, const QString& name,
                                   const NewCustomer& customer, QString& failed)
{
    if (!CopyStarterReports(exeDir, target, &failed))
        return false;
    bool starterTables = true;
    if (customer.copyFrom) {
        const QString& source = *customer.copyFrom;
        if (customer.copyInfo && !CopyOver(CustomerIni(source), CustomerIni(target), &failed))
            return false;
        if (customer.copySystems) {
            starterTables = false;
            QStringList suffixes{".db", ".red", ".rep"};
            if (customer.copyReportsReadings)
                suffixes << ".cvd" << ".frp";
            if (!CopyBySuffix(source, target, suffixes, &failed) || !CopySystemsSettings(source, target, &failed))
                return false;
        }
    }
    if (starterTables && !CopyStarterTables(exeDir, target, &failed))
        return false;

    IniFile ini(CustomerIni(target));
    // A copied file that cannot be read would be replaced by one holding the name alone.
    if (ini.Load()) {
        ini.WriteString("Info", "Name", name);
        if (ini.Save())
            return true;
    }
    failed = ini.FileName();
    return false;
}
} // namespace

QString CopyStarterFiles(const QString& exeDir, const QString& dataDir)
{
    QString failed;
    if (CopyStarterReports(exeDir, dataDir, &failed) && CopyStarterTables(exeDir, dataDir, &failed))
        return QString();
    return failed;
}

QString CustomerNameToDirectory(const QString& name)
{
    QString out = name;
    for (qsizetype i = 0; i + 1 < out.size(); ++i)
        if (!IsAsciiLetterOrDigit(out[i]))
            out[i] = QLatin1Char('_');
    return out;
}

QString DirectoryToCustomerName(const QString& folder)
{
    QString out = folder;
    for (qsizetype i = 0; i + 1 < out.size(); ++i)
        if (out[i] == QLatin1Char('_'))
            out[i] = QLatin1Char(' ');
    return out;
}

QString EncodeLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("~|"));
    return out;
}

QString DecodeLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("~|"), QStringLiteral("\r\n"));
    return out;
}

QString NormalizeLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QChar(0x2029), QChar('\n'));
    out.replace(QChar(0x2028), QChar('\n'));
    out.replace(QChar('\r'), QChar('\n'));
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return out;
}

QStringList ListCustomerFolders(const QString& customersDir)
{
    return QDir(customersDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString ListedCustomerName(const QString& customersDir, const QString& folder, bool* nameNotStored)
{
    IniFile ini(CustomerIni(customersDir + "/" + folder));
    const bool readable = ini.Load();
    const QString stored = ini.ReadString("Info", "Name", "No Name");
    if (nameNotStored)
        *nameNotStored = false;
    if (stored == "No Name") {
        const QString shown = DirectoryToCustomerName(folder);
        // A file that is there but could not be read is not replaced by one holding a name only.
        if (readable) {
            ini.WriteString("Info", "Name", shown);
            if (!ini.Save() && nameNotStored)
                *nameNotStored = true;
        }
        return shown;
    }
    if (CustomerNameToDirectory(stored) != folder)
        return DirectoryToCustomerName(folder);
    return stored;
}

CustomerDetails ReadCustomerDetails(const QString& dataDir)
{
    IniFile ini(CustomerIni(dataDir));
    CustomerDetails d;
    d.readable = ini.Load();
    auto value = [&](const char* key) { return ini.ReadString("Info", key, QString()); };
    d.name = value("Name");
    d.contact = value("Contact");
    d.phone = value("Phone");
    d.fax = value("Fax");
    d.address = DecodeLineBreaks(value("Address"));
    d.city = value("City");
    d.state = value("State");
    d.zip = value("Zip");
    d.notes = DecodeLineBreaks(value("Notes"));
    return d;
}

bool WriteCustomerDetails(const QString& dataDir, const CustomerDetails& d)
{
    IniFile ini(CustomerIni(dataDir));
    if (!ini.Load())
        return false;
    auto put = [&](const char* key, const QString& text) {
        ini.WriteString("Info", key, EncodeLineBreaks(NormalizeLineBreaks(text)));
    };
    put("Contact", d.contact);
    put("Phone", d.phone);
    put("Fax", d.fax);
    put("Address", d.address);
    put("City", d.city);
    put("State", d.state);
    put("Zip", d.zip);
    put("Notes", d.notes);
    return ini.Save();
}

AddCustomerResult AddCustomer(const QString& exeDir, const QString& customersDir, const NewCustomer& customer,
                              QString* folderOut, QString* failedFile)
{
    // customer.ini holds the name in CP1252, so the folder is made from what the file can hold;
    // a last character above 127 then names the folder in UTF-8 and maps back when listed.
    const QString name = FromCp1252(ToCp1252(customer.name));
    const QString folder = CustomerNameToDirectory(name);
    if (folderOut)
        *folderOut = folder;
    if (!IsSafeFileName(folder))
        return AddCustomerResult::UnsafeName;
    const QString target = customersDir + "/" + folder;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink())
        return AddCustomerResult::Exists;
    if (!QDir().mkpath(target))
        return AddCustomerResult::NotCreated;

    QString failed;
    if (FillNewCustomer(exeDir, target, name, customer, failed))
        return AddCustomerResult::Added;
    // A customer half made would look whole in the list: the folder goes again.
    if (failedFile)
        *failedFile = failed;
    return DeleteCustomerFolder(target) ? AddCustomerResult::NotWritten : AddCustomerResult::NotWrittenNorRemoved;
}

bool DeleteCustomerFolder(const QString& dir)
{
    const fs::path root = FsPath(dir);
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // Folders inside are not entered; a link is removed as a link.
        if (fs::is_directory(it->symlink_status(entryError)))
            continue;
        fs::remove(it->path(), entryError);
    }
    fs::remove(root, ec);
    return !fs::exists(fs::symlink_status(root, ec));
}
