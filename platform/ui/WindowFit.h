#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The size a window of `wanted` client size gets on a screen whose free area is `available`,
// with `frame` the window manager's border around it: never more than the screen can show.
QSize FittedSize(const QSize& wanted, const QRect& available, const QMargins& frame);

// Sizes the window `window` to `wanted` or what its screen can show, whichever is less, and
// centres it there.
void FitOnScreen(QWidget* window, const QSize& wanted);
