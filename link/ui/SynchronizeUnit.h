#pragma once
#include <QDialog>

class TSynchronizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TSynchronizeForm(QWidget* parent = nullptr);
};

extern TSynchronizeForm* SynchronizeForm;
