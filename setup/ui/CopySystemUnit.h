#pragma once
// "Copy System": the current system copied onto the systems ticked in the list.
#include <QDialog>
#include <cstdint>
#include <vector>

class Grid;
class QLabel;
class QPushButton;

class TCopySystemForm : public QDialog {
    Q_OBJECT
public:
    explicit TCopySystemForm(QWidget* parent = nullptr);

    int32_t sourceSystem = 0;  // set by the caller before showing
    int32_t numberOfCCPs = 1;  // systems in use, set by the caller before showing

    QLabel* LabelMessage = nullptr;
    Grid* AdvStringGridSystems = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void FormShow();
    void AdvStringGridSystemsClickCell(int col, int row);
    // The systems of the ticked rows, in row order.
    std::vector<int> TickedSystems() const;

private:
    std::vector<int> rowSystems_;
};

extern TCopySystemForm* CopySystemForm;
