/*
 * Tests the About window, its picture and shortcut, and the Help page's two buttons. The picture
 * tests decode the JPEG beside the program and check that damaged or foreign bytes give a null
 * image and an empty pixmap. The AboutWindow fixture gives the form an executable path in a
 * temporary folder and records desktop-open requests, so showing the form or clicking the link
 * writes a .url file there and opens no browser. The Help tests swap the global AboutForm, route
 * dialogs through DialogSeam and restore both; they cover the guide opened outside, in the
 * program's own viewer, or missing.
 */
#include "app/ui/AboutUnit.h"
#include "app/ui/MainUnit.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/JpegImage.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Gives an empty array for a file that is missing or unreadable, so comparisons against expected
// bytes fail instead of throwing.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The picture the build draws: the program's own JPEG, beside the executable.
QByteArray BuiltPicture()
{
    return ReadFile(QString(CORVANE_BINARY_DIR) + "/" + kAboutPictureFileName);
}

// Decodes the real built picture and samples two pixels to show the colours came through, not just
// the size.
TEST(AboutPicture, TheBuiltPictureDecodesWithItsColours)
{
    const QByteArray bytes = BuiltPicture();
    ASSERT_FALSE(bytes.isEmpty());
    const QImage image = DecodeJpeg(bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(160, 160));
    // The ground is dark blue at the top, the glass amber near its foot.
    const QColor ground = image.pixelColor(4, 4);
    // Top-left corner: blue must exceed red by more than 40 for the dark blue ground.
    EXPECT_GT(ground.blue(), ground.red() + 40);
    const QColor amber = image.pixelColor(80, 120);
    // Near the bottom centre, red must exceed blue by more than 80 for the amber glass.
    EXPECT_GT(amber.red(), amber.blue() + 80);
}

TEST(AboutPicture, DamagedOrForeignBytesGiveNoPicture)
{
    const QByteArray good = BuiltPicture();
    // At least 200 bytes are needed so the garbling loop below stays inside the buffer.
    ASSERT_GT(good.size(), 200);
    QByteArray garbledHeader = good;
    // Overwrites bytes 20 to 199, where the JPEG tables sit, with a descending pattern, keeping
    // the start marker intact.
    for (int i = 20; i < 200; ++i)
        garbledHeader[i] = char(0xFF - i);
    // Each case must give a null image; the name is streamed into the failure message to tell them
    // apart.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("GIF89a not a jpeg at all")},
        {"start marker only", QByteArray("\xFF\xD8", 2)},
        {"cut after the header", good.left(good.size() / 3)},
        {"garbled tables", garbledHeader},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_TRUE(DecodeJpeg(bytes).isNull()) << name;
}

TEST(AboutPicture, MissingOrCorruptFileLeavesTheWindowWithoutPicture)
{
    // A fresh temporary folder gives a path certain to hold no none.jpg.
    QTemporaryDir temp;
    TAboutForm form;
    form.LoadPicture(QString(CORVANE_BINARY_DIR) + "/" + kAboutPictureFileName);
    // The real picture loads first, so the later null pixmaps show that a failed load clears the
    // previous picture.
    EXPECT_FALSE(form.Image1->pixmap().isNull());

    form.LoadPicture(temp.path() + "/none.jpg");
    EXPECT_TRUE(form.Image1->pixmap().isNull());

    QFile bad(temp.path() + "/bad.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Only the first 300 bytes: a JPEG with a valid start that ends early.
    bad.write(BuiltPicture().left(300));
    bad.close();
    form.LoadPicture(bad.fileName());
    EXPECT_TRUE(form.Image1->pixmap().isNull());
}

TEST(AboutShortcut, PathReplacesOnlyTheFileNamesExtension)
{
    // Only the part after the last dot of the file name is replaced; dots in folder names and
    // earlier dots in the name stay, and a name with no dot gets .url appended.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/opt/corvane/corvane", "/opt/corvane/corvane.url"},
        {"/opt/corvane.d/corvane", "/opt/corvane.d/corvane.url"},
        {"/opt/bin/corvane.exe", "/opt/bin/corvane.url"},
        {"/opt/bin/corvane.old.bin", "/opt/bin/corvane.old.url"},
    };
    for (const auto& [exe, url] : cases)
        EXPECT_EQ(InternetShortcutPath(exe), url) << exe.toStdString();
}

class AboutWindow : public ::testing::Test {
protected:
    // Each test gets its own form and temporary folder; the open handler reports success so the
    // form behaves as if the browser opened.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        form = std::make_unique<TAboutForm>();
        // The shortcut goes beside this path, so it lands in the temporary folder as corvane.url.
        form->exePath = temp.path() + "/corvane";
        SetDesktopOpenHandler([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Clears the handler so later tests open URLs through the normal path again.
    void TearDown() override { SetDesktopOpenHandler({}); }
    QString ShortcutFile() const { return temp.path() + "/corvane.url"; }

    QTemporaryDir temp;
    std::unique_ptr<TAboutForm> form;
    std::vector<QUrl> opened;
};

TEST_F(AboutWindow, ShowFillsTheVersionAndWritesTheShortcut)
{
    form->fileVersion = "1.7.0.9";
    form->FormShow();
    EXPECT_EQ(form->VersionStaticText->text(), "Version 1.7.0.9");
    // The shortcut is INI-style text with CRLF line ends, holding only the section header and the
    // URL.
    EXPECT_EQ(ReadFile(ShortcutFile()),
              QByteArray("[InternetShortcut]\r\nURL=") + kCorvaneWebsiteUrl + "\r\n");
    // The title and heading use the registered sign, U+00AE, written as UTF-8.
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("About Corvane\u00ae"));
    EXPECT_EQ(form->TitleStaticText->text(), QString::fromUtf8("Corvane\u00ae Software")) << "no other platform named";
}

TEST_F(AboutWindow, WithoutVersionTheLineIsEmptyAndTheShortcutStillWritten)
{
    // Stale text shows that an empty version clears the line rather than leaving the old text.
    form->VersionStaticText->setText("stale");
    form->fileVersion.clear();
    form->FormShow();
    EXPECT_TRUE(form->VersionStaticText->text().isEmpty());
    EXPECT_TRUE(QFile::exists(ShortcutFile()));
}

TEST_F(AboutWindow, EachLinkClickRewritesTheSameShortcutAndOpensTheSite)
{
    // A key of the user's own in the shortcut file is kept.
    QFile f(ShortcutFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[InternetShortcut]\r\nURL=http://old.example/\r\nIconIndex=0\r\n");
    f.close();
    // Rewriting replaces only the URL key; IconIndex must survive in place.
    const QByteArray expected = QByteArray("[InternetShortcut]\r\nURL=") + kCorvaneWebsiteUrl + "\r\nIconIndex=0\r\n";

    form->LabelWebsiteURLClick();
    EXPECT_EQ(ReadFile(ShortcutFile()), expected);
    // Removing the file shows that a click also makes the shortcut from nothing.
    QFile::remove(ShortcutFile());
    form->LabelWebsiteURLClick();
    EXPECT_EQ(ReadFile(ShortcutFile()), QByteArray("[InternetShortcut]\r\nURL=") + kCorvaneWebsiteUrl + "\r\n");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(kCorvaneWebsiteUrl));
    // Both clicks open the site, whether or not a shortcut existed beforehand.
    EXPECT_EQ(opened[1].scheme(), "https");
}

TEST_F(AboutWindow, AnUnwritableShortcutIsSaidInTheWindowAndTheSiteStillOpens)
{
    // A folder that does not exist makes writing the shortcut fail.
    form->exePath = temp.path() + "/no such folder/corvane";
    form->FormShow();
    EXPECT_FALSE(form->LabelShortcutNotWritten->isHidden());
    EXPECT_TRUE(form->LabelShortcutNotWritten->text().contains(temp.path() + "/no such folder/corvane.url"));
    form->LabelWebsiteURLClick();
    EXPECT_EQ(opened.size(), 1u);
    // Opening the site does not hide the warning, since the shortcut is still unwritten.
    EXPECT_FALSE(form->LabelShortcutNotWritten->isHidden());

    // Written the next time: the line goes.
    form->exePath = temp.path() + "/corvane";
    // Showing again with a writable path clears the warning once the file is written.
    form->FormShow();
    EXPECT_TRUE(form->LabelShortcutNotWritten->isHidden());
    EXPECT_TRUE(QFile::exists(ShortcutFile()));
}

TEST(HelpButtons, AboutShowsTheWindowModallyAndHelpOpensThePageBesideTheProgram)
{
    auto main = std::make_unique<TMainForm>();
    // The trailing slash matters: the help page path is built by appending the file name.
    main->workspace().exeDir = "/opt/corvane/";
    TAboutForm about(main.get());
    // AboutForm is a global the About button uses; it is pointed at the local form and restored
    // before the checks so a failed check cannot leave it dangling.
    TAboutForm* saved = AboutForm;
    AboutForm = &about;
    std::vector<QUrl> opened;
    SetDesktopOpenHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // With the seam active, exec of any dialog goes to the handler, which records it and answers
    // Accepted without showing anything.
    DialogSeam::Activate();
    QDialog* shown = nullptr;
    DialogSeam::SetDialogHandler([&](QDialog* d) {
        shown = d;
        return int(QDialog::Accepted);
    });

    main->helpPage().ButtonAbout->click();
    main->helpPage().ButtonHelp->click();

    // Teardown comes before the expectations because ASSERT_EQ returns early and would skip it.
    DialogSeam::SetDialogHandler({});
    DialogSeam::Deactivate();
    SetDesktopOpenHandler({});
    AboutForm = saved;
    EXPECT_EQ(shown, &about);
    ASSERT_EQ(opened.size(), 1u);
    // Help opens the local HTML file beside the program as a file URL.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/opt/corvane/corvane_help.html"));
}

} // namespace

namespace {
// Without a program that opens the page, the guide opens in a window of the program's own; only
// a guide that is missing is a message.
TEST(HelpButtons, WithNothingToOpenThePageTheGuideOpensInTheProgramsOwnWindow)
{
    auto main = std::make_unique<TMainForm>();
    main->workspace().exeDir = QString(CORVANE_BINARY_DIR) + "/";
    // Reporting failure makes the program fall back to its own viewer.
    SetDesktopOpenHandler([](const QUrl&) { return false; });
    DialogSeam::Activate();
    main->helpPage().ButtonHelp->click();
    // The built guide exists, so no message box is shown.
    EXPECT_TRUE(DialogSeam::Shown().empty());
    ASSERT_NE(main->helpPage().HelpViewerForm, nullptr);
    EXPECT_TRUE(main->helpPage().HelpViewerForm->isVisible());
    EXPECT_FALSE(main->helpPage().HelpViewerForm->isModal()) << "the guide stays open beside the pages";
    EXPECT_EQ(main->helpPage().HelpViewerForm->windowTitle(), "Corvane Help");
    auto* text = main->helpPage().HelpViewerForm->findChild<QTextBrowser*>("HelpViewerText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Scheduled readings need the cron daemon of this computer"));
    // The viewer loads the guide from the executable folder, the same file the external open would
    // use.
    EXPECT_EQ(text->source(), QUrl::fromLocalFile(main->workspace().exeDir + "corvane_help.html"));
    // A second press shows the same window again.
    main->helpPage().HelpViewerForm->findChild<QPushButton*>("HelpViewerClose")->click();
    EXPECT_FALSE(main->helpPage().HelpViewerForm->isVisible());
    // The viewer is kept after closing, so the second press must reuse the same dialog object.
    QDialog* first = main->helpPage().HelpViewerForm;
    main->helpPage().ButtonHelp->click();
    EXPECT_EQ(main->helpPage().HelpViewerForm, first);
    EXPECT_TRUE(first->isVisible());

    // A folder without the guide leads to the warning box; mrOk is queued as its answer.
    main->workspace().exeDir = "/opt/corvane/";
    DialogSeam::QueueAnswer(mrOk);
    main->helpPage().ButtonHelp->click();
    const std::vector<DialogSeam::ShownBox> shown = DialogSeam::Shown();
    DialogSeam::Deactivate();
    SetDesktopOpenHandler({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The help guide /opt/corvane/corvane_help.html is missing.");
    EXPECT_EQ(shown[0].caption, "Corvane");
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
}
} // namespace

namespace {
// The guide's window is not modal, but when it goes the keys are back where they were, as after
// a box: on the Help button, whose Tab goes on from there.
TEST(HelpButtons, TheGuidesWindowGivesTheKeysBackWhenItCloses)
{
    QTemporaryDir folder;
    // A private copy of the guide, so the main form can point its folders at a temporary tree.
    ASSERT_TRUE(QFile::copy(QString(CORVANE_BINARY_DIR) + "/corvane_help.html", folder.path() + "/corvane_help.html"));
    auto main = std::make_unique<TMainForm>();
    main->workspace().exeDir = folder.path() + "/";
    main->workspace().defaultDataDir = folder.path() + "/data";
    main->workspace().customersDir = folder.path() + "/customers";
    main->workspace().tasksFolder = folder.path() + "/tasks";
    // The tables are registered so the shown main form has its data in place.
    main->tables().RegisterTables();
    SetDesktopOpenHandler([](const QUrl&) { return false; });
    DialogSeam::Activate();
    // The window is shown and activated because focus and the active window are only real for a
    // visible window.
    main->resize(1024, 768);
    main->show();
    main->PageControl1->setCurrentWidget(main->Help);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QPushButton* help = main->helpPage().ButtonHelp;
    // Escape and the Close button are run in turn, each from Help having focus.
    const struct {
        const char* how;
        std::function<void(QDialog*)> close;
    } closes[] = {
        {"Escape", [](QDialog* viewer) { QTest::keyClick(viewer, Qt::Key_Escape); }},
        {"its Close button", [](QDialog* viewer) { QTest::mouseClick(viewer->findChild<QPushButton*>("HelpViewerClose"), Qt::LeftButton); }},
    };
    for (const auto& c : closes) {
        help->setFocus();
        // Space presses the focused button, as a keyboard user would.
        QTest::keyClick(help, Qt::Key_Space);
        QDialog* viewer = main->helpPage().HelpViewerForm;
        ASSERT_NE(viewer, nullptr) << c.how;
        // Waits until the viewer is the active window so the close below acts on a window that
        // really has focus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == viewer; })) << c.how;
        c.close(viewer);
        // Gives the window system time to hand activation back before checking it.
        QTest::qWait(20);
        EXPECT_FALSE(viewer->isVisible()) << c.how;
        EXPECT_EQ(QApplication::activeWindow(), main.get()) << c.how;
        EXPECT_EQ(QApplication::focusWidget(), help) << c.how;
        // Guarded so that a missing focus widget fails the expectation above without a null
        // dereference here.
        if (QWidget* focus = QApplication::focusWidget()) {
            QTest::keyClick(focus, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget()->window(), main.get()) << c.how;
            EXPECT_NE(QApplication::focusWidget(), help) << c.how << ": Tab goes on from there";
        }
    }
    DialogSeam::Deactivate();
    SetDesktopOpenHandler({});
}
} // namespace
