#pragma once
#include <QDialog>

class TSaveDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TSaveDialogForm(QWidget* parent = nullptr);
};

extern TSaveDialogForm* SaveDialogForm;
