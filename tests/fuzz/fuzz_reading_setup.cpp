// Reading setup files (".red"), of both layouts: the reader, what is read written back and read
// again unchanged, and the schedule trigger a setup asks for.
#include "FuzzSupport.h"
#include "reports/ReadingFiles.h"
#include "reports/ScheduledReadings.h"

#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzz::WriteScratch("setup.red", std::string_view(reinterpret_cast<const char*>(data), size));
    const QString file = QFile::decodeName(path.c_str());
    ReadingSetupRecord setup;
    if (ReadReadingSetupFile(file, setup) < 0)
        return 0;
    if (!SaveReadingSetupFile(file, setup))
        std::abort();
    ReadingSetupRecord again;
    if (ReadReadingSetupFile(file, again) != int(ReadingSetupRecord::kSize) || !(again == setup))
        std::abort(); // a setup read must come back as it was saved
    const JobTrigger trigger = TriggerFromSetup(setup, QDate(2007, 3, 5));
    if (TriggerIsValid(trigger)) {
        TriggerText(trigger);
        TriggerFiresAt(trigger, QDate(2007, 3, 6), trigger.hour, trigger.minute);
    }
    return 0;
}
