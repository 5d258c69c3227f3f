#include "platform/Startup.h"

#include <gtest/gtest.h>

TEST(Startup, VersionTexts)
{
    struct Case { const char* file; const char* version; const char* build; };
    const Case cases[] = {
        {"1.7.0.9", "1.7", "9"},
        {"2.0", "2", "0"},
        {"3", "3", "???"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        QString v, b;
        ParseVersionText(c.file, v, b);
        EXPECT_EQ(v, c.version) << c.file;
        EXPECT_EQ(b, c.build) << c.file;
    }
}

TEST(Startup, EnvironmentReferences)
{
    setenv("CV_TEST_ROOT", "/srv/jobs", 1);
    unsetenv("CV_TEST_UNSET");
    EXPECT_EQ(ExpandEnvironmentReferences("%CV_TEST_ROOT%/tasks"), "/srv/jobs/tasks");
    EXPECT_EQ(ExpandEnvironmentReferences("a%CV_TEST_UNSET%b"), "ab");
    EXPECT_EQ(ExpandEnvironmentReferences("50%off"), "50%off");
    EXPECT_EQ(ExpandEnvironmentReferences("x%CV_TEST_ROOT%y%z"), "x/srv/jobsy%z");
    EXPECT_EQ(ExpandEnvironmentReferences(""), "");
}

TEST(Startup, CommandLineTakenWhole)
{
    char a0[] = "corvane", a1[] = "Friday", a2[] = "close";
    char* two[] = {a0, a1, a2};
    EXPECT_EQ(JoinCommandLine(3, two), "Friday close");
    char* none[] = {a0};
    EXPECT_EQ(JoinCommandLine(1, none), "");
}
