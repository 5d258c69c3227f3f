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
    [[nodiscard]] std::optional<QByteArray> Read(const QString& name) const;
    // The sub-folder, or a folder without files when there is none.
    LegacyFolder Sub(const QString& name) const;

private:
    QString Find(const QString& name) const;
    QString path_;
    QStringList entries_;
};

// The older program's customer name from CUSTOMER.QV of `folder` (empty when it has none).
[[nodiscard]] std::string ReadLegacyCustomerNameIn(const QString& folder);

// What an import did. On a failure the customer's files are as they were before it.
struct LegacyImportResult {
    bool imported = false;
    // The table (a file name of the data directory) that could not be written; empty when the
    // data directory itself could not be written.
    std::string failedFile;
    // Imported, but this earlier table, of which the import made no new one, is still there.
    std::string notRemoved;
    // Why the failed table could not be written, when this run refuses to write over it.
    TableStore::Refusal refusal = TableStore::Refusal::none;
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
    [[nodiscard]] std::string PutTablesInPlace(const QString& stagingDir, std::string& notRemoved,
                                               TableStore::Refusal& refusal);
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

// What a load of a data folder found of an import that was stopped there (the program ended, the
// computer lost power).
struct StoppedImport {
    // The import had begun to put its tables in place: they are now all the new ones, and the
    // settings it had read are in settings.ini.
    bool finished = false;
    // The file that could not be put in place, removed or written, so that the import could not
    // be finished; it is tried again at the next load.
    std::string notFinished;
    // A staging folder or temporary file of an earlier import that could not be removed.
    std::string notRemoved;
    bool Tell() const { return finished || !notFinished.empty() || !notRemoved.empty(); }
};

// Before the settings and tables of `dataDir` are loaded: an import stopped between the renames
// that put its tables in place is finished from the journal it wrote beside them, so that the
// tables are never part old and part new; a staging folder or temporary file left by an import
// stopped earlier is removed.
[[nodiscard]] StoppedImport FinishStoppedImport(const QString& dataDir);
// What the user is told of it.
QString StoppedImportText(const StoppedImport& stopped, const QString& dataDir);

// Merges the brand names of a BRANDS.LIB file into the brands: a name that no current brand has
// (ignoring case) is added after the highest id. 0; -1 when the file cannot be opened (nothing
// changes); otherwise the result of saving brands.db.
[[nodiscard]] int ImportLegacyBrandsFile(CustomerTables& tables, const QString& path);
