#pragma once
// The main window shown at 1024x768 on a data folder of its own, for the Setup tab's tests.
// COM1, COM2 and COM4 name devices that are not there, so that what the systems grid shows
// does not depend on this machine's serial ports.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "platform/ui/Panel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

class SetupWindow : public MainWindowWithLinkDialogs {
protected:
    QTemporaryDir dir;
    std::vector<QDialog*> dialogs; // dialogs other than the wait prompt, in order

    // `com3`: the device of COM3 (a pseudo-terminal or the emulator's link).
    void Open(const QString& com3)
    {
        form->workspace().exeDir = dir.path() + "/";
        form->workspace().defaultDataDir = dir.path() + "/data";
        form->workspace().customersDir = dir.path() + "/customers";
        form->workspace().tasksFolder = dir.path() + "/tasks";
        QFile ini(form->workspace().iniFileName());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[Ports]\r\nCOM1=%1/none1\r\nCOM2=%1/none2\r\nCOM3=%2\r\nCOM4=%1/none4\r\n")
                      .arg(dir.path(), com3)
                      .toUtf8());
        ini.close();
        form->tables().RegisterTables();
        answerDialog = [this](QDialog* d) {
            dialogs.push_back(d);
            return dialogHandler ? dialogHandler(d) : int(QDialog::Rejected);
        };
        form->resize(1024, 768);
        form->show();
        QCoreApplication::processEvents();
    }

    std::function<int(QDialog*)> dialogHandler;

    // The user selects a tab.
    void SelectTab(QWidget* tab) { form->PageControl1->setCurrentWidget(tab); }

    // Runs what the handlers queued.
    static void Pump(int ms = 50) { PumpFor(ms); }

    // The window kept at 1024x768, and every control shown on `panel` inside it, none on another.
    void ExpectPanelFits(QWidget* panel)
    {
        EXPECT_EQ(form->size(), QSize(1024, 768)); // nothing made the window grow
        std::vector<QWidget*> shown;
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                shown.push_back(w);
        for (QWidget* w : shown) {
            EXPECT_TRUE(panel->rect().contains(w->geometry())) << w->objectName().toStdString();
            for (QWidget* other : shown) {
                if (other == w)
                    continue;
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " / " << other->objectName().toStdString();
            }
        }
    }

    std::vector<Panel*> ShownPanels() const
    {
        std::vector<Panel*> shown;
        for (Panel* p : form->Setup->findChildren<Panel*>(Qt::FindDirectChildrenOnly))
            if (!p->isHidden())
                shown.push_back(p);
        return shown;
    }
};
