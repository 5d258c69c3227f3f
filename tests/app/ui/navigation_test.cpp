/*
 * Tests how the main window moves between pages and what its status bar draws. They check the page
 * id each tab or side button sets, which side panel is left shown, and when the online-link rule
 * fires. The fixture replaces the form's offlineModeSwitch with a recorder, so each test can
 * compare the switches it expects. The status bar tests paint panels into images and count pixels
 * of a given colour, without relying on font details.
 */
#include "app/ui/MainUnit.h"
#include "app/ui/Navigation.h"
#include "platform/Startup.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(OnlineRangeLinkSwitch, OpensOnEnteringAndClosesOnLeavingTheRange)
{
    // Here `expected` is the value the rule returns for a move from `previous` to `next`: 0 or 1
    // as passed to the switch, or -1 for no switch. The rows place 60 to 89 inside the range and
    // 59, 90 and above outside it. A customer-support view gets 1 both when it enters and when it
    // leaves.
    struct Case {
        int previous, next, viewType, expected;
    } cases[] = {
        {0, 61, viewTypeSimple, 0},    {2, 60, viewTypeTechnician, 0}, {59, 60, viewTypeSimple, 0},
        {61, 60, viewTypeSimple, -1},  {60, 89, viewTypeSimple, -1},   {61, 91, viewTypeSimple, 1},
        {89, 90, viewTypeSimple, 1},   {67, 0, viewTypeSimple, 1},     {2, 120, viewTypeSimple, -1},
        {90, 91, viewTypeSimple, -1},  {0, 61, viewTypeCustomerSupport, 1},
        {61, 91, viewTypeCustomerSupport, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnlineRangeLinkSwitch(c.previous, c.next, c.viewType), c.expected)
            << c.previous << " -> " << c.next << " view " << c.viewType;
}

class Navigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>();
        // Records each argument the form passes to its switch. A move with no switch adds nothing,
        // so the vector lists only the real transitions.
        form->offlineModeSwitch = [this](int offline) { switches.push_back(offline); };
        // Leaving the systems panel saves the systems; the setup pages load their node tables.
        form->workspace().exeDir = dataDir.path() + "/";
        form->workspace().dataDir = dataDir.path();
        // Registers the tables the setup pages load when they are entered. Without this, selecting
        // Setup would find no node tables.
        form->tables().RegisterTables();
        // Paired with Deactivate in TearDown, so that the seam does not carry over into the next
        // test.
        DialogSeam::Activate();
    }
    void TearDown() override
    {
        DialogSeam::Deactivate();
        // commandLineRun is global; UnattendedRunGoesStraightToTheScheduledReadings sets it, and
        // it must not redirect later tests.
        commandLineRun = false;
    }

    // As a user's tab click: the tab-change handler runs.
    void SelectTab(QWidget* tab) { form->PageControl1->setCurrentWidget(tab); }

    // Uses isHidden rather than isVisible because the form is never shown here: isVisible would be
    // false for every panel. isHidden reports only an explicit hide. Only direct children of the
    // tab are counted.
    std::vector<Panel*> ShownPanels(QWidget* tab)
    {
        std::vector<Panel*> shown;
        for (Panel* p : tab->findChildren<Panel*>(Qt::FindDirectChildrenOnly))
            if (!p->isHidden())
                shown.push_back(p);
        return shown;
    }

    // Declared before `form`, so the form is destroyed first and can still write into the folder
    // before the folder is removed.
    QTemporaryDir dataDir;
    std::unique_ptr<TMainForm> form;
    std::vector<int> switches;
};

TEST_F(Navigation, SetCurrentPageRunsTheLinkRuleOnlyAcrossTheRange)
{
    // Entering the range records 0. The repeated 61 and the move to 60 both stay inside it, so
    // only the move to 91 adds 1.
    form->SetCurrentPage(61);
    EXPECT_EQ(form->model().currentPage, 61);
    form->SetCurrentPage(61); // same id: nothing, not even the rule
    form->SetCurrentPage(60); // a refresh inside the range keeps the link
    EXPECT_EQ(switches, std::vector<int>{0});
    form->SetCurrentPage(91);
    EXPECT_EQ(switches, (std::vector<int>{0, 1}));
    EXPECT_EQ(form->model().currentPage, 91);
}

TEST_F(Navigation, TabsShowTheirSidePagesWithTheirPageIds)
{
    SelectTab(form->Calibration);
    EXPECT_EQ(form->model().currentPage, 30);
    EXPECT_EQ(ShownPanels(form->Calibration), std::vector<Panel*>{form->calibrationPage().PanelCalibrateSimple});

    SelectTab(form->Online);
    EXPECT_EQ(form->model().currentPage, 61);
    EXPECT_EQ(ShownPanels(form->Online), std::vector<Panel*>{form->onlineStatusPanel().PanelOnlineSystemStatus});
    EXPECT_TRUE(form->onlinePage().LabelOnlineCustomerSupportMode->isHidden());
    EXPECT_EQ(switches, std::vector<int>{0});

    // The Help tab calls nothing: the link stays open with the Online page current.
    SelectTab(form->Help);
    // The Help tab sets no page id of its own, so 61 and the open link remain.
    EXPECT_EQ(form->model().currentPage, 61);
    EXPECT_EQ(switches, std::vector<int>{0});

    SelectTab(form->Setup);
    EXPECT_EQ(form->model().currentPage, 91);
    EXPECT_EQ(ShownPanels(form->Setup), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    EXPECT_EQ(switches, (std::vector<int>{0, 1}));

    SelectTab(form->Tools);
    EXPECT_EQ(form->model().currentPage, kToolsPage);

    SelectTab(form->Reports);
    EXPECT_EQ(form->model().currentPage, 2);
    EXPECT_EQ(ShownPanels(form->Reports), std::vector<Panel*>{form->createReportPage().PanelCreateReport});
}

TEST_F(Navigation, SetupTabOpensTheSystemsPanelAfterALinkFailure)
{
    // After a connection error the Setup tab opens the systems page (90) instead of the pump room
    // (91).
    form->gateway().ShowSetupConnectError();
    SelectTab(form->Setup);
    EXPECT_EQ(form->model().currentPage, 90);
    EXPECT_EQ(ShownPanels(form->Setup), std::vector<Panel*>{form->systemsPage().PanelSetupCCPSystem});

    // As the link code asks for it from another tab (GoToSystemSetup).
    form->gateway().HideSetupConnectError();
    SelectTab(form->Reports);
    form->model().goToSystemSetup = true;
    // Page 0 is outside the range, so the handler below starts from a known page.
    form->SetCurrentPage(0);
    form->ActivatePage(form->Setup);
    form->PageControl1Change();
    EXPECT_EQ(form->model().currentPage, 90);
    EXPECT_EQ(ShownPanels(form->Setup), std::vector<Panel*>{form->systemsPage().PanelSetupCCPSystem});
    // The handler consumes the flag, so a later Setup visit goes back to page 91.
    EXPECT_FALSE(form->model().goToSystemSetup);
}

TEST_F(Navigation, CustomerSupportViewStaysOfflineOnTheOnlineTab)
{
    form->model().viewType = viewTypeCustomerSupport;
    SelectTab(form->Online);
    EXPECT_EQ(form->model().currentPage, 61);
    EXPECT_FALSE(form->onlinePage().LabelOnlineCustomerSupportMode->isHidden());
    // This matches the table row {0, 61, customer support, 1}: entering the Online tab keeps the
    // link offline and shows the mode label.
    EXPECT_EQ(switches, std::vector<int>{1});
}

TEST_F(Navigation, SidePagesOfTheReportsTabAndTheirHighlight)
{
    // Unselected buttons are sky blue. The selected one turns light green with a green low colour,
    // and a deselected one returns to sky blue with navy.
    const QColor skyBlue(166, 202, 240), navy(0, 0, 128), lightGreen(172, 241, 165), green(0, 128, 0);
    EXPECT_EQ(form->ButtonReadings->Color(), skyBlue);
    form->ButtonReadingsClick();
    EXPECT_EQ(form->model().currentPage, 1);
    EXPECT_EQ(ShownPanels(form->Reports), std::vector<Panel*>{form->takeReadingPage().PanelTakeReading});
    EXPECT_EQ(form->ButtonReadings->Color(), lightGreen);
    EXPECT_EQ(form->ButtonReadings->ColorLo(), green);
    EXPECT_EQ(form->ButtonReports->Color(), skyBlue);

    form->ButtonReportsClick();
    EXPECT_EQ(form->model().currentPage, 2);
    EXPECT_EQ(form->ButtonReadings->Color(), skyBlue);
    EXPECT_EQ(form->ButtonReadings->ColorLo(), navy);
    EXPECT_EQ(form->ButtonReports->Color(), lightGreen);

    form->ButtonReportsCreateReportAdvancedClick();
    // The advanced report setup is page 6, but the Reports button stays highlighted.
    EXPECT_EQ(form->model().currentPage, 6);
    EXPECT_EQ(ShownPanels(form->Reports), std::vector<Panel*>{form->reportSetupPage().PanelAdvancedReportSetup});
    EXPECT_EQ(form->ButtonReports->Color(), lightGreen);
}

TEST_F(Navigation, LeavingAPanelRunsItsExitBeforeTheNextEntry)
{
    std::vector<QString> calls;
    form->ButtonReportsClick();
    form->createReportPage().PanelCreateReport->onExit = [&] { calls.push_back("exit report"); };
    form->calibrationPage().PanelCalibrateSimple->onEnter = [&] { calls.push_back("enter calibration"); };
    SelectTab(form->Calibration);
    // The exit of the shown report panel runs before the entry of the calibration panel.
    EXPECT_EQ(calls, (std::vector<QString>{"exit report", "enter calibration"}));

    // Closing the window commits the pending edit of the panel shown through its exit.
    form->calibrationPage().PanelCalibrateSimple->onExit = [&] { calls.push_back("exit calibration"); };
    form->CommitPendingEdit();
    form->CommitPendingEdit();
    EXPECT_EQ(calls.back(), "exit calibration");
    // Two commits give only one extra entry (3 in all), so the second commit does not run the exit
    // again.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Navigation, PendingOnlineEditIsClearedBeforeTheTabSwitch)
{
    form->onlineDataViews().pendingEditGrid = form->Online;
    form->onlineDataViews().pendingEditCol = 2;
    form->onlineDataViews().pendingEditRow = 5;
    SelectTab(form->Setup);
    // The pending edit is dropped before the tab change completes, while the Setup page still gets
    // its id 91.
    EXPECT_EQ(form->onlineDataViews().pendingEditGrid, nullptr);
    EXPECT_EQ(form->model().currentPage, 91);
}

TEST_F(Navigation, UnattendedRunGoesStraightToTheScheduledReadings)
{
    commandLineRun = true;
    form->ActivatePage(form->Setup);
    // With commandLineRun set, selecting Setup is redirected to the Reports tab and its schedule
    // panel, and no link switch is recorded.
    form->PageControl1Change();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->Reports);
    EXPECT_EQ(ShownPanels(form->Reports), std::vector<Panel*>{form->schedulePage().PanelSchedule});
    EXPECT_TRUE(switches.empty());
}

// Renders one status bar panel and returns the image.
QImage RenderStatusPanel(TMainForm& form, int panel, const QString& text)
{
    form.SetStatusPanelText(panel, text);
    QImage image(100, 24, QImage::Format_RGB32);
    // Magenta marks unpainted pixels, so drawn colours are not confused with the image's initial
    // contents.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    form.StatusBarDrawPanel(painter, panel, image.rect());
    return image;
}

// `left` starts beyond any column of the 100-pixel image and `right` before the first one, so the
// first matching pixel sets both. When `count` is 0, neither bound holds a position.
struct Ink {
    int count = 0;
    int left = 1000, right = -1;
};

Ink FindInk(const QImage& image, QColor ink)
{
    Ink found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == ink) {
                ++found.count;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
            }
    return found;
}

TEST_F(Navigation, StatusBarShowsTheLinkStateInItsColours)
{
    QImage online = RenderStatusPanel(*form, 0, "ONLINE");
    EXPECT_EQ(online.pixelColor(1, 1), QColor(0, 255, 0));
    Ink text = FindInk(online, Qt::black);
    ASSERT_GT(text.count, 0);
    // In a 100-pixel-wide image the columns run from 0 to 99, so 49.5 is the midpoint. The text's
    // ink must lie within 3 pixels of it.
    EXPECT_NEAR((text.left + text.right) / 2.0, 49.5, 3.0); // centred

    QImage offline = RenderStatusPanel(*form, 0, "OFFLINE");
    EXPECT_EQ(offline.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_GT(FindInk(offline, Qt::white).count, 0);

    // Panel 0 is bold: the same text carries more ink there than in the plain message panel.
    QImage plain = RenderStatusPanel(*form, 1, "ONLINE");
    EXPECT_EQ(plain.pixelColor(1, 1), QColor(0, 255, 0));
    Ink plainText = FindInk(plain, Qt::black);
    EXPECT_GT(text.count, plainText.count);
    EXPECT_LT(plainText.left, 10); // the message panel is drawn from its left edge

    QImage other = RenderStatusPanel(*form, 0, "Opening COM1");
    // Text that is neither ONLINE nor OFFLINE gets the status bar's Button colour instead of green
    // or red.
    EXPECT_EQ(other.pixelColor(1, 1), form->StatusBar->palette().color(QPalette::Button));
}

TEST_F(Navigation, StatusBarWidgetPaintsThroughTheDrawHandler)
{
    form->SetStatusPanelText(0, "OFFLINE");
    auto* panel = form->StatusBar->findChild<QWidget*>("StatusBarPanel0");
    ASSERT_NE(panel, nullptr);
    panel->resize(100, 22);
    QImage image = panel->grab().toImage();
    // Sampled at column 2 and mid-height, away from the text, to read the red background of
    // OFFLINE.
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), QColor(255, 0, 0));
}

// A message longer than the message panel ends in "…" after a whole character, inside the panel,
// and the panel's tooltip holds it whole; one that fits is drawn as it is, with no tooltip. A
// narrower panel shortens it again.
TEST_F(Navigation, StatusBarMessageTooLongForItsPanelIsElidedWithTheWholeTextInItsTooltip)
{
    // Shown, so that a narrower panel is told of its new width; its first show loads this folder.
    form->workspace().defaultDataDir = dataDir.path() + "/data";
    form->workspace().customersDir = dataDir.path() + "/customers";
    form->workspace().tasksFolder = dataDir.path() + "/tasks";
    form->resize(1024, 768);
    form->show();
    auto* panel = form->StatusBar->findChild<QWidget*>("StatusBarPanel1");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    const QString whole = "Error: Could not open com port! You may not use /dev/ttyS0, which belongs to the group "
                          "dialout: join that group (sudo adduser $USER dialout) and log in again, or ask the "
                          "administrator of this computer.";
    // Sets the panel text and grabs the panel widget, so each image reflects the text after it has
    // been laid out.
    auto shot = [&](const QString& text) {
        form->SetStatusPanelText(1, text);
        return panel->grab().toImage();
    };
    // What the panel shows: the longest start of the text that, with "…", is drawn inside it.
    auto shownStart = [&](const QImage& shown) {
        // Tries prefixes from the longest downward. The first one whose "…" form is narrower than
        // the panel and renders the same image as `shown` gives n. Returning 0 means no prefix
        // matched.
        for (qsizetype n = whole.size() - 1; n > 0; --n) {
            const QString candidate = whole.left(n) + QChar(0x2026);
            if (panel->fontMetrics().horizontalAdvance(candidate) < panel->width() && shot(candidate) == shown)
                return n;
        }
        return qsizetype(0);
    };
    for (int width : {600, 300}) {
        panel->setFixedWidth(width);
        const QImage shown = shot(whole);
        EXPECT_EQ(panel->toolTip(), whole) << width;
        const qsizetype n = shownStart(shown);
        // The bound is n > 30 at 600 pixels and n > 15 at 300, so a bare "…" or a few characters
        // do not pass.
        EXPECT_GT(n, width / 20) << width << ": the text is drawn shortened with \"…\"";
    }
    const QString fits = whole.left(40);
    panel->setFixedWidth(600);
    form->SetStatusPanelText(1, fits);
    EXPECT_TRUE(panel->toolTip().isEmpty());
    // Only the width changes here; the text stays at 40 characters. The tooltip appearing shows
    // that a resize alone re-checks whether the text fits.
    panel->setFixedWidth(120);
    EXPECT_EQ(panel->toolTip(), fits) << "the narrower panel no longer holds it";
}

} // namespace
