/*
 * Builds the main window with its six tabs and status bar, and runs its life. FormCreate fills the
 * workspace's paths and tasks folder and hooks the tables' load reports, the first showEvent loads
 * the data directory, and closeEvent saves the settings and closes the link. A close is held off
 * while a modal operation runs. A close asked by a newly started instance is retried every 200 ms
 * until nothing holds it, and then each request is answered with the notes the close raised.
 * CreateDialogs makes the program's dialogs for the window, some only when first opened, and
 * ForgetDialogs clears their globals.
 */
#include "app/ui/MainUnit.h"
#include "store/ui/StoreBoxes.h"

#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "platform/Startup.h"
#include "reports/ScheduledReadings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReadingOrder.h"
#include "platform/ui/ReturnKey.h"

#include "app/ui/AboutUnit.h"
#include "app/ui/CustomerAddCopyUnit.h"
#include "app/ui/CustomerUnit.h"
#include "link/ui/ButtonRangeUnit.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/SelectNodesUnit.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "reports/ui/LogViewerUnit.h"
#include "reports/ui/POPInfoReportUnit.h"
#include "reports/ui/ReportGroupsUnit.h"
#include "reports/ui/ReportsUnit.h"
#include "reports/ui/SaveDialogUnit.h"
#include "reports/ui/SelectRangeUnit.h"
#include "reports/ui/UsernamePasswordUnit.h"
#include "reports/ui/ViewSavedReportsUnit.h"
#include "setup/ui/CalibrationWorksheetUnit.h"
#include "setup/ui/CopySystemUnit.h"
#include "setup/ui/StartButtonUnit.h"
#include "setup/ui/SystemEditUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm() : QMainWindow(nullptr)
{
    // The gateway is made first, with the window as its QObject parent, because the Build steps
    // below and the offline call use gateway().
    gateway_ = new RequestGateway(workspace_, *this, this);
    setObjectName("MainForm");
    setWindowTitle("Veltrand Software");
    // Its size on a large screen; the program's start fits it to a smaller one.
    resize(1280, 800);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 0);
    auto* top = new QHBoxLayout;
    StaticTextCustomerName = new QLabel(central);
    StaticTextCustomerName->setObjectName("StaticTextCustomerName");
    QFont bold = StaticTextCustomerName->font();
    bold.setBold(true);
    StaticTextCustomerName->setFont(bold);
    StaticTextVersion = new QLabel(central);
    StaticTextVersion->setObjectName("StaticTextVersion");
    StaticTextVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(StaticTextCustomerName, 1);
    top->addWidget(StaticTextVersion, 0);
    // Above everything, where it is seen beside the dialog that holds the reading up.
    LabelScheduledReadingWaiting = new QLabel(central);
    LabelScheduledReadingWaiting->setObjectName("LabelScheduledReadingWaiting");
    LabelScheduledReadingWaiting->setWordWrap(true);
    LabelScheduledReadingWaiting->setStyleSheet(
        "QLabel { background-color: #fff2a8; color: black; border: 1px solid #c8a400; padding: 4px; font-weight: bold; }");
    // Hidden until a remote close is held up; ShowScheduledReadingWaiting shows it and
    // HideScheduledReadingWaiting hides it again.
    LabelScheduledReadingWaiting->hide();
    outer->addWidget(LabelScheduledReadingWaiting);
    outer->addLayout(top);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    // The tab member is taken by reference so the lambda stores the new widget into it; the order
    // of the calls is the order of the tabs.
    auto addTab = [&](QWidget*& tab, const char* name, const char* caption) {
        tab = new QWidget(PageControl1);
        tab->setObjectName(name);
        PageControl1->addTab(tab, caption);
    };
    addTab(Reports, "Reports", "Reports");
    addTab(Calibration, "Calibration", "Calibration");
    addTab(Online, "Online", "Online");
    addTab(Setup, "Setup", "Setup");
    addTab(Tools, "Tools", "Tools");
    addTab(Help, "Help", "Help");
    // A page taller or wider than the screen scrolls, rather than growing the window past it.
    auto* scroll = new QScrollArea(central);
    scroll->setObjectName("ScrollBoxPages");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The pages scroll to the control Tab reaches; the frameless area itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(PageControl1);
    outer->addWidget(scroll, 1);
    setCentralWidget(central);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    setStatusBar(StatusBar);

    // The order matters: BuildCalibrationPageAtStart gives the Calibration tab the layout that
    // calibrationPage() later reads, and BuildSetupTab makes setupTab_ before anything
    // dereferences setupTab().
    BuildReportsTab();
    BuildCalibrationPageAtStart();
    BuildOnlinePageAtStart();
    BuildSetupTab();
    BuildToolsPagesAtStart();
    BuildNavigation();

    // The model starts zeroed; the link starts closed and offline.
    gateway().SetOfflineMode(1);
    KeepReadingOrder(this);
    ReturnPressesButtons(this);
}

TMainForm::~TMainForm()
{
    // Only the data store is closed here; the link was already closed in closeEvent.
    FormDestroy();
}

void TMainForm::FormCreate()
{
    // exeDir ends in "/", so the other paths are made by plain concatenation: a program in /opt/x
    // gives customersDir /opt/x/customers and defaultDataDir /opt/x/data.
    workspace_.exeDir = QCoreApplication::applicationDirPath() + "/";
    workspace_.exeBaseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    workspace_.customersDir = workspace_.exeDir + "customers";
    workspace_.defaultDataDir = workspace_.exeDir + "data";

    ParseVersionText(QStringLiteral(CORVANE_VERSION_TEXT), workspace_.versionText, workspace_.buildText);

    // The tasks folder stands in the program ini file; without it the jobs live beside the
    // program, so that an unattended run always finds its tasks folder.
    IniFile ini(workspace_.iniFileName(), IniText::Utf8);
    // A failed load is only reported on stderr, and start-up goes on.
    if (!ini.Load())
        std::fprintf(stderr, "corvane: cannot read %s; the tasks folder beside the program is used\n",
                     qPrintable(QDir::toNativeSeparators(workspace_.iniFileName())));
    workspace_.tasksFolder = TasksFolderSetting(ini, workspace_.exeDir);
    // The folder is prepared here only when the ini names no tasks folder.
    if (!ini.ValueExists("System", "TasksFolder"))
        PrepareTasksFolder(workspace_.tasksFolder);

    workspace_.tables.RegisterTables();
    workspace_.tables.onRecordWritten = [this] { ShowDataFileInformation(); };
    // Told once the load that met them has finished, in one box for the files it could not read
    // and one for those it found damaged (unless its caller told them first); an unattended run
    // leaves them to the reading, which writes them in its log.
    const auto tellWhenLoaded = [this] {
        // loadBoxesDue_ folds every report made during one load into a single zero-delay timer
        // that runs after the load has returned. For example, three unreadable files and one
        // repaired file give one call to TellFilesNotLoaded. A command-line run posts nothing.
        if (commandLineRun || loadBoxesDue_)
            return;
        loadBoxesDue_ = true;
        QTimer::singleShot(0, this, [this] {
            loadBoxesDue_ = false;
            TellFilesNotLoaded(tables());
        });
    };
    // The file name is dropped; TellFilesNotLoaded is given the tables rather than the name.
    workspace_.tables.onUnreadableFile = [tellWhenLoaded](const std::string&) { tellWhenLoaded(); };
    workspace_.tables.onFileRepaired = tellWhenLoaded;

    PageControl1->setCurrentWidget(Reports);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // shown_ makes FormShow run on the first show only, because a window that is restored or shown
    // again also gets a showEvent.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    // screenScale is the screen's logical DPI over 96, so 144 dpi gives 1.5; with no screen it
    // keeps its earlier value.
    if (QScreen* s = screen())
        workspace_.screenScale = float(s->logicalDotsPerInch() / 96.0);
    // The order matters: the saved setting is read first, then the reading scheduler acts on it,
    // and only then does LoadDataDir load.
    LoadDataDirSetting();
    readingScheduler().UseScheduledJobDataDir();
    LoadDataDir();
    PageControl1->setCurrentWidget(Reports);
    PageControl1Change();
    // Once the window is up, as the box of repaired files.
    if (!commandLineRun)
        QTimer::singleShot(0, this, [this] { TellKeptAtClose(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // While an operation holds modalOperationDepth_ above zero, the close is ignored and
    // remembered; EndModalOperation asks for it again when the last operation ends.
    if (modalOperationDepth_ > 0) {
        closeDeferred_ = true;
        event->ignore();
        return;
    }
    closeDeferred_ = false;
    FormClose();
    // The link is closed here, before any destructor runs: closing it pumps events until the
    // worker thread has finished, which must not happen inside a widget destructor.
    gateway().CloseCommLink();
    event->accept();
}

void TMainForm::FormClose()
{
    // closed_ makes FormClose run once, so a second close does not save again.
    if (closed_)
        return;
    closed_ = true;
    CommitPendingEdit();
    QStringList notSaved;
    // Both saves are tried even when the first fails, and the files that failed are told in one
    // message.
    if (!SaveDataDirSetting())
        notSaved << workspace_.iniFileName();
    if (!SaveSettings())
        notSaved << workspace_.settingsFileName();
    if (!notSaved.isEmpty())
        TellSettingsNotSaved(notSaved);
    // An unattended command-line run saves neither the pour times nor the report groups.
    if (!commandLineRun) {
        SavePourTimesOrTell(tables());
        reportsState().SaveReportGroups();
    }
}

void TMainForm::EndModalOperation()
{
    // The close is posted rather than called, so it runs after the operation's caller has unwound.
    // The test is repeated because another operation may have begun meanwhile.
    if (--modalOperationDepth_ == 0 && closeDeferred_)
        QTimer::singleShot(0, this, [this] {
            if (closeDeferred_ && modalOperationDepth_ == 0)
                close();
        });
}

void TMainForm::RemoteClose(CloseRequest request)
{
    // givesUpAt is now plus limitMs: with a limit of 60000 asked at 14:05 it is 14:06.
    const TDateTime givesUpAt = FromQDateTime(QDateTime::currentDateTime().addMSecs(request.limitMs));
    remoteCloses_.push_back({std::move(request), givesUpAt, {}});
    TryRemoteClose();
}

QString TMainForm::RemoteCloseHeldBy() const
{
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        const QString title = dialog == waitingDialog_ ? waitingDialogTitle_ : dialog->windowTitle();
        return title.isEmpty() ? QString("a dialog was left open") : "the dialog \"" + title + "\" was left open";
    }
    if (modalOperationDepth_ > 0)
        return "an operation (a reading, a calibration or an online write) was under way";
    return {};
}

void TMainForm::TryRemoteClose()
{
    // A start that gave up has withdrawn its request: the window stays as if never asked.
    std::erase_if(remoteCloses_, [](const PendingClose& close) { return !close.request.stillAsked(); });
    if (remoteCloses_.empty()) {
        HideScheduledReadingWaiting();
        return;
    }
    // A window that has already closed answers its requests at once, with no notes.
    bool closedNow = closed_;
    std::vector<CloseNote> notes;
    const QString heldBy = RemoteCloseHeldBy();
    // The window closes only when nothing holds it up; otherwise the label below names the holder
    // and the timer tries again.
    if (!closedNow && heldBy.isEmpty()) {
        HideScheduledReadingWaiting();
        for (PendingClose& close : remoteCloses_)
            close.request.tellClosing();
        std::fprintf(stderr, "corvane: closing at the request of a newly started instance; questions are "
                             "answered No, a reading setup not saved is kept beside the setups, and what cannot "
                             "be shown is told at the next start.\n");
        // remoteClose is set before close() so the closing code can tell this close from one the
        // user asked for.
        remoteClose = true;
        std::vector<MessageText> raised;
        {
            // The message boxes raised inside close() are gathered while collect lives, and they
            // follow the kept setups as notes for every requester.
            CollectMessageBoxes collect;
            closedNow = close();
            raised = collect.Collected();
        }
        for (const QString& path : keptAtClose_)
            notes.push_back(KeptSetupNote(path));
        keptAtClose_.clear();
        for (const MessageText& box : raised)
            notes.push_back({box.caption, box.text});
        KeepCloseNotes(notes);
    }
    if (!closedNow) {
        ShowScheduledReadingWaiting(heldBy);
        // Polled rather than hooked: a modal box of any page may be what holds the close up.
        if (!remoteCloseRetry_) {
            remoteCloseRetry_ = new QTimer(this);
            remoteCloseRetry_->setSingleShot(true);
            remoteCloseRetry_->setInterval(200);
            connect(remoteCloseRetry_, &QTimer::timeout, this, &TMainForm::TryRemoteClose);
        }
        remoteCloseRetry_->start();
        return;
    }
    // The requests are moved out before they are answered, so the loop walks a list that a
    // RemoteClose arriving during answer() cannot change.
    auto closes = std::move(remoteCloses_);
    remoteCloses_.clear();
    for (PendingClose& close : closes)
        close.request.answer(notes);
}

void TMainForm::ShowScheduledReadingWaiting(const QString& heldBy)
{
    // The dialog is what the user looks at: its caption says it too.
    QWidget* dialog = QApplication::activeModalWidget();
    // Titles are touched only when the modal dialog changes: the previous dialog gets its own
    // title back before the new one's is saved and extended, so the suffix is never added twice.
    if (dialog != waitingDialog_) {
        if (waitingDialog_)
            waitingDialog_->setWindowTitle(waitingDialogTitle_);
        waitingDialog_ = dialog;
        waitingDialogTitle_ = dialog ? dialog->windowTitle() : QString();
        if (dialog)
            dialog->setWindowTitle(waitingDialogTitle_ + " - a scheduled reading is waiting for this dialog to close");
    }
    // The label speaks only of the oldest request, but every request is told who holds the close
    // up.
    const PendingClose& first = remoteCloses_.front();
    const QString until = FormatDateTime("hh:nn", first.givesUpAt);
    const QString reading = "A scheduled reading of \"" + first.request.setupName + "\" is waiting for ";
    QString text = dialog ? reading + "the dialog \"" + waitingDialogTitle_ + "\" to be closed."
                          : reading + "the operation under way to end.";
    // A limit of zero or less is given no deadline in the text.
    if (first.request.limitMs > 0)
        text += dialog ? " If it is still open at " + until + ", no reading is taken."
                       : " If it has not ended by " + until + ", no reading is taken.";
    LabelScheduledReadingWaiting->setText(text);
    LabelScheduledReadingWaiting->show();
    // toldWaiting makes each request hear of the holder only when its description changes, not on
    // every 200 ms pass.
    for (PendingClose& close : remoteCloses_)
        if (close.toldWaiting != heldBy) {
            close.toldWaiting = heldBy;
            close.request.tellWaiting(heldBy);
        }
}

void TMainForm::HideScheduledReadingWaiting()
{
    LabelScheduledReadingWaiting->hide();
    // The dialog that was marked gets its own title back.
    if (waitingDialog_)
        waitingDialog_->setWindowTitle(waitingDialogTitle_);
    waitingDialog_ = nullptr;
    waitingDialogTitle_.clear();
}

void TMainForm::BringToFront()
{
    // Only the minimised bit is cleared, so a maximised window stays maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // A modal dialog open over the window is raised too, so it stays above the window just brought
    // forward.
    if (QWidget* popup = QApplication::activeModalWidget(); popup && popup != this) {
        popup->raise();
        popup->activateWindow();
    }
}

void TMainForm::FormDestroy()
{
    CloseDataStore();
}

void CreateMainWindowAndDialogs()
{
    MainForm = new TMainForm;
    MainForm->FormCreate();
    CreateDialogs(MainForm);
}

void CreateDialogs(TMainForm* owner)
{
    // The costliest dialogs to build are made when first opened, and only while their window lasts.
    const QPointer<TMainForm> window(owner);
    AboutForm = new TAboutForm(owner);
    WaitPromptForm = new TWaitPromptForm(owner);
    // The wait prompt is given the window's gateway directly.
    WaitPromptForm->link = &owner->gateway();
    SaveDialogForm = new TSaveDialogForm(owner);
    CalibrationWorksheetForm = new TCalibrationWorksheetForm(owner);
    // Each maker captures a QPointer, so a dialog first asked for after the window is gone is not
    // made, and nullptr is returned instead.
    SystemEditForm.SetMaker([window] { return window ? new TSystemEditForm(window, window->workspace()) : nullptr; });
    POPInfoReportForm = new TPOPInfoReportForm(owner);
    StartButtonForm = new TStartButtonForm(owner);
    ButtonRangeForm = new TButtonRangeForm(owner);
    UsernamePasswordForm = new TUsernamePasswordForm(owner);
    SynchronizeForm.SetMaker([window] { return window ? new TSynchronizeForm(window) : nullptr; });
    CommErrorForm = new TCommErrorForm(owner);
    ReportsForm = new TReportsForm(owner);
    ViewSavedReportsForm = new TViewSavedReportsForm(owner);
    CopySystemForm = new TCopySystemForm(owner);
    CustomerForm.SetMaker([window] { return window ? new TCustomerForm(window) : nullptr; });
    CustomerAddCopyForm = new TCustomerAddCopyForm(owner);
    SelectNodesForm = new TSelectNodesForm(owner, owner->workspace());
    SelectRangeForm = new TSelectRangeForm(owner);
    LogViewerForm = new TLogViewerForm(owner);
    ReportGroupsForm.SetMaker([window] { return window ? new TReportGroupsForm(window) : nullptr; });
}

void ForgetDialogs()
{
    // Only the global pointers are cleared here; nothing is deleted.
    AboutForm = nullptr;
    WaitPromptForm = nullptr;
    SaveDialogForm = nullptr;
    CalibrationWorksheetForm = nullptr;
    SystemEditForm = nullptr;
    POPInfoReportForm = nullptr;
    StartButtonForm = nullptr;
    ButtonRangeForm = nullptr;
    UsernamePasswordForm = nullptr;
    SynchronizeForm = nullptr;
    CommErrorForm = nullptr;
    ReportsForm = nullptr;
    ViewSavedReportsForm = nullptr;
    CopySystemForm = nullptr;
    CustomerForm = nullptr;
    CustomerAddCopyForm = nullptr;
    SelectNodesForm = nullptr;
    SelectRangeForm = nullptr;
    LogViewerForm = nullptr;
    ReportGroupsForm = nullptr;
}
