/*
 * Keeps an ini file in memory as preamble lines and an ordered list of sections, so comments and
 * blank lines survive a save. Load splits the file into lines, decodes them as UTF-8 or CP1252,
 * and gives each name=value line a key. Reads and writes then find sections and keys ignoring
 * case, the first match winning. Save writes keyless lines from their raw text and keyed lines as
 * key=value, each ending in CR LF, and hands the bytes to SaveFileAtomically.
 */
#include "platform/IniFile.h"
#include "platform/Cp1252.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <filesystem>

IniFile::IniFile(QString path, IniText text) : path_(std::move(path)), text_(text) {}

QString IniFile::Decode(const std::string& bytes) const
{
    return utf8Read_ ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size())) : FromCp1252(bytes);
}

// Writing follows text_, not how the file was read, so a CP1252 file loaded as IniText::Utf8 is
// saved back as UTF-8.
std::string IniFile::Encode(const QString& text) const
{
    return text_ == IniText::Utf8 ? text.toUtf8().toStdString() : ToCp1252(text);
}

bool IniFile::Load()
{
    // Cleared first, so a load that fails or finds no file leaves no earlier content behind.
    preamble_.clear();
    sections_.clear();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        std::error_code ec;
        // An unopenable path counts as an empty ini when nothing is there, and as a failure when
        // something exists that cannot be opened.
        return !std::filesystem::exists(QFile::encodeName(path_).toStdString(), ec);
    }
    // A folder opens but does not read: it is there and cannot be read.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const std::string all = bytes.toStdString();
    // An older file of this program was written in CP1252; its bytes are seldom valid UTF-8.
    utf8Read_ = text_ == IniText::Utf8 && QByteArrayView(all.data(), qsizetype(all.size())).isValidUtf8();
    size_t pos = 0;
    Section* cur = nullptr;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        std::string raw = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? all.size() : end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        QString line = Decode(raw);
        QString t = line.trimmed();
        // A repeated section name starts a second section. Lookups find only the first of the two,
        // though Save writes both.
        if (t.startsWith('[') && t.endsWith(']')) {
            sections_.push_back({t.mid(1, t.size() - 2).trimmed(), {}});
            cur = &sections_.back();
            continue;
        }
        int eq = line.indexOf('=');
        Line l;
        l.raw = line;
        // Only an '=' after at least one character makes a key, and a line starting with ';' never
        // does. Lines before the first section go to the preamble as plain text, so no key there
        // can be read.
        if (eq > 0 && !t.startsWith(';')) {
            l.key = line.left(eq).trimmed();
            l.value = line.mid(eq + 1);
        }
        if (cur)
            cur->lines.push_back(l);
        else
            preamble_.push_back(line);
    }
    return true;
}

bool IniFile::Save() const
{
    std::string out;
    auto line = [&out](const std::string& text) { out.append(text).append("\r\n"); };
    for (const auto& p : preamble_)
        line(Encode(p));
    for (const auto& s : sections_) {
        out.push_back('[');
        // The header is rebuilt from the trimmed name, so spaces inside the brackets are not kept.
        line(Encode(s.name).append("]"));
        for (const auto& l : s.lines)
            line(l.key.isEmpty() ? Encode(l.raw) : Encode(l.key).append("=").append(Encode(l.value)));
    }
    return SaveFileAtomically(QFile::encodeName(path_).toStdString(), out);
}

const IniFile::Section* IniFile::FindSection(const QString& name) const
{
    for (const auto& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section& IniFile::SectionFor(const QString& name)
{
    for (auto& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    sections_.push_back({name, {}});
    return sections_.back();
}

const IniFile::Line* IniFile::FindKey(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    for (const auto& l : s->lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    // Blanks around the value are not part of it, as the old ini functions read it; the
    // line itself is written back as it was.
    const Line* l = FindKey(section, key);
    return l ? l->value.trimmed() : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = FindKey(section, key);
    if (!l)
        return def;
    QString v = l->value.trimmed();
    bool ok = false;
    // For example "0x1F" and "$1F" both read as 31. Text that does not parse gives def.
    int r = v.startsWith("0x", Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16)
          : v.startsWith('$') ? v.mid(1).toInt(&ok, 16) : v.toInt(&ok, 10);
    return ok ? r : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer is true: "2" gives true, while "yes" does not parse and gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const Line* l = FindKey(section, key);
    if (!l)
        return def;
    bool ok = false;
    double r = l->value.trimmed().toDouble(&ok); // QString::toDouble ignores the locale
    return ok ? r : def;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const { return FindKey(section, key) != nullptr; }
bool IniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

std::vector<QString> IniFile::ReadSection(const QString& section) const
{
    std::vector<QString> keys;
    if (const Section* s = FindSection(section))
        for (const auto& l : s->lines)
            if (!l.key.isEmpty())
                keys.push_back(l.key);
    return keys;
}

QString IniFile::KeyLine(const QString& section, const QString& key) const
{
    const Line* l = FindKey(section, key);
    if (!l)
        return {};
    // The line as read, or key=value once WriteString has cleared raw.
    return l->raw.isEmpty() ? l->key + "=" + l->value : l->raw;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section& s = SectionFor(section);
    for (auto& l : s.lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            l.raw.clear();
            return;
        }
    // New keys go after the last key of the section, before trailing blank lines.
    auto it = s.lines.end();
    // Only keyless blank lines are skipped back over. With lines a=1, b=2, blank, blank, the new
    // key lands between b=2 and the first blank.
    while (it != s.lines.begin() && (it - 1)->key.isEmpty() && (it - 1)->raw.trimmed().isEmpty())
        --it;
    s.lines.insert(it, Line{key, value, {}});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) { WriteString(section, key, QString::number(value)); }
void IniFile::WriteBool(const QString& section, const QString& key, bool value) { WriteString(section, key, value ? "1" : "0"); }
// 15 significant digits: 0.1 is written "0.1".
void IniFile::WriteFloat(const QString& section, const QString& key, double value) { WriteString(section, key, QString::number(value, 'g', 15)); }

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    for (auto& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            std::erase_if(s.lines, [&](const Line& l) { return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void IniFile::EraseSection(const QString& section)
{
    std::erase_if(sections_, [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}
