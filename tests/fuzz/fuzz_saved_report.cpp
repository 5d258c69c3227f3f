// Saved prepared reports (".frp"): the decoder, and what it accepts encoded and decoded again
// unchanged, with its pages turned into text as the report viewer's checks do.
#include "platform/PreparedReportFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    report::PreparedDocument doc;
    QString error;
    if (!report::DecodePreparedReport(bytes, doc, &error))
        return 0;
    report::PreparedDocument again;
    if (!report::DecodePreparedReport(report::EncodePreparedReport(doc), again) || !(again == doc))
        std::abort();
    for (size_t page = 0; page < doc.pages.size() && page < 8; ++page)
        doc.pageText(page);
    return 0;
}
