#pragma once
#include <QDialog>

class TSystemEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TSystemEditForm(QWidget* parent = nullptr);
};

extern TSystemEditForm* SystemEditForm;
