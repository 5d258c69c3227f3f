#pragma once
#include <QDialog>

class TSelectRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectRangeForm(QWidget* parent = nullptr);
};

extern TSelectRangeForm* SelectRangeForm;
