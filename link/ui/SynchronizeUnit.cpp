/*
 * Asks whether to go on before a copy to the POD. Continue accepts the dialog and Cancel rejects
 * it, so the caller reads the answer from the dialog's result. Apart from the two buttons it holds
 * only fixed text.
 */
#include "link/ui/SynchronizeUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

LazyDialog<TSynchronizeForm> SynchronizeForm;

TSynchronizeForm::TSynchronizeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SynchronizeForm");
    setWindowTitle("Continue with Synchronize?");
    setModal(true);
    // Kept above other windows and without title-bar buttons, so it is answered through its
    // buttons or Escape, which also rejects.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("You are about to copy your settings to the POD.", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("This may take serveral minutes to complete, would you like to continue?", this);
    Label2->setObjectName("Label2");
    for (QLabel* l : {Label1, Label2}) {
        l->setWordWrap(true);
        layout->addWidget(l);
    }
    auto* buttons = new QHBoxLayout;
    BitmapButtonCopy = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), "Continue", this);
    BitmapButtonCopy->setObjectName("BitmapButtonCopy");
    // Enter agrees, as Continue is the default button.
    BitmapButtonCopy->setDefault(true);
    BitmapButtonCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    BitmapButtonCancel->setObjectName("BitmapButtonCancel");
    buttons->addStretch(1);
    buttons->addWidget(BitmapButtonCopy);
    buttons->addWidget(BitmapButtonCancel);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    connect(BitmapButtonCopy, &QPushButton::clicked, this, [this] { BitmapButtonCopyClick(); });
    connect(BitmapButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only accepts; what follows is up to whoever showed the dialog.
void TSynchronizeForm::BitmapButtonCopyClick() { accept(); }
