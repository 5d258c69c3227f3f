#pragma once
#include "reports/StoredReadings.h"

#include <QDialog>

class QComboBox;
class QPushButton;

// "Select Range For Report": a reading type, then the start of a period (From) and the last
// reading (To). Its lists are built from the readings it is given.
class TSelectRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectRangeForm(QWidget* parent = nullptr);
    ~TSelectRangeForm() override;

    QComboBox* ComboBoxReading = nullptr;
    QComboBox* ComboBoxFrom = nullptr;
    QComboBox* ComboBoxTo = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

    std::vector<StoredReading> readings;
    ReadingRangeLists lists;

    // Rebuilds both lists and the From and To combos for the chosen reading type.
    void ComboBoxReadingChange();
    void FormDestroy();
    // The files OK ticks; empty when nothing is chosen in From or To.
    QStringList ChosenFiles() const;
};

extern TSelectRangeForm* SelectRangeForm;
