#pragma once
#include <QDialog>

class TUsernamePasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TUsernamePasswordForm(QWidget* parent = nullptr);
};

extern TUsernamePasswordForm* UsernamePasswordForm;
