#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// "Select Range...": the range of buttons that an Online read takes, chosen from a list.
class TButtonRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TButtonRangeForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBoxRange = nullptr;
    QPushButton* ButtonContinue = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

extern TButtonRangeForm* ButtonRangeForm;
