// The files of the tasks folder: a scheduled reading's job file (its text, and the file read as
// the dispatcher reads it), and the dispatcher's state file. What is accepted is formatted and
// parsed again unchanged, and its triggers are asked when they fire.
#include "FuzzSupport.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"

#include <QFile>
#include <cstdlib>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        DispatcherState state;
        if (ParseDispatcherState(bytes, state)) {
            DispatcherState again;
            if (!ParseDispatcherState(FormatDispatcherState(state), again) || !(again == state))
                std::abort();
        }
        return 0;
    }

    ScheduledJob job;
    bool parsed = ParseScheduledJob(bytes, job);
    const auto path = fuzz::WriteScratch("cv_job.job", bytes.toStdString());
    ::chmod(path.c_str(), 0600);
    ScheduledJob fromFile;
    const bool whole = bytes.size() <= kMaxJobFileSize;
    if (whole && (ReadScheduledJobFile(QFile::decodeName(path.c_str()), fromFile, nullptr, true) != parsed ||
                  (parsed && !(fromFile == job))))
        std::abort(); // the file and its text are read alike
    if (!parsed)
        return 0;
    ScheduledJob again;
    if (!ParseScheduledJob(FormatScheduledJob(job), again) || !(again == job))
        std::abort();
    JobScheduleText(job);
    for (const JobTrigger& trigger : job.triggers) {
        TriggerIsValid(trigger);
        TriggerText(trigger);
        for (int day = 0; day < 40; day += 3)
            TriggerFiresAt(trigger, QDate(2024, 2, 10).addDays(day), trigger.hour, trigger.minute);
    }
    return 0;
}
