#pragma once
#include <QDialog>

class TViewSavedReportsForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewSavedReportsForm(QWidget* parent = nullptr);
};

extern TViewSavedReportsForm* ViewSavedReportsForm;
