#pragma once
#include <QRect>
#include <vector>

class QWidget;

// The keyboard order of a window follows what a user reads, not the order its controls were
// made in: top to bottom, and left to right within a row (controls whose vertical extents
// overlap share a row). A group box or panel is read as a whole in its place, a grid is one stop.

// Whether `a` is read before `b`, two siblings placed in their parent's coordinates.
bool ReadBefore(const QRect& a, const QRect& b);

// The indices of `places` in reading order: each comes before every place it is read before,
// and the topmost, then leftmost, of those free to come next is taken first.
std::vector<int> ReadingOrder(const std::vector<QRect>& places);

// Sets the focus chain of `window` (a window of its own) to the reading order of its shown
// controls, its layouts brought up to date first. Tab leaves its grids.
void OrderFocusChain(QWidget* window);

// Orders `window` now, and again each time Tab or Shift+Tab is pressed in it, so that rows
// shown, hidden or moved since are read where they now stand.
void KeepReadingOrder(QWidget* window);
