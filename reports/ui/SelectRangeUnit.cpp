/*
 * A modal picker of a reading range. Choosing a reading type rebuilds the From and To combos from
 * the readings the caller stored in `readings`. ChosenFiles hands the two chosen nodes to the
 * range lists to get the files between them. Closing the form clears both the lists and the
 * readings.
 */
#include "reports/ui/SelectRangeUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TSelectRangeForm* SelectRangeForm = nullptr;

TSelectRangeForm::TSelectRangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectRangeForm");
    setWindowTitle("Select Range For Report");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    // Each label sits above its combo: label at grid row row*2, combo at row*2+1. From (row 1),
    // for example, takes rows 2 and 3.
    auto combo = [&](QComboBox*& box, const char* name, const char* label, int row) {
        box = new QComboBox(this);
        box->setObjectName(name);
        box->setMinimumWidth(320);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(box);
        fields->addWidget(caption, row * 2, 0);
        fields->addWidget(box, row * 2 + 1, 0);
    };
    combo(ComboBoxReading, "ComboBoxReading", "Reading Type:", 0);
    combo(ComboBoxFrom, "ComboBoxFrom", "From:", 1);
    combo(ComboBoxTo, "ComboBoxTo", "To:", 2);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton("OK", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user's choice, not on setCurrentIndex from code, so filling the
    // type combo does not rebuild the lists.
    connect(ComboBoxReading, &QComboBox::activated, this, [this] { ComboBoxReadingChange(); });
}

TSelectRangeForm::~TSelectRangeForm() { FormDestroy(); }

void TSelectRangeForm::FormDestroy()
{
    lists.Clear();
    readings.clear();
}

void TSelectRangeForm::ComboBoxReadingChange()
{
    // From and To are blocked while cleared and refilled, so none of their change signals fire for
    // the intermediate states.
    QSignalBlocker blockFrom(ComboBoxFrom), blockTo(ComboBoxTo);
    ComboBoxFrom->clear();
    ComboBoxTo->clear();
    lists.Build(readings, ComboBoxReading->currentText());
    for (const ReadingRangeLists::Item& item : lists.FromItems())
        ComboBoxFrom->addItem(item.text, item.node);
    for (const ReadingRangeLists::Item& item : lists.ToItems())
        ComboBoxTo->addItem(item.text, item.node);
    // Selects the first entry of each combo, or none when a list is empty, in which case
    // ChosenFiles returns nothing.
    ComboBoxFrom->setCurrentIndex(ComboBoxFrom->count() > 0 ? 0 : -1);
    ComboBoxTo->setCurrentIndex(ComboBoxTo->count() > 0 ? 0 : -1);
}

QStringList TSelectRangeForm::ChosenFiles() const
{
    // An index of -1 means that combo had no entries after the last rebuild.
    if (ComboBoxFrom->currentIndex() < 0 || ComboBoxTo->currentIndex() < 0)
        return {};
    return lists.FilesInRange(ComboBoxFrom->currentData().toInt(), ComboBoxTo->currentData().toInt());
}
