#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// "Communications Error!": the failure of the link's worker, with the choice to go on (the
// link is reopened) or to go to the systems panel.
class TCommErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit TCommErrorForm(QWidget* parent = nullptr);

    QLabel* StaticTextErrorMessage = nullptr;
    QLabel* StaticTextErrorCode = nullptr;
    QPushButton* ButtonReturn = nullptr;  // "Ignore and continue": OK
    QPushButton* ButtonSetup = nullptr;   // "Go To Setup": Cancel
};

extern TCommErrorForm* CommErrorForm;
