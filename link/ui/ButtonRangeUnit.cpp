/*
 * Builds the modal "Select Range..." dialog: a label, a fixed-choice combo box filled by its user
 * with range texts, and Continue and Cancel wired to accept and reject. After an accepted exec,
 * the caller reads the combo's current choice.
 */
#include "link/ui/ButtonRangeUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Null until the dialog is created.
TButtonRangeForm* ButtonRangeForm = nullptr;

TButtonRangeForm::TButtonRangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ButtonRangeForm");
    setWindowTitle("Select Range...");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("Button range to read:", this);
    layout->addWidget(Label1);
    ComboBoxRange = new QComboBox(this);
    ComboBoxRange->setObjectName("ComboBoxRange");
    ComboBoxRange->setEditable(false);
    ComboBoxRange->setMinimumWidth(160);
    layout->addWidget(ComboBoxRange);
    auto* buttons = new QHBoxLayout;
    ButtonContinue = new QPushButton("Continue", this);
    // As the default button, Continue is what Enter triggers, so Enter accepts the shown range.
    ButtonContinue->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    buttons->addStretch(1);
    buttons->addWidget(ButtonContinue);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonContinue, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}
