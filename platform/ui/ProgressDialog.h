#pragma once
// Long work of the window: a Progress whose dialog shows what the work does, how far it has come
// and a bar, with "Cancel" (and Escape, and the dialog's close button) to stop it. The dialog
// comes up, modal, once the work has run for a moment, so that a short run shows nothing; from
// the start the event loop is served at every Serve, user input held back until the dialog is
// up, so that the window repaints and answers throughout. A window closed while the work runs
// stops the work; a close from the desktop is then done once the work has stopped, and one
// asked by code is the caller's to ask again. In an unattended run nothing is shown or served.
#include "platform/Progress.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent);

    QLabel* LabelWhat = nullptr;
    QLabel* LabelFigures = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void ShowProgress(const Progress& progress);
    // Escape and the close button: the work is asked to stop; the dialog goes when it has.
    void reject() override;

signals:
    void cancelRequested();
};

class WindowProgress final : public Progress {
public:
    // `window`: the window the work is for; the dialog is centred on it. `caption`: the dialog's.
    WindowProgress(QWidget* window, const QString& caption);
    ~WindowProgress() override;

    ProgressDialog* Dialog() const { return dialog_; } // null until it is shown

    // How long the work runs before the dialog shows, and between two services of the window.
    static void SetTimings(int showAfterMs, int intervalMs);
    static constexpr int kShowAfterMs = 400;
    static constexpr int kIntervalMs = 25;
    static constexpr int kRedrawMs = 100; // the most often the figures are drawn

protected:
    void Serve() override;

private:
    class CloseCatcher;
    void ShowDialog();

    QPointer<QWidget> window_;
    QString caption_;
    QElapsedTimer running_;
    QElapsedTimer sinceShown_; // since the figures were last drawn
    QPointer<ProgressDialog> dialog_;
    std::unique_ptr<CloseCatcher> closes_;
};
