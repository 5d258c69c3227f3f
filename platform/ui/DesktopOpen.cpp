/*
 * Sends desktop opens through a replaceable handler kept in a function-local static, or through
 * QDesktopServices when none is set; OpenOnDesktop adds a warning box on failure.
 */
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl&)>& Handler()
{
    static std::function<bool(const QUrl&)> handler;
    return handler;
}
} // namespace

// An empty std::function tests false, so an emptied handler falls back to the desktop.
bool TryOpenOnDesktop(const QUrl& url) { return Handler() ? Handler()(url) : QDesktopServices::openUrl(url); }

bool OpenOnDesktop(const QUrl& url)
{
    const bool opened = TryOpenOnDesktop(url);
    if (!opened)
        ShowMessageBox("No program is set up to open " + url.toDisplayString(QUrl::PreferLocalFile) + ".", "Corvane",
                       MessageButtons::Ok, MessageIcon::Warning);
    return opened;
}

void SetDesktopOpenHandler(std::function<bool(const QUrl&)> handler)
{
    Handler() = std::move(handler);
}
