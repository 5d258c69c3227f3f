// Reading setup files (".red"), of both layouts: the reader, the copy it keeps of one it cannot
// read whole, what is read written back and read again unchanged, and the schedule trigger a
// setup asks for.
#include "FuzzSupport.h"
#include "reports/ReadingFiles.h"
#include "reports/ScheduledReadings.h"
#include "store/TableStore.h"

#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzz::WriteScratch("setup.red", std::string_view(reinterpret_cast<const char*>(data), size));
    const QString file = QFile::decodeName(path.c_str());
    static const auto model = std::make_unique<SystemModel>();
    TableStore store(*model);
    ReadingSetupRecord setup;
    const int read = ReadReadingSetupFile(store, file, setup);
    // One read short is kept beside it as it was, and is not rewritten.
    for (const TableStore::RepairedFile& kept : store.TakeRepairedFiles()) {
        std::ifstream in(kept.keptCopy, std::ios::binary);
        if (read >= 0 || kept.rebuilt || std::string(std::istreambuf_iterator<char>(in), {}) != std::string_view(reinterpret_cast<const char*>(data), size))
            std::abort();
        std::filesystem::remove(kept.keptCopy);
    }
    if (read < 0)
        return 0;
    if (!SaveReadingSetupFile(store, file, setup))
        std::abort();
    ReadingSetupRecord again;
    if (ReadReadingSetupFile(store, file, again) != int(ReadingSetupRecord::kSize) || !(again == setup))
        std::abort(); // a setup read must come back as it was saved
    const JobTrigger trigger = TriggerFromSetup(setup, QDate(2007, 3, 5));
    if (TriggerIsValid(trigger)) {
        TriggerText(trigger);
        TriggerFiresAt(trigger, QDate(2007, 3, 6), trigger.hour, trigger.minute);
    }
    return 0;
}
