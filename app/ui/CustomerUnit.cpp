/*
 * Builds the Customer Management dialog: a grid of the default customer and each customer folder,
 * beside editable details of the selected customer and buttons to add, import, delete and select.
 * FormShow rebuilds the grid from the customers folder, each row's object being its folder's index
 * in customerFolders, and then picks a row. Selecting a row first writes edited details back to
 * the folder they were loaded from, then loads the new customer's details and points the
 * workspace's dataDir at its folder. infoChanged marks unsaved edits and selectedDir_ remembers
 * where they belong, while the owner's current page tells FormShow whether it is a fresh showing
 * or a refresh.
 */
#include "app/ui/CustomerUnit.h"

#include "store/Customers.h"
#include "app/ui/CustomerAddCopyUnit.h"
#include "app/ui/MainUnit.h"
#include "platform/Names.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

LazyDialog<TCustomerForm> CustomerForm;

namespace {
// FormShow compares the owner's current page with these two values to tell a fresh showing from a
// refresh.
constexpr int kDialogShownPage = 121;
constexpr int kCustomerAddedPage = 149;

// Turns each CRLF pair into a single LF for the editors: "a\r\nb" becomes "a\nb"; a lone CR is
// left as it is.
QString ShownText(const QString& crlf)
{
    QString text = crlf;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
} // namespace

TCustomerForm::TCustomerForm(TMainForm* owner) : QDialog(owner), owner_(owner)
{
    setObjectName("CustomerForm");
    setWindowTitle("Customer Management");
    setModal(true);
    // Only the title bar hint is requested, so the window asks for no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* outer = new QHBoxLayout(this);
    AdvStringGridCustomerList = new Grid(1, 2, this);
    AdvStringGridCustomerList->setObjectName("AdvStringGridCustomerList");
    AdvStringGridCustomerList->SetFixedCols(0);
    AdvStringGridCustomerList->editingEnabled = false;
    AdvStringGridCustomerList->setMinimumWidth(240);
    AdvStringGridCustomerList->SetCells(0, 0, "Customer Name");
    // Each row change in the grid goes through AdvStringGridCustomerListSelectCell, which saves
    // pending edits before switching.
    AdvStringGridCustomerList->onSelectCell = [this](int col, int row, bool& canSelect) {
        AdvStringGridCustomerListSelectCell(col, row, canSelect);
    };
    outer->addWidget(AdvStringGridCustomerList, 1);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    auto line = [&](QLineEdit*& edit, const char* name) {
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        // textChanged also fires for the setText calls made while a customer is being loaded, so
        // DetailsChange runs then too.
        connect(edit, &QLineEdit::textChanged, this, [this] { DetailsChange(); });
        return edit;
    };
    auto memo = [&](QPlainTextEdit*& edit, const char* name, int lines) {
        edit = new QPlainTextEdit(this);
        edit->setObjectName(name);
        edit->setTabChangesFocus(true);
        // The height is the given number of lines plus 12 pixels: at a line spacing of 16, three
        // lines give 60.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 12);
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { DetailsChange(); });
        return edit;
    };
    form->addRow("Name:", line(EditName, "EditName"));
    // The name is shown but not edited here, and it is not among the fields written back.
    EditName->setReadOnly(true);
    form->addRow("Contact:", line(EditContact, "EditContact"));
    form->addRow("Phone:", line(EditPhone, "EditPhone"));
    form->addRow("Fax:", line(EditFax, "EditFax"));
    form->addRow("Street  Address:", memo(MemoAddress, "MemoAddress", 3));
    auto* place = new QHBoxLayout;
    place->addWidget(line(EditCity, "EditCity"), 1);
    place->addWidget(line(EditState, "EditState"));
    EditState->setMaxLength(2);
    // Wide enough for two "W" characters plus 16 pixels, matching the two-character limit.
    EditState->setFixedWidth(EditState->fontMetrics().horizontalAdvance("WW") + 16);
    // Upper case as typed; the cursor stays where it was.
    connect(EditState, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            // textEdited fires only for typing, so the setText below does not run this lambda
            // again.
            const int at = EditState->cursorPosition();
            EditState->setText(text.toUpper());
            EditState->setCursorPosition(at);
        }
    });
    place->addWidget(line(EditZip, "EditZip"));
    EditZip->setMaxLength(10);
    // Ten digit widths plus margin, matching the ten-character limit.
    EditZip->setFixedWidth(EditZip->fontMetrics().horizontalAdvance("0000000000") + 16);
    form->addRow("City, State, Zip:", place);
    form->addRow("Notes:", memo(MemoNotes, "MemoNotes", 5));
    right->addLayout(form);

    right->addWidget(new QLabel("Options for current  customer:", this));
    auto* options = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption, void (TCustomerForm::*click)()) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        // With autoDefault off, Enter goes to Select, the default button, whichever option button
        // has focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    options->addWidget(button(ButtonAdd, "ButtonAdd", "Add New Customer", &TCustomerForm::ButtonAddClick));
    options->addWidget(button(ButtonImport, "ButtonImport", "Import From Dravik", &TCustomerForm::ButtonImportClick));
    options->addWidget(button(ButtonDelete, "ButtonDelete", "Delete", &TCustomerForm::ButtonDeleteClick));
    options->addStretch(1);
    right->addLayout(options);
    right->addStretch(1);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(button(ButtonSelect, "ButtonSelect", "Select", &TCustomerForm::ButtonSelectClick));
    ButtonSelect->setDefault(true);
    right->addLayout(closing);
    outer->addLayout(right, 2);
    resize(760, 460);
}

QString TCustomerForm::CustomerDir(int32_t object) const
{
    // The default object, a negative object, or one at or past the end of the folder list maps to
    // the default data directory: with three folders, object 3 gives defaultDataDir.
    if (object == kDefaultCustomerObject || object < 0 || object >= customerFolders.size())
        return owner_->workspace().defaultDataDir;
    return owner_->workspace().customersDir + "/" + customerFolders[object];
}

int TCustomerForm::RowOfObject(int32_t object) const
{
    // Row 0 is the header, so the search starts at row 1; -1 means the object is not listed.
    for (int row = 1; row < AdvStringGridCustomerList->RowCount(); ++row)
        if (AdvStringGridCustomerList->Objects(0, row) == object)
            return row;
    return -1;
}

int TCustomerForm::RowOfDataDir(const QString& dir) const
{
    for (int i = 0; i < customerFolders.size(); ++i) {
        const QString& folder = customerFolders[i];
        // A folder named by hand need not be a name the rule makes; its own name finds it too.
        if (owner_->workspace().customersDir + "/" + CustomerNameToDirectory(folder) == dir ||
            owner_->workspace().customersDir + "/" + folder == dir)
            return RowOfObject(i);
    }
    return -1;
}

void TCustomerForm::FormShow()
{
    Grid* grid = AdvStringGridCustomerList;
    // The folder list and the grid are rebuilt together, and row 1 always holds the default
    // customer.
    customerFolders.clear();
    grid->ClearCells();
    grid->SetRowCount(2);
    grid->SetCells(0, 0, "Customer Name");
    grid->SetCells(0, 1, kDefaultCustomerName);
    grid->SetObjects(0, 1, kDefaultCustomerObject);
    const QString& customersDir = owner_->workspace().customersDir;
    QStringList namesNotStored;
    for (const QString& folder : ListCustomerFolders(customersDir)) {
        const int index = int(customerFolders.size());
        customerFolders << folder;
        const int row = grid->RowCount();
        grid->SetRowCount(row + 1);
        bool notStored = false;
        // notStored reports a name that could not be stored for that folder; such paths are
        // gathered for one message after the loop.
        grid->SetCells(0, row, ListedCustomerName(customersDir, folder, &notStored));
        grid->SetObjects(0, row, index);
        if (notStored)
            namesNotStored << QDir::toNativeSeparators(customersDir + "/" + folder + "/" + kCustomerIniFile);
    }
    // The list shows the name all the same; the file is tried again at the next listing.
    if (!namesNotStored.isEmpty())
        ShowMessageBox("The customer's name could not be saved in:\r\n" + namesNotStored.join("\r\n") +
                           "\r\n\r\nYour computer is either out of disk space or you do not have proper permissions.",
                       "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);

    const int page = owner_->model().currentPage;
    // shownAnew is false only while the page is still the one set at the end of the previous
    // FormShow, as when a delete refreshes the list.
    const bool shownAnew = page != kDialogShownPage;
    // dataDirShown_ keeps the directory loaded when the dialog opened; a refresh after adding
    // leaves it unchanged, so a later delete can return to it.
    if (shownAnew && page != kCustomerAddedPage)
        dataDirShown_ = owner_->workspace().dataDir;
    if (customerFolders.isEmpty()) {
        // Only the default customer is left to choose.
        grid->setCurrentCell(1, 0);
        selectedCustomer = kDefaultCustomerObject;
        selectedDir_ = owner_->workspace().defaultDataDir;
        // The workspace is pointed at the default directory as well, since no other customer can
        // be chosen.
        owner_->workspace().dataDir = owner_->workspace().defaultDataDir;
        EditName->setText(kDefaultCustomerName);
        ShowDetailsEnabled(false);
        infoChanged = 0;
    } else if (shownAnew) {
        // Selects the row of the loaded data directory; a directory no longer listed falls back to
        // row 1, the default customer.
        const int row = owner_->workspace().dataDir == owner_->workspace().defaultDataDir ? 1 : RowOfDataDir(owner_->workspace().dataDir);
        SelectRow(row > 0 ? row : 1);
    }
    ButtonSelect->setText("Select");
    // Marks the dialog as shown, so the next FormShow with no page change in between counts as a
    // refresh.
    owner_->SetCurrentPage(kDialogShownPage);
}

void TCustomerForm::ShowDetailsEnabled(bool enabled)
{
    for (QWidget* box : std::initializer_list<QWidget*>{EditName, EditContact, EditPhone, EditFax, MemoAddress,
                                                        EditCity, EditState, EditZip, MemoNotes})
        box->setEnabled(enabled);
    // Import stays enabled even for the default customer; only deleting and the detail fields
    // follow `enabled`.
    ButtonImport->setEnabled(true);
    ButtonDelete->setEnabled(enabled);
}

void TCustomerForm::SelectRow(int row)
{
    // The handler is called directly, so pending edits are saved and the new details loaded by
    // this call itself, before the grid's current cell moves.
    bool canSelect = true;
    AdvStringGridCustomerListSelectCell(0, row, canSelect);
    AdvStringGridCustomerList->setCurrentCell(row, 0);
}

void TCustomerForm::AdvStringGridCustomerListSelectCell(int, int row, bool&)
{
    // Does nothing while only the default customer is listed, and for the header row or rows past
    // the end.
    if (customerFolders.isEmpty() || row < 1 || row >= AdvStringGridCustomerList->RowCount())
        return;
    // The flag is cleared before writing, so a failed write is told once and not tried again at
    // the next selection.
    if (infoChanged == 1) {
        infoChanged = 0;
        // The details go to the customer they were shown for, whatever the list holds now.
        if (selectedCustomer != kDefaultCustomerObject && !selectedDir_.isEmpty()) {
            CustomerDetails d;
            d.contact = EditContact->text();
            d.phone = EditPhone->text();
            d.fax = EditFax->text();
            d.address = MemoAddress->toPlainText();
            d.city = EditCity->text();
            d.state = EditState->text();
            d.zip = EditZip->text();
            d.notes = MemoNotes->toPlainText();
            // A failed write is told, but the switch goes on and the typed details are not kept.
            if (!WriteCustomerDetails(selectedDir_, d))
                ShowMessageBox("The customer information could not be saved in:\r\n" + selectedDir_ + "/" +
                                   kCustomerIniFile,
                               "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
        }
    }
    // The row's object decides both the details shown and the workspace's dataDir, so choosing a
    // row also changes which customer is loaded after the dialog.
    selectedCustomer = AdvStringGridCustomerList->Objects(0, row);
    owner_->workspace().dataDir = CustomerDir(selectedCustomer);
    selectedDir_ = owner_->workspace().dataDir;
    if (selectedCustomer == kDefaultCustomerObject) {
        EditName->setText(kDefaultCustomerName);
        for (QLineEdit* e : {EditContact, EditPhone, EditFax, EditCity, EditState, EditZip})
            e->clear();
        MemoAddress->clear();
        MemoNotes->clear();
        ShowDetailsEnabled(false);
    } else {
        const CustomerDetails d = ReadCustomerDetails(owner_->workspace().dataDir);
        EditName->setText(d.name);
        EditContact->setText(d.contact);
        EditPhone->setText(d.phone);
        EditFax->setText(d.fax);
        MemoAddress->setPlainText(ShownText(d.address));
        EditCity->setText(d.city);
        EditState->setText(d.state);
        EditZip->setText(d.zip);
        MemoNotes->setPlainText(ShownText(d.notes));
        ShowDetailsEnabled(true);
        if (!d.readable)
            ShowMessageBox("The customer information could not be read from:\r\n" + selectedDir_ + "/" +
                               kCustomerIniFile + "\r\n\r\nIt is shown empty, and changes to it cannot be saved.",
                           "Error reading file!", MessageButtons::Ok, MessageIcon::Warning);
    }
    ButtonSelect->setText("Select");
    // Cleared after loading, so filling the fields above leaves no pending edits.
    infoChanged = 0;
}

void TCustomerForm::ButtonSelectClick()
{
    // With no customer folders the default directory is used whatever was selected; emptying the
    // folder list makes the select handler ignore rows until the next FormShow.
    owner_->workspace().dataDir = customerFolders.isEmpty() ? owner_->workspace().defaultDataDir : CustomerDir(selectedCustomer);
    customerFolders.clear();
    accept();
}

void TCustomerForm::ButtonImportClick()
{
    // dataDir points at the selected customer only during the import and is put back afterwards.
    const QString before = owner_->workspace().dataDir;
    owner_->workspace().dataDir = customerFolders.isEmpty() ? owner_->workspace().defaultDataDir : CustomerDir(selectedCustomer);
    // The name in the question is taken from the grid, and an unlisted object falls back to row 1.
    const int row = customerFolders.isEmpty() ? 1 : RowOfObject(selectedCustomer);
    owner_->customerManagement().ImportLegacyData(true, AdvStringGridCustomerList->Cells(0, row > 0 ? row : 1));
    owner_->workspace().dataDir = before;
}

void TCustomerForm::ButtonDeleteClick()
{
    // The default customer and objects outside the folder list cannot be deleted.
    if (customerFolders.isEmpty() || selectedCustomer == kDefaultCustomerObject || selectedCustomer < 0 ||
        selectedCustomer >= customerFolders.size())
        return;
    const int row = RowOfObject(selectedCustomer);
    const QString name = AdvStringGridCustomerList->Cells(0, row);
    if (ShowMessageBox("You are about to delete the customer:\r\n" + name +
                           "\r\n\r\nAre you SURE you want to delete this customer?",
                       "Are you sure you want to delete the current customer?", MessageButtons::YesNo,
                       MessageIcon::Question) != mrYes)
        return;
    // A partial removal is told, and the list is rebuilt either way.
    if (!DeleteCustomerFolder(CustomerDir(selectedCustomer)))
        ShowMessageBox("Could not completely remove all customer files, you may have to remove the remaining files "
                       "and directory by hand.",
                       "Could not remove all customer files.", MessageButtons::Ok, MessageIcon::Warning);
    // What was typed for the deleted customer has nowhere to go.
    infoChanged = 0;
    // The page is unchanged, so FormShow counts as a refresh and selects no row; the lines below
    // go back to the customer shown when the dialog opened, or to the default.
    FormShow();
    if (!customerFolders.isEmpty()) {
        const int current = dataDirShown_ == owner_->workspace().defaultDataDir ? 1 : RowOfDataDir(dataDirShown_);
        SelectRow(current > 0 ? current : 1);
    }
}

void TCustomerForm::ButtonAddClick()
{
    // The add dialog is a shared global; when it is absent the button does nothing.
    TCustomerAddCopyForm* add = CustomerAddCopyForm;
    if (!add)
        return;
    std::vector<std::pair<QString, int>> customers;
    // Every listed row, the default customer included, is offered as a copy source together with
    // its object.
    for (int row = 1; row < AdvStringGridCustomerList->RowCount(); ++row)
        customers.emplace_back(AdvStringGridCustomerList->Cells(0, row), AdvStringGridCustomerList->Objects(0, row));
    add->FillCopyFrom(customers);
    add->PrepareToShow();
    if (ShowModalDialog(add) != QDialog::Accepted)
        return;

    NewCustomer customer;
    customer.name = add->EditName->text();
    if (std::optional<int> source = add->CopyFromObject()) {
        // The source object maps back to its folder, and the default customer maps to the default
        // data directory.
        customer.copyFrom = CustomerDir(*source);
        customer.copyInfo = add->CheckBoxAddress->isChecked();
        customer.copySystems = add->CheckBoxSystems->isChecked();
        customer.copyReportsReadings = add->CheckBoxReportsReadings->isChecked();
    }
    const QString caption = "Could not create new customer!";
    QString folder, failedFile;
    const AddCustomerResult result =
        AddCustomer(owner_->workspace().exeDir, owner_->workspace().customersDir, customer, &folder, &failedFile);
    switch (result) {
    case AddCustomerResult::UnsafeName:
        ShowMessageBox(UnsafeNameMessage(customer.name), caption, MessageButtons::Ok, MessageIcon::Warning);
        return;
    case AddCustomerResult::Exists:
        ShowMessageBox("Could not create new customer!\r\n\r\nCustomer directory already exists!", caption,
                       MessageButtons::Ok, MessageIcon::Warning);
        return;
    case AddCustomerResult::NotCreated:
        ShowMessageBox("Could not create new customer!\r\n\r\nError creating customer directory!", caption,
                       MessageButtons::Ok, MessageIcon::Warning);
        return;
    case AddCustomerResult::NotWritten:
    case AddCustomerResult::NotWrittenNorRemoved: {
        QString text = "Could not create new customer!\r\n\r\nError writing " + QDir::toNativeSeparators(failedFile) +
                       "!\r\n\r\nYour computer is either out of disk space or you do not have proper permissions.";
        // Both write failures share the text; only the one that left a directory behind adds the
        // note about removing it by hand.
        if (result == AddCustomerResult::NotWrittenNorRemoved)
            text += "\r\n\r\nThe part-made customer directory " +
                    QDir::toNativeSeparators(owner_->workspace().customersDir + "/" + folder) +
                    " could not be removed; you may have to remove it by hand.";
        ShowMessageBox(text, caption, MessageButtons::Ok, MessageIcon::Warning);
        // A directory left behind is listed, as the customers root now holds it.
        if (result == AddCustomerResult::NotWritten)
            return;
        break;
    }
    case AddCustomerResult::Added:
        break;
    }
    // Setting the added page makes FormShow treat the refresh as a fresh showing, so it reselects
    // the loaded data directory while dataDirShown_ keeps its earlier value.
    owner_->SetCurrentPage(kCustomerAddedPage);
    FormShow();
}
