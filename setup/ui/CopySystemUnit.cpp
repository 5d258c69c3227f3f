/*
 * Shows a checklist of the systems that the source system can be copied onto, and reports which
 * ones are ticked. The caller sets sourceSystem and numberOfCCPs and then calls FormShow. FormShow
 * rebuilds one checkbox row per system from CopySystemTargets and stores the system of each row in
 * rowSystems_. A click anywhere on a row toggles its box, and ticked rows are painted a pale
 * colour. Copy accepts the dialog and Cancel rejects it; after that, TickedSystems maps the ticked
 * rows back to system numbers through rowSystems_.
 */
#include "setup/ui/CopySystemUnit.h"

#include "platform/ui/Grid.h"
#include "setup/SystemCopy.h"
#include "setup/SystemsGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shared instance pointer; it starts null and nothing in this file assigns it.
TCopySystemForm* CopySystemForm = nullptr;

namespace {
const QColor kInfoBackground(255, 255, 225); // the tooltip colour of a ticked row
} // namespace

TCopySystemForm::TCopySystemForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CopySystemForm");
    setWindowTitle("Copy System");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName("LabelMessage");
    layout->addWidget(LabelMessage);

    AdvStringGridSystems = new Grid(2, 1, this);
    AdvStringGridSystems->setObjectName("AdvStringGridSystems");
    // With no fixed rows or columns, no editing, no selection and no headers, the grid is a bare
    // checklist whose only interaction is the cell click hooked up below.
    AdvStringGridSystems->SetFixedRows(0);
    AdvStringGridSystems->SetFixedCols(0);
    AdvStringGridSystems->editingEnabled = false;
    AdvStringGridSystems->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGridSystems->horizontalHeader()->hide();
    AdvStringGridSystems->verticalHeader()->hide();
    AdvStringGridSystems->verticalHeader()->setDefaultSectionSize(AdvStringGridSystems->fontMetrics().height() + 6);
    AdvStringGridSystems->setMinimumSize(220, 260);
    AdvStringGridSystems->onClickCell = [this](int c, int r) { AdvStringGridSystemsClickCell(c, r); };
    // The colour follows the box in column 0, so both cells of a ticked row get the background.
    AdvStringGridSystems->onGetCellColor = [this](int, int r, Grid::CellColors& colors) {
        if (AdvStringGridSystems->CheckBoxState(0, r))
            colors.background = kInfoBackground;
    };
    layout->addWidget(AdvStringGridSystems, 1);

    auto* buttons = new QHBoxLayout;
    ButtonCopy = new QPushButton("Copy", this);
    ButtonCopy->setObjectName("ButtonCopy");
    ButtonCopy->setDefault(true);
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addStretch(1);
    buttons->addWidget(ButtonCopy);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonCopy, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCopySystemForm::FormShow()
{
    // The system index is shown as a letter: 0 is A and 2 is C.
    LabelMessage->setText("Copy System " + QString(QChar('A' + sourceSystem)) + " to...");
    // Row r shows system rowSystems_[r]; TickedSystems relies on this same vector to map rows
    // back.
    rowSystems_ = CopySystemTargets(numberOfCCPs, sourceSystem);
    Grid* g = AdvStringGridSystems;
    // The cells are cleared and every box is added unticked, so each showing starts with no system
    // chosen.
    g->ClearCells();
    g->SetRowCount(int(rowSystems_.size()));
    for (int r = 0; r < int(rowSystems_.size()); ++r) {
        g->AddCheckBox(0, r, false);
        // A click anywhere on the row toggles it; the box itself must not toggle a second time.
        if (QTableWidgetItem* it = g->item(r, 0))
            it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
        g->SetCells(1, r, SystemRowLabel(rowSystems_[size_t(r)]));
    }
    g->viewport()->update();
}

void TCopySystemForm::AdvStringGridSystemsClickCell(int, int row)
{
    Grid* g = AdvStringGridSystems;
    // Clicks outside the rows, or on a row without a box, change nothing.
    if (row < 0 || row >= g->RowCount() || !g->HasCheckBox(0, row))
        return;
    g->SetCheckBoxState(0, row, !g->CheckBoxState(0, row));
    // A repaint is needed so the row's background follows its new state straight away.
    g->viewport()->update();
}

std::vector<int> TCopySystemForm::TickedSystems() const
{
    std::vector<int> ticked;
    // The loop walks rowSystems_ rather than the grid, so the result lists systems in row order
    // and is empty when no box is ticked.
    for (int r = 0; r < int(rowSystems_.size()); ++r)
        if (AdvStringGridSystems->CheckBoxState(0, r))
            ticked.push_back(rowSystems_[size_t(r)]);
    return ticked;
}
