#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The range dialog of the Pump Room and the Dispensers page: a first and a last number and a
// starting value. Its callers set the caption, prompts and button text and show or hide the
// value line; the edit boxes keep what was typed from one showing to the next.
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
    // An edit box read as a decimal number: 0 when it holds none.
    static int NumberOf(const QLineEdit* edit);

protected:
    void showEvent(QShowEvent* event) override;
};

extern TStartButtonForm* StartButtonForm;
