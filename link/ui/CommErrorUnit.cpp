/*
 * Builds the modal "Communications Error!" dialog. It has two labels that the link check fills
 * with the worker's error text and code, and two buttons. The dialog's result tells
 * TimerCheckCommThreadTimer what to do: accepted means reopen the link and go on, anything else
 * means go to the systems panel.
 */
#include "link/ui/CommErrorUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCommErrorForm* CommErrorForm = nullptr;

TCommErrorForm::TCommErrorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CommErrorForm");
    setWindowTitle("Communications Error!");
    setModal(true);
    // CustomizeWindowHint with only WindowTitleHint asks for a title bar without the close and
    // other buttons, and the dialog stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The Following error occurred:", this));
    StaticTextErrorMessage = new QLabel(this);
    StaticTextErrorMessage->setObjectName("StaticTextErrorMessage");
    StaticTextErrorMessage->setWordWrap(true);
    StaticTextErrorCode = new QLabel(this);
    StaticTextErrorCode->setObjectName("StaticTextErrorCode");
    layout->addWidget(StaticTextErrorMessage);
    layout->addWidget(StaticTextErrorCode);
    layout->addWidget(new QLabel("Please check your connections and settings then try again.", this));
    auto* buttons = new QHBoxLayout;
    ButtonReturn = new QPushButton("Ignore and continue", this);
    ButtonReturn->setObjectName("ButtonReturn");
    ButtonSetup = new QPushButton("Go To Setup", this);
    ButtonSetup->setObjectName("ButtonSetup");
    buttons->addWidget(ButtonReturn);
    buttons->addWidget(ButtonSetup);
    layout->addLayout(buttons);
    // Only an accept reopens the link. Because of this, Escape, which rejects a QDialog, is taken
    // as Go To Setup, the same as ButtonSetup.
    connect(ButtonReturn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonSetup, &QPushButton::clicked, this, &QDialog::reject);
}
