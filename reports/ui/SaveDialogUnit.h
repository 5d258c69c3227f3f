#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;

// The save-by-name prompt of reading setups, report configurations and saved reports. The
// caller fills the list of existing names, shows it, and on OK reads the typed name.
class TSaveDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TSaveDialogForm(QWidget* parent = nullptr);

    QComboBox* ComboBoxName = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void FormShow();
    void ComboBoxNameChange();
    QString Name() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TSaveDialogForm* SaveDialogForm;
