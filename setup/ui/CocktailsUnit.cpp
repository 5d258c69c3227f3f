// The lists of the Dispensers page that the buttons refer to, edited in place: the POD's
// cocktails with their ingredients, and the customer's pour styles and button groups. Each list
// ends with an empty row for a new entry; emptying an entry deletes it.
#include "setup/ui/DispensersPage.h"

#include "platform/Cp1252.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Panel.h"
#include "setup/ui/CostPricingParts.h"
#include "setup/ui/DispensersWidgets.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QRadioButton>
#include <QTimer>
#include <functional>

namespace {

// Page ids handed to nav_.EnterPanelPage; the cocktails one is also compared with
// model_.currentPage to tell whether the cocktail list still shows its own page.
constexpr int kCocktailsPage = 94;
constexpr int kPourStylesPage = 95;
constexpr int kButtonGroupsPage = 98;
// Widths given to StoredName when a typed name becomes a record's stored name.
constexpr size_t kCocktailNameWidth = 30;
constexpr size_t kPourStyleNameWidth = 30;
constexpr size_t kGroupNameWidth = 20;

// The row keeping `id` in column 0, else `fallback`.
int RowOfId(const Grid* grid, int32_t id, int fallback)
{
    // Row 0 is the header, so the search starts at row 1; an id of 0 or less is never searched, so
    // the empty row (object 0) is never found by id and gets `fallback`.
    for (int r = 1; id > 0 && r < grid->RowCount(); ++r)
        if (grid->Objects(0, r) == id)
            return r;
    return fallback;
}

void SelectRow(Grid* grid, int row)
{
    // Out-of-range rows, the header among them, select nothing; the current column is kept, or
    // column 0 when there is none.
    if (row >= 1 && row < grid->RowCount())
        grid->setCurrentCell(row, grid->Col() >= 0 ? grid->Col() : 0);
}

// A cell whose text the user did not change is not validated: a commit of what the cell shows
// (a rounded amount among them) stores nothing.
void ValidateChanges(Grid* grid, std::function<void(int col, int row, QString& value, bool& valid)> validate)
{
    // Replaces any earlier onCellValidate of the grid; the comparison is with the text the cell
    // holds before the commit, so a retyped identical value is skipped too.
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
    // Only Delete in column 0 of a data row acts; any other key or cell is left to the grid.
    const int row = grid->Row();
    if (key != Qt::Key_Delete || row < 1 || grid->Col() != 0)
        return;
    QString empty;
    // valid starts true and only a failed write sets it false, so the empty row, where validation
    // returns early, also has its cell emptied.
    bool valid = true;
    validate(row, empty, valid);
    if (valid)
        grid->SetCells(0, row, QString());
}

void DispensersPage::ConnectDispensersLists()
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

    // Column 0 of the ingredients gets a combo of choices, the amount columns a decimal editor.
    ingredients->onGetEditorType = [this](int c, int r, Grid::EditorType& t) {
        StringGridDispensersCocktailIngredientsGetEditorType(c, r, t);
    };
    // The combo's index is turned into a button number and kept as column 0's object, which
    // validation then stores.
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

bool DispensersPage::DispensersListWritten(Grid* list, int result, bool& valid)
{
    // Callers chain these checks with ||, so the first failure stops the writes and reloads after
    // it; valid is only ever set false here, never back to true.
    if (TableWriteSucceeded(result))
        return true;
    // A write that failed left its file whole, and the tables change only after one succeeds, so
    // they still hold what the files do.
    valid = false;
    QueueDispensersListRefill(list);
    return false;
}

void DispensersPage::QueueDispensersListRefill(Grid* list)
{
    // A list's fill goes to the entry it remembers, the last one stored: after a failed write
    // that is not the one the user was on.
    const Grid::Place place = list->CurrentPlace();
    // Out of the grid's own edit: the refill rebuilds the list whose editor is closing.
    QTimer::singleShot(0, this, [this, list, place] {
        // The panel may have been left before the timer fired; then nothing is refilled.
        if (PanelSetupDispensers->isHidden())
            return;
        if (model_.dispensersSubPage > 0)
            model_.dispensersSubPage = -model_.dispensersSubPage;
        nodes_.RefillNodesPage();
        // Only the cocktail names have a dependent list: once the names return to their place, the
        // ingredients are filled for that row.
        if (list->isVisible() && list->ReturnTo(place) && list == StringGridDispensersCocktailNames)
            FillCocktailIngredientsGrid(list->Row());
    });
}

// ---- Cocktails ------------------------------------------------------------------------------------

void DispensersPage::ShowDispensersCocktails()
{
    // When the page cannot be entered, the lists keep what they showed.
    if (!nav_.EnterPanelPage(kCocktailsPage))
        return;
    FillDispensersCocktails();
}

void DispensersPage::FillDispensersCocktails()
{
    Grid* grid = StringGridDispensersCocktailNames;
    // Row 0 sets no id and finds no recipe, so the ingredients are cleared and disabled until a
    // cocktail row is filled below.
    FillCocktailIngredientsGrid(0);
    // Without a POD only the header row remains.
    if (model_.selectedPod < 0) {
        grid->SetRowCount(1);
        return;
    }
    const std::vector<const RecipeRecord*> list =
        CocktailListOrder(tables_, model_.selectedPod, RadioButtonCocktailsByName->isChecked());
    // Header, one row per recipe, then the empty row: 3 recipes give 5 rows, rows 1 to 3 holding
    // them and row 4 empty with object 0.
    grid->SetRowCount(int(list.size()) + 2);
    for (size_t i = 0; i < list.size(); ++i) {
        grid->SetCells(0, int(i) + 1, FromCp1252(RecordText(list[i]->name)));
        grid->SetObjects(0, int(i) + 1, list[i]->id);
    }
    const int empty = int(list.size()) + 1;
    grid->SetCells(0, empty, QString());
    grid->SetObjects(0, empty, 0);
    // With no recipes row 1 is the empty row, so the fill sets dispensersCocktailId to 0 and the
    // ingredients stay disabled.
    const int row = RowOfId(grid, dispensersCocktailId, 1);
    SelectRow(grid, row);
    FillCocktailIngredientsGrid(row);
}

void DispensersPage::RadioButtonCocktailsByOrderClick() { FillDispensersCocktails(); }
void DispensersPage::RadioButtonCocktailsByNameClick() { FillDispensersCocktails(); }

RecipeRecord* DispensersPage::SelectedDispensersCocktail()
{
    const int pod = model_.selectedPod;
    // The id must lie in 1 to recipeMaxId of the POD before the lookup; no POD or no id gives
    // null.
    if (pod < 0 || dispensersCocktailId < 1 || dispensersCocktailId > tables_.recipeMaxId[pod])
        return nullptr;
    return FindById(tables_.recipeById[pod], dispensersCocktailId);
}

void DispensersPage::FillCocktailIngredientsGrid(int row)
{
    Grid* names = StringGridDispensersCocktailNames;
    Grid* grid = StringGridDispensersCocktailIngredients;
    // A row outside the list leaves dispensersCocktailId as it was; row 0 in particular changes
    // nothing.
    if (row >= 1 && row < names->RowCount())
        dispensersCocktailId = names->Objects(0, row);
    // Every data row is cleared, text and object, so slots the recipe leaves unused show empty.
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) {
            grid->SetCells(c, r, QString());
            grid->SetObjects(c, r, 0);
        }
    const RecipeRecord* recipe = row >= 1 ? SelectedDispensersCocktail() : nullptr;
    SetFieldColours(grid, palette(), recipe ? QPalette::Base : QPalette::Button);
    grid->setEnabled(recipe != nullptr);
    if (!recipe)
        return;
    const int pod = model_.selectedPod;
    // Slot i of the recipe is shown on row i + 1.
    for (int i = 0; i < kItemsPerButton; ++i) {
        const int32_t n = recipe->ingredientButtons[i];
        // A button number of 0 marks an unused slot; its row stays empty.
        if (n == 0)
            continue;
        // Button numbers are 1-based indexes into the POD's buttons; one out of range, or whose
        // brand is not valid, leaves the name cell empty while its amounts are still shown.
        if (n >= 1 && n <= tables_.buttonCount[pod]) {
            const ButtonBrand brand = BrandOfButton(tables_, model_.selectedPop, tables_.buttons[pod][size_t(n) - 1]);
            if (brand.valid) {
                grid->SetCells(0, i + 1, IngredientText(brand.label, n));
                grid->SetObjects(0, i + 1, n);
            }
        }
        // Pour size s goes to column 1 + s, so column 0 is the only non-amount column.
        for (int s = 0; s < kPourSizes; ++s)
            grid->SetCells(1 + s, i + 1, ListAmountText(recipe->amounts[i][s], model_.measurement, model_.measurementSystem));
    }
}

void DispensersPage::StringGridDispensersCocktailNamesSelectCell(int, int row, bool&)
{
    // Only a change of page refills the list; selections within the page just fill the
    // ingredients.
    if (model_.currentPage != kCocktailsPage) {
        // The list no longer shows what it did: filled again first.
        ShowDispensersCocktails();
        // After the refill the list may be shorter than the row clicked; then the ingredients are
        // not filled for it.
        if (row >= StringGridDispensersCocktailNames->RowCount())
            return;
    }
    FillCocktailIngredientsGrid(row);
}

void DispensersPage::StringGridDispensersCocktailNamesCellValidate(int, int row, QString& value, bool& valid)
{
    const int pod = model_.selectedPod;
    Grid* grid = StringGridDispensersCocktailNames;
    // No POD, the header or a row past the end: nothing is written and valid stays as it is.
    if (pod < 0 || row < 1 || row >= grid->RowCount())
        return;
    const int32_t id = grid->Objects(0, row);
    if (value.isEmpty()) {
        if (id < 1)
            return; // the empty row: nothing to delete
        // A table that cannot be read back is one not written.
        if (!DispensersListWritten(grid, tables_.DeleteRecipe(model_.currentSystem, pod, id), valid) ||
            !DispensersListWritten(grid, tables_.LoadRecipes(model_.currentSystem, pod), valid))
            return;
    } else if (id > 0) {
        // The change is made on a copy and stored only after the write succeeds; a record not
        // found is not written, yet its id is still remembered and the list refilled.
        if (RecipeRecord* stored = FindById(tables_.recipeById[pod], id)) {
            RecipeRecord record = *stored;
            SetRecordText(record.name, StoredName(value, kCocktailNameWidth));
            if (!DispensersListWritten(grid, tables_.UpdateRecipe(model_.currentSystem, pod, record), valid))
                return;
            *stored = record;
        }
        dispensersCocktailId = id;
    } else {
        RecipeRecord record;
        SetRecordText(record.name, StoredName(value, kCocktailNameWidth));
        // AddRecipe gives the new id, or a negative result on failure.
        const int newId = tables_.AddRecipe(model_.currentSystem, pod, &record);
        // A negative id is handed on as the failed result; any other id is handed on as 0.
        if (!DispensersListWritten(grid, newId < 0 ? newId : 0, valid))
            return;
        // The new id goes into the row and into dispensersCocktailId so the queued refill returns
        // to the new entry.
        grid->SetObjects(0, row, newId);
        dispensersCocktailId = newId;
        if (!DispensersListWritten(grid, tables_.LoadRecipes(model_.currentSystem, pod), valid))
            return;
    }
    // Every stored change is followed by a refill, so the order and the empty row are rebuilt.
    QueueDispensersListRefill(grid);
}

void DispensersPage::StringGridDispensersCocktailNamesKeyDown(int key)
{
    DeleteListNameOnKey(StringGridDispensersCocktailNames, key, [this](int row, QString& value, bool& valid) {
        StringGridDispensersCocktailNamesCellValidate(0, row, value, valid);
    });
}

void DispensersPage::StringGridDispensersCocktailIngredientsGetEditorType(int col, int, Grid::EditorType& type)
{
    Grid* grid = StringGridDispensersCocktailIngredients;
    if (col == 0) {
        // The choices are rebuilt each time the combo opens, so the combo's indexes match the
        // vector read in ComboObjectChange.
        ingredientChoices = IngredientChoices(tables_, model_.selectedPop, model_.selectedPod);
        QStringList items;
        for (const IngredientChoice& choice : ingredientChoices)
            items << choice.text;
        grid->SetComboItems(items);
        type = Grid::EditorType::ComboList;
        return;
    }
    type = Grid::EditorType::Decimal;
}

void DispensersPage::StringGridDispensersCocktailIngredientsComboObjectChange(int col, int row, int index)
{
    // An index outside the choices, such as -1 for no choice, changes nothing.
    if (col == 0 && index >= 0 && size_t(index) < ingredientChoices.size())
        StringGridDispensersCocktailIngredients->SetObjects(0, row, ingredientChoices[size_t(index)].button);
}

void DispensersPage::StringGridDispensersCocktailIngredientsCellValidate(int col, int row, QString& value, bool& valid)
{
    RecipeRecord* stored = SelectedDispensersCocktail();
    Grid* grid = StringGridDispensersCocktailIngredients;
    // Rows 1 to kItemsPerButton are the recipe's slots and columns 0 to 3 the name and the
    // amounts; anything else is ignored.
    if (!stored || row < 1 || row > kItemsPerButton || col < 0 || col > 3)
        return;
    // An empty amount is none; anything else that is no number is refused, never taken as 0.
    if (col >= 1 && !TypedNumber(value, PourAmountRange(model_.measurement), 0.0)) {
        valid = false;
        return;
    }
    const int i = row - 1;
    RecipeRecord record = *stored;
    // A slot that held no button takes one from the typed text; a slot already in use keeps the
    // button column 0's object holds, as the combo set it.
    if (col == 0 && record.ingredientButtons[i] == 0 && !value.isEmpty())
        grid->SetObjects(0, row, IngredientButtonFromText(value));
    // Every commit, an amount's included, stores the button that column 0 holds.
    record.ingredientButtons[i] = grid->Objects(0, row);
    if (col >= 1) {
        // Column 1 + s holds pour size s, so col - 1 picks the amount.
        record.amounts[i][col - 1] = AmountFromText(value, model_.measurement, model_.measurementSystem);
        // The cell is given the text of the amount as stored, so it shows the rounded value.
        value = ListAmountText(record.amounts[i][col - 1], model_.measurement, model_.measurementSystem);
    }
    if (!DispensersListWritten(grid, tables_.UpdateRecipe(model_.currentSystem, model_.selectedPod, record), valid))
        return;
    *stored = record;
}

void DispensersPage::StringGridDispensersCocktailIngredientsKeyDown(int key)
{
    Grid* grid = StringGridDispensersCocktailIngredients;
    const int row = grid->Row();
    RecipeRecord* stored = SelectedDispensersCocktail();
    // Only Delete in the name column of a slot row, with a cocktail selected, removes an
    // ingredient.
    if (key != Qt::Key_Delete || row < 1 || row > kItemsPerButton || grid->Col() != 0 || !stored)
        return;
    RecipeRecord record = *stored;
    RemoveIngredient(record, row - 1);
    bool valid = true;
    if (!DispensersListWritten(grid, tables_.UpdateRecipe(model_.currentSystem, model_.selectedPod, record), valid))
        return;
    *stored = record;
    // The ingredients are filled again from the cocktail's row; when the id is not in the list the
    // fallback 0 clears them and disables the grid.
    FillCocktailIngredientsGrid(RowOfId(StringGridDispensersCocktailNames, dispensersCocktailId, 0));
}

// ---- Pour styles ----------------------------------------------------------------------------------

void DispensersPage::ShowDispensersPourStyles()
{
    if (!nav_.EnterPanelPage(kPourStylesPage))
        return;
    FillDispensersPourStyles();
}

void DispensersPage::FillDispensersPourStyles()
{
    Grid* grid = StringGridDispensersPourStyles;
    // Pour styles do not depend on the POD, so they are listed even with none selected.
    const std::vector<const PourStyleRecord*> list = tables_.RecordsInIdOrder(tables_.PourStyleTable());
    grid->SetRowCount(int(list.size()) + 2);
    for (size_t i = 0; i < list.size(); ++i) {
        const int r = int(i) + 1;
        grid->SetCells(0, r, FromCp1252(RecordText(list[i]->name)));
        grid->SetObjects(0, r, list[i]->id);
        for (int s = 0; s < kPourSizes; ++s)
            grid->SetCells(1 + s, r, ListAmountText(list[i]->amounts[s], model_.measurement, model_.measurementSystem));
    }
    const int empty = int(list.size()) + 1;
    // Unlike the names, every column of the empty row is cleared, as its amounts are cells of
    // their own.
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->SetCells(c, empty, QString());
    grid->SetObjects(0, empty, 0);
    // When the remembered style is not listed, the empty row is selected: with 2 styles that is
    // row 3.
    SelectRow(grid, RowOfId(grid, dispensersPourStyleId, empty));
}

// Every selection enters the page again and refills the list.
void DispensersPage::StringGridDispensersPourStylesSelectCell(int, int, bool&) { ShowDispensersPourStyles(); }

void DispensersPage::StringGridDispensersPourStylesGetEditorType(int col, int, Grid::EditorType& type)
{
    type = col == 0 ? Grid::EditorType::UpperCase : Grid::EditorType::Decimal;
}

void DispensersPage::StringGridDispensersPourStylesCellValidate(int col, int row, QString& value, bool& valid)
{
    Grid* grid = StringGridDispensersPourStyles;
    // Columns 0 to 3 are the name and the three amounts; other cells are ignored.
    if (row < 1 || row >= grid->RowCount() || col < 0 || col > 3)
        return;
    if (col >= 1 && !TypedNumber(value, PourAmountRange(model_.measurement), 0.0)) {
        valid = false;
        return;
    }
    const int32_t id = grid->Objects(0, row);
    // The edited column takes the value being committed; every other column reads what its cell
    // shows.
    auto cell = [&](int c) { return c == col ? value : grid->Cells(c, row); };
    // Only the amount typed comes from its text: the others keep what is stored, which the
    // cells show rounded (whole millilitres, ounces to two decimals).
    const PourStyleRecord* kept = id > 0 && id <= tables_.pourStyleMaxId ? FindById(tables_.pourStyleById, id) : nullptr;
    float amounts[3];
    bool allZero = true;
    for (int s = 0; s < 3; ++s) {
        // With a stored style, 1.125 shown as 1.13 stays 1.125 when another cell is edited; only
        // the empty row or the edited amount is parsed from text.
        amounts[s] = kept && col != 1 + s ? kept->amounts[s] : AmountFromText(cell(1 + s), model_.measurement, model_.measurementSystem);
        allZero = allZero && amounts[s] == 0;
    }
    const QString name = cell(0);
    // Deletion needs an empty name and all three amounts zero; a style with any amount left is
    // stored with the name as it stands.
    if (name.isEmpty() && allZero) {
        if (id < 1)
            return; // the empty row: nothing to delete
        // Only this POD's buttons let go of it, in the same save as the style goes.
        if (!DispensersListWritten(grid, tables_.DeletePourStyleOfButtons(model_.currentSystem, model_.selectedPod, id),
                                   valid) ||
            !DispensersListWritten(grid, tables_.LoadPourStyles(), valid) ||
            !DispensersListWritten(grid, ReloadDispensersButtons(), valid))
            return;
    } else if (id > 0) {
        if (PourStyleRecord* stored = FindById(tables_.pourStyleById, id)) {
            PourStyleRecord record = *stored;
            SetRecordText(record.name, StoredName(name, kPourStyleNameWidth));
            std::copy(amounts, amounts + 3, record.amounts);
            if (!DispensersListWritten(grid, tables_.UpdatePourStyle(record), valid))
                return;
            *stored = record;
        }
        dispensersPourStyleId = id;
    } else {
        PourStyleRecord record;
        SetRecordText(record.name, StoredName(name, kPourStyleNameWidth));
        std::copy(amounts, amounts + 3, record.amounts);
        const int newId = tables_.AddPourStyle(&record);
        // A negative id from AddPourStyle is handed on as the failed result; any other id is
        // handed on as 0.
        if (!DispensersListWritten(grid, newId < 0 ? newId : 0, valid))
            return;
        // The new id is kept in the row and in dispensersPourStyleId so the refill returns to the
        // new style.
        grid->SetObjects(0, row, newId);
        dispensersPourStyleId = newId;
        if (!DispensersListWritten(grid, tables_.LoadPourStyles(), valid))
            return;
    }
    // The edited amount cell takes the text of the amount as stored.
    if (col >= 1)
        value = ListAmountText(amounts[col - 1], model_.measurement, model_.measurementSystem);
    QueueDispensersListRefill(grid);
}

void DispensersPage::StringGridDispensersPourStylesKeyDown(int key)
{
    DeleteListNameOnKey(StringGridDispensersPourStyles, key, [this](int row, QString& value, bool& valid) {
        StringGridDispensersPourStylesCellValidate(0, row, value, valid);
    });
}

// ---- Button groups --------------------------------------------------------------------------------

void DispensersPage::ShowDispensersButtonGroups()
{
    if (!nav_.EnterPanelPage(kButtonGroupsPage))
        return;
    FillDispensersButtonGroups();
}

void DispensersPage::FillDispensersButtonGroups()
{
    Grid* grid = StringGridDispensersButtonGroups;
    // Unlike pour styles, button groups are listed only while a POD is selected; otherwise only
    // the header remains.
    if (model_.selectedPod < 0) {
        grid->SetRowCount(1);
        return;
    }
    const std::vector<const ButtonGroupRecord*> list = tables_.RecordsInIdOrder(tables_.ButtonGroupTable());
    grid->SetRowCount(int(list.size()) + 2);
    for (size_t i = 0; i < list.size(); ++i) {
        grid->SetCells(0, int(i) + 1, FromCp1252(RecordText(list[i]->name)));
        grid->SetObjects(0, int(i) + 1, list[i]->id);
    }
    const int empty = int(list.size()) + 1;
    grid->SetCells(0, empty, QString());
    grid->SetObjects(0, empty, 0);
    // When the remembered group is not listed, row 1 is selected, which is the empty row when
    // there are no groups.
    SelectRow(grid, RowOfId(grid, dispensersButtonGroupId, 1));
}

// Every selection enters the page again and refills the list.
void DispensersPage::StringGridDispensersButtonGroupsSelectCell(int, int, bool&) { ShowDispensersButtonGroups(); }

void DispensersPage::StringGridDispensersButtonGroupsCellValidate(int, int row, QString& value, bool& valid)
{
    Grid* grid = StringGridDispensersButtonGroups;
    if (row < 1 || row >= grid->RowCount())
        return;
    const int32_t id = grid->Objects(0, row);
    // An emptied name deletes the group: this POD's buttons let go of it, then the groups and the
    // buttons are loaded again.
    if (value.isEmpty()) {
        if (id < 1)
            return;
        if (!DispensersListWritten(grid, tables_.DeleteButtonGroupOfButtons(model_.currentSystem, model_.selectedPod, id),
                                   valid) ||
            !DispensersListWritten(grid, tables_.LoadButtonGroups(), valid) ||
            !DispensersListWritten(grid, ReloadDispensersButtons(), valid))
            return;
    } else if (id > 0) {
        // The renamed copy is stored only after its write succeeds; an id not found is remembered
        // without a write.
        if (ButtonGroupRecord* stored = FindById(tables_.buttonGroupById, id)) {
            ButtonGroupRecord record = *stored;
            SetRecordText(record.name, StoredName(value, kGroupNameWidth));
            if (!DispensersListWritten(grid, tables_.UpdateButtonGroup(record), valid))
                return;
            *stored = record;
        }
        dispensersButtonGroupId = id;
    } else {
        ButtonGroupRecord record;
        SetRecordText(record.name, StoredName(value, kGroupNameWidth));
        const int newId = tables_.AddButtonGroup(&record);
        // A negative id from AddButtonGroup is handed on as the failed result; any other id is
        // handed on as 0.
        if (!DispensersListWritten(grid, newId < 0 ? newId : 0, valid))
            return;
        // The new id goes into the row and into dispensersButtonGroupId so the refill returns to
        // the new group.
        grid->SetObjects(0, row, newId);
        dispensersButtonGroupId = newId;
        if (!DispensersListWritten(grid, tables_.LoadButtonGroups(), valid))
            return;
    }
    // Every stored change queues a refill of the groups.
    QueueDispensersListRefill(grid);
}

void DispensersPage::StringGridDispensersButtonGroupsKeyDown(int key)
{
    DeleteListNameOnKey(StringGridDispensersButtonGroups, key, [this](int row, QString& value, bool& valid) {
        StringGridDispensersButtonGroupsCellValidate(0, row, value, valid);
    });
}
