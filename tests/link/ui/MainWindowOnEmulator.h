#pragma once
// The main window of the link and reading tests, on the offscreen platform.
#include "tests/link/EmulatorProcess.h"
#include "tests/link/ui/EventPump.h"
#include "app/ui/MainUnit.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "store/TableRecords.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

// The main window with the program's dialogs, made as the program makes them; the wait prompt
// runs for real, every other dialog answers through the seam.
class MainWindowWithLinkDialogs : public ::testing::Test {
protected:
    TMainForm* form = nullptr;
    int prompts = 0;                           // wait prompts shown
    std::function<void()> onPrompt;            // runs as each wait prompt is shown
    std::function<int(QDialog*)> answerDialog; // every other dialog; rejected when unset

    void SetUp() override
    {
        form = new TMainForm;
        MainForm = form;
        CreateDialogs(form);
        DialogSeam::Activate();
        DialogSeam::SetDialogHandler([this](QDialog* d) {
            if (d == WaitPromptForm) {
                ++prompts;
                if (onPrompt)
                    onPrompt();
                return d->exec();
            }
            return answerDialog ? answerDialog(d) : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        form->gateway().CloseCommLink();
        commandLineRun = false;
        commandLine.clear();
        DialogSeam::Deactivate();
        delete form;
        ForgetDialogs();
        MainForm = nullptr;
    }
};

// The same, with a data folder of its own and COM 3 leading to the controller emulator on a
// pseudo-terminal (COM 4 to a device that does not exist).
class MainWindowOnEmulator : public MainWindowWithLinkDialogs {
protected:
    EmulatorProcess emu;
    QString data; // the window's data folder

    void SetUp() override
    {
        MainWindowWithLinkDialogs::SetUp();
        form->workspace().exeDir = emu.dir.path() + "/";
        data = emu.dir.path() + "/data";
        QDir().mkpath(data);
        form->workspace().dataDir = data;
        // A first show loads the customer the program's ini names, else this default.
        form->workspace().defaultDataDir = data;
        form->tables().RegisterTables();
        QFile ini(form->workspace().iniFileName());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Ports]\r\nCOM3=" + emu.link() + "\r\nCOM4=" + emu.dir.path() + "/none\r\n").toUtf8());
        ini.close();
    }

    void Start(const QString& scenario, const QStringList& args = {}) { ASSERT_TRUE(emu.Start(scenario, args)); }
    // The window on screen at 1024x768. Its first show loads the test's data folder again: the
    // tables set up before it are to be set up again.
    void ShowAt1024x768()
    {
        form->resize(1024, 768);
        form->show();
        QCoreApplication::processEvents();
        form->ActivatePage(form->Reports);
        form->workspace().dataDir = data;
    }
    int Lines(const QString& text) const { return emu.Transcript().count(text); }
    // System "Main Bar" on COM 3, saved: a POP of 4 pumps (node 1) and a POD of 9 buttons on it
    // (node 3), both answering on the emulator; tasks and customers in the test's folder.
    static constexpr const char* kOnePopOnePod = "node 1 pop outputs=4 firstnull=5 delay=96\nnode 3 pod outputs=9 lan=3\n";
    void StartOnePopOnePod()
    {
        SaveOnePopOnePod();
        Start(kOnePopOnePod);
    }
    // The same system saved, the emulator not started yet.
    void SaveOnePopOnePod()
    {
        form->workspace().tasksFolder = emu.dir.path() + "/tasks";
        form->workspace().customersDir = emu.dir.path() + "/customers";
        form->model().numberOfCCPs = 1;
        SystemRecord& sys = form->model().systems[0];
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
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
    }
    // On that system: the four `brands` on the POP's pumps, pour style 1 `style` and button group
    // 1 `group`, and the POD's nine buttons pouring pumps 1 to 4 in turn with that style and group.
    void SaveBrandedButtons(std::initializer_list<const char*> brands, const char* style, const char* group)
    {
        for (const char* name : brands) {
            BrandRecord brand;
            SetRecordText(brand.name, name);
            ASSERT_GT(form->tables().AddBrand(&brand), 0);
            EXPECT_EQ(form->tables().LoadBrandList(), 0);
        }
        PourStyleRecord pourStyle;
        SetRecordText(pourStyle.name, style);
        pourStyle.amounts[0] = 30;
        ASSERT_EQ(form->tables().AddPourStyle(&pourStyle), 1);
        EXPECT_EQ(form->tables().LoadPourStyles(), 0);
        ButtonGroupRecord buttonGroup;
        SetRecordText(buttonGroup.name, group);
        ASSERT_EQ(form->tables().AddButtonGroup(&buttonGroup), 1);
        EXPECT_EQ(form->tables().LoadButtonGroups(), 0);
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
        for (int p = 1; p <= 4; ++p) {
            PumpRecord pump = form->tables().pumps[0][size_t(p) - 1];
            pump.brand = p;
            ASSERT_EQ(form->tables().UpdatePump(0, 0, pump, false), 0);
        }
        for (int b = 1; b <= 9; ++b) {
            ButtonRecord button = form->tables().buttons[2][size_t(b) - 1];
            button.pump = (b - 1) % 4 + 1;
            button.solenoid = b;
            button.pourStyle = 1;
            button.buttonGroup = 1;
            ASSERT_EQ(form->tables().UpdateButton(0, 2, button), 0);
        }
    }
};
