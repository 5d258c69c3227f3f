#include "app/ui/CustomerAddCopyUnit.h"

TCustomerAddCopyForm* CustomerAddCopyForm = nullptr;

TCustomerAddCopyForm::TCustomerAddCopyForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CustomerAddCopyForm");
    setWindowTitle("New Customer");
    setModal(true);
}
