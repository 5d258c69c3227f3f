#pragma once
#include "platform/ui/LazyDialog.h"
#include "reports/ReportGroups.h"

#include <QDialog>
#include <QTableWidget>
#include <functional>

class QLabel;
class QPushButton;
class ReportTables;
struct SystemModel;

// A list of the editor that takes drops only from its partner list; a drop runs `onDrop`.
class ReportDragList : public QTableWidget {
    Q_OBJECT
public:
    explicit ReportDragList(const QString& name, const QStringList& headers, QWidget* parent = nullptr);
    ReportDragList* partner = nullptr;
    std::function<void()> onDrop;
    bool AcceptsDropFrom(const QObject* source) const { return source && source == partner; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TReportGroupsForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportGroupsForm(QWidget* parent = nullptr);

    // What the editor edits and reads; the page that opens the editor sets them first.
    ReportGroups* groups = nullptr;
    ReportTables* tables = nullptr;
    const SystemModel* model = nullptr;

    int currentGroup = 0; // 1-based index of the group edited, 0 when none

    QTableWidget* AdvStringGridReportGroups = nullptr;
    QLabel* StaticTextCurrentReportGroup = nullptr;
    ReportDragList* AdvStringGridButtonGroupsInReportGroup = nullptr;
    ReportDragList* AdvStringGridButtonGroupsAvailable = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QWidget* AdvPanelButtons = nullptr;
    ReportDragList* AdvStringGridButtonsInGroup = nullptr;
    ReportDragList* AdvStringGridButtonsAvailable = nullptr;
    QPushButton* ButtonAddButton = nullptr;
    QPushButton* ButtonRemoveButton = nullptr;
    QPushButton* BitmapButtonButtonDetails = nullptr;
    QPushButton* BitmapButtonOK = nullptr;

    // The opening steps: the groups list refilled, the buttons panel hidden, row 1 selected.
    void PrepareToOpen();
    bool ButtonsShown() const { return buttonsShown_; }

    // Rows are 1-based as in the lists' keys: row r is table row r - 1.
    void AdvStringGridReportGroupsSelectCell(int col, int row);
    bool AdvStringGridReportGroupsCanEditCell(int row, int col) const { return row >= 1 && col == 0; }
    // The typed name of row `row`; false when the edit is refused.
    bool AdvStringGridReportGroupsCellValidate(int col, int row, QString& value);
    void RefreshGroupsAndPods();
    void RefreshButtons();
    void BitmapButtonButtonDetailsClick();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonAddButtonClick();
    void ButtonRemoveButtonClick();
    // Adds or removes the single button of the chosen row of `source` (system, POD, button keys).
    void ChangeSingleButtonMember(QTableWidget* source,
                                  const std::function<void(ReportGroupRecord&, int32_t, int32_t, int32_t)>& change);

private:
    void FillGroupsList();
    ReportGroupRecord* CurrentGroupRecord();
    // Every POD of the systems in use with its buttons' groups; loads each system's tables.
    ReportGroupInstallation ReadInstallation();
    void AfterMemberChange(QTableWidget* source, int sourceRow);

    bool buttonsShown_ = false;
    bool filling_ = false;
};

extern LazyDialog<TReportGroupsForm> ReportGroupsForm;
