// A box as a user meets it on a 1024x768 screen: whole on the screen with its buttons, a long
// text scrolling inside it, a short one shown as Qt lays it out.
#include "platform/ui/Dialogs.h"
#include "store/TableStore.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The box a start shows when twelve tables of a customer were found cut.
QString TwelveDamagedFiles()
{
    QString text;
    for (const char* table : {"systems.db", "pumps.db", "nullpumps.db", "pops.db", "buttons.db", "recipes.db",
                              "buttongroups.db", "pricelevels.db", "pricestyles.db", "prices.db", "pourstyles.db",
                              "sizes.db"}) {
        TableStore::RepairedFile file;
        file.path = std::string("/home/alice/corvane/customers/The Harbour Bar and Grill/") + table;
        file.keptCopy = file.path + ".damaged-2026-03-05_0400";
        text += (text.isEmpty() ? "" : "\r\n\r\n") + RepairedFileText(file);
    }
    return text;
}

TEST(MessageBoxFit, ALongTextScrollsInsideABoxThatFitsTheScreen)
{
    const QRect screen(0, 0, 1024, 768);
    const struct {
        const char* what;
        QString text;
        bool scrolls;
    } cases[] = {
        {"twelve damaged files", TwelveDamagedFiles(), true},
        {"a line", "The change could not be saved!", false},
    };
    QWidget window;
    window.resize(1024, 740);
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QMessageBox> box =
            NewMessageBox(c.text, "Damaged file repaired!", MessageButtons::Ok, MessageIcon::Warning, &window);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        const QRect frame = box->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.width() << "x" << frame.height() << " at " << frame.x() << ","
                                            << frame.y();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_TRUE(ok);
        const QRect okOnScreen(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        EXPECT_TRUE(screen.contains(okOnScreen)) << "OK at " << okOnScreen.y();

        auto* scroll = box->findChild<QScrollArea*>("ScrollBoxMessageText");
        EXPECT_EQ(scroll != nullptr && scroll->isVisible(), c.scrolls);
        if (scroll) {
            // The whole text is there, down to its last file.
            auto* shown = qobject_cast<QLabel*>(scroll->widget());
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->text(), QString(c.text).replace("\r\n", "\n"));
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            const QPoint lastLine = shown->mapTo(scroll->viewport(), QPoint(0, shown->height() - 1));
            EXPECT_LT(lastLine.y(), scroll->viewport()->height());
        } else {
            EXPECT_TRUE(box->findChild<QLabel*>("qt_msgbox_label")->isVisible());
        }
        box->hide();
    }
}

} // namespace
