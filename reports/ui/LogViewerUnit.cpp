/*
 * Builds the modal "Log Viewer" dialog: a read-only, unwrapped plain-text pane with both scroll
 * bars always shown, above a right-aligned Close button.
 */
#include "reports/ui/LogViewerUnit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// This global pointer to the dialog starts as null; code here neither creates nor clears it.
TLogViewerForm* LogViewerForm = nullptr;

TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("LogViewerForm");
    setWindowTitle("Log Viewer");
    setModal(true);
    resize(760, 520);

    auto* layout = new QVBoxLayout(this);
    RichEditViewer = new QPlainTextEdit(this);
    RichEditViewer->setObjectName("RichEditViewer");
    RichEditViewer->setReadOnly(true);
    // With no wrapping, each log line stays on one row and long lines scroll sideways.
    RichEditViewer->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEditViewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditViewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(RichEditViewer, 1);
    auto* buttons = new QHBoxLayout;
    ButtonClose = new QPushButton("Close", this);
    ButtonClose->setObjectName("ButtonClose");
    buttons->addStretch(1);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    // Close accepts the dialog, so exec returns Accepted.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}
