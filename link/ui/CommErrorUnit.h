#pragma once
#include <QDialog>

class TCommErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit TCommErrorForm(QWidget* parent = nullptr);
};

extern TCommErrorForm* CommErrorForm;
