/*
 * Builds the pages' alert labels: named for lookup, word-wrapped, white bold text on red, and
 * hidden until the caller shows it.
 */
#include "platform/ui/AlertText.h"

#include <QLabel>

QLabel* MakeAlertText(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    label->setStyleSheet("QLabel { background-color: #ff0000; color: #ffffff; font-weight: bold; padding: 4px; }");
    label->hide();
    return label;
}
