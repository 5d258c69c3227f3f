#pragma once
#include <QString>
#include <vector>

// How an ini file's text is stored.
enum class IniText {
    Cp1252, // shared with older data
    Utf8,   // this program's own file: written as UTF-8, read as UTF-8 when it is valid UTF-8
};

// Windows-style ini text: sections and keys match without regard to case, unknown keys keep
// their place, values are kept exactly as written. Files have CRLF line ends.
class IniFile {
public:
    explicit IniFile(QString path, IniText text = IniText::Cp1252);

    // Reads the file; a missing file gives an empty one. Returns false only when the file
    // exists but cannot be read.
    [[nodiscard]] bool Load();
    // Writes the whole file (temporary file renamed over it). Returns false on failure.
    [[nodiscard]] bool Save() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;
    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    std::vector<QString> ReadSection(const QString& section) const; // key names in order
    // The line of `key` as the file has it, blanks and all ("key=value" once written by this
    // program); empty when the section has no such key.
    QString KeyLine(const QString& section, const QString& key) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    const QString& FileName() const { return path_; }

private:
    struct Line {
        QString key;   // empty for a comment or blank line
        QString value;
        QString raw;   // the line as read (comments and blank lines are written back from it)
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };
    const Section* FindSection(const QString& name) const;
    Section& SectionFor(const QString& name);
    const Line* FindKey(const QString& section, const QString& key) const;

    QString Decode(const std::string& bytes) const;
    std::string Encode(const QString& text) const;

    QString path_;
    IniText text_;
    bool utf8Read_ = false; // the text read was valid UTF-8
    std::vector<QString> preamble_; // lines before the first section
    std::vector<Section> sections_;
};
