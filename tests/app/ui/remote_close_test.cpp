#include "app/ui/MainUnit.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(RemoteClose, WaitsForTheModalOperationThenClosesAndAnswers)
{
    auto* form = new TMainForm; // the model is far too big for the stack
    form->show();
    int answers = 0;
    {
        ModalOperation reading(form);
        form->RemoteClose([&] { ++answers; });
        QTest::qWait(400);
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 3000));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->remoteClose);

    // A second request after the close is answered at once.
    form->RemoteClose([&] { ++answers; });
    EXPECT_EQ(answers, 2);
    delete form;
}

TEST(RemoteClose, ModelIsZeroedAndShowsTheSetupCopy)
{
    auto* form = new TMainForm;
    EXPECT_EQ(form->activeSystems, form->systems);
    EXPECT_TRUE(form->offlineMode);
    EXPECT_EQ(form->selectedPop, -1);
    EXPECT_EQ(form->selectedPod, -1);
    EXPECT_EQ(form->systemSwitchChar, 9);
    EXPECT_EQ(form->windowTitle(), "Veltrand Software");
    EXPECT_EQ(form->PageControl1->count(), 6);
    delete form;
}
