#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Assign to Buttons": a range of numbers and a starting value. It has no behaviour of its own:
// each caller sets its caption, prompts and button text and shows or hides the value line, and
// the edit boxes keep what was typed from one showing to the next.
class TStartButtonForm : public QDialog {
    Q_OBJECT
public:
    explicit TStartButtonForm(QWidget* parent = nullptr);

    QLabel* StaticTextStartButton = nullptr;
    QLineEdit* EditStartButton = nullptr;
    QLabel* StaticTextEndButton = nullptr;
    QLineEdit* EditEndButton = nullptr;
    QLabel* StaticTextValue = nullptr;
    QLineEdit* EditValue = nullptr;
    QPushButton* ButtonAssign = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void SetValueLineVisible(bool visible);
    // An edit box read as a decimal number, 0 when it is none.
    static int NumberOf(const QLineEdit* edit);
};

extern TStartButtonForm* StartButtonForm;
