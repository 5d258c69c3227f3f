#pragma once
#include <QDialog>

class TButtonRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TButtonRangeForm(QWidget* parent = nullptr);
};

extern TButtonRangeForm* ButtonRangeForm;
