#pragma once
#include <QDialog>

class TSystemEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TSystemEditForm(QWidget* parent = nullptr);

    // The dialog's two layouts: the simple one, and the advanced one of the technician view.
    bool advancedLayout = false;
    void ToggleLayout();
};

extern TSystemEditForm* SystemEditForm;
