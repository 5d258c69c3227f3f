#pragma once
#include <QDialog>

class TReportsForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportsForm(QWidget* parent = nullptr);
};

extern TReportsForm* ReportsForm;
