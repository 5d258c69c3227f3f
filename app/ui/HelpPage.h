#pragma once
// The Help tab: the About box and the help guide. Built at start into the frame's tab, whose two
// buttons show as soon as it does.
#include <QObject>
#include <QString>

class Navigator;
class QDialog;
class QPushButton;
class QWidget;
class Workspace;

class HelpPage : public QObject {
    Q_OBJECT
public:
    // Builds into `tab`, which owns it.
    HelpPage(QWidget* tab, Workspace& workspace, Navigator& nav);

    void ButtonAboutClick();
    void ButtonHelpClick();
    QString helpFileName() const;
    // The help guide in a window of the program's own, for a machine where nothing opens it.
    void ShowHelpViewer();

    QPushButton* ButtonAbout = nullptr;
    QPushButton* ButtonHelp = nullptr;
    QDialog* HelpViewerForm = nullptr;

private:
    void Build(QWidget* tab);

    Workspace& workspace_;
    Navigator& nav_;
};
