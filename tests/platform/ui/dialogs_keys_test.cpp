// The keys after a box or a dialog: the window that opened it is the active window again, with
// the focus on the control that had it, as a window manager would leave it.
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Closes the modal window once it shows, as its user does, by its Escape.
void CloseTheBoxWhenItShows()
{
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            CloseTheBoxWhenItShows();
            return;
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

TEST(DialogKeys, TheOpenerHasTheKeysAgainAfterABoxOrADialog)
{
    struct Case {
        const char* what;
        std::function<void(QWidget* opener)> show;
    } cases[] = {
        {"a message box", [](QWidget*) { ShowMessageBox("Sure?", "Question", MessageButtons::YesNo, MessageIcon::Question); }},
        {"a dialog", [](QWidget* opener) {
             QDialog dialog(opener);
             ShowModalDialog(&dialog);
         }},
        // The second opens before the window system has made the window active again.
        {"a box right after a box", [](QWidget*) {
             ShowMessageBox("First", "One");
             CloseTheBoxWhenItShows();
             ShowMessageBox("Second", "Two");
         }},
    };
    for (const Case& c : cases) {
        QWidget opener;
        auto* layout = new QVBoxLayout(&opener);
        auto* first = new QLineEdit(&opener);
        auto* second = new QLineEdit(&opener);
        layout->addWidget(first);
        layout->addWidget(second);
        opener.show();
        opener.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opener)) << c.what;
        second->setFocus();
        CloseTheBoxWhenItShows();
        c.show(&opener);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeWindow(), &opener) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), second) << c.what;
        if (QWidget* focus = QApplication::focusWidget()) {
            QTest::keyClick(focus, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), first) << c.what << ": Tab goes on from there";
        }
    }
}

} // namespace
