#pragma once
#include <QDialog>

class TStartButtonForm : public QDialog {
    Q_OBJECT
public:
    explicit TStartButtonForm(QWidget* parent = nullptr);
};

extern TStartButtonForm* StartButtonForm;
