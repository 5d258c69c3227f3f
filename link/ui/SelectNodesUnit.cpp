#include "link/ui/SelectNodesUnit.h"

TSelectNodesForm* SelectNodesForm = nullptr;

TSelectNodesForm::TSelectNodesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectNodesForm");
    setWindowTitle("Select Nodes");
    setModal(true);
}
