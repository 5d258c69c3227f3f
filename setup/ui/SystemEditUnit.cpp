#include "setup/ui/SystemEditUnit.h"

#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TSystemEditForm* SystemEditForm = nullptr;

TSystemEditForm::TSystemEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SystemEditForm");
    setWindowTitle("Node");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel("Nodes cannot be added or edited here yet.", this);
    text->setObjectName("LabelMessage");
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TSystemEditForm::ToggleLayout() { advancedLayout = !advancedLayout; }

int32_t TMainForm::EditNode(int node, char kind)
{
    if (node < 0 || node >= kWorkingNodes)
        return 1;
    if (!SystemEditForm)
        return 0;
    SystemEditForm->nodeType = kind;
    ShowModalDialog(SystemEditForm);
    return 0;
}
