#pragma once
// The import of the older program's data folder into a customer's tables, and the merge of its
// brand library into the brands. Window-free: the caller asks the questions, shows the cursor
// and writes the settings afterwards.
#include "app/LegacyFiles.h"
#include "store/CustomerTables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A folder of the older program. Its files and sub-folders are found without regard to case,
// as the older program's own file system found them.
class LegacyFolder {
public:
    LegacyFolder() = default;
    explicit LegacyFolder(const QString& path);
    // The file's bytes (at most 64 MiB), or none when the folder has no such file.
    std::optional<QByteArray> Read(const QString& name) const;
    // The sub-folder, or a folder without files when there is none.
    LegacyFolder Sub(const QString& name) const;

private:
    QString Find(const QString& name) const;
    QString path_;
    QStringList entries_;
};

// The older program's customer name from CUSTOMER.QV of `folder` (empty when it has none).
std::string ReadLegacyCustomerNameIn(const QString& folder);

class LegacyImport {
public:
    LegacyImport(CustomerTables& tables, SystemModel& model) : t_(tables), m_(model) {}

    // Deletes every table file of the tables' data directory and fills it anew from `folder`;
    // ends with only the systems loaded and system A current. The number of systems, COM port,
    // baud rate and measurement system of the model are used and set; the caller saves them.
    void Run(const QString& folder);

    // Price style slot of PRCSTYLE.QV -> id of the price style made from it, 0 for none.
    int32_t legacyPriceStyleMap[kLegacyPriceStyles] = {};

private:
    void DeleteTables();
    void ReadUniversal(const LegacyFolder& folder);
    void ReadPriceStyles(const LegacyFolder& folder);
    void ReadComm(int system, const LegacyFolder& folder);
    void ReadPop(int system, int nodeNumber, const LegacyFolder& folder);
    void ReadPod(int system, int nodeNumber, const LegacyFolder& folder);
    void ReadButtonGroups(int system, int node, const QByteArray& bytes);
    void ReadButtonPrices(int node, const QByteArray& bytes);

    CustomerTables& t_;
    SystemModel& m_;
};

// Merges the brand names of a BRANDS.LIB file into the brands: a name that no current brand has
// (ignoring case) is added after the highest id. 0; -1 when the file cannot be opened (nothing
// changes); otherwise the result of saving brands.db.
[[nodiscard]] int ImportLegacyBrandsFile(CustomerTables& tables, const QString& path);
