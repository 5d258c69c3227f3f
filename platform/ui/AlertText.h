#pragma once
#include <QString>

class QLabel;
class QWidget;

// A hidden text in white bold lettering on red, as the pages show what went wrong.
QLabel* MakeAlertText(QWidget* parent, const QString& name, const QString& text = QString());
