// The Dispensers page: the buttons of the selected POD in two grids that follow each other (the
// main grid and the POD details view), the six sub-pages beside them, the Brands and Solenoids
// lists, the PLU settings of the POD and the page's layout.
#include "setup/ui/DispensersPage.h"

#include "platform/Cp1252.h"
#include "platform/ui/Navigator.h"
#include "reports/ui/SetupPrintouts.h"
#include "setup/ui/NodeEditor.h"
#include "setup/ui/SetupTab.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"
#include "setup/SystemCopy.h"
#include "setup/ui/CopySystemUnit.h"
#include "setup/ui/CostPricingParts.h"
#include "setup/ui/DispensersWidgets.h"
#include "setup/ui/SystemEditUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDispensersPage = 105;
// Passed to nav_.EnterPanelPage when the Brands, Solenoids and PLU Offsets sub-pages are shown; if
// the navigator refuses, the sub-page fills nothing.
constexpr int kBrandsPage = 92;
constexpr int kSolenoidsPage = 93;
constexpr int kPluOffsetsPage = 99;

// Colour numbers of the old library are BGR: clBlue and clFuchsia.
const QColor kNullPumpText(0, 0, 255);
const QColor kSpoutText(255, 0, 255);

// One header per column. The handlers below rely on these indexes: 2 is the pump, 3 the solenoid,
// 4 the base PLU, 5 the substitute offset, 6 the pour style and 7 the button group.
const char* const kButtonHeaders[kButtonGridCols] = {"Btn", "Name", "PMP", "LIQ", "PLU", "Subst", "Pour Style",
                                                     "Btn Group"};
// The main grid column each sub-page moves to.
const int kSubPageColumn[7] = {0, 1, 3, 0, 6, 7, 4};

// Centres two widgets as a pair, with equal stretch on both sides and gap pixels between them.
QHBoxLayout* CentredPair(QWidget* first, QWidget* second, int gap)
{
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(first);
    line->addSpacing(gap);
    line->addWidget(second);
    line->addStretch(1);
    return line;
}

} // namespace

// Parented to the watched object, so the hook is destroyed with it. The handler sees events of one
// type only.
EventHook::EventHook(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler)
    : QObject(watched), type_(type), handler_(std::move(handler))
{
    watched->installEventFilter(this);
}

bool EventHook::eventFilter(QObject* watched, QEvent* event)
{
    // A handler that returns true swallows the event; false lets it go on to the watched object.
    if (event->type() == type_ && handler_(event))
        return true;
    return QObject::eventFilter(watched, event);
}

// Takes only the Delete key from the grid; every other key reaches the grid unchanged.
void OnDeleteKey(Grid* grid, std::function<void(int key)> handler)
{
    new EventHook(grid, QEvent::KeyPress, [handler = std::move(handler)](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Delete)
            return false;
        handler(key);
        return true;
    });
}

// Row 0 is the fixed header and there is no fixed column. The row count includes the header, so 1
// means headers only.
Grid* MakeDispensersGrid(QWidget* parent, const char* name, const QStringList& headers, int rows)
{
    auto* grid = new Grid(int(headers.size()), rows, parent);
    grid->setObjectName(name);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    SetGridHeaders(grid, headers);
    return grid;
}

// Writes no more headers than the grid has columns. Extra headers are dropped, and columns without
// a header keep their cell text.
void SetGridHeaders(Grid* grid, const QStringList& headers)
{
    for (int c = 0; c < headers.size() && c < grid->ColCount(); ++c)
        grid->SetCells(c, 0, headers[int(c)]);
}

// ---- Building the page ----------------------------------------------------------------------------

DispensersPage::DispensersPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link,
                               Navigator& nav, SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts)
    : Panel("PanelSetupDispensers", tab), model_(workspace.model), tables_(workspace.tables), nav_(nav),
      setupTab_(setupTab), nodeEditor_(nodes), printouts_(printouts),
      nodes_(NodeGridKind::Dispensers, this, workspace, nav,
             {[this] { PanelSetupDispensersEnter(); }, std::move(link.linkOpen), std::move(link.goOffline),
              [this] { DispensersNoPodForPop(); }, [this](int pod) { DispensersNoPopForPod(pod); }})
{
    hide();
    // On every entry the panel refills the page for the current POP and POD.
    onEnter = [this] { PanelSetupDispensersEnter(); };
    pages->addWidget(this);
    Build();
}

void DispensersPage::Build()
{
    // The node column owns the node grid, the system combo and the pull-down panel. The page keeps
    // them under its own names and routes their events to its handlers.
    AdvStringGridSetupDispensersNodes = nodes_.grid;
    ComboBoxSetupDispensersPullDownSystem = nodes_.pulldown;
    PanelDispensersSystemPullDown = nodes_.systemPullDown;
    connect(ComboBoxSetupDispensersPullDownSystem, &QComboBox::activated, this,
            [this](int) { ComboBoxSetupDispensersPullDownSystemChange(); });
    AdvStringGridSetupDispensersNodes->onSelectCell = [this](int c, int r, bool& can) {
        AdvStringGridSetupDispensersNodesSelectCell(c, r, can);
    };
    AdvStringGridSetupDispensersNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridSetupDispensersNodesGetCellColor(c, r, colors);
    };
    AdvStringGridSetupDispensersNodes->onDblClickCell = [this](int c, int r) {
        AdvStringGridSetupDispensersNodesDblClickCell(c, r);
    };

    // The panel's horizontal row as the node column left it, with the stretch at its end.
    auto* row = qobject_cast<QHBoxLayout*>(PanelSetupDispensers->layout());
    // The node column's trailing stretch gives way to the page's own views.
    if (row->count() > 0)
        delete row->takeAt(row->count() - 1);
    PanelDispensersSystemPullDown->hide();
    // The widths the page has always had: it was built before the screen's scale was known.
    PanelDispensersSystemPullDown->setFixedWidth(244);
    // Copy System is inserted just above the column's last item, and stays hidden until the
    // pull-down opens in the technician view.
    if (auto* column = qobject_cast<QVBoxLayout*>(PanelDispensersSystemPullDown->layout())) {
        ButtonSetupCopySystem = new QPushButton("Copy System", PanelDispensersSystemPullDown);
        ButtonSetupCopySystem->setObjectName("ButtonSetupCopySystem");
        ButtonSetupCopySystem->hide();
        connect(ButtonSetupCopySystem, &QPushButton::clicked, this, [this] { ButtonSetupCopySystemClick(); });
        column->insertWidget(column->count() - 1, ButtonSetupCopySystem);
        // Its height is its own: the grid under it takes what the page has left.
        if (column->count() > 0)
            delete column->takeAt(column->count() - 1);
    }
    // The system details pull down above the grid rather than beside it: beside it, the grid
    // and the sub-page would not fit the width of a 1024 px screen.
    row->removeWidget(PanelDispensersSystemPullDown);

    // The buttons view: the two toggles and the POP title, then the main grid or the details.
    auto* centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    ColorButtonDispensersSystem = NewSideButton("ColorButtonDispensersSystem", "Select POD", PanelSetupDispensers);
    ColorButtonDispensersSystem->setToolTip("Show System Details");
    LabelSetupDispensersPOPTitle = new QLabel(PanelSetupDispensers);
    LabelSetupDispensersPOPTitle->setObjectName("LabelSetupDispensersPOPTitle");
    ColorButtonDispensersPOD = NewSideButton("ColorButtonDispensersPOD", "POD", PanelSetupDispensers);
    ColorButtonDispensersPOD->setToolTip("Show POD Details");
    top->addWidget(ColorButtonDispensersSystem);
    top->addWidget(LabelSetupDispensersPOPTitle);
    // Stretch 1 lets the POD button take the width the other two leave.
    top->addWidget(ColorButtonDispensersPOD, 1);
    centre->addLayout(top);
    // Sits between the toggles and the buttons views, left-aligned, and stays hidden until the
    // Select POD toggle opens it.
    centre->addWidget(PanelDispensersSystemPullDown, 0, Qt::AlignLeft);

    const QStringList buttonHeaders(std::begin(kButtonHeaders), std::end(kButtonHeaders));
    const int gap = 15;
    PanelDispensersMain = new QFrame(PanelSetupDispensers);
    PanelDispensersMain->setObjectName("PanelDispensersMain");
    {
        auto* v = new QVBoxLayout(PanelDispensersMain);
        v->setContentsMargins(0, 0, 0, 0);
        // Starts with the header only; entry grows it to the POD's button count.
        StringGridDispensersMain = MakeDispensersGrid(PanelDispensersMain, "StringGridDispensersMain", buttonHeaders, 1);
        v->addWidget(StringGridDispensersMain, 1);
        // Each view has its own Copy and Print buttons: [0] belongs to the main view and [1] to
        // the details view. Both pairs call the same handlers.
        ButtonSetupDispensersCopyPOD[0] = MakePageButton("ButtonSetupDispensersCopyPOD", "Copy This POD", PanelDispensersMain);
        ButtonSetupDispensersPrintPOD[0] =
            MakePageButton("ButtonSetupDispensersPrintPOD", "Print POD Information", PanelDispensersMain);
        v->addLayout(CentredPair(ButtonSetupDispensersCopyPOD[0], ButtonSetupDispensersPrintPOD[0], gap));
    }
    // The details view holds a second buttons grid with the same columns and, under it, a
    // read-only grid of the current button's ingredients. The toggle shows either this view or the
    // main one.
    PanelDispensersPODPullDown = new QFrame(PanelSetupDispensers);
    PanelDispensersPODPullDown->setObjectName("PanelDispensersPODPullDown");
    PanelDispensersPODPullDown->hide();
    {
        auto* v = new QVBoxLayout(PanelDispensersPODPullDown);
        v->setContentsMargins(0, 0, 0, 0);
        StringGridDispensersPullDown =
            MakeDispensersGrid(PanelDispensersPODPullDown, "StringGridDispensersPullDown", buttonHeaders, 1);
        v->addWidget(StringGridDispensersPullDown, 1);
        StringGridDispensersPullDownIngredients =
            MakeDispensersGrid(PanelDispensersPODPullDown, "StringGridDispensersPullDownIngredients",
                               {"Btn", "Ingredient", "PMP", "LIQ", "PS1", "PS2", "PS3"}, 6);
        Grid* detail = StringGridDispensersPullDownIngredients;
        detail->editingEnabled = false;
        detail->setSelectionMode(QAbstractItemView::NoSelection);
        detail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Sized to its six rows plus the frame and 4 pixels, so it never scrolls. With 22 px rows
        // and a 1 px frame that is 6*22+2+4 = 138 px.
        detail->setFixedHeight(6 * detail->verticalHeader()->defaultSectionSize() + 2 * detail->frameWidth() + 4);
        // Only the ingredient name column stretches.
        FitColumnsToText(detail, {1});
        v->addWidget(detail, 0, Qt::AlignHCenter);
        ButtonSetupDispensersCopyPOD[1] =
            MakePageButton("ButtonSetupDispensersCopyPOD2", "Copy This POD", PanelDispensersPODPullDown);
        ButtonSetupDispensersPrintPOD[1] =
            MakePageButton("ButtonSetupDispensersPrintPOD2", "Print POD Information", PanelDispensersPODPullDown);
        v->addLayout(CentredPair(ButtonSetupDispensersCopyPOD[1], ButtonSetupDispensersPrintPOD[1], gap));
    }
    // Both views take stretch 1; while one is hidden, the other gets the whole height.
    centre->addWidget(PanelDispensersMain, 1);
    centre->addWidget(PanelDispensersPODPullDown, 1);
    row->addLayout(centre, 1);

    // The sub-page buttons at the top right, the current sub-page under them.
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    // The right column is as wide as the sub-page shown needs, no wider: the buttons grid has the
    // rest. The sub-page buttons stand two to a row to leave it more.
    const QSizePolicy rightPolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    PanelSetupDispensersNavButtons = new QFrame(PanelSetupDispensers);
    PanelSetupDispensersNavButtons->setObjectName("PanelSetupDispensersNavButtons");
    PanelSetupDispensersNavButtons->setSizePolicy(rightPolicy);
    {
        auto* g = new QGridLayout(PanelSetupDispensersNavButtons);
        g->setContentsMargins(0, 0, 0, 0);
        // Binding each button field to its click handler through a member pointer lets one loop
        // create, place and connect all six buttons.
        struct Nav {
            ColorButton*& button;
            const char* name;
            const char* caption;
            void (DispensersPage::*click)();
        };
        const Nav navs[6] = {
            {ButtonDispensersBrands, "ButtonDispensersBrands", "Brands", &DispensersPage::ButtonDispensersBrandsClick},
            {ButtonDispensersSolenoids, "ButtonDispensersSolenoids", "Solenoids", &DispensersPage::ButtonDispensersSolenoidsClick},
            {ButtonDispensersCocktails, "ButtonDispensersCocktails", "Cocktails", &DispensersPage::ButtonDispensersCocktailsClick},
            {ButtonDispensersPourStyles, "ButtonDispensersPourStyles", "Pour Styles",
             &DispensersPage::ButtonDispensersPourStylesClick},
            {ButtonDispensersButtonGroups, "ButtonDispensersButtonGroups", "Button Groups",
             &DispensersPage::ButtonDispensersButtonGroupsClick},
            {ButtonDispensersPLU, "ButtonDispensersPLU", "PLU Offsets", &DispensersPage::ButtonDispensersPLUClick},
        };
        for (int i = 0; i < 6; ++i) {
            navs[i].button = NewSideButton(navs[i].name, navs[i].caption, PanelSetupDispensersNavButtons);
            // Two to a row: i = 0..5 lands in rows 0,0,1,1,2,2 and columns 0,1,0,1,0,1.
            g->addWidget(navs[i].button, i / 2, i % 2);
            connect(navs[i].button, &QPushButton::clicked, this, [this, click = navs[i].click] { (this->*click)(); });
        }
    }
    PanelSetupDispensersNavButtons->hide();
    right->addWidget(PanelSetupDispensersNavButtons);

    // Each sub-page frame joins the right column hidden, with stretch 1; only
    // SwitchDispensersSubPage shows one.
    auto subPanel = [&](QFrame*& panel, const char* name) {
        panel = new QFrame(PanelSetupDispensers);
        panel->setObjectName(name);
        panel->setSizePolicy(rightPolicy);
        panel->hide();
        right->addWidget(panel, 1);
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 4, 0, 0);
        return v;
    };
    auto button = [&](QPushButton*& b, const char* name, const char* caption, QWidget* parent,
                      void (DispensersPage::*click)()) {
        b = new QPushButton(caption, parent);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };

    {
        QVBoxLayout* v = subPanel(PanelDispensersBrands, "PanelDispensersBrands");
        auto* boxes = new QHBoxLayout;
        CheckBoxDispensersPumps = new QCheckBox("With Pumps", PanelDispensersBrands);
        CheckBoxDispensersPumps->setObjectName("CheckBoxDispensersPumps");
        // Both brand filters start checked, so the first fill lists brands both with and without
        // pumps.
        CheckBoxDispensersPumps->setChecked(true);
        CheckBoxDispensersNullPumps = new QCheckBox("Without Pumps", PanelDispensersBrands);
        CheckBoxDispensersNullPumps->setObjectName("CheckBoxDispensersNullPumps");
        CheckBoxDispensersNullPumps->setChecked(true);
        boxes->addWidget(CheckBoxDispensersPumps);
        boxes->addWidget(CheckBoxDispensersNullPumps);
        v->addLayout(boxes);
        StringGridDispensersBrands = MakeDispensersGrid(PanelDispensersBrands, "StringGridDispensersBrands", {"Pump", "Name"}, 1);
        v->addWidget(StringGridDispensersBrands, 1);
        v->addWidget(button(ButtonDispensersBrandsAssign, "ButtonDispensersBrandsAssign", "Assign to Range",
                            PanelDispensersBrands, &DispensersPage::ButtonDispensersBrandsAssignClick));
        v->addWidget(button(ButtonDispensersBrandsGoToPumpRoom, "ButtonDispensersBrandsGoToPumpRoom", "Go to Pump Room",
                            PanelDispensersBrands, &DispensersPage::ButtonDispensersBrandsGoToPumpRoomClick));
        connect(CheckBoxDispensersPumps, &QCheckBox::clicked, this, [this] { CheckBoxDispensersPumpsClick(); });
        connect(CheckBoxDispensersNullPumps, &QCheckBox::clicked, this, [this] { CheckBoxDispensersNullPumpsClick(); });
    }
    {
        QVBoxLayout* v = subPanel(PanelDispensersSolenoids, "PanelDispensersSolenoids");
        CheckBoxSetupSolenoidsOnlyUsed = new QCheckBox("Only Used", PanelDispensersSolenoids);
        CheckBoxSetupSolenoidsOnlyUsed->setObjectName("CheckBoxSetupSolenoidsOnlyUsed");
        v->addWidget(CheckBoxSetupSolenoidsOnlyUsed);
        StringGridDispensersSolenoids =
            MakeDispensersGrid(PanelDispensersSolenoids, "StringGridDispensersSolenoids", {"Sol", "Name"}, 1);
        v->addWidget(StringGridDispensersSolenoids, 1);
        v->addWidget(button(ButtonDispensersSolenoidsAssign, "ButtonDispensersSolenoidsAssign", "Assign to Range",
                            PanelDispensersSolenoids, &DispensersPage::ButtonDispensersSolenoidsAssignClick));
        connect(CheckBoxSetupSolenoidsOnlyUsed, &QCheckBox::clicked, this, [this] { CheckBoxSetupSolenoidsOnlyUsedClick(); });
    }
    {
        QVBoxLayout* v = subPanel(PanelDispensersCocktails, "PanelDispensersCocktails");
        auto* sorts = new QHBoxLayout;
        RadioButtonCocktailsByOrder = new QRadioButton("Sort by Order Entered", PanelDispensersCocktails);
        RadioButtonCocktailsByOrder->setObjectName("RadioButtonCocktailsByOrder");
        RadioButtonCocktailsByOrder->setChecked(true);
        RadioButtonCocktailsByName = new QRadioButton("Sort by Name", PanelDispensersCocktails);
        RadioButtonCocktailsByName->setObjectName("RadioButtonCocktailsByName");
        sorts->addWidget(RadioButtonCocktailsByOrder);
        sorts->addWidget(RadioButtonCocktailsByName);
        v->addLayout(sorts);
        StringGridDispensersCocktailNames =
            MakeDispensersGrid(PanelDispensersCocktails, "StringGridDispensersCocktailNames", {"Cocktail Name"}, 1);
        v->addWidget(StringGridDispensersCocktailNames, 1);
        StringGridDispensersCocktailIngredients = MakeDispensersGrid(
            PanelDispensersCocktails, "StringGridDispensersCocktailIngredients", {"Ingredient", "PS1", "PS2", "PS3"}, 6);
        Grid* ingredients = StringGridDispensersCocktailIngredients;
        ingredients->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ingredients->setFixedHeight(6 * ingredients->verticalHeader()->defaultSectionSize() + 2 * ingredients->frameWidth() + 4);
        v->addWidget(ingredients);
        v->addWidget(button(ButtonDispenserCocktailsAssign, "ButtonDispenserCocktailsAssign", "Assign in Order",
                            PanelDispensersCocktails, &DispensersPage::ButtonDispenserCocktailsAssignClick));
        connect(RadioButtonCocktailsByOrder, &QRadioButton::clicked, this, [this] { RadioButtonCocktailsByOrderClick(); });
        connect(RadioButtonCocktailsByName, &QRadioButton::clicked, this, [this] { RadioButtonCocktailsByNameClick(); });
    }
    {
        QVBoxLayout* v = subPanel(PanelDispensersPourStyles, "PanelDispensersPourStyles");
        StringGridDispensersPourStyles = MakeDispensersGrid(PanelDispensersPourStyles, "StringGridDispensersPourStyles",
                                                            {"Name", "PS1", "PS2", "PS3"}, 1);
        v->addWidget(StringGridDispensersPourStyles, 1);
        v->addWidget(button(ButtonDispensersPourStylesAssign, "ButtonDispensersPourStylesAssign", "Assign to Range",
                            PanelDispensersPourStyles, &DispensersPage::ButtonDispensersPourStylesAssignClick));
    }
    {
        QVBoxLayout* v = subPanel(PanelDispensersButtonGroups, "PanelDispensersButtonGroups");
        StringGridDispensersButtonGroups =
            MakeDispensersGrid(PanelDispensersButtonGroups, "StringGridDispensersButtonGroups", {"Name"}, 1);
        v->addWidget(StringGridDispensersButtonGroups, 1);
        v->addWidget(button(ButtonDispensersButtonGroupsAssign, "ButtonDispensersButtonGroupsAssign", "Assign to Range",
                            PanelDispensersButtonGroups, &DispensersPage::ButtonDispensersButtonGroupsAssignClick));
    }
    {
        QVBoxLayout* v = subPanel(PanelDispensersPLUOffsets, "PanelDispensersPLUOffsets");
        auto* g = new QGridLayout;
        // The four PLU settings of the POD node. Each edit saves when editing finishes.
        struct Setting {
            QLineEdit*& edit;
            const char* name;
            const char* label;
            void (DispensersPage::*exit)();
        };
        const Setting settings[4] = {
            {EditDispensersPLUPS1, "EditDispensersPLUPS1", "PS1", &DispensersPage::EditDispensersPLUPS1Exit},
            {EditDispensersPLUPS2, "EditDispensersPLUPS2", "PS2", &DispensersPage::EditDispensersPLUPS2Exit},
            {EditDispensersPLUPS3, "EditDispensersPLUPS3", "PS3", &DispensersPage::EditDispensersPLUPS3Exit},
            {EditDispensersPLUECRDump, "EditDispensersPLUECRDump", "ECR Dump", &DispensersPage::EditDispensersPLUECRDumpExit},
        };
        for (int i = 0; i < 4; ++i) {
            auto* label = new QLabel(settings[i].label, PanelDispensersPLUOffsets);
            settings[i].edit = new QLineEdit(PanelDispensersPLUOffsets);
            settings[i].edit->setObjectName(settings[i].name);
            label->setBuddy(settings[i].edit);
            g->addWidget(label, i, 0);
            g->addWidget(settings[i].edit, i, 1);
            // editingFinished fires on Return or when focus leaves the edit; the handler writes
            // only a changed value.
            connect(settings[i].edit, &QLineEdit::editingFinished, this, [this, exit = settings[i].exit] { (this->*exit)(); });
        }
        v->addLayout(g);
        v->addWidget(button(ButtonPLUAssign, "ButtonPLUAssign", "Assign to Range", PanelDispensersPLUOffsets,
                            &DispensersPage::ButtonPLUAssignClick));
        // The stretch keeps the settings and their button at the top of the sub-page.
        v->addStretch(1);
    }
    // Stretch 0 keeps the right column no wider than its contents ask for.
    row->addLayout(right, 0);

    connect(ColorButtonDispensersSystem, &QPushButton::clicked, this, [this] { ColorButtonDispensersSystemClick(); });
    connect(ColorButtonDispensersPOD, &QPushButton::clicked, this, [this] { ColorButtonDispensersPODClick(); });
    for (QPushButton* b : ButtonSetupDispensersCopyPOD)
        connect(b, &QPushButton::clicked, this, [this] { ButtonSetupDispensersCopyPODClick(); });
    for (QPushButton* b : ButtonSetupDispensersPrintPOD)
        connect(b, &QPushButton::clicked, this, [this] { ButtonSetupDispensersPrintPODClick(); });

    PanelSetupDispensers->onExit = [this] { PanelSetupDispensersExit(); };
    // Resize events are observed only, never swallowed: the handler returns false.
    new EventHook(PanelSetupDispensers, QEvent::Resize, [this](QEvent*) {
        PanelSetupDispensersResize();
        return false;
    });

    // The main and details grids get matching handlers, and each one points at the other grid
    // wherever the two must stay in step.
    Grid* main = StringGridDispensersMain;
    main->onSelectCell = [this](int c, int r, bool& can) { StringGridDispensersMainSelectCell(c, r, can); };
    main->onCanEditCell = [this](int c, int r, bool& can) { StringGridDispensersMainCanEditCell(c, r, can); };
    main->onGetEditorType = [this](int c, int r, Grid::EditorType& t) { StringGridDispensersMainGetEditorType(c, r, t); };
    main->onCellValidate = [this](int c, int r, QString& v, bool& ok) { StringGridDispensersMainCellValidate(c, r, v, ok); };
    main->onDblClickCell = [this](int c, int r) { StringGridDispensersMainDblClickCell(c, r); };
    main->onGetCellColor = [this](int c, int r, Grid::CellColors& k) { StringGridDispensersMainGetCellColor(c, r, k); };
    OnDeleteKey(main, [this](int key) { StringGridDispensersMainKeyDown(key); });
    Grid* pull = StringGridDispensersPullDown;
    pull->onSelectCell = [this](int c, int r, bool& can) { StringGridDispensersPullDownSelectCell(c, r, can); };
    pull->onCanEditCell = [this](int c, int r, bool& can) { StringGridDispensersPullDownCanEditCell(c, r, can); };
    pull->onGetEditorType = [this](int c, int r, Grid::EditorType& t) { StringGridDispensersPullDownGetEditorType(c, r, t); };
    pull->onCellValidate = [this](int c, int r, QString& v, bool& ok) {
        StringGridDispensersPullDownCellValidate(c, r, v, ok);
    };
    pull->onGetCellColor = [this](int c, int r, Grid::CellColors& k) { StringGridDispensersPullDownGetCellColor(c, r, k); };
    OnDeleteKey(pull, [this](int key) { StringGridDispensersPullDownKeyDown(key); });

    // The Brands and Solenoids lists are for picking only; their cells are not edited.
    for (Grid* list : {StringGridDispensersBrands, StringGridDispensersSolenoids}) {
        list->editingEnabled = false;
    }
    StringGridDispensersBrands->onGetCellColor = [this](int c, int r, Grid::CellColors& k) {
        StringGridDispensersBrandsGetCellColor(c, r, k);
    };
    StringGridDispensersSolenoids->onGetCellColor = [this](int c, int r, Grid::CellColors& k) {
        StringGridDispensersSolenoidsGetCellColor(c, r, k);
    };
    StringGridDispensersBrands->onDblClickCell = [this](int c, int r) { StringGridDispensersBrandsDblClickCell(c, r); };
    StringGridDispensersSolenoids->onDblClickCell = [this](int c, int r) {
        StringGridDispensersSolenoidsDblClickCell(c, r);
    };
    ConnectDispensersLists();
}

// Empties the page when there is no POP or POD to show. Both buttons grids keep only their header
// row, the ingredient cells are blanked but keep their rows, and the title, the sub-page buttons
// and every sub-page are hidden.
void DispensersPage::ClearDispensersButtonGrids()
{
    for (Grid* grid : {StringGridDispensersMain, StringGridDispensersPullDown})
        grid->SetRowCount(1);
    Grid* detail = StringGridDispensersPullDownIngredients;
    // The ingredient rows stay, so the grid's fixed height still fits them; only their text goes.
    for (int r = 1; r < detail->RowCount(); ++r)
        for (int c = 0; c < detail->ColCount(); ++c)
            detail->SetCells(c, r, QString());
    LabelSetupDispensersPOPTitle->clear();
    ColorButtonDispensersPOD->setText("POD");
    // Nothing to show beside an empty grid: the next entry shows the sub-page again.
    PanelSetupDispensersNavButtons->hide();
    for (QFrame* panel : {PanelDispensersBrands, PanelDispensersSolenoids, PanelDispensersCocktails,
                          PanelDispensersPourStyles, PanelDispensersButtonGroups, PanelDispensersPLUOffsets})
        panel->hide();
}

// ---- Entering and leaving ---------------------------------------------------------------------------

void DispensersPage::PanelSetupDispensersEnter()
{
    // When the node column refuses entry, nothing here runs.
    if (!nodes_.EnterNodesPage())
        return;
    // With no POP at all, the warning is followed by a move to the Pump Room.
    if (model_.selectedPop < 0) {
        ClearDispensersButtonGrids();
        ShowMessageBox("No POP nodes exist!\r\n\r\nYou must first create a POP node in the Pump Room.",
                       "No POP nodes exist!", MessageButtons::Ok, MessageIcon::Warning);
        setupTab_.ButtonSetupPumpRoomClick();
        return;
    }
    if (model_.selectedPod < 0) {
        DispensersNoPodForPop();
        return;
    }
    // Numbers are shown 1-based, so POP index 0 reads "POP 1"; the POD's name comes from its node
    // record.
    const NodeRecord& pod = model_.systems[model_.currentSystem].nodes[model_.selectedPod];
    LabelSetupDispensersPOPTitle->setText("(POP " + QString::number(model_.selectedPop + 1) + ")");
    ColorButtonDispensersPOD->setText("POD " + QString::number(model_.selectedPod + 1) + " " + FromCp1252(RecordText(pod.name)));

    const int count = tables_.buttonCount[model_.selectedPod];
    for (Grid* grid : {StringGridDispensersMain, StringGridDispensersPullDown}) {
        // The scroll position is kept across the change in row count, so re-entry does not jump
        // back to the top.
        const int top = grid->verticalScrollBar()->value();
        grid->SetRowCount(count + 1);
        SetGridHeaders(grid, QStringList(std::begin(kButtonHeaders), std::end(kButtonHeaders)));
        grid->verticalScrollBar()->setValue(top);
    }
    for (int n = 1; n <= count; ++n)
        FillDispensersButtonRow(n);
    if (count > 0) {
        // The remembered cell is pulled into range. A POD with fewer buttons moves the cursor to
        // its last button: row 30 on a POD of 24 buttons becomes 24.
        dispensersGridRow = std::clamp(dispensersGridRow, 1, count);
        dispensersGridCol = std::clamp(dispensersGridCol, 0, kButtonGridCols - 1);
        // Qt's own moves: the select handlers are for the user's.
        for (Grid* grid : {StringGridDispensersMain, StringGridDispensersPullDown})
            grid->setCurrentCell(dispensersGridRow, dispensersGridCol);
    }
    if (!PanelDispensersPODPullDown->isHidden())
        FillDispensersDetailGrid(StringGridDispensersPullDown->Row());
    PanelSetupDispensersNavButtons->show();
    // While the page is away the sub-page number is kept negative, so its magnitude names the
    // sub-page to return to. A number outside the Brands..PLU Offsets range falls back to Brands.
    int32_t page = std::abs(model_.dispensersSubPage);
    if (page < subPageBrands || page > subPagePluOffsets)
        page = subPageBrands;
    // A sub-page that an empty POD hid is shown again however often the number was negated.
    if (SubPagePanel(page)->isHidden())
        model_.dispensersSubPage = -page;
    // Because the stored number differs from page, SwitchDispensersSubPage does its work instead
    // of returning early. keepDispensersGridColumn stops it from moving the cursor off the cell
    // restored above.
    keepDispensersGridColumn = 1;
    SwitchDispensersSubPage(page);
    keepDispensersGridColumn = 0;
    LayoutDispensersPage();
}

// Commits any open cell editor and saves the four PLU edits before the page goes; the edits save
// only while their sub-page is shown. The sub-page number is then negated so the next entry
// redraws it.
void DispensersPage::PanelSetupDispensersExit()
{
    for (Grid* grid : {StringGridDispensersMain, StringGridDispensersPullDown, StringGridDispensersCocktailNames,
                       StringGridDispensersCocktailIngredients, StringGridDispensersPourStyles,
                       StringGridDispensersButtonGroups})
        grid->CommitEditor();
    EditDispensersPLUPS1Exit();
    EditDispensersPLUPS2Exit();
    EditDispensersPLUPS3Exit();
    EditDispensersPLUECRDumpExit();
    // Only a positive number is negated, so leaving twice does not flip it back.
    if (model_.dispensersSubPage > 0)
        model_.dispensersSubPage = -model_.dispensersSubPage;
}

// Laid out on every resize, whichever sub-page is shown: the widths follow the grid.
void DispensersPage::PanelSetupDispensersResize() { LayoutDispensersPage(); }

void DispensersPage::LayoutDispensersPage()
{
    // The layouts place the views; in each buttons grid the three text columns share what the
    // numbers leave, none narrower than its texts.
    for (Grid* grid : {StringGridDispensersMain, StringGridDispensersPullDown})
        FitColumnsToText(grid, {1, 6, 7});
}

// ---- The two view toggles ---------------------------------------------------------------------------

void DispensersPage::ColorButtonDispensersSystemClick()
{
    // Opening the pull-down also shows the selected node. Copy System is shown only in the
    // technician view, checked again on every opening.
    if (PanelDispensersSystemPullDown->isHidden()) {
        PanelDispensersSystemPullDown->show();
        ColorButtonDispensersSystem->setText("Hide System Info");
        ColorButtonDispensersSystem->setToolTip("Hide System Details");
        nodes_.ShowSelectedNode();
        ButtonSetupCopySystem->setVisible(model_.viewType == viewTypeTechnician);
    } else {
        PanelDispensersSystemPullDown->hide();
        ColorButtonDispensersSystem->setText("Select POD");
        ColorButtonDispensersSystem->setToolTip("Show System Details");
    }
    LayoutDispensersPage();
}

void DispensersPage::ColorButtonDispensersPODClick()
{
    // Each click swaps the main and details views, so exactly one is visible afterwards. Opening
    // the details refills the ingredient grid for the details grid's current row.
    if (PanelDispensersPODPullDown->isHidden()) {
        PanelDispensersMain->hide();
        PanelDispensersPODPullDown->show();
        ColorButtonDispensersPOD->setToolTip("Hide POD Details");
        FillDispensersDetailGrid(StringGridDispensersPullDown->Row());
    } else {
        PanelDispensersPODPullDown->hide();
        PanelDispensersMain->show();
        ColorButtonDispensersPOD->setToolTip("Show POD Details");
    }
    LayoutDispensersPage();
}

// ---- Sub-pages ----------------------------------------------------------------------------------------

QFrame* DispensersPage::SubPagePanel(int32_t page) const
{
    // Index 0 is unused. A page outside the range gets the Brands panel, so callers never receive
    // null.
    QFrame* const panels[7] = {nullptr, PanelDispensersBrands, PanelDispensersSolenoids, PanelDispensersCocktails,
                               PanelDispensersPourStyles, PanelDispensersButtonGroups, PanelDispensersPLUOffsets};
    return panels[page >= subPageBrands && page <= subPagePluOffsets ? page : subPageBrands];
}

void DispensersPage::SwitchDispensersSubPage(int32_t page)
{
    // Returns early for the page already shown or one out of range. This is why entry and exit
    // negate the stored number: it forces a full redraw.
    if (page == model_.dispensersSubPage || page < subPageBrands || page > subPagePluOffsets)
        return;
    model_.dispensersSubPage = page;
    LayoutDispensersPage();
    for (int32_t i = subPageBrands; i <= subPagePluOffsets; ++i)
        if (i != page)
            SubPagePanel(i)->hide();
    SubPagePanel(page)->show();
    SubPagePanel(page)->raise();
    ColorButton* const buttons[7] = {nullptr, ButtonDispensersBrands, ButtonDispensersSolenoids, ButtonDispensersCocktails,
                                     ButtonDispensersPourStyles, ButtonDispensersButtonGroups, ButtonDispensersPLU};
    // Highlights the chosen sub-page's button among the six.
    HighlightSideButton({buttons[1], buttons[2], buttons[3], buttons[4], buttons[5], buttons[6]}, buttons[page]);
    // Each sub-page refills its list when shown, so the list follows the current POP and POD.
    switch (page) {
    case subPageBrands: ShowDispensersBrands(); break;
    case subPageSolenoids: ShowDispensersSolenoids(); break;
    case subPageCocktails: ShowDispensersCocktails(); break;
    case subPagePourStyles: ShowDispensersPourStyles(); break;
    case subPageButtonGroups: ShowDispensersButtonGroups(); break;
    default: ShowDispensersPLUOffsets(); break;
    }
    // Set during entry and after a cell the user chose, so that the cursor stays where it is.
    if (keepDispensersGridColumn)
        return;
    Grid* main = StringGridDispensersMain;
    // Moves the main grid to the sub-page's column in its current row, or in row 1 when the header
    // is current. A grid with only its header is left alone.
    const int row = main->Row() >= 1 ? main->Row() : 1;
    if (row < main->RowCount())
        main->SetCurrentCell(kSubPageColumn[page], row);
    // Focus goes to whichever buttons grid is visible.
    if (!PanelDispensersMain->isHidden())
        main->setFocus();
    else
        StringGridDispensersPullDown->setFocus();
}

void DispensersPage::ButtonDispensersBrandsClick()
{
    // While this is 1, a selection in the Name or PMP column does not pick Brands or Cocktails
    // from the button's contents.
    dispensersButtonClick = 1;
    SwitchDispensersSubPage(subPageBrands);
    dispensersButtonClick = 0;
}
void DispensersPage::ButtonDispensersSolenoidsClick() { SwitchDispensersSubPage(subPageSolenoids); }
void DispensersPage::ButtonDispensersCocktailsClick()
{
    dispensersButtonClick = 1;
    SwitchDispensersSubPage(subPageCocktails);
    dispensersButtonClick = 0;
}
void DispensersPage::ButtonDispensersPourStylesClick() { SwitchDispensersSubPage(subPagePourStyles); }
void DispensersPage::ButtonDispensersButtonGroupsClick() { SwitchDispensersSubPage(subPageButtonGroups); }
void DispensersPage::ButtonDispensersPLUClick() { SwitchDispensersSubPage(subPagePluOffsets); }

// ---- The buttons grids ----------------------------------------------------------------------------

void DispensersPage::FillDispensersButtonRow(int n)
{
    // The texts and ids for every column come from DispenserButtonRow. Both grids get the same
    // row, and a grid too short for row n is skipped.
    const ButtonRowView view = DispenserButtonRow(tables_, model_.selectedPop, model_.selectedPod, n);
    for (Grid* grid : {StringGridDispensersMain, StringGridDispensersPullDown}) {
        if (n < 1 || n >= grid->RowCount())
            continue;
        for (int c = 0; c < kButtonGridCols; ++c) {
            grid->SetCells(c, n, view.text[c]);
            // Other handlers read the ids in the object slots; for example, column 2's id decides
            // the pump colour.
            grid->SetObjects(c, n, view.id[c]);
        }
    }
}

// Keeps the two buttons grids on the same cell. The cell is stored before the other grid moves, so
// when that grid's handler calls back with the same cell, nothing moves again. Entry also restores
// this stored cell.
void DispensersPage::DispensersGridsFollow(Grid* other, int col, int row)
{
    if (row == dispensersGridRow && col == dispensersGridCol)
        return;
    dispensersGridRow = row;
    dispensersGridCol = col;
    other->SetCurrentCell(col, row);
}

void DispensersPage::StringGridDispensersMainSelectCell(int col, int row, bool&)
{
    DispensersGridsFollow(StringGridDispensersPullDown, col, row);
    // The column chooses the sub-page. Name and PMP pick Cocktails for a button whose pour style
    // is -1 and Brands otherwise. LIQ picks Solenoids, PLU and Subst pick PLU Offsets, and Pour
    // Style and Btn Group pick their own. Column 0 changes nothing.
    int32_t page = 0;
    switch (col) {
    case 1:
    case 2:
        if (!dispensersButtonClick && model_.selectedPod >= 0 && row >= 1 && row <= tables_.buttonCount[model_.selectedPod])
            page = tables_.buttons[model_.selectedPod][size_t(row) - 1].pourStyle == -1 ? subPageCocktails : subPageBrands;
        break;
    case 3: page = subPageSolenoids; break;
    case 4:
    case 5: page = subPagePluOffsets; break;
    case 6: page = subPagePourStyles; break;
    case 7: page = subPageButtonGroups; break;
    default: break;
    }
    if (page) {
        // The flag keeps the switch from moving the cursor off the cell just chosen. The earlier
        // value is restored afterwards, so a call made while it was already set leaves it set.
        const uint8_t keep = keepDispensersGridColumn;
        keepDispensersGridColumn = 1;
        SwitchDispensersSubPage(page);
        keepDispensersGridColumn = keep;
    }
}

void DispensersPage::StringGridDispensersPullDownSelectCell(int col, int row, bool&)
{
    DispensersGridsFollow(StringGridDispensersMain, col, row);
    if (model_.selectedPop < 0 || row < 1)
        return;
    // In the details view, each new row also refills the ingredient grid.
    FillDispensersDetailGrid(row);
}

void DispensersPage::FillDispensersDetailGrid(int row)
{
    // Every ingredient row is blanked first, so a button without a brand or recipe leaves the grid
    // empty.
    Grid* detail = StringGridDispensersPullDownIngredients;
    for (int r = 1; r < detail->RowCount(); ++r)
        for (int c = 0; c < detail->ColCount(); ++c)
            detail->SetCells(c, r, QString());
    if (model_.selectedPop < 0 || model_.selectedPod < 0 || row < 1 || row > tables_.buttonCount[model_.selectedPod])
        return;
    const int pod = model_.selectedPod;
    const ButtonRecord& b = tables_.buttons[pod][size_t(row) - 1];
    // The pour sizes fill the PS columns from column 4 on, converted to the system's measurement.
    auto amounts = [&](int r, const float* ml) {
        for (int s = 0; s < kPourSizes; ++s)
            detail->SetCells(4 + s, r, DetailAmountText(ml[s], model_.measurement, model_.measurementSystem));
    };
    // A cocktail (pour style -1) lists each ingredient button of its recipe on row i+1; a plain
    // button fills row 1 only.
    if (b.pourStyle == -1) {
        // Recipe ids above the POD's highest id are not looked up.
        const RecipeRecord* recipe = b.recipe <= tables_.recipeMaxId[pod] ? FindById(tables_.recipeById[pod], b.recipe) : nullptr;
        if (!recipe)
            return;
        for (int i = 0; i < kItemsPerButton; ++i) {
            const int32_t n = recipe->ingredientButtons[i];
            // An empty ingredient slot, or one that names a button outside this POD, leaves its
            // row blank.
            if (n < 1 || n > tables_.buttonCount[pod])
                continue;
            const ButtonRecord& ingredient = tables_.buttons[pod][size_t(n) - 1];
            const ButtonBrand brand = BrandOfButton(tables_, model_.selectedPop, ingredient);
            if (!brand.valid)
                continue;
            detail->SetCells(0, i + 1, QString::number(n));
            detail->SetCells(1, i + 1, brand.label);
            detail->SetCells(2, i + 1, QString::number(brand.shownPump));
            detail->SetCells(3, i + 1, QString::number(ingredient.solenoid));
            amounts(i + 1, recipe->amounts[i]);
        }
        return;
    }
    const ButtonBrand brand = BrandOfButton(tables_, model_.selectedPop, b);
    if (!brand.valid)
        return;
    detail->SetCells(0, 1, QString::number(row));
    detail->SetCells(1, 1, brand.label);
    detail->SetCells(2, 1, QString::number(brand.shownPump));
    detail->SetCells(3, 1, QString::number(b.solenoid));
    // The amounts appear only when the button's pour style is found; the brand part of the row is
    // filled either way.
    if (const PourStyleRecord* style = b.pourStyle <= tables_.pourStyleMaxId ? FindById(tables_.pourStyleById, b.pourStyle) : nullptr)
        amounts(1, style->amounts);
}

void DispensersPage::StringGridDispensersMainCanEditCell(int col, int row, bool& canEdit)
{
    // Only the PLU (4) and Subst (5) cells of button rows can be edited.
    canEdit = row >= 1 && (col == 4 || col == 5);
}
void DispensersPage::StringGridDispensersPullDownCanEditCell(int col, int row, bool& canEdit)
{
    canEdit = row >= 1 && (col == 4 || col == 5);
}
void DispensersPage::StringGridDispensersMainGetEditorType(int, int, Grid::EditorType& type)
{
    type = Grid::EditorType::Numeric;
}
void DispensersPage::StringGridDispensersPullDownGetEditorType(int col, int, Grid::EditorType& type)
{
    // In the details grid only PLU uses the numeric editor; Subst gets a plain edit.
    type = col == 4 ? Grid::EditorType::Numeric : Grid::EditorType::Edit;
}

void DispensersPage::StringGridDispensersMainCellValidate(int col, int row, QString& value, bool& valid)
{
    DispensersPluCellValidate(StringGridDispensersPullDown, col, row, value, valid);
}
void DispensersPage::StringGridDispensersPullDownCellValidate(int col, int row, QString& value, bool& valid)
{
    DispensersPluCellValidate(StringGridDispensersMain, col, row, value, valid);
}

// An edited PLU or Subst value is written to the file before the cell accepts it. Text that is not
// a whole number gives 0, and numbers are clamped to 0..kPluLimit, so -5 becomes 0. The accepted
// number replaces the typed text, and the other grid gets the same value.
void DispensersPage::DispensersPluCellValidate(Grid* other, int col, int row, QString& value, bool& valid)
{
    if ((col != 4 && col != 5) || model_.selectedPod < 0 || row < 1 || row > tables_.buttonCount[model_.selectedPod])
        return;
    bool ok = false;
    const qlonglong typed = value.trimmed().toLongLong(&ok);
    const int32_t number = ok ? int32_t(std::clamp<qlonglong>(typed, 0, kPluLimit)) : 0;
    ButtonRecord record = tables_.buttons[model_.selectedPod][size_t(row) - 1];
    (col == 4 ? record.basePlu : record.subOffset) = number;
    if (!WriteDispensersButton(record)) {
        valid = false; // the cell keeps what the file holds
        return;
    }
    value = QString::number(number);
    other->SetCells(col, row, value);
}

void DispensersPage::StringGridDispensersMainDblClickCell(int, int row)
{
    if (row >= 1)
        AssignToButton(row);
}

void DispensersPage::StringGridDispensersMainKeyDown(int key)
{
    // Delete takes the current sub-page's value away from the grid's current button.
    if (key == Qt::Key_Delete && StringGridDispensersMain->Row() >= 1)
        ClearFromButton(StringGridDispensersMain->Row());
}
void DispensersPage::StringGridDispensersPullDownKeyDown(int key)
{
    if (key == Qt::Key_Delete && StringGridDispensersPullDown->Row() >= 1)
        ClearFromButton(StringGridDispensersPullDown->Row());
}

// ---- Colours ------------------------------------------------------------------------------------------

namespace {

// A shown pump number above the POP's pump count stands for a brand without pump.
QColor ShownPumpColour(const CustomerTables& t, int pop, int32_t shown)
{
    // Pump numbers up to the POP's pump count are real pumps and keep the default colour. Above
    // it, m = shown - pumpCount picks the null pump: with 12 pumps, shown 14 is null pump 2, which
    // gets the spout colour if marked and the null-pump colour otherwise.
    if (pop < 0 || shown <= t.pumpCount[pop])
        return {};
    const int32_t m = shown - t.pumpCount[pop];
    // An m outside the null-pump count or list still gets the null-pump colour.
    if (m >= 1 && m <= t.nullPumpCount[pop] && size_t(m) <= t.nullPumps[pop].size() &&
        t.nullPumps[pop][size_t(m) - 1].spoutMarker)
        return kSpoutText;
    return kNullPumpText;
}

QColor MarkColour(PumpMark mark)
{
    switch (mark) {
    case PumpMark::NullPump: return kNullPumpText;
    case PumpMark::Spout: return kSpoutText;
    // Any other mark gives an invalid colour, which the callers take as keeping the default.
    default: return {};
    }
}

} // namespace

void DispensersPage::StringGridDispensersMainGetCellColor(int col, int row, Grid::CellColors& colors)
{
    // Only the PMP column is coloured, by the pump number kept in its object slot.
    if (col == 2 && row >= 1 && model_.selectedPop >= 0)
        if (QColor c = ShownPumpColour(tables_, model_.selectedPop, StringGridDispensersMain->Objects(2, row)); c.isValid())
            colors.text = c;
}
void DispensersPage::StringGridDispensersPullDownGetCellColor(int col, int row, Grid::CellColors& colors)
{
    if (col == 2 && row >= 1 && model_.selectedPop >= 0)
        if (QColor c = ShownPumpColour(tables_, model_.selectedPop, StringGridDispensersPullDown->Objects(2, row)); c.isValid())
            colors.text = c;
}
void DispensersPage::StringGridDispensersBrandsGetCellColor(int col, int row, Grid::CellColors& colors)
{
    if (col == 0 && row >= 1 && model_.selectedPop >= 0)
        if (QColor c = ShownPumpColour(tables_, model_.selectedPop, StringGridDispensersBrands->Objects(0, row)); c.isValid())
            colors.text = c;
}
void DispensersPage::StringGridDispensersSolenoidsGetCellColor(int col, int row, Grid::CellColors& colors)
{
    if (col != 0 || row < 1 || model_.selectedPop < 0 || model_.selectedPod < 0)
        return;
    // Maps a solenoid number s to the button that uses it, at index s-1, or to null. A solenoid in
    // use is coloured by the mark of that button's brand.
    const auto& bySolenoid = tables_.buttonBySolenoid[model_.selectedPod];
    const int32_t s = StringGridDispensersSolenoids->Objects(0, row);
    if (s >= 1 && size_t(s) <= bySolenoid.size() && bySolenoid[size_t(s) - 1])
        if (QColor c = MarkColour(BrandOfButton(tables_, model_.selectedPop, *bySolenoid[size_t(s) - 1]).mark); c.isValid())
            colors.text = c;
}

// ---- Brands and Solenoids ---------------------------------------------------------------------------

void DispensersPage::ShowDispensersBrands()
{
    // Nothing is filled when the navigator refuses the page.
    if (!nav_.EnterPanelPage(kBrandsPage))
        return;
    const std::vector<DispenserListRow> rows =
        DispenserBrandRows(tables_, model_.selectedPop, CheckBoxDispensersPumps->isChecked(), CheckBoxDispensersNullPumps->isChecked());
    Grid* grid = StringGridDispensersBrands;
    // The place is taken before the refill so the cursor can go back to it; when it cannot, the
    // cursor goes to row 1.
    const Grid::Place place = grid->CurrentPlace();
    grid->SetRowCount(int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        grid->SetCells(0, r, QString::number(rows[i].number));
        grid->SetObjects(0, r, rows[i].number);
        grid->SetCells(1, r, rows[i].name);
        // Column 0's object is the pump number, which assignments read; column 1's object is the
        // brand's id.
        grid->SetObjects(1, r, rows[i].id);
    }
    if (!rows.empty() && !grid->ReturnTo(place))
        grid->setCurrentCell(1, 0);
}

void DispensersPage::ShowDispensersSolenoids()
{
    if (!nav_.EnterPanelPage(kSolenoidsPage))
        return;
    FillDispensersSolenoids();
}

void DispensersPage::FillDispensersSolenoids()
{
    const std::vector<DispenserListRow> rows = DispenserSolenoidRows(tables_, model_.selectedPop, model_.selectedPod);
    Grid* grid = StringGridDispensersSolenoids;
    const Grid::Place place = grid->CurrentPlace();
    // The filter is lifted before the refill and applied again at the end.
    grid->ClearFilter();
    grid->SetRowCount(int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        grid->SetCells(0, r, QString::number(rows[i].number));
        grid->SetObjects(0, r, rows[i].number);
        grid->SetCells(1, r, rows[i].name);
    }
    // The cursor goes to the row numbered by the last assigned solenoid when the list is that
    // long; otherwise it goes back to its place, or to row 1.
    if (dispensersSolenoid >= 1 && dispensersSolenoid <= int(rows.size()))
        grid->setCurrentCell(dispensersSolenoid, 0);
    else if (!rows.empty() && !grid->ReturnTo(place))
        grid->setCurrentCell(1, 0);
    CheckBoxSetupSolenoidsOnlyUsedClick();
}

void DispensersPage::CheckBoxDispensersPumpsClick()
{
    nav_.SetCurrentPage(115);
    ShowDispensersBrands();
}
void DispensersPage::CheckBoxDispensersNullPumpsClick()
{
    nav_.SetCurrentPage(115);
    ShowDispensersBrands();
}

void DispensersPage::CheckBoxSetupSolenoidsOnlyUsedClick()
{
    Grid* grid = StringGridDispensersSolenoids;
    // With Only Used checked, only rows with a name are kept.
    if (CheckBoxSetupSolenoidsOnlyUsed->isChecked())
        grid->FilterRows([grid](int r) { return !grid->Cells(1, r).isEmpty(); });
    else
        grid->ClearFilter();
}

void DispensersPage::ButtonDispensersBrandsGoToPumpRoomClick() { setupTab_.ButtonSetupPumpRoomClick(); }

// ---- PLU settings -------------------------------------------------------------------------------------

void DispensersPage::ShowDispensersPLUOffsets()
{
    if (!nav_.EnterPanelPage(kPluOffsetsPage))
        return;
    QLineEdit* const edits[4] = {EditDispensersPLUPS1, EditDispensersPLUPS2, EditDispensersPLUPS3, EditDispensersPLUECRDump};
    // Without a POD the four edits are emptied.
    if (model_.selectedPod < 0) {
        for (QLineEdit* e : edits)
            e->clear();
        return;
    }
    // The values come from the POD's node record in the model, not from the buttons table.
    const PluOffsetsRecord& o = model_.systems[model_.currentSystem].nodes[model_.selectedPod].pluOffsets;
    const int32_t values[4] = {o.ps1Offset, o.ps2Offset, o.ps3Offset, o.ecrDump};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(QString::number(values[i]));
}

void DispensersPage::DispensersPluSettingExit(QLineEdit* edit, int32_t PluOffsetsRecord::*member)
{
    // Saves only while a POD is selected, the system is valid and the PLU sub-page is shown. Text
    // that is not a number stores 0.
    if (model_.selectedPod < 0 || !SystemModel::IsValidSystem(model_.currentSystem) || PanelDispensersPLUOffsets->isHidden())
        return;
    bool ok = false;
    int32_t value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        value = 0;
    int32_t& stored = model_.systems[model_.currentSystem].nodes[model_.selectedPod].pluOffsets.*member;
    // An unchanged value writes nothing.
    if (value == stored)
        return;
    const int32_t old = stored;
    // SaveNodeStatus is given only the system, so the model takes the new value first. If the save
    // fails, the old value goes back into both the model and the edit.
    stored = value;
    if (!TableWriteSucceeded(tables_.SaveNodeStatus(model_.currentSystem))) {
        stored = old;
        edit->setText(QString::number(old));
    }
}

void DispensersPage::EditDispensersPLUPS1Exit() { DispensersPluSettingExit(EditDispensersPLUPS1, &PluOffsetsRecord::ps1Offset); }
void DispensersPage::EditDispensersPLUPS2Exit() { DispensersPluSettingExit(EditDispensersPLUPS2, &PluOffsetsRecord::ps2Offset); }
void DispensersPage::EditDispensersPLUPS3Exit() { DispensersPluSettingExit(EditDispensersPLUPS3, &PluOffsetsRecord::ps3Offset); }
void DispensersPage::EditDispensersPLUECRDumpExit()
{
    DispensersPluSettingExit(EditDispensersPLUECRDump, &PluOffsetsRecord::ecrDump);
}

void DispensersPage::ButtonSetupDispensersPrintPODClick() { printouts_.PrintDispenserInformation(); }

void DispensersPage::ButtonSetupDispensersCopyPODClick()
{
    // Every copy option in the system edit form is ticked before the POD is copied; without the
    // form, the copy still runs.
    if (TSystemEditForm* f = SystemEditForm)
        for (QCheckBox* box : {f->CheckBoxButtonGroups, f->CheckBoxPLUs, f->CheckBoxPourStyles, f->CheckBoxPumps,
                               f->CheckBoxSolenoids, f->CheckBoxPriceStyles, f->CheckBoxCocktails, f->CheckBoxConnectedPOP})
            box->setChecked(true);
    nodeEditor_.CopyNode(model_.selectedPod, kNodePod);
    nodes_.RefillNodesPage();
}

void DispensersPage::ButtonSetupCopySystemClick()
{
    if (!CopySystemForm)
        return;
    // The dialog is told the source system and the CCP count, filled, then shown modal. Each
    // ticked destination is copied in turn.
    CopySystemForm->sourceSystem = model_.currentSystem;
    CopySystemForm->numberOfCCPs = model_.numberOfCCPs;
    // Filled before it is shown, so that the list is there for whoever answers it.
    CopySystemForm->FormShow();
    if (ShowModalDialog(CopySystemForm) != QDialog::Accepted)
        return;
    for (int destination : CopySystemForm->TickedSystems()) {
        const CopyStop stop = CopySystem(tables_, model_, model_.currentSystem, destination);
        if (stop.Stopped()) {
            // The copy ends at its first failure, so that the box says where it ended.
            ShowMessageBox(CopyStopText(stop), "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
            return;
        }
    }
}

void DispensersPage::AdvStringGridSetupDispensersNodesSelectCell(int, int row, bool& canSelect)
{
    nodes_.SelectCell(row, canSelect);
}
void DispensersPage::AdvStringGridSetupDispensersNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    nodes_.GetCellColor(row, colors);
}

void DispensersPage::AdvStringGridSetupDispensersNodesDblClickCell(int, int row)
{
    // A zero timer runs the node edit after the double click's own handling has returned.
    QTimer::singleShot(0, this, [this, row] {
        // A POD added here is the one the page shows next.
        nodes_.EditNodeRow(row, nodeEditor_);
        // Whatever the sub-page: the edit can change the POD shown, its POP and its count.
        if (model_.dispensersSubPage > 0)
            model_.dispensersSubPage = -model_.dispensersSubPage;
        nodes_.RefillNodesPage();
    });
}

void DispensersPage::ComboBoxSetupDispensersPullDownSystemChange() { nodes_.PulldownChange(); }

void DispensersPage::DispensersNoPodForPop()
{
    // Opens the system pull-down if it is closed, so that a POD can be picked there, then warns
    // and empties the page.
    if (PanelDispensersSystemPullDown->isHidden())
        ColorButtonDispensersSystemClick();
    ShowMessageBox("No POD nodes exist, or none are currently connected to the current POP!\r\n\r\nYou must create or "
                   "edit a POD node (by double clicking on the node in the System pulldown).\r\n\r\nOr change POP "
                   "nodes by selecting a different POP node in the system pulldown.",
                   "No POD nodes exist for this POP!", MessageButtons::Ok, MessageIcon::Warning);
    ClearDispensersButtonGrids();
}

void DispensersPage::DispensersNoPopForPod(int pod)
{
    const int answer = ShowMessageBox(
        "No valid POP is connected to this POD!\r\n\r\nYou must either create a POP node in the Pump Room, or change "
        "the POP that this node is connected to by editing the POD.\r\n\r\nWould you like to edit this POD now?",
        "No POP node exists for this POD!", MessageButtons::YesNo, MessageIcon::Warning);
    // No leads to the Pump Room. Yes opens the POD editor, and the POD's POP is then checked again
    // in the active system.
    if (answer != mrYes) {
        setupTab_.ButtonSetupPumpRoomClick();
        return;
    }
    nodeEditor_.EditNode(pod, kNodePod);
    const int pop = ValidPopOfPod(model_.activeSystems[model_.currentSystem], pod);
    if (pop < 0) {
        ShowMessageBox("The POP that is connected to this POD is still invalid!\r\n\r\nPlease create a POP node in the "
                       "Pump Room now, or you may come back to the dispensers and choose to edit the POD node.",
                       "POP node for this POD is invalid!", MessageButtons::Ok, MessageIcon::Warning);
        setupTab_.ButtonSetupPumpRoomClick();
        return;
    }
    // Once the POD has a valid POP, that POP becomes the selected one and the node page is
    // refilled.
    model_.selectedPop = pop;
    model_.dispensersSubPage = -model_.dispensersSubPage;
    nodes_.RefillNodesPage();
}
