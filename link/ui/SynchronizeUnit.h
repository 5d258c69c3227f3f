#pragma once
#include "platform/ui/LazyDialog.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The question before a command copies the setup to the nodes.
class TSynchronizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TSynchronizeForm(QWidget* parent = nullptr);

    void BitmapButtonCopyClick();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitmapButtonCopy = nullptr;
    QPushButton* BitmapButtonCancel = nullptr;
};

extern LazyDialog<TSynchronizeForm> SynchronizeForm;
