// Every tab, side page and dialog as a user meets it on a 1024x768 screen. The walk finds what
// to show by itself (tabs, panels, the dialogs of the window), so pages added later are covered.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "tests/link/ui/ScreenFit.h"
#include "tests/reports/ReadingFileGen.h"

#include "app/ui/AboutUnit.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DesktopOpen.h"
#include "reports/ui/ReportGroupsUnit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/WindowFit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <set>

namespace {

// Rounds as well as time: on a loaded machine 30 ms can end before a chain of deferred layouts
// (a column fit, then the scroll bar it brings) has run, and the check would see a page half laid out.
void Pump()
{
    QElapsedTimer t;
    t.start();
    for (int round = 0; round < 10 || t.elapsed() < 30; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The answer that changes nothing: No or Cancel where the box has it.
int SafeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return mrOk;
    case MessageButtons::YesNo: return mrNo;
    default: return mrCancel;
    }
}

// Buttons that end the dialog they stand on: the walk leaves a dialog by Escape instead, so
// that nothing it holds is saved, copied or deleted.
bool EndsItsDialog(const QPushButton* b)
{
    static const QStringList endings{"OK", "Ok", "Cancel", "Close", "Done", "Continue", "Continue >>", "Save",
                                     "Select", "Copy", "Assign", "Delete Node", "Ignore and continue",
                                     "Go To Setup"};
    return endings.contains(b->text());
}

// The window with every dialog, on a system of one POP and one POD on the controller emulator,
// so that the Online pages show too. Boxes take their safe answer; every dialog is looked at
// and closed.
class Screens : public MainWindowOnEmulator {
protected:
    std::vector<std::string> faults;
    std::set<QDialog*> dialogsChecked;
    std::set<QString> boxesChecked;
    std::set<QPushButton*> pressed;
    std::set<QString> opened; // the dialogs the walk opened, by name (Qt's own by class)
    QString view; // the view type walked, when not the first
    QString via = "shown by the page"; // the button being pressed, for the faults' context
    QString lastPress;                 // the button pressed last
    QSize screen{1024, 768};
    QString shots = qEnvironmentVariable("CORVANE_SCREENSHOTS");

    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        // The About box writes its shortcut beside the program: here, into the test's folder.
        AboutForm->exePath = emu.dir.path() + "/corvane";
        SaveOnePopOnePod();
        SaveLongNames();
        // One stored reading and one reading setup, so that what works on them has one.
        readinggen::Reading reading;
        reading.readingTime = EncodeDate(2026, 3, 5) + EncodeTime(4, 0, 0, 0);
        reading.setupName = "Standard manual reset";
        reading.records.push_back(readinggen::Brand(0, 2, 0, "House Vodka", "Vodka", 12, 5.5f, 30, 0.02f));
        readinggen::Write(data, reading);
        for (const char* starter : {"Standard manual reset.red", "Standard.rep"})
            ASSERT_TRUE(QFile::copy(QString(CORVANE_BINARY_DIR "/") + starter, data + "/" + starter)) << starter;
        Start(kOnePopOnePod);
        DialogSeam::SetBoxHandler([this](const DialogSeam::ShownBox& box) {
            CheckBox(box);
            return SafeAnswer(box.buttons);
        });
        SetDesktopOpenHandler([](const QUrl&) { return true; });
        answerDialog = [this](QDialog* d) {
            opened.insert(d->objectName().isEmpty() ? QString(d->metaObject()->className()) : d->objectName());
            CheckDialog(d, via);
            return int(QDialog::Rejected);
        };
    }
    // Names as long as a bar gives them: brands on the POP's pumps and the POD's buttons, a pour
    // style, a button group and, on the last button, a cocktail of the four brands.
    void SaveLongNames()
    {
        SaveBrandedButtons({"TANQUERAY GIN", "JOHNNIE WALKER BLACK", "JOSE CUERVO GOLD", "BACARDI SUPERIOR"},
                           "SHOT POUR", "PREMIUM SPIRITS");
        RecipeRecord mix{};
        SetRecordText(mix.name, "LONG ISLAND ICED TEA");
        for (int i = 0; i < 4; ++i) {
            mix.ingredientButtons[i] = i + 1;
            mix.amounts[i][0] = 15;
        }
        ASSERT_EQ(form->tables().AddRecipe(0, 2, &mix), 1);
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
        ButtonRecord cocktail = form->tables().buttons[2][8];
        cocktail.pump = 0;
        cocktail.solenoid = 0;
        cocktail.pourStyle = -1;
        cocktail.recipe = 1;
        ASSERT_EQ(form->tables().UpdateButton(0, 2, cocktail), 0);
    }

    void TearDown() override
    {
        SetDesktopOpenHandler(nullptr);
        MainWindowOnEmulator::TearDown();
    }

    void Shoot(QWidget* w, const QString& what)
    {
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        QString name = QString("%1x%2 %3.png").arg(screen.width()).arg(screen.height()).arg(what);
        name.replace('/', '-');
        w->grab().save(shots + "/" + name);
    }

    void Check(QWidget* top, const QString& what)
    {
        Pump();
        for (const std::string& f : ScreenFit::Faults(top, screen))
            faults.push_back(what.toStdString() + ": " + f);
        // A page may scroll down, never sideways: what lies to the right is missed.
        if (top == form) {
            auto* pages = form->findChild<QScrollArea*>("ScrollBoxPages");
            if (!pages)
                faults.push_back(what.toStdString() + ": the pages' scroll area is missing");
            else if (int range = pages->horizontalScrollBar()->maximum(); range > 0)
                faults.push_back(QString("%1: scrolls sideways by %2 px").arg(what).arg(range).toStdString());
        }
        if (top == form)
            if (auto* pages = form->findChild<QScrollArea*>("ScrollBoxPages"))
                if (int range = pages->verticalScrollBar()->maximum(); range > 0)
                    faults.push_back(
                        QString("%1: needs a vertical scroll of %2 px").arg(what).arg(range).toStdString());
        Shoot(top, what);
    }

    // Only where the dialog lies: it may have grown or moved by what was pressed.
    void CheckPlace(QDialog* d, const QString& what)
    {
        if (!d->isVisible())
            return;
        const QRect frame = d->frameGeometry();
        if (!QRect(QPoint(0, 0), screen).contains(frame))
            faults.push_back(QString("%1: at %2,%3 (%4x%5) it reaches past the screen")
                                 .arg(what).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                 .toStdString());
    }

    // Each time it is shown: a dialog that serves several buttons is filled by each.
    void CheckDialog(QDialog* d, const QString& how)
    {
        dialogsChecked.insert(d);
        // Where the program put it: a dialog is placed inside the screen of its parent.
        d->show();
        Pump();
        const QString what = "dialog " + d->objectName() + " (" + how + ")";
        Check(d, what);
        // Qt's own dialogs (files, printing) run their inner dialogs past the seam.
        if (!QString(d->metaObject()->className()).startsWith('Q'))
            PressButtons(d, what, [this, d, what] {
                CheckPlace(d, what + " after " + lastPress);
                d->show();
                Pump();
            });
        d->hide();
    }

    // A box as the user would see it, once for each text.
    void CheckBox(const DialogSeam::ShownBox& box)
    {
        if (!boxesChecked.insert(box.caption + "\n" + box.text).second)
            return;
        const std::unique_ptr<QMessageBox> shown = NewMessageBox(box.text, box.caption, box.buttons, box.icon, form);
        shown->move(0, 0);
        shown->show();
        Check(shown.get(), "box \"" + box.caption + "\" (" + via + ")");
        shown->hide();
    }

    // Presses every enabled button of `root` that a user can reach and has not been pressed yet;
    // what opens is looked at by the seam's handlers. `reach` brings `root` back on screen, as
    // a button may lead elsewhere.
    void PressButtons(QWidget* root, const QString& where, const std::function<void()>& reach)
    {
        const bool dialog = qobject_cast<QDialog*>(root) != nullptr;
        std::vector<QPointer<QPushButton>> buttons;
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (!qobject_cast<ColorButton*>(b) && !pressed.count(b) && !(dialog && EndsItsDialog(b)))
                buttons.emplace_back(b);
        for (const QPointer<QPushButton>& b : buttons) {
            reach();
            if (!b || !b->isVisible() || !b->isEnabled() || pressed.count(b))
                continue;
            pressed.insert(b);
            const QString before = via;
            via = where + " \"" + b->text() + "\"";
            b->click();
            Pump();
            lastPress = via;
            via = before;
        }
        reach();
    }

    // The window on a screen of `size` as the program's start sizes it there: what the screen
    // holds less a window manager's frame.
    void ShowWindow(QSize size)
    {
        screen = size;
        form->show();
        Pump();
        form->resize(FittedSize(QSize(4000, 4000), QRect(QPoint(0, 0), size), LikelyWindowFrame()));
        form->move(0, 0);
        Pump();
        form->workspace().dataDir = data;
    }

    // What a page shows: its panels, by the name every panel of the window has.
    static std::set<QWidget*> ShownPanels(QWidget* tab)
    {
        std::set<QWidget*> shown;
        for (QWidget* w : tab->findChildren<QWidget*>())
            if (w->objectName().startsWith("Panel") && w->isVisible())
                shown.insert(w);
        return shown;
    }

    // One state of tab `t`, reached from the tab by clicking the side buttons of `path`: it is
    // checked, its buttons pressed, and each side button not clicked yet leads to a state of
    // its own (a side button may show further side buttons, as a toggle does).
    void Visit(int t, const QString& name, const std::vector<QPointer<ColorButton>>& path,
               std::set<ColorButton*>& clicked, std::set<QWidget*>& seen)
    {
        QTabWidget* tabs = form->PageControl1;
        QWidget* tab = tabs->widget(t);
        Check(form, name);
        const std::set<QWidget*> state = ShownPanels(tab);
        seen.insert(state.begin(), state.end());
        // Back to this state after a button led elsewhere; a toggle is not clicked again
        // while what it opened still shows.
        auto reach = [&, t, tab] {
            tabs->setCurrentIndex(t);
            Pump();
            if (ShownPanels(tab) == state)
                return;
            for (const QPointer<ColorButton>& b : path)
                if (b && b->isVisible()) {
                    b->click();
                    Pump();
                }
        };
        PressButtons(tab, name, reach);
        for (ColorButton* b : tab->findChildren<ColorButton*>()) {
            if (clicked.count(b))
                continue;
            reach();
            if (!b->isVisible() || !b->isEnabled())
                continue;
            clicked.insert(b);
            b->click();
            Pump();
            if (tabs->currentWidget() != tab)
                continue;
            std::vector<QPointer<ColorButton>> next = path;
            next.emplace_back(b);
            Visit(t, view + tabs->tabText(t) + " " + b->text(), next, clicked, seen);
        }
    }

    // Every tab; on each, every side button a user can click, then every side page not reached.
    void WalkPages()
    {
        QTabWidget* tabs = form->PageControl1;
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            Pump();
            QWidget* tab = tabs->widget(t);
            const QString name = view + tabs->tabText(t);
            std::set<ColorButton*> clicked;
            std::set<QWidget*> seen;
            Visit(t, name, {}, clicked, seen);
            for (Panel* p : tab->findChildren<Panel*>()) {
                tabs->setCurrentIndex(t);
                if (seen.count(p)) {
                    if (p->parentWidget() == tab)
                        panelsReached.insert(p->objectName());
                    continue;
                }
                form->ShowSidePanel(p);
                Pump();
                if (!p->isVisible())
                    continue;
                if (p->parentWidget() == tab)
                    panelsReached.insert(p->objectName());
                Check(form, name + " " + p->objectName());
                PressButtons(p, name + " " + p->objectName(), [&] {
                    tabs->setCurrentIndex(t);
                    form->ShowSidePanel(p);
                    Pump();
                });
            }
        }
    }

    std::set<QString> panelsReached; // the tabs' side panels the walk showed, each at least once

    // Each view type shows pages and buttons of its own.
    void WalkPagesInEveryView()
    {
        QComboBox* types = form->toolsPage().ComboBoxViewType;
        for (int v = 0; v < types->count(); ++v) {
            types->setCurrentIndex(v);
            emit types->activated(v);
            view = v == 0 ? QString() : types->itemText(v) + " view: ";
            WalkPages();
        }
        types->setCurrentIndex(0);
        emit types->activated(0);
        view.clear();
    }

    // The node editor opens from a double click on a node's row, for a node there is and for
    // an empty slot.
    void OpenNodeEditors()
    {
        form->PageControl1->setCurrentWidget(form->Setup);
        const std::pair<ColorButton*, Grid*> pages[] = {
            {form->setupTab().ButtonSetupPumpRoom, form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes},
            {form->setupTab().ButtonSetupDispensers, form->dispensersPage().AdvStringGridSetupDispensersNodes}};
        for (auto [side, grid] : pages) {
            side->click();
            Pump();
            for (int row : {0, 2, 5}) {
                via = side->text() + " node row " + QString::number(row + 1);
                ASSERT_TRUE(grid->onDblClickCell);
                grid->onDblClickCell(1, row);
                Pump();
            }
        }
        via = "shown by the page";
    }

    void WalkDialogs()
    {
        const std::set<QDialog*> seen = dialogsChecked;
        for (QDialog* d : form->findChildren<QDialog*>())
            if (!seen.count(d))
                CheckDialog(d, "as built");
    }
};

TEST_F(Screens, EveryPageAndDialogFitsA1024x768Screen)
{
    ShowWindow({1024, 768});
    WalkPagesInEveryView();
    // A page that is no longer built, or no longer reached from its tab, must not drop out of
    // the walk unseen.
    const std::set<QString> everyPanel = {
        "PanelSchedule", "PanelTakeReading", "PanelCreateReport", "PanelAdvancedReportSetup",
        "PanelAdvancedReadingSetup", "PanelCalibrateSimple", "PanelOnlineSystemStatus", "PanelOnlineReadFromPODs",
        "PanelDatabaseError", "PanelOnlinePLUs", "PanelOnlinePourTimes", "PanelOnlineValveConnects",
        "PanelOnlineNumberOfPours", "PanelOnlineWriteToPODs", "PanelSetupCCPSystem", "PanelSetupPumpRoom",
        "PanelSetupDispensers", "PanelSetupPricing", "PanelSetupCost"};
    EXPECT_EQ(panelsReached, everyPanel);
    OpenNodeEditors();
    WalkDialogs();
    // What the Online tab shows after a status read failed: its navigation buttons disabled.
    form->PageControl1->setCurrentWidget(form->Online);
    Pump();
    form->onlinePage().DisableOnlineControls();
    Check(form, "Online after a failed status read");
    EXPECT_TRUE(faults.empty()) << ScreenFit::Join(faults);
    // What only a button opens, a dialog's button among them: the walk reached them.
    for (const char* name : {"ReportPreviewWindow", "QPrintDialog", "SelectRangeForm", "SaveDialogForm",
                             "SelectNodesForm", "SynchronizeForm", "SystemEditForm", "StartButtonForm",
                             "CustomerAddCopyForm", "ChooseDirectoryDialog", "ExportDialog", "AboutForm", "CopySystemForm"})
        EXPECT_TRUE(opened.count(name)) << name << " was not opened by any button";
}

TEST_F(Screens, ScreenshotsAt1280x800WhenAsked)
{
    if (shots.isEmpty())
        GTEST_SKIP() << "CORVANE_SCREENSHOTS names no folder";
    ShowWindow({1280, 800});
    WalkPages();
    OpenNodeEditors();
    WalkDialogs();
}

} // namespace

namespace {
TEST_F(Screens, TheReportGroupsEditorOpensFromCreateAReport)
{
    ShowWindow({1024, 768});
    form->ButtonReportsClick();
    ASSERT_TRUE(form->createReportPage().BitmapButtonSetupReportGroups->isVisible());
    form->createReportPage().BitmapButtonSetupReportGroups->click();
    EXPECT_EQ(dialogsChecked.count(ReportGroupsForm), 1u);
    EXPECT_TRUE(faults.empty()) << ScreenFit::Join(faults);
}

// Choosing Weekly or Monthly shows the "on" row in a place kept for it: no button moves.
TEST_F(Screens, ChoosingAWeeklyReportMovesNoButton)
{
    ShowWindow({1024, 768});
    form->ButtonReportsCreateReportAdvancedClick();
    Pump();
    auto places = [this] {
        std::vector<QPoint> at;
        for (QPushButton* b : form->reportSetupPage().PanelAdvancedReportSetup->findChildren<QPushButton*>())
            at.push_back(b->mapTo(form, QPoint(0, 0)));
        return at;
    };
    const std::vector<QPoint> before = places();
    QComboBox* period = form->reportSetupPage().ComboBoxReportsPrintReport;
    period->setCurrentIndex(period->findText("Weekly"));
    emit period->activated(period->currentIndex());
    Pump();
    ASSERT_TRUE(form->reportSetupPage().ComboBoxReportsAdvancedOn->isVisible());
    EXPECT_EQ(places(), before);
}
} // namespace

namespace {
// The Dispensers page's tallest and widest state, which the walk reaches one toggle at a time:
// the system details and the POD details open together, for a technician (Copy System shows).
TEST_F(Screens, DispensersWithBothDetailsOpenFitsA1024x768Screen)
{
    ShowWindow({1024, 768});
    form->toolsPage().ComboBoxViewType->setCurrentIndex(form->toolsPage().ComboBoxViewType->findText("Technician"));
    form->toolsPage().ComboBoxViewTypeChange();
    form->PageControl1->setCurrentWidget(form->Setup);
    form->setupTab().ButtonSetupDispensers->click();
    Pump();
    form->dispensersPage().ColorButtonDispensersSystem->click();
    form->dispensersPage().ColorButtonDispensersPOD->click();
    Pump();
    ASSERT_TRUE(form->dispensersPage().PanelDispensersSystemPullDown->isVisible());
    ASSERT_TRUE(form->dispensersPage().PanelDispensersPODPullDown->isVisible());
    ASSERT_TRUE(form->dispensersPage().ButtonSetupCopySystem->isVisible());
    Check(form, "Setup Dispensers with both details");
    EXPECT_TRUE(faults.empty()) << ScreenFit::Join(faults);
}
} // namespace
