/*
 * Reads a whole file through a POSIX descriptor, and finds files in a folder by an extension
 * matched ignoring case: it lists each name without its extension, and it turns such a name back
 * into a path.
 */
#include "reports/ReportFiles.h"

#include "platform/SafeSave.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool ReadWholeFile(const std::filesystem::path& path, std::string& data)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = ReadAll(fd, data);
    ::close(fd);
    return read;
}

namespace {
// The base name must be non-empty and a dot must come right before the extension. With "cvd",
// "a.CVD" matches, while ".cvd" (size 4, not above 4) and "acvd" do not.
bool HasExtension(const QString& file, const QString& extension)
{
    return file.size() > extension.size() + 1 && file.at(file.size() - extension.size() - 1) == QLatin1Char('.')
           && file.endsWith(extension, Qt::CaseInsensitive);
}
} // namespace

QStringList ListNamesByExtension(const QString& folder, const QString& extension)
{
    QStringList names;
    for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (!HasExtension(file, extension))
            continue;
        const QString name = file.left(file.size() - extension.size() - 1);
        // Files that differ only in the case of the extension, such as x.cvd and x.CVD, give one
        // name.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString PathByExtension(const QString& folder, const QString& name, const QString& extension)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name + QLatin1Char('.') + extension);
    if (QFileInfo::exists(exact))
        return exact;
    // This runs when the exact spelling is missing: the name part must equal name exactly, and the
    // extension may be in any case.
    for (const QString& file : dir.entryList(QDir::Files))
        if (HasExtension(file, extension) && file.size() == name.size() + extension.size() + 1 && file.startsWith(name))
            return dir.filePath(file);
    return exact;
}
