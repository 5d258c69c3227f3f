// The lists of the Dispensers page that the buttons refer to, edited in place: the POD's
// cocktails with their ingredients, and the customer's pour styles and button groups. Each list
// ends with an empty row for a new entry; emptying an entry deletes it.
#include "app/ui/MainUnit.h"

#include "platform/Cp1252.h"
#include "platform/ui/Panel.h"
#include "setup/ui/CostPricingParts.h"
#include "setup/ui/DispensersWidgets.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QRadioButton>
#include <QTimer>
#include <functional>

namespace {

constexpr int kCocktailsPage = 94;
constexpr int kPourStylesPage = 95;
constexpr int kButtonGroupsPage = 98;
constexpr size_t kCocktailNameWidth = 30;
constexpr size_t kPourStyleNameWidth = 30;
constexpr size_t kGroupNameWidth = 20;

// The row keeping `id` in column 0, else `fallback`.
int RowOfId(const Grid* grid, int32_t id, int fallback)
{
    for (int r = 1; id > 0 && r < grid->RowCount(); ++r)
        if (grid->Objects(0, r) == id)
            return r;
    return fallback;
}

void SelectRow(Grid* grid, int row)
{
    if (row >= 1 && row < grid->RowCount())
        grid->setCurrentCell(row, grid->Col() >= 0 ? grid->Col() : 0);
}

// A cell whose text the user did not change is not validated: a commit of what the cell shows
// (a rounded amount among them) stores nothing.
void ValidateChanges(Grid* grid, std::function<void(int col, int row, QString& value, bool& valid)> validate)
{
    grid->onCellValidate = [grid, validate = std::move(validate)](int col, int row, QString& value, bool& valid) {
        if (value != grid->Cells(col, row))
            validate(col, row, value, valid);
    };
}

} // namespace

// Delete on a list's name cell is an emptied name: the list's own validation deletes the entry,
// and the cell is emptied only when it did.
static void DeleteListNameOnKey(Grid* grid, int key, const std::function<void(int row, QString&, bool&)>& validate)
{
    const int row = grid->Row();
    if (key != Qt::Key_Delete || row < 1 || grid->Col() != 0)
        return;
    QString empty;
    bool valid = true;
    validate(row, empty, valid);
    if (valid)
        grid->SetCells(0, row, QString());
}

void TMainForm::ConnectDispensersLists()
{
    Grid* names = StringGridDispensersCocktailNames;
    Grid* ingredients = StringGridDispensersCocktailIngredients;
    Grid* styles = StringGridDispensersPourStyles;
    Grid* groups = StringGridDispensersButtonGroups;
    // A double click gives the entry to a button; typing edits it.
    for (Grid* list : {names, styles, groups})
        list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The names take what the amounts leave.
    FitColumnsToText(styles, {0});
    FitColumnsToText(ingredients, {0});

    names->onSelectCell = [this](int c, int r, bool& can) { StringGridDispensersCocktailNamesSelectCell(c, r, can); };
    names->onGetEditorType = [](int, int, Grid::EditorType& t) { t = Grid::EditorType::UpperCase; };
    ValidateChanges(names, [this](int c, int r, QString& v, bool& ok) { StringGridDispensersCocktailNamesCellValidate(c, r, v, ok); });
    names->onDblClickCell = [this](int c, int r) { StringGridDispensersCocktailNamesDblClickCell(c, r); };
    OnDeleteKey(names, [this](int key) { StringGridDispensersCocktailNamesKeyDown(key); });

    ingredients->onGetEditorType = [this](int c, int r, Grid::EditorType& t) {
        StringGridDispensersCocktailIngredientsGetEditorType(c, r, t);
    };
    ingredients->onComboChange = [this](int c, int r, int i) { StringGridDispensersCocktailIngredientsComboObjectChange(c, r, i); };
    ValidateChanges(ingredients, [this](int c, int r, QString& v, bool& ok) {
        StringGridDispensersCocktailIngredientsCellValidate(c, r, v, ok);
    });
    OnDeleteKey(ingredients, [this](int key) { StringGridDispensersCocktailIngredientsKeyDown(key); });

    styles->onSelectCell = [this](int c, int r, bool& can) { StringGridDispensersPourStylesSelectCell(c, r, can); };
    styles->onGetEditorType = [this](int c, int r, Grid::EditorType& t) { StringGridDispensersPourStylesGetEditorType(c, r, t); };
    ValidateChanges(styles, [this](int c, int r, QString& v, bool& ok) { StringGridDispensersPourStylesCellValidate(c, r, v, ok); });
    styles->onDblClickCell = [this](int c, int r) { StringGridDispensersPourStylesDblClickCell(c, r); };
    OnDeleteKey(styles, [this](int key) { StringGridDispensersPourStylesKeyDown(key); });

    groups->onSelectCell = [this](int c, int r, bool& can) { StringGridDispensersButtonGroupsSelectCell(c, r, can); };
    groups->onGetEditorType = [](int, int, Grid::EditorType& t) { t = Grid::EditorType::UpperCase; };
    ValidateChanges(groups, [this](int c, int r, QString& v, bool& ok) { StringGridDispensersButtonGroupsCellValidate(c, r, v, ok); });
    groups->onDblClickCell = [this](int c, int r) { StringGridDispensersButtonGroupsDblClickCell(c, r); };
    OnDeleteKey(groups, [this](int key) { StringGridDispensersButtonGroupsKeyDown(key); });
}

void TMainForm::QueueDispensersListRefill()
{
    // Out of the grid's own edit: the refill rebuilds the list whose editor is closing.
    QTimer::singleShot(0, this, [this] {
        if (PanelSetupDispensers->isHidden())
            return;
        if (dispensersSubPage > 0)
            dispensersSubPage = -dispensersSubPage;
        RefillNodesPage(NodeGridKind::Dispensers);
    });
}

// ---- Cocktails ------------------------------------------------------------------------------------

void TMainForm::ShowDispensersCocktails()
{
    if (!EnterPanelPage(kCocktailsPage))
        return;
    FillDispensersCocktails();
}

void TMainForm::FillDispensersCocktails()
{
    Grid* grid = StringGridDispensersCocktailNames;
    FillCocktailIngredientsGrid(0);
    if (selectedPod < 0) {
        grid->SetRowCount(1);
        return;
    }
    const std::vector<const RecipeRecord*> list =
        CocktailListOrder(*this, selectedPod, RadioButtonCocktailsByName->isChecked());
    grid->SetRowCount(int(list.size()) + 2);
    for (size_t i = 0; i < list.size(); ++i) {
        grid->SetCells(0, int(i) + 1, FromCp1252(RecordText(list[i]->name)));
        grid->SetObjects(0, int(i) + 1, list[i]->id);
    }
    const int empty = int(list.size()) + 1;
    grid->SetCells(0, empty, QString());
    grid->SetObjects(0, empty, 0);
    const int row = RowOfId(grid, dispensersCocktailId, 1);
    SelectRow(grid, row);
    FillCocktailIngredientsGrid(row);
}

void TMainForm::RadioButtonCocktailsByOrderClick() { FillDispensersCocktails(); }
void TMainForm::RadioButtonCocktailsByNameClick() { FillDispensersCocktails(); }

RecipeRecord* TMainForm::SelectedDispensersCocktail()
{
    const int pod = selectedPod;
    if (pod < 0 || dispensersCocktailId < 1 || dispensersCocktailId > recipeMaxId[pod])
        return nullptr;
    return FindById(recipeById[pod], dispensersCocktailId);
}

void TMainForm::FillCocktailIngredientsGrid(int row)
{
    Grid* names = StringGridDispensersCocktailNames;
    Grid* grid = StringGridDispensersCocktailIngredients;
    if (row >= 1 && row < names->RowCount())
        dispensersCocktailId = names->Objects(0, row);
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) {
            grid->SetCells(c, r, QString());
            grid->SetObjects(c, r, 0);
        }
    const RecipeRecord* recipe = row >= 1 ? SelectedDispensersCocktail() : nullptr;
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, recipe ? this->palette().color(QPalette::Base) : this->palette().color(QPalette::Button));
    grid->setPalette(palette);
    grid->setEnabled(recipe != nullptr);
    if (!recipe)
        return;
    const int pod = selectedPod;
    for (int i = 0; i < kItemsPerButton; ++i) {
        const int32_t n = recipe->ingredientButtons[i];
        if (n == 0)
            continue;
        if (n >= 1 && n <= buttonCount[pod]) {
            const ButtonBrand brand = BrandOfButton(*this, selectedPop, buttons[pod][size_t(n) - 1]);
            if (brand.valid) {
                grid->SetCells(0, i + 1, IngredientText(brand.label, n));
                grid->SetObjects(0, i + 1, n);
            }
        }
        for (int s = 0; s < kPourSizes; ++s)
            grid->SetCells(1 + s, i + 1, ListAmountText(recipe->amounts[i][s], measurement, measurementSystem));
    }
}

void TMainForm::StringGridDispensersCocktailNamesSelectCell(int, int row, bool&)
{
    if (currentPage != kCocktailsPage) {
        // The list no longer shows what it did: filled again first.
        ShowDispensersCocktails();
        if (row >= StringGridDispensersCocktailNames->RowCount())
            return;
    }
    FillCocktailIngredientsGrid(row);
}

void TMainForm::StringGridDispensersCocktailNamesCellValidate(int, int row, QString& value, bool& valid)
{
    const int pod = selectedPod;
    Grid* grid = StringGridDispensersCocktailNames;
    if (pod < 0 || row < 1 || row >= grid->RowCount())
        return;
    const int32_t id = grid->Objects(0, row);
    if (value.isEmpty()) {
        if (id < 1)
            return; // the empty row: nothing to delete
        DeleteRecipe(currentSystem, pod, id);
        LoadRecipes(currentSystem, pod);
    } else if (id > 0) {
        if (RecipeRecord* stored = FindById(recipeById[pod], id)) {
            RecipeRecord record = *stored;
            SetRecordText(record.name, StoredName(value, kCocktailNameWidth));
            UpdateRecipe(currentSystem, pod, record);
            *stored = record;
        }
        dispensersCocktailId = id;
    } else {
        RecipeRecord record;
        SetRecordText(record.name, StoredName(value, kCocktailNameWidth));
        const int newId = AddRecipe(currentSystem, pod, &record);
        if (!DispensersWriteSucceeded(newId < 0 ? newId : 0)) {
            valid = false;
            return;
        }
        grid->SetObjects(0, row, newId);
        dispensersCocktailId = newId;
        LoadRecipes(currentSystem, pod);
    }
    QueueDispensersListRefill();
}

void TMainForm::StringGridDispensersCocktailNamesKeyDown(int key)
{
    DeleteListNameOnKey(StringGridDispensersCocktailNames, key, [this](int row, QString& value, bool& valid) {
        StringGridDispensersCocktailNamesCellValidate(0, row, value, valid);
    });
}

void TMainForm::StringGridDispensersCocktailIngredientsGetEditorType(int col, int, Grid::EditorType& type)
{
    Grid* grid = StringGridDispensersCocktailIngredients;
    if (col == 0) {
        ingredientChoices = IngredientChoices(*this, selectedPop, selectedPod);
        QStringList items;
        for (const IngredientChoice& choice : ingredientChoices)
            items << choice.text;
        grid->SetComboItems(items);
        type = Grid::EditorType::ComboList;
        return;
    }
    type = Grid::EditorType::Decimal;
}

void TMainForm::StringGridDispensersCocktailIngredientsComboObjectChange(int col, int row, int index)
{
    if (col == 0 && index >= 0 && size_t(index) < ingredientChoices.size())
        StringGridDispensersCocktailIngredients->SetObjects(0, row, ingredientChoices[size_t(index)].button);
}

void TMainForm::StringGridDispensersCocktailIngredientsCellValidate(int col, int row, QString& value, bool& valid)
{
    RecipeRecord* stored = SelectedDispensersCocktail();
    Grid* grid = StringGridDispensersCocktailIngredients;
    if (!stored || row < 1 || row > kItemsPerButton || col < 0 || col > 3)
        return;
    // An empty amount is none; anything else that is no number is refused, never taken as 0.
    if (col >= 1 && !TypedNumber(value, 0.0)) {
        valid = false;
        return;
    }
    const int i = row - 1;
    RecipeRecord record = *stored;
    if (col == 0 && record.ingredientButtons[i] == 0 && !value.isEmpty())
        grid->SetObjects(0, row, IngredientButtonFromText(value));
    record.ingredientButtons[i] = grid->Objects(0, row);
    if (col >= 1) {
        record.amounts[i][col - 1] = AmountFromText(value, measurement, measurementSystem);
        value = ListAmountText(record.amounts[i][col - 1], measurement, measurementSystem);
    }
    UpdateRecipe(currentSystem, selectedPod, record);
    *stored = record;
}

void TMainForm::StringGridDispensersCocktailIngredientsKeyDown(int key)
{
    Grid* grid = StringGridDispensersCocktailIngredients;
    const int row = grid->Row();
    RecipeRecord* stored = SelectedDispensersCocktail();
    if (key != Qt::Key_Delete || row < 1 || row > kItemsPerButton || grid->Col() != 0 || !stored)
        return;
    RecipeRecord record = *stored;
    RemoveIngredient(record, row - 1);
    UpdateRecipe(currentSystem, selectedPod, record);
    *stored = record;
    FillCocktailIngredientsGrid(RowOfId(StringGridDispensersCocktailNames, dispensersCocktailId, 0));
}

// ---- Pour styles ----------------------------------------------------------------------------------

void TMainForm::ShowDispensersPourStyles()
{
    if (!EnterPanelPage(kPourStylesPage))
        return;
    FillDispensersPourStyles();
}

void TMainForm::FillDispensersPourStyles()
{
    Grid* grid = StringGridDispensersPourStyles;
    const std::vector<const PourStyleRecord*> list = RecordsInIdOrder(PourStyleTable());
    grid->SetRowCount(int(list.size()) + 2);
    for (size_t i = 0; i < list.size(); ++i) {
        const int r = int(i) + 1;
        grid->SetCells(0, r, FromCp1252(RecordText(list[i]->name)));
        grid->SetObjects(0, r, list[i]->id);
        for (int s = 0; s < kPourSizes; ++s)
            grid->SetCells(1 + s, r, ListAmountText(list[i]->amounts[s], measurement, measurementSystem));
    }
    const int empty = int(list.size()) + 1;
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->SetCells(c, empty, QString());
    grid->SetObjects(0, empty, 0);
    SelectRow(grid, RowOfId(grid, dispensersPourStyleId, empty));
}

void TMainForm::StringGridDispensersPourStylesSelectCell(int, int, bool&) { ShowDispensersPourStyles(); }

void TMainForm::StringGridDispensersPourStylesGetEditorType(int col, int, Grid::EditorType& type)
{
    type = col == 0 ? Grid::EditorType::UpperCase : Grid::EditorType::Decimal;
}

void TMainForm::DetachFromDispensersButtons(int col, int32_t id)
{
    Grid* main = StringGridDispensersMain;
    dispensersWriteFailed = false;
    for (int r = 1; r < main->RowCount() && selectedPod >= 0 && r <= buttonCount[selectedPod]; ++r) {
        if (main->Objects(col, r) != id)
            continue;
        ButtonRecord record = buttons[selectedPod][size_t(r) - 1];
        (col == 6 ? record.pourStyle : record.buttonGroup) = 0;
        if (!WriteDispensersButton(record)) {
            dispensersWriteFailed = true;
            return;
        }
        FillDispensersButtonRow(r);
    }
}

void TMainForm::StringGridDispensersPourStylesCellValidate(int col, int row, QString& value, bool& valid)
{
    Grid* grid = StringGridDispensersPourStyles;
    if (row < 1 || row >= grid->RowCount() || col < 0 || col > 3)
        return;
    if (col >= 1 && !TypedNumber(value, 0.0)) {
        valid = false;
        return;
    }
    const int32_t id = grid->Objects(0, row);
    auto cell = [&](int c) { return c == col ? value : grid->Cells(c, row); };
    // Only the amount typed comes from its text: the others keep what is stored, which the
    // cells show rounded (whole millilitres, ounces to two decimals).
    const PourStyleRecord* kept = id > 0 && id <= pourStyleMaxId ? FindById(pourStyleById, id) : nullptr;
    float amounts[3];
    bool allZero = true;
    for (int s = 0; s < 3; ++s) {
        amounts[s] = kept && col != 1 + s ? kept->amounts[s] : AmountFromText(cell(1 + s), measurement, measurementSystem);
        allZero = allZero && amounts[s] == 0;
    }
    const QString name = cell(0);
    if (name.isEmpty() && allZero) {
        if (id < 1)
            return; // the empty row: nothing to delete
        // Only this POD's buttons let go of it; a button whose write failed keeps it, so it stays.
        DetachFromDispensersButtons(6, id);
        if (dispensersWriteFailed) {
            valid = false;
            return;
        }
        DeletePourStyle(id);
        LoadPourStyles();
    } else if (id > 0) {
        if (PourStyleRecord* stored = FindById(pourStyleById, id)) {
            PourStyleRecord record = *stored;
            SetRecordText(record.name, StoredName(name, kPourStyleNameWidth));
            std::copy(amounts, amounts + 3, record.amounts);
            UpdatePourStyle(record);
            *stored = record;
        }
        dispensersPourStyleId = id;
    } else {
        PourStyleRecord record;
        SetRecordText(record.name, StoredName(name, kPourStyleNameWidth));
        std::copy(amounts, amounts + 3, record.amounts);
        const int newId = AddPourStyle(&record);
        if (!DispensersWriteSucceeded(newId < 0 ? newId : 0)) {
            valid = false;
            return;
        }
        grid->SetObjects(0, row, newId);
        dispensersPourStyleId = newId;
        LoadPourStyles();
    }
    if (col >= 1)
        value = ListAmountText(amounts[col - 1], measurement, measurementSystem);
    QueueDispensersListRefill();
}

void TMainForm::StringGridDispensersPourStylesKeyDown(int key)
{
    DeleteListNameOnKey(StringGridDispensersPourStyles, key, [this](int row, QString& value, bool& valid) {
        StringGridDispensersPourStylesCellValidate(0, row, value, valid);
    });
}

// ---- Button groups --------------------------------------------------------------------------------

void TMainForm::ShowDispensersButtonGroups()
{
    if (!EnterPanelPage(kButtonGroupsPage))
        return;
    FillDispensersButtonGroups();
}

void TMainForm::FillDispensersButtonGroups()
{
    Grid* grid = StringGridDispensersButtonGroups;
    if (selectedPod < 0) {
        grid->SetRowCount(1);
        return;
    }
    const std::vector<const ButtonGroupRecord*> list = RecordsInIdOrder(ButtonGroupTable());
    grid->SetRowCount(int(list.size()) + 2);
    for (size_t i = 0; i < list.size(); ++i) {
        grid->SetCells(0, int(i) + 1, FromCp1252(RecordText(list[i]->name)));
        grid->SetObjects(0, int(i) + 1, list[i]->id);
    }
    const int empty = int(list.size()) + 1;
    grid->SetCells(0, empty, QString());
    grid->SetObjects(0, empty, 0);
    SelectRow(grid, RowOfId(grid, dispensersButtonGroupId, 1));
}

void TMainForm::StringGridDispensersButtonGroupsSelectCell(int, int, bool&) { ShowDispensersButtonGroups(); }

void TMainForm::StringGridDispensersButtonGroupsCellValidate(int, int row, QString& value, bool& valid)
{
    Grid* grid = StringGridDispensersButtonGroups;
    if (row < 1 || row >= grid->RowCount())
        return;
    const int32_t id = grid->Objects(0, row);
    if (value.isEmpty()) {
        if (id < 1)
            return;
        DetachFromDispensersButtons(7, id);
        if (dispensersWriteFailed) {
            valid = false;
            return;
        }
        DeleteButtonGroup(id);
        LoadButtonGroups();
    } else if (id > 0) {
        if (ButtonGroupRecord* stored = FindById(buttonGroupById, id)) {
            ButtonGroupRecord record = *stored;
            SetRecordText(record.name, StoredName(value, kGroupNameWidth));
            UpdateButtonGroup(record);
            *stored = record;
        }
        dispensersButtonGroupId = id;
    } else {
        ButtonGroupRecord record;
        SetRecordText(record.name, StoredName(value, kGroupNameWidth));
        const int newId = AddButtonGroup(&record);
        if (!DispensersWriteSucceeded(newId < 0 ? newId : 0)) {
            valid = false;
            return;
        }
        grid->SetObjects(0, row, newId);
        dispensersButtonGroupId = newId;
        LoadButtonGroups();
    }
    QueueDispensersListRefill();
}

void TMainForm::StringGridDispensersButtonGroupsKeyDown(int key)
{
    DeleteListNameOnKey(StringGridDispensersButtonGroups, key, [this](int row, QString& value, bool& valid) {
        StringGridDispensersButtonGroupsCellValidate(0, row, value, valid);
    });
}
