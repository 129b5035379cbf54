// The frame of the window, its menu, the binding of every handler, the change
// of page and the life cycle: start-up, close and a desktop shutdown.
#include "window/form1.h"

#include "host/failure.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "once/once_run.h"
#include "toolkit/exit_edit.h"
#include "toolkit/translated.h"
#include "window/pictures.h"
#include "window/session_end.h"
#include "window/window_style.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStackedWidget>
#include <QTabBar>

TForm1::TForm1(Prompts& prompts, std::string settingsPath, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      SDlg(SaveEventsRequest()),
      ODlg(OpenEventsRequest()),
      prompts_(prompts),
      guard_(prompts),
      settingsPath_(std::move(settingsPath))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dayspur"));
    // Every box carries the program's icon too: a window without one of its
    // own takes the application's.
    QApplication::setWindowIcon(MainIcon());
    setWindowIcon(MainIcon());
    setFont(SansFont(13));

    CreateMenu();

    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    Notebook1 = new QStackedWidget(client);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(0, 0, ClientWidth, PageHeight);
    const char* captions[] = {Tr("Events"), Tr("Reminder Options"), Tr("Files to Test"), Tr("Upcoming")};
    for (const char* caption : captions) {
        auto* page = new QWidget;
        page->setWindowTitle(QString::fromUtf8(caption));
        Notebook1->addWidget(page);
    }
    CreateEventsPage(Notebook1->widget(0));
    CreateOptionsPage(Notebook1->widget(1));
    CreateFilesPage(Notebook1->widget(2));
    CreateUpcomingPage(Notebook1->widget(3));

    TabSet1 = new QTabBar(client);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setAccessibleName(QTr("Pages"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setFont(SansFont(11));
    TabSet1->setFocusPolicy(Qt::NoFocus);
    TabSet1->setDrawBase(true);
    TabSet1->setExpanding(false);
    for (const char* caption : captions)
        TabSet1->addTab(QString::fromUtf8(caption));
    TabSet1->setGeometry(0, PageHeight, ClientWidth, ClientHeight - PageHeight);
    Bind(TabSet1, &QTabBar::currentChanged, &TForm1::TabSet1Change, PendingEdit::LeftAlone);

    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());

    // The session manager's quit, when a shutdown goes through, comes to the
    // application, not to the window.
    QCoreApplication::instance()->installEventFilter(this);
}

TForm1::~TForm1()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // The controls hold the guard, and their handlers use the state; a field
    // that has the focus still hears of the window going. So they go first,
    // while the guard and the state are here, and nothing they send on the
    // way out reaches a handler.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        disconnect(control, nullptr, this, nullptr);
    qDeleteAll(controls);
}

void TForm1::SetUpPageList(QAbstractScrollArea* list, const QString& name, const QString& accessibleName)
{
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setGeometry(0, 0, ClientWidth, PageHeight);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TForm1::CreateMenu()
{
    CreateFileMenu();
    CreateEventMenu();
    BindMenuCommands();
    CreatePageKeys();
}

void TForm1::CreateFileMenu()
{
    File1 = menuBar()->addMenu(QTr("&File"));
    New1 = File1->addAction(QTr("&New"));
    New1->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    Open1 = File1->addAction(QTr("&Open..."));
    Open1->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    Save1 = File1->addAction(QTr("&Save"));
    Save1->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    SaveAs1 = File1->addAction(QTr("Save &As..."));
    SaveAs1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    Import1 = File1->addAction(QTr("&Import..."));
    Export1 = File1->addAction(QTr("&Export..."));
    N1 = File1->addSeparator();
    Exit1 = File1->addAction(QTr("E&xit"));
    Exit1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}

void TForm1::CreateEventMenu()
{
    Event1 = menuBar()->addMenu(QTr("&Event"));
    Previous1 = Event1->addAction(QTr("&Previous"));
    Previous1->setShortcut(QKeySequence(Qt::Key_F1));
    Next1 = Event1->addAction(QTr("&Next"));
    Next1->setShortcut(QKeySequence(Qt::Key_F2));
    N2 = Event1->addSeparator();
    Add1 = Event1->addAction(QTr("&Add"));
    Add1->setShortcut(QKeySequence(Qt::Key_F3));
    Delete1 = Event1->addAction(QTr("&Delete"));
    Test1 = Event1->addAction(QTr("&Test"));
    Test1->setShortcut(QKeySequence(Qt::Key_F4));
    // With no event in the table the item is shown greyed.
    connect(Event1, &QMenu::aboutToShow, this, [this] { Delete1->setEnabled(state_.Events.NumEvents >= 1); });
}

// The short cuts belong to the window, whichever page and control has the
// focus; the actions live on the window so they work with the menu shut.
void TForm1::AddWindowShortcuts(std::initializer_list<QAction*> actions)
{
    for (QAction* action : actions) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

void TForm1::BindMenuCommands()
{
    AddWindowShortcuts({New1, Open1, Save1, SaveAs1, Exit1, Previous1, Next1, Add1, Test1});
    struct Command {
        QAction* item;
        void (TForm1::*handler)();
    };
    const Command commands[] = {
        {New1, &TForm1::New1Click},       {Open1, &TForm1::Open1Click},     {Save1, &TForm1::Save1Click},
        {SaveAs1, &TForm1::SaveAs1Click}, {Exit1, &TForm1::Exit1Click},     {Previous1, &TForm1::Previous1Click},
        {Next1, &TForm1::Next1Click},     {Add1, &TForm1::Add1Click},       {Delete1, &TForm1::Delete1Click},
        {Test1, &TForm1::Test1Click},     {Import1, &TForm1::Import1Click}, {Export1, &TForm1::Export1Click},
    };
    for (const Command& command : commands)
        Bind(command.item, &QAction::triggered, command.handler, PendingEdit::TakenOver);
}

// The desktop's keys for turning the pages, beside the tab strip. They are in
// no menu; the page change decides about a pending edit itself.
void TForm1::CreatePageKeys()
{
    NextPage = new QAction(this);
    NextPage->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    PreviousPage = new QAction(this);
    PreviousPage->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    AddWindowShortcuts({NextPage, PreviousPage});
    Bind(NextPage, &QAction::triggered, &TForm1::NextPageClick, PendingEdit::LeftAlone);
    Bind(PreviousPage, &QAction::triggered, &TForm1::PreviousPageClick, PendingEdit::LeftAlone);
}

// The field that has the focus gives up its edit as if the focus left it, so
// that a command never works past a typed text. A failing exit handler stops
// the command.
bool TForm1::TakeOverPendingEdit(bool unattended)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return true;
    for (const PendingField& pending : pendingFields_) {
        if (focus != pending.Field && !pending.Field->isAncestorOf(focus))
            continue;
        if (unattended) {
            if (!pending.MayLeave)
                RunGuarded([this, exit = pending.Exit] { (this->*exit)(); }, [](const std::string&) {});
            return true;
        }
        if (pending.MayLeave && !pending.MayLeave())
            return false;
        if (!guard_.Run([this, exit = pending.Exit] { (this->*exit)(); }))
            return false;
        if (pending.TakenOver)
            pending.TakenOver();
        return true;
    }
    return true;
}

void TForm1::TabSet1Change(int newTab)
{
    QWidget* focus = QApplication::focusWidget();
    int shownPage = Notebook1->currentIndex();
    QWidget* hidden = Notebook1->widget(shownPage);
    bool focusOnHiddenPage = focus && hidden->isAncestorOf(focus);
    // The field being hidden gives up its edit first; when it refuses, the
    // page stays and the focus stays in the field.
    if (focusOnHiddenPage && !TakeOverPendingEdit()) {
        QSignalBlocker blocker(TabSet1);
        TabSet1->setCurrentIndex(shownPage);
        return;
    }
    Notebook1->setCurrentIndex(newTab);
    // The list of what is coming is read as its page is shown.
    if (newTab == Notebook1->indexOf(UpcomingList1->parentWidget()))
        ShowUpcoming();
    // The stacked widget has handed the focus to the field the page had
    // last; moving it on is the program's move too, so that field, never
    // entered by the person, is not left.
    if (focusOnHiddenPage)
        FirstControl(newTab)->setFocus(Qt::OtherFocusReason);
}

// The pages turn round, as a desktop's tabbed windows do: after the last
// comes the first. The tab strip's change runs the page change with its
// rules.
void TForm1::NextPageClick() { TabSet1->setCurrentIndex((TabSet1->currentIndex() + 1) % TabSet1->count()); }

void TForm1::PreviousPageClick()
{
    TabSet1->setCurrentIndex((TabSet1->currentIndex() + TabSet1->count() - 1) % TabSet1->count());
}

QWidget* TForm1::FirstControl(int page) const
{
    switch (page) {
    case 0:
        return Edit1;
    case 1:
        return BeforeBox;
    case 2:
        return FileAddButton;
    default:
        return UpcomingList1;
    }
}

void TForm1::FormCreate(const ShowReminder& show, OnceRun* once)
{
    // The start-up work reports each of its failures and goes on, so they
    // reach the guard's box without a throw.
    guard_.Run([this, &show, once] {
        RunStartupWork(
            state_, settingsPath_,
            show ? show : [this, once](const std::string& text) {
                prompts_.ShowInfo(text);
                if (once)
                    once->Reached();
            },
            // The boxes name no file, as the system's own messages do.
            [this](const std::string&, const std::string& message) { guard_.Report(message); }, once);
    });
    ShowFilesToTest();
    if (state_.Settings.EventFileName.empty())
        guard_.Run([this] { New1Click(); });
    guard_.Run([this] { Freshen(); });
    guard_.Run([this] { SetOptionControls(); });
}

bool TForm1::FormCloseQuery() { return CheckScrew(); }

void TForm1::FormClose() { RunCloseWork(state_, settingsPath_); }

// The records stay until the window goes: a box still up may belong to a
// handler that reads them.
void TForm1::CloseUnattended()
{
    TakeOverPendingEdit(true);
    if (state_.KeepSettingsFile)
        return;
    RunGuarded([this] { WriteSettings(settingsPath_, state_.Settings); },
               [this](const std::string& message) {
                   ReportTerminalFailure(StandardError(), settingsPath_, MessageToUtf8(message));
               });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The close of a shutdown that goes through: the save prompt was offered
    // when the session asked for the data, and the settings are written as
    // at any close, so a list or options changed in this session are kept.
    if (closingForSessionEnd_) {
        CloseUnattended();
        event->accept();
        return;
    }
    // Any other close is an ordinary one, and a shutdown asked for before it
    // is over. A save in the close query that fails or does not happen keeps
    // the window open; a failing settings write is reported and the window
    // closes all the same.
    sessionEnding_ = false;
    bool goOn = false;
    if (!TakeOverPendingEdit() || !guard_.Run([this, &goOn] { goOn = FormCloseQuery(); }) || !goOn) {
        event->ignore();
        return;
    }
    guard_.Run([this] { FormClose(); });
    event->accept();
}

bool TForm1::SessionEnding(SessionEnd& session)
{
    // Each request stands for itself: one that came before and was called
    // off, or was only a checkpoint, leaves nothing behind.
    sessionEnding_ = false;
    bool goOn = true;
    if (session.AllowsInteraction()) {
        bool saved = false;
        goOn = TakeOverPendingEdit() && guard_.Run([this, &saved] { saved = FormCloseQuery(); }) && saved;
    }
    sessionEnding_ = goOn;
    // A desktop program whose person wanted to save and could not keeps the
    // desktop from going down, so the typing is not lost.
    if (!goOn)
        session.Cancel();
    return goOn;
}

void TForm1::FollowSessionEnd()
{
    if (endSignals_)
        return;
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        ManagerSessionEnd session(manager);
        SessionEnding(session);
    });
    endSignals_ = new EndSignals([this] { SignalEnding(); }, this);
}

void TForm1::SignalEnding()
{
    sessionEnding_ = false;
    CloseUnattended();
    hide();
    // A box still up (a reminder, the save prompt) ends too: nobody is
    // there to close it. Quitting ends every event loop of the program.
    QCoreApplication::quit();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The session manager quits the program once every program has given its
    // data for a shutdown: that quit, after the save prompt, is the shutdown
    // going through, and the window closes as part of it. A quit without a
    // shutdown before it closes the window in the ordinary way, as Qt then
    // does by itself.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && sessionEnding_) {
        sessionEnding_ = false;
        closingForSessionEnd_ = true;
        close();
        closingForSessionEnd_ = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm1::Exit1Click() { close(); }
