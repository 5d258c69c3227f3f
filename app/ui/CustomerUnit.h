#pragma once
#include <QDialog>

class TCustomerForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomerForm(QWidget* parent = nullptr);
};

extern TCustomerForm* CustomerForm;
