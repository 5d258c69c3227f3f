/*
 * Builds the modal New Customer dialog: a name, a list of customers to copy from, and three copy
 * options. The caller fills the list with FillCopyFrom, calls PrepareToShow, shows the dialog, and
 * after acceptance reads the name, CopyFromObject and the check boxes. The option boxes are
 * enabled only while a source customer is chosen, the reports/readings box also needs the systems
 * box checked, and OK needs a non-empty name.
 */
#include "app/ui/CustomerAddCopyUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

TCustomerAddCopyForm* CustomerAddCopyForm = nullptr;

namespace {
// The leading space and brackets are part of the item text; this item always sits at index 0,
// which the handlers and CopyFromObject read as "no copy".
const char* const kDontCopy = " [- Don't copy -]";
}

TCustomerAddCopyForm::TCustomerAddCopyForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CustomerAddCopyForm");
    setWindowTitle("New Customer");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    EditName->setMinimumWidth(280);
    form->addRow("Name:", EditName);
    ComboBoxCopyFrom = new QComboBox(this);
    ComboBoxCopyFrom->setObjectName("ComboBoxCopyFrom");
    form->addRow("Copy Data From:", ComboBoxCopyFrom);
    layout->addLayout(form);
    auto check = [&](QCheckBox*& box, const char* name, const char* caption) {
        box = new QCheckBox(caption, this);
        box->setObjectName(name);
        // All three start disabled; ComboBoxCopyFromChange enables them once a source is chosen.
        box->setEnabled(false);
        layout->addWidget(box);
    };
    check(CheckBoxAddress, "CheckBoxAddress", "Copy Customer Info");
    check(CheckBoxSystems, "CheckBoxSystems", "Copy Systems Setup");
    check(CheckBoxReportsReadings, "CheckBoxReportsReadings", "Copy Reports/Readings");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOk = new QPushButton("Ok", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonOk->setEnabled(false);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(EditName, &QLineEdit::textChanged, this, [this] { EditNameChange(); });
    // activated fires for a user's choice only, not for setCurrentIndex, so refilling the list
    // does not run this handler.
    connect(ComboBoxCopyFrom, &QComboBox::activated, this, [this] { ComboBoxCopyFromChange(); });
    // toggled also fires for a programmatic setChecked, so the reports/readings box follows the
    // systems box either way.
    connect(CheckBoxSystems, &QCheckBox::toggled, this, [this] { CheckBoxSystemsClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCustomerAddCopyForm::EditNameChange() { ButtonOk->setEnabled(!EditName->text().isEmpty()); }

void TCustomerAddCopyForm::ComboBoxCopyFromChange()
{
    // Index 0 is the don't-copy item, and -1 for an empty list also counts as not copying.
    const bool copying = ComboBoxCopyFrom->currentIndex() > 0;
    CheckBoxAddress->setEnabled(copying);
    CheckBoxSystems->setEnabled(copying);
    // Choosing a source while the systems box is unchecked leaves reports/readings disabled until
    // systems is checked.
    CheckBoxReportsReadings->setEnabled(copying && CheckBoxSystems->isChecked());
}

void TCustomerAddCopyForm::CheckBoxSystemsClick()
{
    // Whether a source is chosen is read from the systems box's enabled state, which
    // ComboBoxCopyFromChange sets.
    CheckBoxReportsReadings->setEnabled(CheckBoxSystems->isEnabled() && CheckBoxSystems->isChecked());
}

void TCustomerAddCopyForm::FillCopyFrom(const std::vector<std::pair<QString, int>>& customers)
{
    std::vector<std::pair<QString, int>> sorted = customers;
    // The comparison ignores case, and stable_sort keeps names that compare equal in the order
    // given: "abc" and "ABC" stay as passed.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    // Signals are blocked while the list is rebuilt, so clear, addItem and setCurrentIndex raise
    // no change signals.
    QSignalBlocker block(ComboBoxCopyFrom);
    ComboBoxCopyFrom->clear();
    ComboBoxCopyFrom->addItem(kDontCopy);
    for (const auto& [text, object] : sorted)
        ComboBoxCopyFrom->addItem(text, object);
    ComboBoxCopyFrom->setCurrentIndex(0);
}

std::optional<int> TCustomerAddCopyForm::CopyFromObject() const
{
    if (ComboBoxCopyFrom->currentIndex() <= 0)
        return std::nullopt;
    return ComboBoxCopyFrom->currentData().toInt();
}

void TCustomerAddCopyForm::PrepareToShow()
{
    // The name is kept from the last use, so OK is recomputed from it before showing rather than
    // left as the last use ended.
    EditNameChange();
    EditName->setFocus();
}
