// The Pump Room page driven as a user would: the rows of the check boxes and their colours, the
// brand editor with its list, the Delete key, the spout-marker menu and range dialog, the failed
// brand add and write, the keyboard after their boxes, and a page and dialog that fit 1024x768.
#include "SetupWindow.h"

#include "platform/ui/ColorButton.h"
#include "setup/ui/StartButtonUnit.h"
#include "store/TableLock.h"
#include "tests/link/ui/BulkDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <unistd.h>

namespace {

const QColor kBlue(0, 0, 255), kFuchsia(255, 0, 255);

// System A: POP 1 "PUMPS" with 128 pumps, pump 1 RUM, NULL pump 1 (129) GIN; POD 2 on it.
// System B: no POP. Brands 1 GIN, 2 RUM, 4 VODKA.
class PumpRoomPage : public SetupWindow {
protected:
    void SetUp() override
    {
        SetupWindow::SetUp();
        Open(dir.path() + "/none3");
        form->model().numberOfCCPs = 2;
        SystemRecord& a = form->model().systems[0];
        a.nodeSlots[0].type = kNodePop;
        std::strcpy(a.nodes[0].name, "PUMPS");
        a.nodes[0].outputCount = 128;
        a.nodeSlots[1].type = kNodePod;
        std::strcpy(a.nodes[1].name, "WELL");
        a.nodes[1].connectedPop = 1;
        for (int s = 0; s < 2; ++s)
            ASSERT_EQ(form->tables().SaveNodeStatus(s), 0);
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        SaveBrands({{1, "GIN"}, {2, "RUM"}, {4, "VODKA"}});
        std::vector<PumpRecord> pumps(128), nulls(128);
        for (int i = 0; i < 128; ++i)
            pumps[size_t(i)].number = nulls[size_t(i)].number = i + 1;
        pumps[0].brand = 2;
        nulls[0].brand = 1;
        ASSERT_EQ(form->tables().SavePumps(0, 0, pumps.data(), 128), 0);
        ASSERT_EQ(form->tables().SaveNullPumps(0, 0, nulls.data(), 128), 0);
        SelectTab(form->Setup);
        pumpsGrid = form->pumpRoomPage().StringGridPumpRoomPumps;
    }
    void SaveBrands(const std::vector<std::pair<int32_t, const char*>>& list)
    {
        std::vector<BrandRecord> brands(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            brands[i].id = list[i].first;
            SetRecordText(brands[i].name, list[i].second);
        }
        ASSERT_EQ(form->tables().SaveBrandList(brands.data(), int(brands.size())), 0);
        ASSERT_EQ(form->tables().LoadBrandList(), 0);
    }
    PumpRecord FilePump(int number)
    {
        CustomerTables reader(form->model());
        reader.RegisterTables();
        reader.SetDataDir(form->tables().TableDataDir());
        EXPECT_EQ(reader.LoadPumps(0, 0, 128), 0);
        EXPECT_EQ(reader.LoadNullPumps(0, 0), 0);
        bool nullPump = false;
        const PumpRecord* p = PumpOfNumber(reader, 0, number, nullPump);
        return p ? *p : PumpRecord{};
    }
    // Opens the brand editor of a row as a double click does.
    QComboBox* OpenEditor(int row)
    {
        pumpsGrid->setCurrentCell(row, 1);
        pumpsGrid->EditCell(1, row);
        return qobject_cast<QComboBox*>(pumpsGrid->indexWidget(pumpsGrid->model()->index(row, 1)));
    }
    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    Grid* pumpsGrid = nullptr;
};

TEST_F(PumpRoomPage, TheCheckBoxesListThePumpsAndTheBrandsWithoutPumpsInTheirColours)
{
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    EXPECT_EQ(form->model().currentPage, 91);
    EXPECT_EQ(form->pumpRoomPage().LabelPumpRoomPOPNumber->text(), "1");
    EXPECT_EQ(form->pumpRoomPage().LabelPumpRoomPOPName->text(), "PUMPS");
    EXPECT_EQ(pumpsGrid->Cells(0, 0), "Pump");
    EXPECT_EQ(pumpsGrid->Cells(1, 0), "Name");
    ASSERT_EQ(pumpsGrid->RowCount(), 129);
    EXPECT_EQ(pumpsGrid->Cells(0, 1), "1");
    EXPECT_EQ(pumpsGrid->Cells(1, 1), "RUM");
    EXPECT_EQ(pumpsGrid->Objects(1, 1), 2);
    EXPECT_EQ(pumpsGrid->Row(), 1);
    EXPECT_EQ(pumpsGrid->Col(), 1);
    EXPECT_FALSE(pumpsGrid->ColorsOf(1, 1).text.isValid());
    // The pump column cannot be selected.
    EXPECT_FALSE(pumpsGrid->SetCurrentCell(0, 2));

    form->pumpRoomPage().CheckBoxSetupPumpRoomNullBrands->setChecked(true);
    ASSERT_EQ(pumpsGrid->RowCount(), 257);
    EXPECT_EQ(pumpsGrid->Cells(0, 129), "129");
    EXPECT_EQ(pumpsGrid->Cells(1, 129), "GIN");
    EXPECT_EQ(pumpsGrid->ColorsOf(1, 256).text, kBlue);
    EXPECT_EQ(pumpsGrid->ColorsOf(0, 129).text, kBlue);

    // The menu of a brand without pump marks it as a spout, in fuchsia.
    EXPECT_FALSE(form->pumpRoomPage().StringGridPumpRoomPumpsMouseDown(0)); // no menu on the header
    ASSERT_TRUE(form->pumpRoomPage().StringGridPumpRoomPumpsMouseDown(130));
    EXPECT_EQ(pumpsGrid->Row(), 130);
    form->pumpRoomPage().PopupMenuSpoutrixPopup();
    EXPECT_TRUE(form->pumpRoomPage().SpoutrixBrand1->isEnabled());
    EXPECT_TRUE(form->pumpRoomPage().StandardBrand1->isChecked());
    form->pumpRoomPage().SpoutrixBrand1->trigger();
    EXPECT_EQ(FilePump(130).spoutMarker, 1);
    EXPECT_EQ(pumpsGrid->ColorsOf(1, 130).text, kFuchsia);
    form->pumpRoomPage().PopupMenuSpoutrixPopup();
    EXPECT_TRUE(form->pumpRoomPage().SpoutrixBrand1->isChecked());
    EXPECT_FALSE(form->pumpRoomPage().StandardBrand1->isChecked());
    form->pumpRoomPage().StandardBrand1->trigger();
    EXPECT_EQ(FilePump(130).spoutMarker, 0);
    EXPECT_EQ(pumpsGrid->ColorsOf(1, 130).text, kBlue);
    // On a pump both items are disabled, "Standard Brand" checked.
    ASSERT_TRUE(form->pumpRoomPage().StringGridPumpRoomPumpsMouseDown(5));
    form->pumpRoomPage().PopupMenuSpoutrixPopup();
    EXPECT_FALSE(form->pumpRoomPage().SpoutrixBrand1->isEnabled());
    EXPECT_FALSE(form->pumpRoomPage().StandardBrand1->isEnabled());
    EXPECT_TRUE(form->pumpRoomPage().StandardBrand1->isChecked());

    // Used pumps only; brands without pumps only.
    form->pumpRoomPage().CheckBoxPumpRoomOnlyUsedPumps->setChecked(true);
    ASSERT_EQ(pumpsGrid->RowCount(), 3);
    EXPECT_EQ(pumpsGrid->Cells(0, 2), "129");
    form->pumpRoomPage().CheckBoxSetupPumpRoomPumpBrands->setChecked(false);
    ASSERT_EQ(pumpsGrid->RowCount(), 2);
    EXPECT_EQ(pumpsGrid->Cells(1, 1), "GIN");

    EXPECT_TRUE(form->pumpRoomPage().ButtonPumpRoomCopyPOP->isEnabled());
    // The printout shows the pumps as listed.
    std::vector<QString> printed;
    form->services().printReport = [&](const report::PreparedDocument& doc, bool, QString*) {
        printed.push_back(doc.pageText(0));
        return report::PrintOutcome::Printed;
    };
    QTest::mouseClick(form->pumpRoomPage().ButtonPumpRoomPrintPOP, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains("POP Information\nPOP 1: PUMPS\nPump | Brand\n----\n129 | GIN\n----"))
        << printed[0].toStdString();
    Pump();
    ExpectFits(form->pumpRoomPage().PanelSetupPumpRoom);

    // A system without a POP: no labels, no rows, and the range buttons do nothing.
    form->pumpRoomPage().ComboBoxPumpRoomSystem->setCurrentIndex(1);
    emit form->pumpRoomPage().ComboBoxPumpRoomSystem->activated(1);
    Pump();
    EXPECT_EQ(form->model().selectedPop, -1);
    EXPECT_EQ(form->pumpRoomPage().LabelPumpRoomPOPNumber->text(), "");
    EXPECT_EQ(form->pumpRoomPage().LabelPumpRoomPOPName->text(), "");
    EXPECT_EQ(pumpsGrid->RowCount(), 1);
    dialogs.clear();
    form->pumpRoomPage().ButtonSpoutrixRange->click();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(form->pumpRoomPage().StringGridPumpRoomPumpsMouseDown(1));

    form->pumpRoomPage().ButtonPumpRoomGotoCost->click();
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->costPage().PanelSetupCost});
    EXPECT_EQ(form->setupTab().ButtonPricingSetup->Color(), QColor(172, 241, 165));
}

TEST_F(PumpRoomPage, ARefillKeepsThePumpTheUserIsOnAndTheScroll)
{
    pumpsGrid->setFocus();
    ASSERT_TRUE(pumpsGrid->SetCurrentCell(1, 100));
    pumpsGrid->verticalScrollBar()->setValue(90);
    // The brands without pumps shown below the pumps: pump 100 is still where it was.
    form->pumpRoomPage().CheckBoxSetupPumpRoomNullBrands->click();
    Pump();
    ASSERT_EQ(pumpsGrid->RowCount(), 257);
    EXPECT_EQ(pumpsGrid->Row(), 100);
    EXPECT_EQ(pumpsGrid->Col(), 1);
    EXPECT_EQ(pumpsGrid->verticalScrollBar()->value(), 90);
    // Only the used ones: pump 100 is gone, and the fill starts at the first row.
    form->pumpRoomPage().CheckBoxPumpRoomOnlyUsedPumps->click();
    Pump();
    EXPECT_EQ(pumpsGrid->Row(), 1);
    // GIN's row (129) chosen; the pumps hidden: it keeps its brand without pump, one row up.
    ASSERT_EQ(pumpsGrid->Objects(0, 2), 129);
    ASSERT_TRUE(pumpsGrid->SetCurrentCell(1, 2));
    form->pumpRoomPage().CheckBoxSetupPumpRoomPumpBrands->click();
    Pump();
    EXPECT_EQ(pumpsGrid->Objects(0, pumpsGrid->Row()), 129);
}

TEST_F(PumpRoomPage, TheBrandEditorChoosesAddsAndFollowsTheBrandTable)
{
    QComboBox* box = OpenEditor(2);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Items(box), QStringList({"GIN", "RUM", "VODKA"}));
    // Typed in lower case: upper case in the editor, added under the lowest free id.
    QTest::keyClicks(box->lineEdit(), "dry sherry");
    EXPECT_EQ(box->currentText(), "DRY SHERRY");
    ASSERT_TRUE(pumpsGrid->CommitEditor());
    EXPECT_EQ(pumpsGrid->Cells(1, 2), "DRY SHERRY");
    EXPECT_EQ(pumpsGrid->Objects(1, 2), 3);
    EXPECT_EQ(FilePump(2).brand, 3);
    EXPECT_EQ(form->tables().brandCount, 4);

    // Chosen from the list: the entry's id.
    box = OpenEditor(3);
    EXPECT_EQ(Items(box), QStringList({"DRY SHERRY", "GIN", "RUM", "VODKA"}));
    box->setCurrentIndex(3);
    emit box->activated(3);
    EXPECT_EQ(pumpsGrid->Objects(1, 3), 4);
    ASSERT_TRUE(pumpsGrid->CommitEditor());
    EXPECT_EQ(FilePump(3).brand, 4);

    // A key on a named pump opens the editor and types over the name.
    pumpsGrid->setFocus();
    pumpsGrid->setCurrentCell(1, 1);
    QTest::keyClick(pumpsGrid, Qt::Key_V);
    box = qobject_cast<QComboBox*>(pumpsGrid->indexWidget(pumpsGrid->model()->index(1, 1)));
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box->lineEdit(), "odka");
    EXPECT_EQ(box->currentText(), "VODKA");
    ASSERT_TRUE(pumpsGrid->CommitEditor());
    EXPECT_EQ(FilePump(1).brand, 4);

    // Another customer's brands, as many as before: the list offers them with their own ids.
    SaveBrands({{1, "ALE"}, {2, "PORT"}, {3, "CIDER"}, {7, "MEAD"}});
    box = OpenEditor(4);
    EXPECT_EQ(Items(box), QStringList({"ALE", "CIDER", "MEAD", "PORT"}));
    box->setCurrentIndex(2);
    emit box->activated(2);
    ASSERT_TRUE(pumpsGrid->CommitEditor());
    EXPECT_EQ(FilePump(4).brand, 7);

    // Used pumps only: the id 4 of pumps 1 and 3 names no brand now. An emptied name clears the
    // brand and hides the row; the other rows keep their numbers.
    form->pumpRoomPage().CheckBoxPumpRoomOnlyUsedPumps->setChecked(true);
    ASSERT_EQ(pumpsGrid->RowCount(), 3);
    EXPECT_EQ(pumpsGrid->Cells(1, 1), "CIDER");
    EXPECT_EQ(pumpsGrid->Cells(0, 2), "4");
    box = OpenEditor(1);
    box->lineEdit()->clear();
    ASSERT_TRUE(pumpsGrid->CommitEditor());
    EXPECT_EQ(FilePump(2).brand, 0);
    EXPECT_EQ(pumpsGrid->Objects(1, 1), 0);
    EXPECT_TRUE(pumpsGrid->IsRowHidden(1));
    EXPECT_EQ(pumpsGrid->Cells(0, 2), "4");

    // A name still in its editor when the window closes is stored.
    box = OpenEditor(2);
    box->lineEdit()->setText("PORT");
    form->CommitPendingEdit();
    EXPECT_EQ(FilePump(4).brand, 2);
    EXPECT_EQ(pumpsGrid->indexWidget(pumpsGrid->model()->index(2, 1)), nullptr);
}

TEST_F(PumpRoomPage, DeleteClearsTheBrandOfThePumpOrTheBrandWithoutPump)
{
    form->pumpRoomPage().CheckBoxPumpRoomOnlyUsedPumps->setChecked(true);
    ASSERT_EQ(pumpsGrid->RowCount(), 2);
    pumpsGrid->setFocus();
    pumpsGrid->setCurrentCell(1, 1);
    QTest::keyClick(pumpsGrid, Qt::Key_Delete);
    EXPECT_EQ(FilePump(1).brand, 0);
    EXPECT_EQ(form->tables().pumps[0][0].brand, 0);
    EXPECT_TRUE(pumpsGrid->IsRowHidden(1));
    EXPECT_EQ(pumpsGrid->Cells(1, 1), "");

    // Only brands without pumps shown: Delete stores the cleared brand of NULL pump 1.
    form->pumpRoomPage().CheckBoxSetupPumpRoomPumpBrands->setChecked(false);
    form->pumpRoomPage().CheckBoxSetupPumpRoomNullBrands->setChecked(true);
    form->pumpRoomPage().CheckBoxPumpRoomOnlyUsedPumps->setChecked(false);
    ASSERT_EQ(pumpsGrid->Cells(1, 1), "GIN");
    pumpsGrid->setCurrentCell(1, 1);
    QTest::keyClick(pumpsGrid, Qt::Key_Delete);
    EXPECT_EQ(FilePump(129).brand, 0);
    EXPECT_EQ(FindById(form->tables().nullPumpByBrand[0], 1), nullptr);
}

TEST_F(PumpRoomPage, AFailedBrandAddWarnsAndKeepsThePumpsBrand)
{
    CustomerTables other(form->model());
    other.RegisterTables();
    other.SetDataDir(form->tables().TableDataDir());
    TableFile held = other.OpenTableFile(form->tables().DataFilePath(kBrandsFile), 'w', kTableBrandList);
    ASSERT_TRUE(held);
    QComboBox* box = OpenEditor(1);
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), "tequila");
    DialogSeam::QueueAnswer(mrOk);
    pumpsGrid->CommitEditor();
    other.CloseTableFile(held);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The brand could not be saved!\r\n\r\nYour computer is either out of disk "
                                           "space or you do not have proper permissions.");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_EQ(DialogSeam::Shown()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(pumpsGrid->Cells(1, 1), "RUM");
    EXPECT_EQ(pumpsGrid->Objects(1, 1), 2);
    EXPECT_EQ(FilePump(1).brand, 2);
    EXPECT_EQ(form->tables().brandCount, 3);
}

TEST_F(PumpRoomPage, AnEditThatCannotBeStoredIsToldOnceAndTheGridShowsTheFile)
{
    const std::string pumpsFile = form->tables().DataFilePath(PumpsFileName(0, 1));
    const std::string nullsFile = form->tables().DataFilePath(NullPumpsFileName(0, 1));
    // Held by another program, as a read-only file is to an ordinary user: readable, not written.
    const int pumpsHold = OpenTableFd(pumpsFile, TableOpen::ReadWrite);
    const int nullsHold = OpenTableFd(nullsFile, TableOpen::ReadWrite);
    ASSERT_GE(pumpsHold, 0);
    ASSERT_GE(nullsHold, 0);
    auto expectOneBox = [&](const char* what) {
        Pump();
        ASSERT_EQ(DialogSeam::Shown().size(), 1u) << what;
        EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!") << what;
        EXPECT_EQ(DialogSeam::Shown()[0].text, "The change could not be saved!\r\n\r\nYour computer is either out "
                                               "of disk space or you do not have proper permissions.")
            << what;
        DialogSeam::ClearShown();
    };

    // A brand chosen for pump 1, and then Return: the pump keeps RUM.
    QComboBox* box = OpenEditor(1);
    box->lineEdit()->setText("VODKA");
    DialogSeam::QueueAnswer(mrOk);
    pumpsGrid->CommitEditor();
    expectOneBox("brand");
    EXPECT_EQ(pumpsGrid->Cells(1, 1), "RUM");
    EXPECT_EQ(pumpsGrid->Objects(1, 1), 2);

    pumpsGrid->setFocus();
    pumpsGrid->setCurrentCell(1, 1);
    DialogSeam::QueueAnswer(mrOk);
    QTest::keyClick(pumpsGrid, Qt::Key_Delete);
    expectOneBox("Delete");
    EXPECT_EQ(pumpsGrid->Cells(1, 1), "RUM");
    EXPECT_EQ(form->tables().pumps[0][0].brand, 2);

    // The brands without pumps: one box for the marker of a row, one for a range of eleven.
    form->pumpRoomPage().CheckBoxSetupPumpRoomNullBrands->setChecked(true);
    ASSERT_TRUE(form->pumpRoomPage().StringGridPumpRoomPumpsMouseDown(130));
    form->pumpRoomPage().PopupMenuSpoutrixPopup();
    DialogSeam::QueueAnswer(mrOk);
    form->pumpRoomPage().SpoutrixBrand1->trigger();
    expectOneBox("spout marker");
    EXPECT_EQ(pumpsGrid->ColorsOf(1, 130).text, kBlue);
    dialogHandler = [](QDialog* shown) {
        auto* d = qobject_cast<TStartButtonForm*>(shown);
        if (!d)
            return int(QDialog::Rejected);
        d->EditStartButton->setText("130");
        d->EditEndButton->setText("140");
        return int(QDialog::Accepted);
    };
    DialogSeam::QueueAnswer(mrOk);
    form->pumpRoomPage().ButtonSpoutrixRange->click();
    expectOneBox("range");
    ::close(pumpsHold);
    ::close(nullsHold);
    EXPECT_EQ(FilePump(1).brand, 2);
    for (int n = 129; n <= 256; ++n)
        EXPECT_EQ(FilePump(n).spoutMarker, 0) << n;
    EXPECT_EQ(pumpsGrid->ColorsOf(1, 135).text, kBlue);
}

TEST_F(PumpRoomPage, AfterABrandThatCannotBeStoredTheKeyboardStaysOnThePump)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The box as the program shows it: a modal window that has the keyboard while it is up.
    DialogSeam::Deactivate();
    int boxes = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->accept();
        }
    });
    answer.start(20);
    const struct {
        const char* typed;
        std::string held;
    } cases[] = {{"gin", PumpsFileName(0, 1)}, {"sake", kBrandsFile}};
    for (const auto& c : cases) {
        pumpsGrid->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pumpsGrid->SetCurrentCell(1, 2));
        const int hold = OpenTableFd(form->tables().DataFilePath(c.held), TableOpen::ReadWrite);
        ASSERT_GE(hold, 0);
        // Typed over pump 2, and Return: the box closes the brand's editor.
        QTest::keyClicks(pumpsGrid, c.typed);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && pumpsGrid->isAncestorOf(editor)) << c.held;
        boxes = 0;
        QTest::keyClick(editor, Qt::Key_Return);
        Pump(200);
        ::close(hold);
        EXPECT_EQ(boxes, 1) << c.held;
        EXPECT_EQ(FilePump(2).brand, 0) << c.held;
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, pumpsGrid) << c.held << ": " << (focus ? focus->metaObject()->className() : "none");
        EXPECT_EQ(pumpsGrid->Row(), 2) << c.held;
    }
    answer.stop();
    DialogSeam::Activate();
}

TEST_F(PumpRoomPage, TheRangeDialogMarksBrandsWithoutPumpsAndIsPutBack)
{
    TStartButtonForm* d = StartButtonForm;
    struct Seen {
        QString caption, start, end, button;
        bool valueShown;
    };
    std::vector<Seen> seen;
    QString startText, endText;
    int answer = QDialog::Accepted;
    dialogHandler = [&](QDialog* shown) {
        if (shown != d)
            return int(QDialog::Rejected);
        seen.push_back({d->windowTitle(), d->StaticTextStartButton->text(), d->StaticTextEndButton->text(),
                        d->ButtonAssign->text(), d->EditValue->isVisibleTo(d)});
        d->EditStartButton->setText(startText);
        d->EditEndButton->setText(endText);
        return answer;
    };
    auto marks = [&] {
        std::vector<int> marked;
        for (int n = 129; n <= 256; ++n)
            if (FilePump(n).spoutMarker)
                marked.push_back(n);
        return marked;
    };

    startText = "130";
    endText = "140";
    form->pumpRoomPage().ButtonSpoutrixRange->click();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Assign to Pumps");
    EXPECT_EQ(seen[0].start, "Start with which pump?");
    EXPECT_EQ(seen[0].end, "End with which pump?");
    EXPECT_EQ(seen[0].button, "Assign");
    EXPECT_FALSE(seen[0].valueShown);
    std::vector<int> expected;
    for (int n = 130; n <= 140; ++n)
        expected.push_back(n);
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(d->windowTitle(), "Assign to Buttons");
    EXPECT_EQ(d->StaticTextStartButton->text(), "Start with which button?");
    EXPECT_EQ(d->StaticTextEndButton->text(), "End with which button?");

    // Clearing, its own caption and button; put back afterwards, also after Cancel.
    startText = "135";
    endText = "136";
    form->pumpRoomPage().ButtonStandardRange->click();
    EXPECT_EQ(seen[1].caption, "Remove Spoutrix from Pumps");
    EXPECT_EQ(seen[1].button, "Remove");
    expected.erase(expected.begin() + 5, expected.begin() + 7);
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(d->ButtonAssign->text(), "Assign");
    answer = QDialog::Rejected;
    startText = "129";
    form->pumpRoomPage().ButtonStandardRange->click();
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(d->windowTitle(), "Assign to Buttons");
    EXPECT_EQ(d->ButtonAssign->text(), "Assign");

    // A range reaching into the pumps, or not a number, is ignored.
    answer = QDialog::Accepted;
    for (auto [s, e] : {std::pair{"100", "140"}, {"x", "140"}, {"200", "300"}}) {
        startText = s;
        endText = e;
        form->pumpRoomPage().ButtonStandardRange->click();
        EXPECT_EQ(marks(), expected) << s << ".." << e;
    }
    // The edit boxes keep what was typed.
    EXPECT_EQ(d->EditStartButton->text(), "200");
}

TEST_F(PumpRoomPage, TheRangeDialogFitsAndCentresOnTheWindow)
{
    TStartButtonForm* d = StartButtonForm;
    EXPECT_EQ(d->windowTitle(), "Assign to Buttons");
    EXPECT_EQ(d->EditStartButton->text(), "1");
    EXPECT_EQ(d->EditValue->text(), "1");
    EXPECT_EQ(d->StaticTextValue->text(), "Starting Value:");
    EXPECT_EQ(d->EditValue->toolTip(), "This value will be auto-incremented for each button");
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    d->show();
    QCoreApplication::processEvents();
    EXPECT_LE((d->frameGeometry().center() - form->frameGeometry().center()).manhattanLength(), 4);
    ExpectFits(d);
    d->ButtonCancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

} // namespace
