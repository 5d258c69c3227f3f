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
#include <string>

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

// What an import did. On a failure the customer's files are as they were before it.
struct LegacyImportResult {
    bool imported = false;
    // The table (a file name of the data directory) that could not be written; empty when the
    // data directory itself could not be written.
    std::string failedFile;
    // Imported, but this earlier table, of which the import made no new one, is still there.
    std::string notRemoved;
};

class LegacyImport {
public:
    LegacyImport(CustomerTables& tables, SystemModel& model);

    // Fills the tables' data directory anew from `folder`: the new tables are built beside the
    // customer's and replace every table file there only once all of them were written, so that
    // a failure changes no file. Imported, it ends with only the systems loaded and system A
    // current. The number of systems, COM port, baud rate and measurement system of the model
    // are used and set, and its systems filled, also by an import that fails; the caller then
    // saves the settings, or loads them and the customer again.
    [[nodiscard]] LegacyImportResult Run(const QString& folder);

    // Price style slot of PRCSTYLE.QV -> id of the price style made from it, 0 for none.
    int32_t legacyPriceStyleMap[kLegacyPriceStyles] = {};

private:
    // Each step ends the import at the first table that is not written or not read back.
    [[nodiscard]] bool Import(const LegacyFolder& folder);
    [[nodiscard]] bool Stored(int result, const std::string& file);
    // "" when every table is in place, else the file that could not be written.
    [[nodiscard]] std::string PutTablesInPlace(const QString& stagingDir, std::string& notRemoved);
    void ReadUniversal(const LegacyFolder& folder);
    [[nodiscard]] bool ReadPriceStyles(const LegacyFolder& folder);
    void ReadComm(int system, const LegacyFolder& folder);
    [[nodiscard]] bool ReadPop(int system, int nodeNumber, const LegacyFolder& folder);
    [[nodiscard]] bool ReadPod(int system, int nodeNumber, const LegacyFolder& folder);
    [[nodiscard]] bool ReadButtonGroups(int system, int node, const QByteArray& bytes);
    void ReadButtonPrices(int node, const QByteArray& bytes);

    CustomerTables& target_; // the customer's own tables
    SystemModel& m_;
    CustomerTables scratch_; // over the folder the new tables are built in
    CustomerTables& t_ = scratch_;
    std::string failedFile_;
};

// The texts of the box after an import into `dataDir`: what failed, or what is left to do by hand.
QString LegacyImportFailureText(const LegacyImportResult& result, const QString& dataDir);
QString LegacyImportLeftoverText(const LegacyImportResult& result, const QString& dataDir);

// Merges the brand names of a BRANDS.LIB file into the brands: a name that no current brand has
// (ignoring case) is added after the highest id. 0; -1 when the file cannot be opened (nothing
// changes); otherwise the result of saving brands.db.
[[nodiscard]] int ImportLegacyBrandsFile(CustomerTables& tables, const QString& path);
