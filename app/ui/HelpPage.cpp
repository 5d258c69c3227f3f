/*
 * Builds the Help tab's About and Help buttons and answers them. About shows the modal about box
 * when it exists. Help first asks the desktop to open the guide; if that fails it shows a warning
 * when the file is absent, or otherwise the program's own viewer. The viewer is built once, on
 * first need, kept in HelpViewerForm and reused, and each showing loads the guide into it again.
 */
#include "app/ui/HelpPage.h"

#include "app/ui/AboutUnit.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/WindowFit.h"
#include "store/Workspace.h"

#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// The page is a QObject child of the tab, so it lives exactly as long as the tab, and it builds
// its widgets into the tab at once.
HelpPage::HelpPage(QWidget* tab, Workspace& workspace, Navigator& nav)
    : QObject(tab), workspace_(workspace), nav_(nav)
{
    Build(tab);
}

// The panels of the Help tab.
void HelpPage::Build(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    ButtonAbout = new QPushButton("About Corvane", tab);
    ButtonAbout->setObjectName("ButtonAbout");
    connect(ButtonAbout, &QPushButton::clicked, this, [this] { ButtonAboutClick(); });
    layout->addWidget(ButtonAbout, 0, Qt::AlignLeft);
    ButtonHelp = new QPushButton("Help", tab);
    ButtonHelp->setObjectName("ButtonHelp");
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    layout->addWidget(ButtonHelp, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void HelpPage::ButtonAboutClick()
{
    if (AboutForm)
        ShowModalDialog(AboutForm);
}

QString HelpPage::helpFileName() const
{
    // exeDir is used as a prefix as it stands, so it must end in a separator; FormCreate sets it
    // with a trailing "/".
    return workspace_.exeDir + kHelpFileName;
}

void HelpPage::ButtonHelpClick()
{
    // Opens on the contents, as the help finder did.
    if (TryOpenOnDesktop(QUrl::fromLocalFile(helpFileName())))
        return;
    // Reached only when the desktop could not open the guide; a missing file gets the warning
    // rather than an empty viewer.
    if (!QFileInfo::exists(helpFileName())) {
        ShowMessageBox("The help guide " + helpFileName() + " is missing.", "Corvane", MessageButtons::Ok,
                       MessageIcon::Warning);
        return;
    }
    ShowHelpViewer();
}

void HelpPage::ShowHelpViewer()
{
    if (!HelpViewerForm) {
        // Not modal: the guide stays open beside the page it explains.
        HelpViewerForm = new QDialog(nav_.Window());
        HelpViewerForm->setObjectName("HelpViewerForm");
        HelpViewerForm->setWindowTitle("Corvane Help");
        HelpViewerForm->resize(760, 600);
        auto* layout = new QVBoxLayout(HelpViewerForm);
        auto* browser = new QTextBrowser(HelpViewerForm);
        browser->setObjectName("HelpViewerText");
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser, 1);
        auto* close = new QPushButton("Close", HelpViewerForm);
        close->setObjectName("HelpViewerClose");
        connect(close, &QPushButton::clicked, HelpViewerForm, &QDialog::close);
        layout->addWidget(close, 0, Qt::AlignRight);
        KeysComeBackWhenClosed(HelpViewerForm);
    }
    // Looked up by object name because the browser is made only inside the block that builds the
    // dialog once; setting the source here reloads the guide on every showing.
    auto* browser = HelpViewerForm->findChild<QTextBrowser*>("HelpViewerText");
    browser->setSource(QUrl::fromLocalFile(helpFileName()));
    FitOnScreen(HelpViewerForm, HelpViewerForm->size());
    HelpViewerForm->show();
    // raise and activateWindow bring an already open viewer back in front of the main window.
    HelpViewerForm->raise();
    HelpViewerForm->activateWindow();
}
