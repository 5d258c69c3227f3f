#pragma once
#include <QDialog>

class TWaitPromptForm : public QDialog {
    Q_OBJECT
public:
    explicit TWaitPromptForm(QWidget* parent = nullptr);
};

extern TWaitPromptForm* WaitPromptForm;
