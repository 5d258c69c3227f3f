/*
 * Builds the Help tab's About and Help buttons directly on the main window, which answers both
 * itself: About shows the modal about box when it exists, and Help hands the guide's file to the
 * desktop to open.
 */
#include "app/ui/AboutUnit.h"
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DesktopOpen.h"

#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The panels of the Help tab.
void TMainForm::BuildHelpTab()
{
    auto* layout = new QVBoxLayout(Help);
    layout->setContentsMargins(8, 8, 8, 8);
    ButtonAbout = new QPushButton("About Corvane", Help);
    ButtonAbout->setObjectName("ButtonAbout");
    connect(ButtonAbout, &QPushButton::clicked, this, [this] { ButtonAboutClick(); });
    layout->addWidget(ButtonAbout, 0, Qt::AlignLeft);
    ButtonHelp = new QPushButton("Help", Help);
    ButtonHelp->setObjectName("ButtonHelp");
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    layout->addWidget(ButtonHelp, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void TMainForm::ButtonAboutClick()
{
    if (AboutForm)
        ShowModalDialog(AboutForm);
}

QString TMainForm::helpFileName() const
{
    // exeDir here is the window's own member, not the workspace's exeDir that HelpPage uses.
    return exeDir + kHelpFileName;
}

// Only the desktop is asked; no viewer of the program's own is offered from here.
void TMainForm::ButtonHelpClick()
{
    // Opens on the contents, as the help finder did.
    OpenOnDesktop(QUrl::fromLocalFile(helpFileName()));
}
