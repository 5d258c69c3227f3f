#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The program's own web site: the shortcut file beside the program and the About window's link
// both use it, and it is the one place to change it.
inline constexpr const char* kCorvaneWebsiteUrl = "https://www.corvane.example/";
// Files the build puts beside the executable.
inline constexpr const char* kAboutPictureFileName = "corvane_about.jpg";
inline constexpr const char* kHelpFileName = "corvane_help.html";

// The executable's path with its extension, if its file name has one, replaced by ".url".
QString InternetShortcutPath(const QString& exePath);
// Writes [InternetShortcut] URL=`url` into the ini-style file at `path`; false when it could
// not be written.
[[nodiscard]] bool WriteInternetShortcut(const QString& path, const QString& url);
// "Version " and the file version, or the empty text when there is no version.
QString AboutVersionText(const QString& fileVersion);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    void FormShow();
    void OKButtonClick();
    void LabelWebsiteURLClick();
    // Shows the picture in the file at `path`; a missing or damaged file shows none.
    void LoadPicture(const QString& path);

    // Where the shortcut file goes and which version is shown; tests point them elsewhere.
    QString exePath;
    QString fileVersion;

    QLabel* TitleStaticText = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* VersionStaticText = nullptr;
    QLabel* LabelWebsiteURL = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void WriteShortcut();
};

extern TAboutForm* AboutForm;
