/*
 * A modal prompt for a name: an editable combo whose current text is the result, with Save enabled
 * only while that text is not empty. ComboBoxNameChange applies that rule at construction, on each
 * edit-text change, when the dialog is shown, and once more after every key press through a
 * zero-delay timer. By the time that timer fires, the line edit already holds the key's effect.
 */
#include "reports/ui/SaveDialogUnit.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TSaveDialogForm* SaveDialogForm = nullptr;

TSaveDialogForm::TSaveDialogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SaveDialogForm");
    setWindowTitle("Save");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Name", this));
    ComboBoxName = new QComboBox(this);
    ComboBoxName->setObjectName("ComboBoxName");
    ComboBoxName->setEditable(true);
    // NoInsert keeps a typed name out of the list when Enter is pressed; the caller reads it
    // through Name instead.
    ComboBoxName->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxName->setMinimumWidth(300);
    layout->addWidget(ComboBoxName);
    auto* note = new QLabel("Name can only consist of letters, numbers, spaces, hyphens, and underscores.", this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    ButtonSave = new QPushButton("Save", this);
    ButtonSave->setObjectName("ButtonSave");
    ButtonSave->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addStretch(1);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBoxName, &QComboBox::editTextChanged, this, [this] { ComboBoxNameChange(); });
    ComboBoxName->lineEdit()->installEventFilter(this);
    // Sets Save's starting state, which is disabled while the combo is empty.
    ComboBoxNameChange();
}

QString TSaveDialogForm::Name() const { return ComboBoxName->currentText(); }

void TSaveDialogForm::ComboBoxNameChange() { ButtonSave->setEnabled(!Name().isEmpty()); }

void TSaveDialogForm::FormShow()
{
    ComboBoxNameChange();
    // The name field takes focus on each show, so typing goes straight into it.
    ComboBoxName->setFocus();
}

void TSaveDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool TSaveDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    // A key press decides again once the edit holds its result.
    if (event->type() == QEvent::KeyPress && watched == ComboBoxName->lineEdit())
        QTimer::singleShot(0, this, [this] { ComboBoxNameChange(); });
    // The filter only schedules a check; every event is passed on, so the key still reaches the
    // edit.
    return QDialog::eventFilter(watched, event);
}
