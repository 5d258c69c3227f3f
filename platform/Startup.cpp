#include "platform/Startup.h"

#include <cstdlib>

QString commandLine;
bool commandLineRun = false;

QString JoinCommandLine(int argc, char** argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    return parts.join(' ');
}

void ParseVersionText(const QString& fileVersion, QString& versionText, QString& buildText)
{
    versionText.clear();
    buildText.clear();
    if (fileVersion.isEmpty())
        return;
    int last = fileVersion.lastIndexOf('.');
    if (last < 0) {
        versionText = fileVersion;
        buildText = "???";
        return;
    }
    buildText = fileVersion.mid(last + 1);
    versionText = fileVersion.left(last);
    int again = versionText.lastIndexOf('.');
    if (again >= 0)
        versionText = versionText.left(again);
}

QString ExpandEnvironmentReferences(const QString& text)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        int open = text.indexOf('%', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        int close = text.indexOf('%', open + 1);
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        QString name = text.mid(open + 1, close - open - 1);
        const char* value = std::getenv(name.toLocal8Bit().constData());
        if (value)
            out += QString::fromLocal8Bit(value);
        i = close + 1;
    }
    return out;
}
