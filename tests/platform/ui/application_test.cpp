/*
 * Checks that RunGuarded hands back the function's result and turns any escaping exception into an
 * error box and a result of 0.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(RunGuarded, AnEscapingExceptionIsShownAndEndsWithZero)
{
    // With the seam active the boxes are recorded and answered from the queue, one answer for each
    // of the two throwing calls.
    DialogSeam::Activate();
    DialogSeam::QueueAnswer(mrOk);
    DialogSeam::QueueAnswer(mrOk);
    EXPECT_EQ(RunGuarded([]() -> int { throw std::runtime_error("Out of resources"); }), 0);
    EXPECT_EQ(RunGuarded([]() -> int { throw 42; }), 0);
    EXPECT_EQ(RunGuarded([] { return 3; }), 3);
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "Out of resources");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Corvane - Veltrand Software");
    EXPECT_EQ(DialogSeam::Shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(DialogSeam::Shown()[1].text, ""); // not a std::exception: an empty message
    DialogSeam::Deactivate();
}
