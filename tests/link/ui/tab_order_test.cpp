// Tab and Shift+Tab as a keyboard user meets them at 1024x768: on every side page and dialog each
// stop comes after the one before in reading order, every control is reached once, and Shift+Tab
// walks the same way back.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "tests/link/ui/ScreenFit.h"

#include "app/ui/AboutUnit.h"
#include "app/ui/CustomerUnit.h"
#include "link/ui/SynchronizeUnit.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Panel.h"
#include "reports/ui/ReportGroupsUnit.h"
#include "reports/ui/SaveDialogUnit.h"
#include "setup/ui/StartButtonUnit.h"
#include "setup/ui/SystemEditUnit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <set>

namespace {

void Pump() { PumpFor(30); }

// A radio button of a group whose choice lies on another of its buttons: Tab enters a group at
// its checked button and the arrow keys move within it, as Qt does once the window is active.
bool UncheckedInChosenGroup(QWidget* w)
{
    auto* radio = qobject_cast<QAbstractButton*>(w);
    if (!radio || !radio->autoExclusive() || !radio->isCheckable() || radio->isChecked())
        return false;
    for (QAbstractButton* other : radio->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (other != radio && other->autoExclusive() && other->isChecked())
            return true;
    return false;
}

// What Tab can land on: a shown, enabled control that takes the focus itself.
std::set<QWidget*> Stops(QWidget* top)
{
    std::set<QWidget*> stops;
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->window() == top && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() &&
            w->isEnabled() && !UncheckedInChosenGroup(w))
            stops.insert(w);
    return stops;
}

// `b`, a sibling of `a`, is read after it: not wholly above it, nor to its left in a shared row.
bool ReadAfter(const QRect& a, const QRect& b)
{
    if (b.y() + b.height() <= a.y())
        return false;
    if (a.y() + a.height() <= b.y())
        return true;
    return b.x() >= a.x();
}

// Where the two part, the part holding `b` is read after the part holding `a`: a group's
// controls are read together in the group's place.
bool StepReadsOn(QWidget* a, QWidget* b)
{
    if (a->isAncestorOf(b))
        return true;
    if (b->isAncestorOf(a))
        return false;
    QWidget* partA = a;
    while (!partA->parentWidget()->isAncestorOf(b))
        partA = partA->parentWidget();
    QWidget* partB = b;
    while (partB->parentWidget() != partA->parentWidget())
        partB = partB->parentWidget();
    return ReadAfter(partA->geometry(), partB->geometry());
}

QWidget* Press(QWidget* top, bool forward)
{
    QWidget* at = top->focusWidget() ? top->focusWidget() : top;
    if (forward)
        QTest::keyClick(at, Qt::Key_Tab);
    else
        QTest::keyClick(at, Qt::Key_Backtab, Qt::ShiftModifier);
    return top->focusWidget();
}

QString Names(const std::vector<QWidget*>& ws)
{
    QString all;
    for (QWidget* w : ws)
        all += "\n    " + ScreenFit::Name(w);
    return all;
}

// The faults of the Tab walk of `top`, a window on screen, one line each.
std::vector<std::string> TabFaults(QWidget* top, const QString& what)
{
    std::vector<std::string> faults;
    auto fault = [&](const QString& text) { faults.push_back((what + ": " + text).toStdString()); };
    const std::set<QWidget*> stops = Stops(top);
    if (stops.empty()) {
        fault("no control takes the focus");
        return faults;
    }
    // Tab from wherever the focus is until it comes round again.
    QWidget* start = Press(top, true);
    std::vector<QWidget*> ring{start};
    bool round = false;
    for (size_t i = 0; i <= stops.size() && !round; ++i) {
        QWidget* w = Press(top, true);
        round = w == start;
        if (!round)
            ring.push_back(w);
    }
    if (!round)
        fault("Tab does not come round again:" + Names(ring));
    std::vector<QWidget*> missed;
    for (QWidget* w : stops)
        if (std::count(ring.begin(), ring.end(), w) == 0)
            missed.push_back(w);
    if (!missed.empty())
        fault("Tab never reaches" + Names(missed));
    for (QWidget* w : ring)
        if (!w || !stops.count(w) || std::count(ring.begin(), ring.end(), w) > 1)
            fault("Tab lands on " + (w ? ScreenFit::Name(w) : QString("nothing")) + " more than once or off the controls");
    if (!faults.empty())
        return faults;
    // One step goes back up, where the walk wraps round; it starts after it.
    const size_t n = ring.size();
    std::vector<size_t> back;
    for (size_t i = 0; i < n; ++i)
        if (!StepReadsOn(ring[i], ring[(i + 1) % n]))
            back.push_back(i);
    if (n > 1 && back.size() != 1) {
        for (size_t i : back)
            fault("Tab goes back from " + ScreenFit::Name(ring[i]) + " to " + ScreenFit::Name(ring[(i + 1) % n]));
        if (back.empty())
            fault("Tab never goes back to the top");
        return faults;
    }
    std::vector<QWidget*> order;
    for (size_t i = 0; i < n; ++i)
        order.push_back(ring[(back.empty() ? 0 : back[0] + 1 + i) % n]);
    // Shift+Tab from the first walks the same stops backwards.
    while (top->focusWidget() != order[0])
        Press(top, true);
    for (size_t i = 1; i <= n; ++i) {
        QWidget* expected = order[(n - i) % n];
        QWidget* w = Press(top, false);
        if (w != expected) {
            fault("Shift+Tab goes to " + (w ? ScreenFit::Name(w) : QString("nothing")) + " instead of " +
                  ScreenFit::Name(expected));
            break;
        }
    }
    return faults;
}

// The window at 1024x768 on a system of one POP and one POD on the controller emulator, as a
// technician sees it, so that the Online pages read and the Setup pages show every control.
class TabOrder : public MainWindowOnEmulator {
protected:
    std::vector<std::string> faults;
    std::set<QString> dialogsWalked;

    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        // The About box writes its shortcut beside the program: here, into the test's folder.
        AboutForm->exePath = emu.dir.path() + "/corvane";
        StartOnePopOnePod();
        DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox& box) {
            return box.buttons == MessageButtons::Ok ? int(mrOk) : int(mrCancel);
        });
        answerDialog = [this](QDialog* d) {
            WalkDialog(d);
            return int(QDialog::Rejected);
        };
        ShowAt1024x768();
        form->model().viewType = viewTypeTechnician;
    }

    void WalkDialog(QDialog* d)
    {
        dialogsWalked.insert(d->objectName());
        d->show();
        Pump();
        for (const std::string& f : TabFaults(d, "dialog " + d->objectName()))
            faults.push_back(f);
        d->hide();
    }
};

struct PageCase {
    const char* name;
    std::function<void(TMainForm*)> show;
};

TEST_F(TabOrder, EverySidePageIsReadTopToBottomAndLeftToRight)
{
    // Controls are looked up by name as each step runs: a page is built once its tab or side
    // button has been shown, as a user reaches it.
    auto tab = [](const char* page) {
        return [page](TMainForm* f) {
            QWidget* shown = f->PageControl1->findChild<QWidget*>(page, Qt::FindDirectChildrenOnly);
            if (!shown) // the tab widget keeps its pages in a stack of its own
                shown = f->PageControl1->findChild<QWidget*>(page);
            ASSERT_NE(shown, nullptr) << page;
            f->PageControl1->setCurrentWidget(shown);
        };
    };
    auto button = [](TMainForm* f, const char* name) {
        auto* b = f->findChild<QAbstractButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    auto click = [button](const char* name) {
        return [button, name](TMainForm* f) {
            if (QAbstractButton* b = button(f, name))
                b->click();
        };
    };
    // Each Online page after its data is read, so that its controls are enabled.
    auto online = [button](const char* name) {
        return [button, name](TMainForm* f) {
            if (QAbstractButton* b = button(f, name))
                b->click();
            f->onlinePage().ButtonOnlineReadClick();
        };
    };
    const std::vector<PageCase> pages = {
        {"Reports: Take a Reading", click("ButtonReadings")},
        {"Reports: Reading Setup", click("ButtonReadingSetupPage")},
        {"Reports: Scheduled Readings", click("ButtonViewScheduledReadings")},
        {"Reports: Create a Report", click("ButtonReports")},
        {"Reports: Report Setup", click("ButtonReportsCreateReportAdvanced")},
        {"Reports: Report Setup, Weekly",
         [](TMainForm* f) {
             QComboBox* period = f->reportSetupPage().ComboBoxReportsPrintReport;
             period->setCurrentIndex(period->findText("Weekly"));
             emit period->activated(period->currentIndex());
         }},
        {"Calibration", tab("Calibration")},
        {"Online: System Status", tab("Online")},
        {"Online: System Status read", online("ButtonOnlineSystemStatus")},
        {"Online: Import PODs", online("ButtonOnlineReadFromPODs")},
        {"Online: PLUs", online("ButtonOnlinePLUs")},
        {"Online: Pour Times", online("ButtonOnlinePourTimes")},
        {"Online: Valve Connects", online("ButtonOnlineValveConnects")},
        {"Online: Number of Pours", online("ButtonOnlineNumberOfPours")},
        {"Online: Write to PODs", online("ButtonOnlineWriteToPODs")},
        {"Setup: CCP/System", tab("Setup")},
        {"Setup: Pump Room", click("ButtonSetupPumpRoom")},
        {"Setup: Dispensers", click("ButtonSetupDispensers")},
        {"Setup: Dispensers Solenoids", click("ButtonDispensersSolenoids")},
        {"Setup: Dispensers Cocktails", click("ButtonDispensersCocktails")},
        {"Setup: Dispensers Pour Styles", click("ButtonDispensersPourStyles")},
        {"Setup: Dispensers Button Groups", click("ButtonDispensersButtonGroups")},
        {"Setup: Dispensers PLU", click("ButtonDispensersPLU")},
        {"Setup: Dispensers Brands", click("ButtonDispensersBrands")},
        {"Setup: Cost & Pricing", click("ButtonPricingSetup")},
        {"Setup: Cost", click("ButtonSetupPricingGotoCost")},
        {"Tools", tab("Tools")},
        {"Help", tab("Help")},
    };
    for (const PageCase& page : pages) {
        page.show(form);
        Pump();
        for (const std::string& f : TabFaults(form, page.name))
            faults.push_back(f);
    }
    EXPECT_TRUE(faults.empty()) << ScreenFit::Join(faults);
}

TEST_F(TabOrder, EveryDialogIsReadTopToBottomAndLeftToRight)
{
    // The dialogs as the buttons that open them arrange them.
    const std::vector<PageCase> openers = {
        {"About", [](TMainForm* f) {
             f->PageControl1->setCurrentWidget(f->Help);
             f->findChild<QPushButton*>("ButtonAbout")->click();
         }},
        {"Customer Management", [](TMainForm* f) {
             f->PageControl1->setCurrentWidget(f->Tools);
             f->toolsPage().ButtonCustsomerManagement->click();
         }},
        {"Setup Report Groups", [](TMainForm* f) {
             f->ButtonReportsClick();
             f->createReportPage().BitmapButtonSetupReportGroups->click();
         }},
        {"View Saved Reports", [](TMainForm* f) { f->createReportPage().ButtonReportsCreateReportViewSavedReports->click(); }},
        {"Save Configuration As...", [](TMainForm* f) {
             f->ButtonReportsCreateReportAdvancedClick();
             f->reportSetupPage().ButtonReportsSaveConfiguration->click();
         }},
        {"Copy POP", [](TMainForm* f) {
             f->PageControl1->setCurrentWidget(f->Setup);
             f->setupTab().ButtonSetupPumpRoom->click();
             f->pumpRoomPage().ButtonPumpRoomCopyPOP->click();
         }},
        {"Spoutrix range", [](TMainForm* f) { f->pumpRoomPage().ButtonSpoutrixRange->click(); }},
        {"Copy System", [](TMainForm* f) {
             f->setupTab().ButtonSetupCCPSystem->click();
             f->dispensersPage().ButtonSetupCopySystemClick();
         }},
    };
    for (const PageCase& opener : openers) {
        const size_t before = dialogsWalked.size();
        opener.show(form);
        Pump();
        EXPECT_GT(dialogsWalked.size(), before) << opener.name << " opened no dialog";
    }
    // The wait prompt of a link operation, closed by its own Cancel.
    onPrompt = [this] {
        QTimer::singleShot(0, WaitPromptForm, [this] {
            for (const std::string& f : TabFaults(WaitPromptForm, "dialog WaitPromptForm"))
                faults.push_back(f);
            WaitPromptForm->ButtonCancelClick();
        });
    };
    ShowModalDialog(WaitPromptForm);
    // The rest as they are built; the report forms only lay out printouts and are never shown.
    const std::set<QString> printouts = {"CalibrationWorksheetForm", "POPInfoReportForm", "ReportsForm"};
    for (QDialog* d : form->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d != WaitPromptForm && !dialogsWalked.count(d->objectName()) && !printouts.count(d->objectName()))
            ShowModalDialog(d);
    EXPECT_TRUE(faults.empty()) << ScreenFit::Join(faults);
}

} // namespace
