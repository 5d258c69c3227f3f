/*
 * Checks names that become file names, and names that are also stored in records. A storable name
 * must pass the file-name check and survive a round trip through CP1252 unchanged. For refused
 * names it builds user messages.
 */
#include "platform/Names.h"
#include "platform/Cp1252.h"

bool IsSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (QChar c : name)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool IsSafeFileName(const std::string& cp1252Name) { return IsSafeFileName(FromCp1252(cp1252Name)); }

bool IsStorableName(const QString& name) { return IsSafeFileName(name) && FromCp1252(ToCp1252(name)) == name; }

QString UnstorableNameMessage(const QString& name)
{
    // A name that fails the file-name check gets that message, not a list of characters.
    if (!IsSafeFileName(name))
        return UnsafeNameMessage(name);
    QString refused;
    // Each character is round-tripped alone; one that comes back changed is listed once, in order
    // of first appearance.
    for (QChar c : name)
        if (FromCp1252(ToCp1252(QString(c))) != QString(c) && !refused.contains(c))
            refused += c;
    return QString("The name \"%1\" cannot be used: the characters \"%2\" cannot be stored.\r\n\r\n"
                   "A name may hold letters, digits, spaces and punctuation of Western European languages.")
        .arg(name, refused);
}

QString UnsafeNameMessage(const QString& name)
{
    return QString("The name \"%1\" cannot be used as a file name.\r\n\r\n"
                   "A name must not be empty, \".\" or \"..\", and must not contain \"/\", \"\\\" or control characters.")
        .arg(name);
}
