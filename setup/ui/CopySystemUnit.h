#pragma once
#include <QDialog>

class TCopySystemForm : public QDialog {
    Q_OBJECT
public:
    explicit TCopySystemForm(QWidget* parent = nullptr);
};

extern TCopySystemForm* CopySystemForm;
