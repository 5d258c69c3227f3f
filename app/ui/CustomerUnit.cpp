#include "app/ui/CustomerUnit.h"

TCustomerForm* CustomerForm = nullptr;

TCustomerForm::TCustomerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CustomerForm");
    setWindowTitle("Customer Management");
    setModal(true);
}
