/*
 * Builds the Tools tab's view-type combo, customer and brands-import buttons, and four data-file
 * stamp labels straight into TMainForm's Tools widget, storing each in a TMainForm field and
 * routing its signal to a TMainForm handler.
 */
#include "app/ui/MainUnit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The panels of the Tools tab: the view type, customers, and the data-file information.
void TMainForm::BuildToolsTab()
{
    auto* layout = new QVBoxLayout(Tools);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(new QLabel("View Type:", Tools));
    ComboBoxViewType = new QComboBox(Tools);
    ComboBoxViewType->setObjectName("ComboBoxViewType");
    // The item order is the view-type value, read and written as the combo's index.
    ComboBoxViewType->addItems({"Simple", "Customer Support", "Technician"});
    viewRow->addWidget(ComboBoxViewType);
    viewRow->addStretch(1);
    layout->addLayout(viewRow);
    // activated comes only from a user's choice, so setting the index in code runs no handler.
    connect(ComboBoxViewType, &QComboBox::activated, this, [this](int) { ComboBoxViewTypeChange(); });

    auto* customerRow = new QHBoxLayout;
    ButtonCustsomerManagement = new QPushButton("Customer Management", Tools);
    ButtonCustsomerManagement->setObjectName("ButtonCustsomerManagement");
    ButtonImportBrands = new QPushButton("Import BRANDS.LIB", Tools);
    ButtonImportBrands->setObjectName("ButtonImportBrands");
    customerRow->addWidget(ButtonCustsomerManagement);
    customerRow->addWidget(ButtonImportBrands);
    customerRow->addStretch(1);
    layout->addLayout(customerRow);
    connect(ButtonCustsomerManagement, &QPushButton::clicked, this, [this] { ButtonCustsomerManagementClick(); });
    connect(ButtonImportBrands, &QPushButton::clicked, this, [this] { ButtonImportBrandsClick(); });

    auto* info = new QGroupBox("Data File Information", Tools);
    auto* form = new QFormLayout(info);
    // The label pointer is taken by reference so each call fills its field; every label reads N/A
    // until it is set.
    auto stamp = [&](QLabel*& label, const char* name, const char* caption) {
        label = new QLabel("N/A", info);
        label->setObjectName(name);
        form->addRow(caption, label);
    };
    stamp(StaticTextToolsLastCalibrated, "StaticTextToolsLastCalibrated", "Last Calibration:");
    stamp(StaticTextToolsLastSetupChange, "StaticTextToolsLastSetupChange", "Last Setup Change:");
    stamp(StaticTextToolsLastOnlineWrite, "StaticTextToolsLastOnlineWrite", "Last Online Write:");
    stamp(StaticTextToolsLastReadingTaken, "StaticTextToolsLastReadingTaken", "Last Reading Taken:");
    // AlignLeft keeps the box at its natural width, and the stretch below holds all rows at the
    // top.
    layout->addWidget(info, 0, Qt::AlignLeft);
    layout->addStretch(1);
}
