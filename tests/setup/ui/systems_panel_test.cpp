// The CCP / System panel offline: the grid as the user edits it, what leaving stores, the
// number of systems and the port list.
#include "SetupWindow.h"

#include "platform/ui/ColorButton.h"
#include "store/TableLock.h"
#include "store/TableRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum { colName = 1, colCcp = 2, colPort = 3, colBaud = 4, colBox = 5 };

class SystemsPanel : public SetupWindow {
protected:
    int master = -1;
    Grid* grid = nullptr;

    void SetUp() override
    {
        SetupWindow::SetUp();
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        Open(ptsname(master));
        grid = form->systemsPage().AdvStringGridSetupSystems;
    }
    void TearDown() override
    {
        SetupWindow::TearDown();
        ::close(master);
    }
    // Systems A..D as stored: A on the present COM3, B on the absent COM4, C with a POD in
    // slot 3 that belongs to POP 1.
    void FourSystems()
    {
        form->model().numberOfCCPs = 4;
        form->model().systems[0].comPort = 3;
        form->model().systems[1].comPort = 4;
        SystemRecord& c = form->model().systems[2];
        c.nodeSlots[0].type = kNodePop;
        c.nodeSlots[2].type = kNodePod;
        std::strcpy(c.nodes[2].name, "WELL");
        c.nodes[2].connectedPop = 1;
        c.nodes[2].outputCount = 24;
        ASSERT_EQ(form->tables().SaveSystems(), 0);
    }
    void EnterPanel()
    {
        SelectTab(form->Setup);
        form->setupTab().ButtonSetupCCPSystemClick();
    }
    QWidget* OpenEditor(int col, int row)
    {
        grid->setFocus();
        grid->setCurrentCell(row, col);
        grid->EditCell(col, row);
        return grid->indexWidget(grid->model()->index(row, col));
    }
    void Type(int col, int row, const QString& text)
    {
        auto* line = qobject_cast<QLineEdit*>(OpenEditor(col, row));
        ASSERT_NE(line, nullptr) << col << "," << row;
        line->clear();
        QTest::keyClicks(line, text);
        grid->CommitEditor();
    }
    QStringList Choose(int col, int row, const QString& item)
    {
        auto* box = qobject_cast<QComboBox*>(OpenEditor(col, row));
        EXPECT_NE(box, nullptr);
        if (!box)
            return {};
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        const int i = box->findText(item);
        if (i >= 0) {
            box->setCurrentIndex(i);
            emit box->activated(i);
        }
        grid->CommitEditor();
        return items;
    }
};

TEST_F(SystemsPanel, SideButtonsShowTheirPagesAndLightTheirButton)
{
    const QColor skyBlue(166, 202, 240), lightGreen(172, 241, 165);
    SelectTab(form->Setup);
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    EXPECT_EQ(form->setupTab().ButtonSetupPumpRoom->Color(), lightGreen);
    form->setupTab().ButtonSetupCCPSystemClick();
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->systemsPage().PanelSetupCCPSystem});
    EXPECT_EQ(form->model().currentPage, 90);
    EXPECT_EQ(form->setupTab().ButtonSetupCCPSystem->Color(), lightGreen);
    EXPECT_EQ(form->setupTab().ButtonSetupPumpRoom->Color(), skyBlue);
    form->setupTab().ButtonPricingSetupClick();
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pricingPage().PanelSetupPricing});
    EXPECT_EQ(form->model().currentPage, 110);
    EXPECT_EQ(form->setupTab().ButtonPricingSetup->text(), "Cost && Pricing");
    // Without a POP the Dispensers page warns and sends the user to the Pump Room.
    const size_t boxes = DialogSeam::Shown().size();
    DialogSeam::QueueAnswer(mrOk);
    form->setupTab().ButtonSetupDispensersClick();
    ASSERT_EQ(DialogSeam::Shown().size(), boxes + 1);
    EXPECT_EQ(DialogSeam::Shown().back().caption, "No POP nodes exist!");
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    EXPECT_EQ(form->model().currentPage, 91);
    EXPECT_EQ(form->setupTab().ButtonSetupPumpRoom->ColorLo(), QColor(0, 128, 0));
    EXPECT_EQ(form->setupTab().ButtonSetupDispensers->Color(), skyBlue);
    EXPECT_EQ(form->setupTab().ButtonPricingSetup->Color(), skyBlue);
    EXPECT_TRUE(form->setupTab().ButtonCocktails->isHidden());
}

TEST_F(SystemsPanel, EditsReachSystemsDbOnlyWhenThePanelIsLeft)
{
    FourSystems();
    EnterPanel();
    ASSERT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cells(0, 3), "System C");
    EXPECT_EQ(grid->Cells(colCcp, 3), "16");
    EXPECT_EQ(grid->Cells(colPort, 1), "COM3");
    EXPECT_EQ(grid->Cells(colPort, 2), "COM4 *");
    EXPECT_EQ(grid->Cells(colBaud, 1), "2400");
    EXPECT_TRUE(grid->HasCheckBox(colBox, 4));
    EXPECT_EQ(grid->Col(), colName);
    EXPECT_EQ(grid->Row(), 1);

    Type(colName, 3, "patio bar");
    EXPECT_EQ(grid->Cells(colName, 3), "PATIO BAR");
    Type(colName, 1, "A NAME OF TWENTY-FIVE CHARS");
    EXPECT_EQ(grid->Cells(colName, 1), "A NAME OF TWENTY-FIV");
    Type(colCcp, 3, "x3"); // the numeric editor takes no letters
    Type(colCcp, 2, "40");
    EXPECT_EQ(grid->Cells(colCcp, 2), "16");
    Type(colCcp, 4, "-2");
    EXPECT_EQ(grid->Cells(colCcp, 4), "1");
    Choose(colBaud, 2, "115200");
    Choose(colPort, 4, "COM3");
    EXPECT_EQ(grid->Objects(colPort, 4), 3);
    EXPECT_EQ(grid->Cells(colPort, 4), "COM3");
    // Ticking D ticks A to C, as the grid's click event would.
    grid->SetCheckBoxState(colBox, 4, true);
    form->systemsPage().AdvStringGridSetupSystemsCheckBoxClick(colBox, 4, true);
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(grid->CheckBoxState(colBox, r)) << r;

    // Nothing is stored while the panel is shown.
    EXPECT_EQ(RecordText(form->model().systems[2].name), "");
    EXPECT_EQ(form->systemsPage().systemsGridChanged, 1);
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_EQ(form->systemsPage().systemsGridChanged, 0);

    // What the file holds, read back into a cleared model.
    std::memset(form->model().systems, 0, sizeof form->model().systems);
    ASSERT_EQ(form->tables().LoadSystems(), 0);
    const SystemRecord& c = form->model().systems[2];
    EXPECT_EQ(RecordText(c.name), "PATIO BAR");
    EXPECT_EQ(c.nodeSlots[2].type, kNodeController);
    EXPECT_EQ(RecordText(c.nodes[2].name), "PATIO BAR");
    EXPECT_EQ(c.nodeSlots[kControllerIndex].type, kNodeEmpty);
    EXPECT_EQ(c.nodeSlots[0].type, kNodePop);
    EXPECT_EQ(RecordText(form->model().systems[0].name), "A NAME OF TWENTY-FIV");
    EXPECT_EQ(form->model().systems[1].baudRate, 115200);
    EXPECT_EQ(form->model().systems[3].comPort, 3);
    EXPECT_EQ(form->model().systems[3].nodeSlots[0].type, kNodeController);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(form->model().systems[s].blackBoxAddress, s + 1) << s;
    EXPECT_EQ(form->model().systems[4].blackBoxAddress, 0);

    // Back on the panel, unticking B unticks C and D; leaving without a change writes nothing.
    form->setupTab().ButtonSetupCCPSystemClick();
    grid->SetCheckBoxState(colBox, 2, false);
    form->systemsPage().AdvStringGridSetupSystemsCheckBoxClick(colBox, 2, false);
    EXPECT_TRUE(grid->CheckBoxState(colBox, 1));
    EXPECT_FALSE(grid->CheckBoxState(colBox, 3));
    EXPECT_FALSE(grid->CheckBoxState(colBox, 4));
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_EQ(form->model().systems[3].blackBoxAddress, 0);
    EXPECT_EQ(form->model().systems[0].blackBoxAddress, 1);

    int written = 0;
    form->tables().onRecordWritten = [&] { ++written; };
    form->setupTab().ButtonSetupCCPSystemClick();
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

TEST_F(SystemsPanel, TheNumberOfSystemsTakesEffectWhenCommitted)
{
    FourSystems();
    EnterPanel();
    Type(colName, 3, "PATIO");
    QLineEdit* edit = form->systemsPage().NumberOfCCPsEdit;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    // Typing went through "1": the grid still has its rows and the edit of row 3.
    EXPECT_EQ(grid->RowCount(), 5);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(grid->RowCount(), 13);
    EXPECT_EQ(grid->Cells(colName, 3), "PATIO");
    EXPECT_EQ(grid->Cells(0, 12), "System L");
    EXPECT_FALSE(grid->HasCheckBox(colBox, 9));
    EXPECT_EQ(form->model().numberOfCCPs, 12);

    form->model().currentSystem = 2;
    edit->selectAll();
    QTest::keyClicks(edit, "0");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(grid->HasCheckBox(colBox, 1));
    EXPECT_EQ(form->model().currentSystem, 0);

    edit->selectAll();
    QTest::keyClicks(edit, "30");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "26");
    EXPECT_EQ(grid->RowCount(), 27);
    EXPECT_EQ(form->model().numberOfCCPs, 26);
    // Rows that came back are filled from the stored systems.
    EXPECT_EQ(grid->Cells(colPort, 2), "COM4 *");

    // A count typed and never committed is applied when the panel is left.
    edit->setText("3");
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_EQ(form->model().numberOfCCPs, 3);
}

TEST_F(SystemsPanel, PortListAndAbsentPortsInRed)
{
    FourSystems();
    EnterPanel();
    EXPECT_EQ(form->systemsPage().comPortPresent[2], 1);
    EXPECT_EQ(form->systemsPage().comPortPresent[3], 0);
    EXPECT_EQ(grid->ColorsOf(colPort, 2).background, QColor(Qt::red));
    EXPECT_NE(grid->ColorsOf(colPort, 1).background, QColor(Qt::red));

    QStringList items = Choose(colPort, 1, "");
    EXPECT_TRUE(items.contains("COM3"));
    EXPECT_TRUE(items.contains("COM4 *")); // absent, but system B uses it
    EXPECT_FALSE(items.contains("COM2 *"));
    form->systemsPage().CheckBoxSelectInvalidPorts->setChecked(true);
    items = Choose(colPort, 1, "COM2 *");
    ASSERT_EQ(items.size(), 128);
    EXPECT_EQ(items[1], "COM2 *");
    EXPECT_EQ(grid->Objects(colPort, 1), 2);
    EXPECT_EQ(grid->ColorsOf(colPort, 1).background, QColor(Qt::red));
    EXPECT_TRUE(form->systemsPage().StaticTextSetupPortHelp->text().contains("/dev/ttyS<n-1>"));
    EXPECT_TRUE(form->systemsPage().StaticTextSetupPortHelp->text().contains(form->workspace().iniFileName()));
}

// A port chosen in the list and left with Escape is neither shown (an absent port in red) nor
// stored when the panel is left.
TEST_F(SystemsPanel, APortLeftWithEscapeIsNotStored)
{
    FourSystems();
    EnterPanel();
    auto* box = qobject_cast<QComboBox*>(OpenEditor(colPort, 1));
    ASSERT_NE(box, nullptr);
    const int absent = box->findText("COM4 *");
    ASSERT_GE(absent, 0);
    box->setCurrentIndex(absent);
    emit box->activated(absent);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(grid->indexWidget(grid->model()->index(1, colPort)), nullptr);
    EXPECT_EQ(grid->Cells(colPort, 1), "COM3");
    EXPECT_NE(grid->ColorsOf(colPort, 1).background, QColor(Qt::red));
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_EQ(form->model().systems[0].comPort, 3);
}

TEST_F(SystemsPanel, AFailedSaveIsToldOnceAndThePanelAndNodeColumnsShowTheFile)
{
    // systems.db open in another program: for writing (it can be read, as a read-only file is),
    // or held whole (not even read: the panel then shows what this run had loaded).
    for (const TableOpen how : {TableOpen::ReadWrite, TableOpen::Hold}) {
        SCOPED_TRACE(how == TableOpen::ReadWrite ? "readable" : "unreadable");
        FourSystems();
        EnterPanel();
        const QString file = form->workspace().dataDir + "/systems.db";
        auto fileBytes = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray stored = fileBytes();
        ASSERT_EQ(stored.size(), 26 * 553);
        Type(colName, 1, "BAR");
        Type(colCcp, 1, "3");
        const int hold = OpenTableFd(QFile::encodeName(file).toStdString(), how);
        ASSERT_GE(hold, 0);
        DialogSeam::QueueAnswer(mrOk);
        if (how == TableOpen::Hold)
            DialogSeam::QueueAnswer(mrOk);
        form->setupTab().ButtonSetupPumpRoomClick();
        // Held whole, the file read back after the failed save cannot be read either, which is told.
        ASSERT_EQ(DialogSeam::Shown().size(), how == TableOpen::Hold ? 2u : 1u);
        EXPECT_EQ(DialogSeam::Shown()[0].text, "The systems could not be saved!");
        EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
        if (how == TableOpen::Hold) {
            EXPECT_EQ(DialogSeam::Shown()[1].caption, "Error reading file!");
            EXPECT_TRUE(DialogSeam::Shown()[1].text.contains(file));
        }
        DialogSeam::ClearShown();

        // The model, the Pump Room's node column and the panel show the stored system A.
        const SystemRecord& a = form->model().systems[0];
        EXPECT_EQ(RecordText(a.name), "");
        EXPECT_EQ(a.nodeSlots[2].type, kNodeEmpty);
        EXPECT_EQ(a.nodeSlots[kControllerIndex].type, kNodeController);
        EXPECT_EQ(form->model().systems[2].nodeSlots[2].type, kNodePod);
        EXPECT_EQ(form->systemsPage().systemsGridChanged, 0);
        EXPECT_EQ(form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes->Cells(0, 2), "3 ");
        form->setupTab().ButtonSetupCCPSystemClick();
        EXPECT_EQ(grid->Cells(colName, 1), "");
        EXPECT_EQ(grid->Cells(colCcp, 1), "16");
        // Nothing is left to save: leaving again neither writes nor tells.
        form->setupTab().ButtonSetupPumpRoomClick();
        EXPECT_TRUE(DialogSeam::Shown().empty());
        ::close(hold);
        EXPECT_EQ(fileBytes(), stored);
    }
}

TEST_F(SystemsPanel, MeasurementIsStoredOnLeaving)
{
    EnterPanel();
    form->systemsPage().MeasurementComboBox->setCurrentIndex(1);
    form->systemsPage().MeasurementSystemComboBox->setCurrentIndex(1);
    EXPECT_EQ(form->model().measurement, 0);
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_EQ(form->model().measurement, 1);
    EXPECT_EQ(form->model().measurementSystem, 1);
    EXPECT_EQ(form->systemsPage().MeasurementComboBox->itemText(1), "Milliliters (ml.)");
    EXPECT_EQ(form->systemsPage().MeasurementSystemComboBox->itemText(1), "Imperial (British)");
}

TEST_F(SystemsPanel, FitsTheScreenWithTheErrorsShownAndTwentySixSystems)
{
    form->model().numberOfCCPs = 26;
    EnterPanel();
    form->gateway().ShowSetupConnectError();
    Pump();
    QWidget* panel = form->systemsPage().PanelSetupCCPSystem;
    ExpectPanelFits(panel);
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0); // the rows scroll inside the grid
    EXPECT_GE(grid->height(), 4 * grid->rowHeight(1));
}

} // namespace
