#pragma once
#include "platform/ui/LazyDialog.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>

class Grid;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMainForm;

// "Customer Management": the customers, the details of the one selected, adding, deleting,
// the import of the older program's data, and choosing the current customer. Every selection
// sets the main window's dataDir at once; the main window reloads when the dialog closes.
class TCustomerForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kDefaultCustomerObject = 0xFFFF;

    explicit TCustomerForm(TMainForm* owner);

    Grid* AdvStringGridCustomerList = nullptr;
    QLineEdit* EditName = nullptr;
    QLineEdit* EditContact = nullptr;
    QLineEdit* EditPhone = nullptr;
    QLineEdit* EditFax = nullptr;
    QPlainTextEdit* MemoAddress = nullptr;
    QLineEdit* EditCity = nullptr;
    QLineEdit* EditState = nullptr;
    QLineEdit* EditZip = nullptr;
    QPlainTextEdit* MemoNotes = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonImport = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* ButtonSelect = nullptr;

    QStringList customerFolders;
    int32_t selectedCustomer = kDefaultCustomerObject;
    uint8_t infoChanged = 0;

    // Fills the list; shown anew (the page is not 121) it selects the current customer's row.
    void FormShow();
    void AdvStringGridCustomerListSelectCell(int col, int row, bool& canSelect);
    void DetailsChange() { infoChanged = 1; } // every detail box's change event
    void ButtonAddClick();
    void ButtonImportClick();
    void ButtonDeleteClick();
    void ButtonSelectClick();
    // Selects a row as a user's choice does: the selection handler runs.
    void SelectRow(int row);
    int RowOfObject(int32_t object) const;

    // Escape, and a close by the window system, close it as Select does: the list's selection
    // has made its customer current already, and the main window loads whichever is current.
    void reject() override { ButtonSelectClick(); }

private:
    QString CustomerDir(int32_t object) const; // the default data directory for the default row
    int RowOfDataDir(const QString& dir) const;
    void ShowDetailsEnabled(bool enabled);
    TMainForm* owner_;
    QString selectedDir_;   // where the details shown belong
    QString dataDirShown_;  // dataDir when the dialog was shown anew
};

extern LazyDialog<TCustomerForm> CustomerForm;
