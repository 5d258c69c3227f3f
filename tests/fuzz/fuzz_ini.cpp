// Ini files, in both text forms: the reader and every typed read of what it found, then a save
// and a second read, which must find the same values.
#include "FuzzSupport.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QStringList>
#include <cstdlib>

namespace {

// Lists each key's section, name and string value, in the order of the given sections and then of
// ReadSection, so that a second read compares like for like; the integer, float and bool reads
// only run the typed parsers, and their results are dropped.
QStringList Values(const IniFile& ini, const QStringList& sections)
{
    QStringList out;
    for (const QString& section : sections)
        for (const QString& key : ini.ReadSection(section)) {
            out << section << key << ini.ReadString(section, key, "<none>");
            ini.ReadInteger(section, key, -7);
            ini.ReadFloat(section, key, -7.5);
            ini.ReadBool(section, key, true);
        }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The low bit of the first byte picks the text form, so 0x03 reads as Utf8 and 0x02 as Cp1252,
    // and every later byte is the file itself.
    const IniText text = data[0] & 1 ? IniText::Utf8 : IniText::Cp1252;
    const auto path = fuzz::WriteScratch("settings.ini", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const QString file = QFile::decodeName(path.c_str());
    IniFile ini(file, text);
    if (!ini.Load())
        return 0;
    QStringList sections = {"System", "Settings", "", "Reports"};
    // The four fixed names, then bracketed names found in the raw lines, trimmed, until the list
    // holds 12.
    for (const QByteArray& line : QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\n')) {
        const QString t = QString::fromLatin1(line).trimmed();
        if (sections.size() < 12 && t.startsWith('[') && t.endsWith(']'))
            sections << t.mid(1, t.size() - 2).trimmed();
    }
    const QStringList before = Values(ini, sections);
    ini.ValueExists("System", "DataDir");
    ini.SectionExists("Settings");
    if (!ini.Save())
        std::abort();
    IniFile again(file, text);
    // The reread must give the very same list, order included.
    if (!again.Load() || Values(again, sections) != before)
        std::abort();
    // Writes, deletes and erases on the reread file, including a non-ASCII value and the empty
    // section, and that second save must succeed as well.
    again.WriteString("System", "DataDir", QString::fromUtf8("/tmp/d\xc3\xa9j\xc3\xa0"));
    again.WriteInteger("Settings", "Baud", 9600);
    again.DeleteKey("Reports", "Last");
    again.EraseSection("");
    if (!again.Save())
        std::abort();
    return 0;
}
