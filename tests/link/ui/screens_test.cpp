// Every tab, side page and dialog as a user meets it on a 1024x768 screen. The walk finds what
// to show by itself (tabs, panels, the dialogs of the window), so pages added later are covered.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "tests/link/ui/ScreenFit.h"

#include "platform/ui/ColorButton.h"
#include "reports/ui/ReportGroupsUnit.h"
#include "platform/ui/Panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <set>

namespace {

void Pump() { PumpFor(30); }

// The window with every dialog, on a system of one POP and one POD on the controller emulator,
// so that the Online pages show too. Boxes take their safe answer; every dialog is looked at
// and closed.
class Screens : public MainWindowOnEmulator {
protected:
    std::vector<std::string> faults;
    std::set<QDialog*> dialogsChecked;
    QSize screen{1024, 768};
    QString shots = qEnvironmentVariable("CORVANE_SCREENSHOTS");

    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        CreateDialogs(form);
        form->tasksFolder = emu.dir.path() + "/tasks";
        form->customersDir = emu.dir.path() + "/customers";
        form->numberOfCCPs = 1;
        SystemRecord& sys = form->systems[0];
        std::strcpy(sys.name, "Main Bar");
        sys.comPort = 3;
        sys.baudRate = 2400;
        sys.nodeSlots[0].type = kNodePop;
        sys.nodeSlots[2].type = kNodePod;
        sys.nodeSlots[kControllerIndex].type = kNodeController;
        std::strcpy(sys.nodes[0].name, "Pump Room Left Wall");
        std::strcpy(sys.nodes[2].name, "Main Bar Well Station");
        sys.nodes[0].outputCount = 4;
        sys.nodes[0].firstNullPump = 5;
        sys.nodes[2].outputCount = 9;
        sys.nodes[2].connectedPop = 1;
        ASSERT_EQ(form->SaveSystems(), 0);
        ASSERT_EQ(form->SaveNodeStatus(0), 0);
        Start("node 1 pop outputs=4 firstnull=5 delay=96\nnode 3 pod outputs=9 lan=3\n");
        DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox& box) {
            return box.buttons == MessageButtons::Ok ? int(mrOk) : int(mrCancel);
        });
        answerDialog = [this](QDialog* d) {
            CheckDialog(d, "shown by the page");
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        MainWindowOnEmulator::TearDown();
        ForgetDialogs();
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
        Shoot(top, what);
    }

    void CheckDialog(QDialog* d, const QString& how)
    {
        if (!dialogsChecked.insert(d).second)
            return;
        d->move(0, 0);
        d->show();
        Pump();
        Check(d, "dialog " + d->objectName() + " (" + how + ")");
        d->hide();
    }

    // The window on a screen of `size`, its frame included.
    void ShowWindow(QSize size)
    {
        screen = size;
        form->show();
        Pump();
        const QSize frame = form->frameGeometry().size() - form->geometry().size();
        form->resize(size - frame);
        form->move(0, 0);
        Pump();
        form->dataDir = data;
    }

    // Every tab; on each, every side button a user can click, then every side page not reached.
    void WalkPages()
    {
        QTabWidget* tabs = form->PageControl1;
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            Pump();
            QWidget* tab = tabs->widget(t);
            const QString name = tabs->tabText(t);
            Check(form, name);
            std::set<Panel*> seen;
            auto shownPanels = [&] {
                for (Panel* p : tab->findChildren<Panel*>())
                    if (p->isVisible())
                        seen.insert(p);
            };
            shownPanels();
            for (ColorButton* b : tab->findChildren<ColorButton*>()) {
                if (!b->isVisible() || !b->isEnabled() || tabs->currentWidget() != tab)
                    continue;
                b->click();
                Pump();
                shownPanels();
                Check(form, name + " " + b->text());
            }
            for (Panel* p : tab->findChildren<Panel*>()) {
                if (seen.count(p) || tabs->currentWidget() != tab)
                    continue;
                form->ShowSidePanel(p);
                Pump();
                if (p->isVisible())
                    Check(form, name + " " + p->objectName());
            }
        }
    }

    void WalkDialogs()
    {
        for (QDialog* d : form->findChildren<QDialog*>())
            CheckDialog(d, "as built");
    }
};

TEST_F(Screens, EveryPageAndDialogFitsA1024x768Screen)
{
    ShowWindow({1024, 768});
    WalkPages();
    WalkDialogs();
    EXPECT_TRUE(faults.empty()) << ScreenFit::Join(faults);
}

TEST_F(Screens, ScreenshotsAt1280x800WhenAsked)
{
    if (shots.isEmpty())
        GTEST_SKIP() << "CORVANE_SCREENSHOTS names no folder";
    ShowWindow({1280, 800});
    WalkPages();
    WalkDialogs();
}

} // namespace

namespace {
TEST_F(Screens, TheReportGroupsEditorOpensFromCreateAReport)
{
    ShowWindow({1024, 768});
    form->ButtonReportsClick();
    ASSERT_TRUE(form->BitmapButtonSetupReportGroups->isVisible());
    form->BitmapButtonSetupReportGroups->click();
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
        for (QPushButton* b : form->PanelAdvancedReportSetup->findChildren<QPushButton*>())
            at.push_back(b->mapTo(form, QPoint(0, 0)));
        return at;
    };
    const std::vector<QPoint> before = places();
    QComboBox* period = form->ComboBoxReportsPrintReport;
    period->setCurrentIndex(period->findText("Weekly"));
    emit period->activated(period->currentIndex());
    Pump();
    ASSERT_TRUE(form->ComboBoxReportsAdvancedOn->isVisible());
    EXPECT_EQ(places(), before);
}
} // namespace
