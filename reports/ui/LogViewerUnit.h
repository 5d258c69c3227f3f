#pragma once
#include <QDialog>

class TLogViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogViewerForm(QWidget* parent = nullptr);
};

extern TLogViewerForm* LogViewerForm;
