/*
 * Builds the Tools tab's widgets into the tab widget it is handed and wires them to handlers.
 * Those handlers write the chosen view type into the shared SystemModel, open customer management,
 * or import a legacy brands file into the workspace's tables. The constructor builds at once, so
 * every widget pointer is set before ShowViewType or ShowStamps, which dereference them, can be
 * called. Those two push values into the widgets, while ComboBoxViewTypeChange carries the user's
 * choice back into the model. The page is a QObject child of the tab, so Qt deletes it with the
 * tab.
 */
#include "app/ui/ToolsPage.h"

#include "app/LegacyImport.h"
#include "app/ui/CustomerManagement.h"
#include "app/ui/Navigation.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ToolsPage::ToolsPage(QWidget* tab, Workspace& workspace, Navigator& nav, CustomerManagement& customers)
    : QObject(tab), workspace_(workspace), model_(workspace.model), nav_(nav), customers_(customers)
{
    // Must run here, because the Show methods use the widget pointers with no null check.
    Build(tab);
}

// The panels of the Tools tab: the view type, customers, and the data-file information.
void ToolsPage::Build(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(new QLabel("View Type:", tab));
    ComboBoxViewType = new QComboBox(tab);
    ComboBoxViewType->setObjectName("ComboBoxViewType");
    // The item order is the model's viewType value: 0 Simple, 1 Customer Support, 2 Technician.
    ComboBoxViewType->addItems({"Simple", "Customer Support", "Technician"});
    viewRow->addWidget(ComboBoxViewType);
    viewRow->addStretch(1);
    layout->addLayout(viewRow);
    // activated is emitted only on a user's choice, not on setCurrentIndex, so ShowViewType does
    // not write back into the model.
    connect(ComboBoxViewType, &QComboBox::activated, this, [this](int) { ComboBoxViewTypeChange(); });

    auto* customerRow = new QHBoxLayout;
    ButtonCustsomerManagement = new QPushButton("Customer Management", tab);
    ButtonCustsomerManagement->setObjectName("ButtonCustsomerManagement");
    ButtonImportBrands = new QPushButton("Import BRANDS.LIB", tab);
    ButtonImportBrands->setObjectName("ButtonImportBrands");
    customerRow->addWidget(ButtonCustsomerManagement);
    customerRow->addWidget(ButtonImportBrands);
    customerRow->addStretch(1);
    layout->addLayout(customerRow);
    connect(ButtonCustsomerManagement, &QPushButton::clicked, this, [this] { ButtonCustsomerManagementClick(); });
    connect(ButtonImportBrands, &QPushButton::clicked, this, [this] { ButtonImportBrandsClick(); });

    auto* info = new QGroupBox("Data File Information", tab);
    auto* form = new QFormLayout(info);
    // Takes the member pointer by reference so each call stores the new label in its field.
    auto stamp = [&](QLabel*& label, const char* name, const char* caption) {
        // Shown until ShowStamps sets the text.
        label = new QLabel("N/A", info);
        label->setObjectName(name);
        form->addRow(caption, label);
    };
    stamp(StaticTextToolsLastCalibrated, "StaticTextToolsLastCalibrated", "Last Calibration:");
    stamp(StaticTextToolsLastSetupChange, "StaticTextToolsLastSetupChange", "Last Setup Change:");
    stamp(StaticTextToolsLastOnlineWrite, "StaticTextToolsLastOnlineWrite", "Last Online Write:");
    stamp(StaticTextToolsLastReadingTaken, "StaticTextToolsLastReadingTaken", "Last Reading Taken:");
    layout->addWidget(info, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void ToolsPage::ShowViewType()
{
    QSignalBlocker block(ComboBoxViewType);
    const int viewType = model_.viewType;
    // An out-of-range value, e.g. 3 or -1, sets index -1 and leaves the combo blank instead of
    // showing a wrong type; 1 selects Customer Support.
    ComboBoxViewType->setCurrentIndex(viewType >= 0 && viewType < ComboBoxViewType->count() ? viewType : -1);
}

void ToolsPage::ShowStamps(const QString& calibrated, const QString& setupChange, const QString& onlineWrite,
                           const QString& readingTaken)
{
    StaticTextToolsLastCalibrated->setText(calibrated);
    StaticTextToolsLastSetupChange->setText(setupChange);
    StaticTextToolsLastOnlineWrite->setText(onlineWrite);
    StaticTextToolsLastReadingTaken->setText(readingTaken);
}

void ToolsPage::ToolsShow() { nav_.SetCurrentPage(kToolsPage); }

void ToolsPage::ComboBoxViewTypeChange() { model_.viewType = ComboBoxViewType->currentIndex(); }

void ToolsPage::ButtonCustsomerManagementClick() { customers_.ManageCustomers(); }

void ToolsPage::ButtonImportBrandsClick()
{
    QFileDialog dialog(nav_.Window(), "Select Dravik brands file to import", customers_.LegacyStartFolder(),
                       "Dravik Brands File (BRANDS.LIB)");
    dialog.setObjectName("ImportBrandsDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancelling, or accepting with no file, ends with no import and no message.
    if (ShowModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    // -1 means the file could not be opened and any other nonzero result means a failed save; 0
    // ends with no message.
    const int result = ImportLegacyBrandsFile(workspace_.tables, path);
    if (result == -1)
        ShowMessageBox("The brands file could not be opened:\r\n" + QDir::toNativeSeparators(path),
                       "Import BRANDS.LIB", MessageButtons::Ok, MessageIcon::Warning);
    else if (result != 0)
        ShowMessageBox("The brands could not be saved!\r\n\r\nYour computer is either out of disk space or you do "
                       "not have proper permissions.",
                       "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
}
