#include "setup/ui/StartButtonUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TStartButtonForm* StartButtonForm = nullptr;

TStartButtonForm::TStartButtonForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("StartButtonForm");
    setWindowTitle("Assign to Buttons");
    setModal(true);
    // A fixed frame without title-bar buttons: the dialog ends only through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    auto addLine = [&](QLabel*& label, QLineEdit*& edit, const char* name, const char* prompt, int row) {
        label = new QLabel(prompt, this);
        edit = new QLineEdit("1", this);
        edit->setObjectName(name);
        edit->setMaximumWidth(90);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
    };
    addLine(StaticTextStartButton, EditStartButton, "EditStartButton", "Start with which button?", 0);
    addLine(StaticTextEndButton, EditEndButton, "EditEndButton", "End with which button?", 1);
    addLine(StaticTextValue, EditValue, "EditValue", "Starting Value:", 2);
    const QString hint = "This value will be auto-incremented for each button";
    StaticTextValue->setToolTip(hint);
    EditValue->setToolTip(hint);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    ButtonAssign = new QPushButton("Assign", this);
    ButtonAssign->setObjectName("ButtonAssign");
    ButtonAssign->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addStretch(1);
    buttons->addWidget(ButtonAssign);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ButtonAssign, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TStartButtonForm::SetValueLineVisible(bool visible)
{
    StaticTextValue->setVisible(visible);
    EditValue->setVisible(visible);
}

int TStartButtonForm::NumberOf(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}
