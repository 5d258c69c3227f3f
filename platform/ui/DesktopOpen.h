#pragma once
#include <QUrl>
#include <functional>

// Opens a web address or a local file in the desktop's handler for it (the browser for the
// web site and the help page). When the desktop could not open it, the user is told so and the
// answer is false.
bool OpenOnDesktop(const QUrl& url);
// The same without telling the user: false when the desktop could not open it.
bool TryOpenOnDesktop(const QUrl& url);
// Tests replace the desktop by a handler that records what would have opened; an empty
// handler restores the desktop.
void SetDesktopOpenHandler(std::function<bool(const QUrl&)> handler);
