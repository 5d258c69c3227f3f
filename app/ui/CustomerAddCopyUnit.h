#pragma once
#include <QDialog>

class TCustomerAddCopyForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomerAddCopyForm(QWidget* parent = nullptr);
};

extern TCustomerAddCopyForm* CustomerAddCopyForm;
