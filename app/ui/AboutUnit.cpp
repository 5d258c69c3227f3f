/*
 * Builds the program's modal About window: a title, a picture read from a JPEG beside the
 * executable, the version, the maker's contact rows with a clickable website link, a hidden line
 * for shortcut failures, and an OK button. Each time the window is shown, showEvent runs FormShow,
 * which sets the version text and writes a .url shortcut file beside the executable through the
 * ini-file helper. A click on the link writes that shortcut again and then opens the site on the
 * desktop. exePath and fileVersion are set in the constructor but read only at show time, so they
 * can be changed in between.
 */
#include "app/ui/AboutUnit.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/JpegImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TAboutForm* AboutForm = nullptr;

namespace {
const char* const kMakerName = "Corvane Dispensing Systems";
const char* const kMakerAddress = "12 Cellar Lane, Springfield";
const char* const kMakerEmail = "support@corvane.example";
const char* const kMakerPhone = "+1 555 0100";
const char* const kNotice = "Published 2004-2026 by Corvane Dispensing Systems";
constexpr int kPictureSide = 160;
} // namespace

// The dot counts as an extension only when it comes after the last slash, so a dot in a folder
// name is left alone: "/opt/app.d/run" gives "/opt/app.d/run.url", while "/opt/run.exe" gives
// "/opt/run.url". With neither a slash nor a dot both are -1, the test fails, and ".url" is
// appended.
QString InternetShortcutPath(const QString& exePath)
{
    const qsizetype slash = exePath.lastIndexOf('/');
    const qsizetype dot = exePath.lastIndexOf('.');
    if (dot > slash)
        return exePath.left(dot) + ".url";
    return exePath + ".url";
}

// The file is loaded before writing, so other entries already in it are written back with it; a
// failed load returns false without writing, and otherwise the result is that of Save.
bool WriteInternetShortcut(const QString& path, const QString& url)
{
    IniFile ini(path);
    if (!ini.Load())
        return false;
    ini.WriteString("InternetShortcut", "URL", url);
    return ini.Save();
}

QString AboutVersionText(const QString& fileVersion)
{
    return fileVersion.isEmpty() ? QString() : "Version " + fileVersion;
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutForm");
    setWindowTitle(QString::fromUtf8("About Corvane\u00ae"));
    setModal(true);
    exePath = QCoreApplication::applicationFilePath();
    // The version text comes from a build macro; QStringLiteral needs it to expand to a string
    // literal.
    fileVersion = QStringLiteral(CORVANE_VERSION_TEXT);

    auto* layout = new QVBoxLayout(this);

    TitleStaticText = new QLabel(QString::fromUtf8("Corvane\u00ae Software"), this);
    TitleStaticText->setObjectName("TitleStaticText");
    QFont titleFont = TitleStaticText->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    TitleStaticText->setFont(titleFont);
    TitleStaticText->setAlignment(Qt::AlignCenter);
    layout->addWidget(TitleStaticText);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    // Reserves the 160-pixel square even when no picture loads, so the rows below keep their
    // place.
    Image1->setMinimumSize(kPictureSide, kPictureSide);
    layout->addWidget(Image1);

    VersionStaticText = new QLabel(this);
    VersionStaticText->setObjectName("VersionStaticText");
    VersionStaticText->setAlignment(Qt::AlignCenter);
    layout->addWidget(VersionStaticText);

    auto* maker = new QLabel(kMakerName, this);
    maker->setAlignment(Qt::AlignCenter);
    layout->addWidget(maker);

    auto* contact = new QGridLayout;
    auto caption = [&](int row, const char* text) {
        auto* label = new QLabel(text, this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        contact->addWidget(label, row, 0);
    };
    caption(0, "Address:");
    caption(1, "Website:");
    caption(2, "E-Mail:");
    caption(3, "Phone:");
    contact->addWidget(new QLabel(kMakerAddress, this), 0, 1);
    LabelWebsiteURL = new QLabel(this);
    LabelWebsiteURL->setObjectName("LabelWebsiteURL");
    // The URL is HTML-escaped before it fills both the href and the visible text, so characters
    // such as & cannot break the rich-text markup.
    LabelWebsiteURL->setText(QString("<a href=\"%1\" style=\"color:blue; text-decoration:underline\">%1</a>")
                                 .arg(QString(kCorvaneWebsiteUrl).toHtmlEscaped()));
    LabelWebsiteURL->setTextFormat(Qt::RichText);
    // With external opening off, the link is opened only through LabelWebsiteURLClick, which
    // writes the shortcut first.
    LabelWebsiteURL->setOpenExternalLinks(false);
    LabelWebsiteURL->setCursor(Qt::PointingHandCursor);
    connect(LabelWebsiteURL, &QLabel::linkActivated, this, [this](const QString&) { LabelWebsiteURLClick(); });
    contact->addWidget(LabelWebsiteURL, 1, 1);
    contact->addWidget(new QLabel(kMakerEmail, this), 2, 1);
    contact->addWidget(new QLabel(kMakerPhone, this), 3, 1);
    layout->addLayout(contact);

    LabelShortcutNotWritten = new QLabel(this);
    LabelShortcutNotWritten->setObjectName("LabelShortcutNotWritten");
    LabelShortcutNotWritten->setWordWrap(true);
    LabelShortcutNotWritten->setAlignment(Qt::AlignCenter);
    // Hidden until a shortcut write fails; WriteShortcut sets its visibility again on every show
    // and every link click.
    LabelShortcutNotWritten->hide();
    layout->addWidget(LabelShortcutNotWritten);

    auto* notice = new QLabel(kNotice, this);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The picture is read once, here; a file changed later is seen only by a newly made form.
    LoadPicture(QCoreApplication::applicationDirPath() + "/" + kAboutPictureFileName);
}

void TAboutForm::LoadPicture(const QString& path)
{
    // A null image means the file could not be read as a JPEG; the label is cleared so no earlier
    // picture stays.
    const QImage image = LoadJpegFile(path);
    if (image.isNull()) {
        Image1->clear();
        return;
    }
    // Fits the picture in the square and keeps its proportions: a 640×320 picture becomes 160×80.
    Image1->setPixmap(QPixmap::fromImage(image).scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
}

void TAboutForm::showEvent(QShowEvent* event)
{
    // The base handler runs first, then FormShow, so the version and the shortcut are refreshed on
    // every showing, not only the first.
    QDialog::showEvent(event);
    FormShow();
}

void TAboutForm::FormShow()
{
    VersionStaticText->setText(AboutVersionText(fileVersion));
    WriteShortcut();
}

void TAboutForm::WriteShortcut()
{
    // Said in the window rather than in a box: the link opens the browser without the file.
    const QString path = InternetShortcutPath(exePath);
    const bool written = WriteInternetShortcut(path, kCorvaneWebsiteUrl);
    // The text is emptied on success so a message from an earlier failure does not stay behind.
    LabelShortcutNotWritten->setText(written ? QString()
                                             : "The web shortcut " + QDir::toNativeSeparators(path) +
                                                   " could not be written.");
    LabelShortcutNotWritten->setVisible(!written);
}

void TAboutForm::LabelWebsiteURLClick()
{
    // The shortcut is written first; a failed write is shown in the window but does not stop the
    // browser from opening.
    WriteShortcut();
    // The browser is given the address itself: a desktop need not know the shortcut format.
    OpenOnDesktop(QUrl(kCorvaneWebsiteUrl));
}

void TAboutForm::OKButtonClick()
{
    accept();
}
