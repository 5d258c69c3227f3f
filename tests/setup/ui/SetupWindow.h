#pragma once
// The main window at 1024x768 on a data folder of its own, for the Setup tab's tests. Boxes and
// dialogs answer through the seam; COM1, COM2 and COM4 name devices that are not there, so
// what the grid shows does not depend on this machine's serial ports.
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

class SetupWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TMainForm* form = nullptr;
    std::vector<QDialog*> dialogs; // dialogs shown, in order

    // `com3`: the device of COM3 (a pseudo-terminal or the emulator's link).
    void Open(const QString& com3)
    {
        form = new TMainForm;
        MainForm = form;
        form->exeDir = dir.path() + "/";
        form->defaultDataDir = dir.path() + "/data";
        form->customersDir = dir.path() + "/customers";
        form->tasksFolder = dir.path() + "/tasks";
        QFile ini(form->iniFileName());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[Ports]\r\nCOM1=%1/none1\r\nCOM2=%1/none2\r\nCOM3=%2\r\nCOM4=%1/none4\r\n")
                      .arg(dir.path(), com3)
                      .toUtf8());
        ini.close();
        form->RegisterTables();
        DialogSeam::Activate();
        DialogSeam::SetDialogHandler([this](QDialog* d) {
            dialogs.push_back(d);
            return dialogHandler ? dialogHandler(d) : int(QDialog::Rejected);
        });
        form->resize(1024, 768);
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (form) {
            form->CloseCommLink();
            delete form;
        }
        MainForm = nullptr;
        DialogSeam::Deactivate();
    }

    std::function<int(QDialog*)> dialogHandler;

    // The user selects a tab.
    void SelectTab(QWidget* tab) { form->PageControl1->setCurrentWidget(tab); }

    // Runs what the handlers queued.
    static void Pump(int ms = 50)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
