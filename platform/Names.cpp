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

QString UnsafeNameMessage(const QString& name)
{
    return QString("The name \"%1\" cannot be used as a file name.\r\n\r\n"
                   "A name must not be empty, \".\" or \"..\", and must not contain \"/\", \"\\\" or control characters.")
        .arg(name);
}
