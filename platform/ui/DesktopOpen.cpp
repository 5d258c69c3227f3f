#include "platform/ui/DesktopOpen.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl&)>& Handler()
{
    static std::function<bool(const QUrl&)> handler;
    return handler;
}
} // namespace

bool OpenOnDesktop(const QUrl& url)
{
    if (Handler())
        return Handler()(url);
    return QDesktopServices::openUrl(url);
}

void SetDesktopOpenHandler(std::function<bool(const QUrl&)> handler)
{
    Handler() = std::move(handler);
}
