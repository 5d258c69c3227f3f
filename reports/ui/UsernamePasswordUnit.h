#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// The account of a scheduled reading. Created at start-up and never shown: scheduling puts the
// user's name into UsernameEdit and takes the job's account from there. No password is asked
// for or kept: the user's own crontab runs the job.
class TUsernamePasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TUsernamePasswordForm(QWidget* parent = nullptr);

    QLineEdit* UsernameEdit = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

extern TUsernamePasswordForm* UsernamePasswordForm;
