/*
 * Checks three start-up helpers through case tables: splitting a version text into a version and a
 * build, expanding %NAME% environment references, and turning the command-line words plus whether
 * a display is present into a start choice.
 */
#include "platform/Startup.h"

#include <QStringList>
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
    // The overwrite flag 1 replaces any value the surrounding environment had, and the unset name
    // must expand to nothing, so a reference is dropped rather than kept.
    setenv("CV_TEST_ROOT", "/srv/jobs", 1);
    unsetenv("CV_TEST_UNSET");
    EXPECT_EQ(ExpandEnvironmentReferences("%CV_TEST_ROOT%/tasks"), "/srv/jobs/tasks");
    EXPECT_EQ(ExpandEnvironmentReferences("a%CV_TEST_UNSET%b"), "ab");
    // A % with no closing % is kept as it stands, as is the lone % after "y" in the next case.
    EXPECT_EQ(ExpandEnvironmentReferences("50%off"), "50%off");
    EXPECT_EQ(ExpandEnvironmentReferences("x%CV_TEST_ROOT%y%z"), "x/srv/jobsy%z");
    EXPECT_EQ(ExpandEnvironmentReferences(""), "");
}

TEST(Startup, CommandLineWordsAndWhatTheyStart)
{
    // Mutable arrays, because argv takes char* and string literals are const; the first word is
    // the program's name and is never returned.
    char a0[] = "corvane", a1[] = "Friday", a2[] = "close";
    char* two[] = {a0, a1, a2};
    EXPECT_EQ(CommandLineWords(3, two), (QStringList{"Friday", "close"}));
    char* none[] = {a0};
    EXPECT_EQ(CommandLineWords(1, none), QStringList());

    struct Case {
        QStringList words;
        bool display;
        StartKind kind;
        const char* name; // the setup name, or the word refused
    };
    // The setup name is the words joined by one space; with no words the display decides between
    // Window and NoDisplay, while --help and --version are chosen without one.
    const Case cases[] = {
        {{"Friday", "close"}, true, StartKind::Unattended, "Friday close"},
        {{}, true, StartKind::Window, ""},
        {{}, false, StartKind::NoDisplay, ""},
        {{"--help"}, false, StartKind::Help, ""},
        {{"--version"}, true, StartKind::Version, ""},
        // An option word never becomes a reading, wherever it stands.
        {{"-h"}, true, StartKind::BadOption, "-h"},
        {{"-v"}, true, StartKind::BadOption, "-v"},
        {{"--bogus"}, true, StartKind::BadOption, "--bogus"},
        {{"-"}, true, StartKind::BadOption, "-"},
        {{"--help", "me"}, true, StartKind::BadOption, "--help"},
        {{"Friday", "-x"}, true, StartKind::BadOption, "-x"},
        {{"Friday", "--"}, true, StartKind::BadOption, "--"},
        // After "--" every word is the name, however it begins.
        {{"--", "-Late"}, true, StartKind::Unattended, "-Late"},
        {{"--", "-Late", "--shift"}, false, StartKind::Unattended, "-Late --shift"},
        {{"--", "--help"}, true, StartKind::Unattended, "--help"},
        {{"--"}, true, StartKind::Window, ""},
        {{"--"}, false, StartKind::NoDisplay, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const StartChoice choice = ChooseStart(c.words, c.display);
        EXPECT_EQ(choice.kind, c.kind);
        // A refused word is reported in badWord and must leave setupName empty.
        if (c.kind == StartKind::BadOption) {
            EXPECT_EQ(choice.badWord, c.name);
            EXPECT_EQ(choice.setupName, "");
        } else {
            EXPECT_EQ(choice.setupName, c.name);
        }
    }
}
