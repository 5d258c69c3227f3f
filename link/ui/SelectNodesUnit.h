#pragma once
#include <QDialog>

class TSelectNodesForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectNodesForm(QWidget* parent = nullptr);
};

extern TSelectNodesForm* SelectNodesForm;
