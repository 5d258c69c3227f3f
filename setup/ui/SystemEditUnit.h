#pragma once
#include <QDialog>
#include <cstdint>

class TSystemEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TSystemEditForm(QWidget* parent = nullptr);

    // The dialog's two layouts: the simple one, and the advanced one of the technician view.
    bool advancedLayout = false;
    void ToggleLayout();
    int32_t nodeType = 0; // the kind of node being edited: '3' POD, '4' POP
};

extern TSystemEditForm* SystemEditForm;
