#pragma once
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// What a window manager usually draws around a window before the window is mapped and its
// real border is known: a title bar and thin edges.
QMargins LikelyWindowFrame();

// The size a window of `wanted` client size gets on a screen whose free area is `available`,
// with `frame` the window manager's border around it: never more than the screen can show.
QSize FittedSize(const QSize& wanted, const QRect& available, const QMargins& frame);

// Where a window of client geometry `placed` goes so that its frame lies inside `available`:
// moved in from the edge it reaches past, never larger than `available` allows.
QRect KeptInside(const QRect& placed, const QRect& available, const QMargins& frame);

// Sizes the window `window` to `wanted` or what its screen can show, whichever is less, and
// centres it there.
void FitOnScreen(QWidget* window, const QSize& wanted);

// From now on `window` (a dialog) stays inside the free area of its parent's screen whenever
// it is shown or changes its size: shrunk to what the screen shows, moved in from an edge.
void KeepOnScreen(QWidget* window);
