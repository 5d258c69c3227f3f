#pragma once
#include <QDialog>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "New Customer": the name of the customer to add and what to copy into it from another. It
// keeps its entries from one use to the next.
class TCustomerAddCopyForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomerAddCopyForm(QWidget* parent = nullptr);

    QLineEdit* EditName = nullptr;
    QComboBox* ComboBoxCopyFrom = nullptr;
    QCheckBox* CheckBoxAddress = nullptr;
    QCheckBox* CheckBoxSystems = nullptr;
    QCheckBox* CheckBoxReportsReadings = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void EditNameChange();
    void ComboBoxCopyFromChange(); // a user's choice only
    void CheckBoxSystemsClick();

    // " [- Don't copy -]" and then the customers (shown name, list object) sorted ignoring
    // case; the first item is selected without the change handler running.
    void FillCopyFrom(const std::vector<std::pair<QString, int>>& customers);
    // The list object of the customer chosen to copy from; none for " [- Don't copy -]".
    std::optional<int> CopyFromObject() const;
    void PrepareToShow(); // the focus starts in the name
};

extern TCustomerAddCopyForm* CustomerAddCopyForm;
