#pragma once
#include <QString>

class Grid;
class QWidget;

// A node grid as every page has it: the 16 slots of a system in one column, no header, no
// scroll bars, not editable, rows coloured by their handlers rather than by a selection.
// FillNodesGrid (the main window) writes its rows.
Grid* MakeNodesGrid(QWidget* parent, const QString& name);
