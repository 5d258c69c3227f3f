#include "platform/ui/LazyDialog.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Made once, at the first use, by its maker, with the window as its parent; gone with the window.
TEST(LazyDialog, MadeOnceAtFirstUseAndGoneWithItsWindow)
{
    auto window = std::make_unique<QWidget>();
    const QPointer<QWidget> owner(window.get());
    int made = 0;
    LazyDialog<QDialog> dialog;
    dialog.SetMaker([owner, &made] {
        ++made;
        return owner ? new QDialog(owner) : nullptr;
    });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty());

    QDialog* first = dialog;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), window.get());
    EXPECT_EQ(dialog.get(), first);
    dialog->setObjectName("Asked");
    EXPECT_EQ(made, 1);

    window.reset();
    EXPECT_EQ(dialog.get(), nullptr);
    EXPECT_EQ(made, 1);
}

// A window gone before its dialog was asked for gives none; a pointer or null set directly wins
// over the maker.
TEST(LazyDialog, NoDialogForAWindowGoneAndAnAssignmentWins)
{
    int made = 0;
    LazyDialog<QDialog> dialog;
    {
        auto window = std::make_unique<QWidget>();
        const QPointer<QWidget> owner(window.get());
        dialog.SetMaker([owner, &made] {
            ++made;
            return owner ? new QDialog(owner) : nullptr;
        });
    }
    EXPECT_EQ(dialog.get(), nullptr);

    QDialog own;
    dialog.SetMaker([&made] {
        ++made;
        return nullptr;
    });
    dialog = &own;
    EXPECT_EQ(dialog.get(), &own);
    dialog = nullptr;
    EXPECT_EQ(dialog.get(), nullptr);
    EXPECT_EQ(made, 1);
}
