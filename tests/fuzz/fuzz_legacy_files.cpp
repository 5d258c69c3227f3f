// The older program's data files: each reader on each file of the input, and (when the input's
// first file asks for it) the whole import of a folder of those files into a data directory,
// with the brand library merged into the brands.
#include "FuzzModel.h"
#include "FuzzSupport.h"
#include "app/LegacyImport.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>

namespace {

const char* const kFileNames[] = {"CUSTOMER.QV", "UNIVERSL.QV", "PRCSTYLE.QV", "COMMNUM.QV", "POPDATA.001",
                                  "POPREP.001",  "PODDATA.002", "REPGROUP.002", "BUTNPRC.002", "BRANDS.LIB",
                                  "SysB/COMMNUM.QV", "SysB/PODDATA.001", "PODDATA.003"};
constexpr size_t kFiles = sizeof kFileNames / sizeof kFileNames[0];

void ReadEveryWay(const QByteArray& bytes)
{
    ReadLegacyCustomerName(bytes);
    ReadLegacyUniversalFile(bytes);
    ReadLegacyCommFile(bytes);
    ReadLegacyPriceStylesFile(bytes);
    const LegacyPop pop = ReadLegacyPopFile(bytes);
    ReadLegacyPopReportFile(bytes, pop.pumpCount + pop.nullPumpCount);
    const LegacyPod pod = ReadLegacyPodFile(bytes);
    ReadLegacyButtonGroupsFile(bytes, pod.buttonCount);
    ReadLegacyButtonPricesFile(bytes, pod.buttonCount);
    ReadLegacyBrandsLibrary(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool import = data[0] & 1;
    fuzz::ClearScratch();
    int systems = 1; // what the import can reach of the model
    for (const fuzz::InputFile& f : fuzz::SplitFiles(data + 1, size - 1, kFiles)) {
        const QByteArray bytes(f.bytes.data(), qsizetype(f.bytes.size()));
        ReadEveryWay(bytes);
        if (f.number == 1)
            systems = std::clamp(int(ReadLegacyUniversalFile(bytes).numberOfCCPs), 1, kMaxSystems);
        if (import)
            fuzz::WriteScratch(std::filesystem::path("older") / kFileNames[f.number], f.bytes);
    }
    if (!import)
        return 0;

    const QString scratch = QFile::decodeName(fuzz::ScratchDir().c_str());
    std::filesystem::create_directories(fuzz::ScratchDir() / "data");
    SystemModel& model = fuzz::FreshModel(systems);
    model.numberOfCCPs = 1;
    model.comPort = 1;
    model.baudRate = 2400;
    CustomerTables tables(model);
    tables.RegisterTables();
    tables.SetDataDir((fuzz::ScratchDir() / "data").string());
    tables.onUnreadableFile = [](const std::string&) {};
    // The name is read from a field of 29 bytes.
    if (ReadLegacyCustomerNameIn(scratch + "/older").size() > 29)
        std::abort();
    // On a sound disk no older file, however garbled, keeps the tables from being written.
    if (!LegacyImport(tables, model).Run(scratch + "/older").imported)
        std::abort();
    if (const int merged = ImportLegacyBrandsFile(tables, scratch + "/older/BRANDS.LIB"); merged != 0 && merged != -1)
        std::abort();
    return 0;
}
