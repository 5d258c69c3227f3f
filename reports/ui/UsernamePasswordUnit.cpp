/*
 * Builds the modal login dialog as a column: a wrapped note that scheduled readings run under the
 * account from its own crontab, a single Username field, then OK and Cancel aligned to the right.
 * OK accepts the dialog and Cancel rejects it. The global UsernamePasswordForm pointer starts
 * null.
 */
#include "reports/ui/UsernamePasswordUnit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUsernamePasswordForm* UsernamePasswordForm = nullptr;

TUsernamePasswordForm::TUsernamePasswordForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("UsernamePasswordForm");
    setWindowTitle("Auto-Reading requires login info...");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("Scheduled readings run under this account, from its own crontab.", this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    UsernameEdit = new QLineEdit(this);
    UsernameEdit->setObjectName("UsernameEdit");
    // A username is cut off at 255 characters as it is typed.
    UsernameEdit->setMaxLength(255);
    UsernameEdit->setMinimumWidth(250);
    form->addRow("Username:", UsernameEdit);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton("OK", this);
    ButtonOK->setObjectName("ButtonOK");
    // OK is the default button, so Return in the username field accepts the dialog.
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}
