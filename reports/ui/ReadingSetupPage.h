#pragma once
// The reading setup page: the list of setups, the page's copy of the chosen setup's record,
// saving under a name, undo and the "Save changes?" question.
#include "platform/ui/Panel.h"
#include "reports/ReadingFiles.h"

#include <QString>
#include <QStringList>

class CustomerTables;
class Grid;
class Navigator;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReadingRunner;
class ReadingScheduler;
class SystemModel;
class Workspace;

// Where the reading setup `name` of the data folder is kept, and the names of those there.
QString ReadingSetupPath(const QString& dataDir, const QString& name);
QStringList ListReadingSetupNames(const QString& dataDir);

// Where the changes of setup `name` that were not saved go when the window is closed for a
// newly started instance: "<name>.red.unsaved-<yyyy-mm-dd_hhnn>", a name that no list of
// setups takes for one, and never a file that is there already.
QString UnsavedSetupPath(const QString& dataDir, const QString& name, TDateTime now);
// The setup such a file was kept for.
QString UnsavedSetupName(const QString& path);

class ReadingSetupPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`.
    ReadingSetupPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav,
                     ReadingScheduler& scheduler, ReadingRunner& runner);

    Panel* const PanelAdvancedReadingSetup = this;
    void PanelAdvancedReadingSetupEnter();
    void PanelAdvancedReadingSetupExit();
    QString ReadingSetupPath(const QString& name) const;
    QStringList ListReadingSetupNames() const;
    void ReadingSetupToRecord();
    void ReadingRecordToSetup(int row);
    bool ReadingSetupUnchanged();
    [[nodiscard]] bool LoadReadingSetupAndCompare(int row);
    void ButtonReportsAdvancedReadingSaveReadingClick();
    void StringGridReportsAdvancedReadingSetupNamesSelectCell(int col, int row, bool& canSelect);
    void StringGridReportsAdvancedReadingSetupNamesComboChange(int index);
    void ToggleReadingGridRow(Grid* grid, int row);
    void StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(int col, int row);
    void CheckBoxAllSystemsClick();
    void EditReportsAdvancedReadingTimeHHExit();
    void EditReportsAdvancedReadingTimeMMExit();
    void EditReportsAdvancedReadingDayOfMonthExit();
    void ButtonReportsAdvancedReadingTakeReadingClick();
    void ButtonReadingUndoChangesClick();
    void SetReadingScheduleControlsVisible(bool visible);

    // The setup as the page last loaded or saved it, and its row in the names grid (0: none).
    ReadingSetupRecord readingSetup{};
    int readingSetupRow = 0;
    // The file of that row had gone when it was shown, and the user has been told.
    bool readingSetupGone = false;

    Grid* StringGridReportsAdvancedReadingSetupNames = nullptr;
    Grid* StringGridCheckSortReportsAdvancedReadingSetupDays = nullptr;
    Grid* StringGridCheckSortReportsAdvancedReadingSetupSystems = nullptr;
    Grid* StringGridCheckSortReportsAdvancedReadingSetupPODs = nullptr;
    QLineEdit* EditReportsAdvancedReadingTimeHH = nullptr;
    QLineEdit* EditReportsAdvancedReadingTimeMM = nullptr;
    QLineEdit* EditReportsAdvancedReadingDayOfMonth = nullptr;
    QLabel* LabelColon = nullptr;
    QLabel* LabelTimeOfReading = nullptr;
    QLabel* LabelDayOfMonth = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingPriceShift = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingResetTally = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingAutoPrint = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingReport = nullptr;
    QCheckBox* CheckBoxAllSystems = nullptr;
    QPushButton* ButtonReportsAdvancedReadingTakeReading = nullptr;
    QPushButton* ButtonReportsAdvancedReadingSaveReading = nullptr;
    QPushButton* ButtonReadingUndoChanges = nullptr;

private:
    void Build();
    // The page's setup, which differs from its file, written beside it; the page and the file
    // are left as they are.
    void KeepUnsavedSetup();
    // ReadReadingSetupFile of the setup in `row` of the list. The store tells a file it could not
    // read whole; one gone since the list was made is told here, once for the row shown.
    [[nodiscard]] int ReadSetupOfRow(int row, ReadingSetupRecord& out);

    Workspace& workspace_;
    SystemModel& model_;
    CustomerTables& tables_;
    Navigator& nav_;
    ReadingScheduler& scheduler_;
    ReadingRunner& runner_;
};
