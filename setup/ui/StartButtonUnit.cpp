/*
 * Builds the modal "Assign to Buttons" range dialog: three labelled number boxes in a grid above
 * Assign and Cancel, which end the dialog by accept and reject. Each showing puts the focus back
 * on the first box, callers read the boxes through NumberOf, and the starting-value row can be
 * hidden.
 */
#include "setup/ui/StartButtonUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shared instance pointer, null until something assigns a dialog to it.
TStartButtonForm* StartButtonForm = nullptr;

TStartButtonForm::TStartButtonForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("StartButtonForm");
    setWindowTitle("Assign to Buttons");
    setModal(true);
    // A fixed frame with a title and no title-bar buttons: the dialog ends by its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    // A fixed size follows the layout's size hint, so hiding the value line shrinks the dialog
    // instead of leaving a gap.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* fields = new QGridLayout;
    auto line = [&](QLabel*& label, QLineEdit*& edit, const char* labelName, const char* editName, const char* text,
                    int row) {
        label = new QLabel(text, this);
        label->setObjectName(labelName);
        // Every box starts at "1"; later showings keep whatever was typed.
        edit = new QLineEdit("1", this);
        edit->setObjectName(editName);
        edit->setFixedWidth(80);
        // A prompt a caller gives an & mnemonic moves the focus to the box beside it.
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
    };
    line(StaticTextStartButton, EditStartButton, "StaticTextStartButton", "EditStartButton", "Start with which button?",
         0);
    line(StaticTextEndButton, EditEndButton, "StaticTextEndButton", "EditEndButton", "End with which button?", 1);
    line(StaticTextValue, EditValue, "StaticTextValue", "EditValue", "Starting Value:", 2);
    // The same tip sits on the label and on the box, so hovering either one shows it.
    const QString hint = "This value will be auto-incremented for each button";
    StaticTextValue->setToolTip(hint);
    EditValue->setToolTip(hint);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    ButtonAssign = new QPushButton("Assign", this);
    ButtonAssign->setObjectName("ButtonAssign");
    // Enter pressed in any box presses Assign.
    ButtonAssign->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addStretch(1);
    buttons->addWidget(ButtonAssign);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonAssign, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TStartButtonForm::showEvent(QShowEvent* event)
{
    // The base class runs first, so the focus and selection are set once the dialog is being
    // shown.
    QDialog::showEvent(event);
    // Each showing starts at the first number, its text selected: the keys typed replace it,
    // wherever the focus was left the last time.
    EditStartButton->setFocus(Qt::OtherFocusReason);
    EditStartButton->selectAll();
}

void TStartButtonForm::SetValueLineVisible(bool visible)
{
    StaticTextValue->setVisible(visible);
    EditValue->setVisible(visible);
}

int TStartButtonForm::NumberOf(const QLineEdit* edit)
{
    bool ok = false;
    // Spaces around the number are ignored: " 12 " gives 12, while "12a", "" or a number beyond
    // int range fails the conversion and gives 0.
    const int value = edit->text().trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}
