#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// "Log Viewer": a reading's log, shown as plain text (a log line can hold any setup name or
// folder) and never written back.
class TLogViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogViewerForm(QWidget* parent = nullptr);

    QPlainTextEdit* RichEditViewer = nullptr;
    QPushButton* ButtonClose = nullptr;
};

extern TLogViewerForm* LogViewerForm;
