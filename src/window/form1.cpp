#include "window/form1.h"

#include "calendar/date_text.h"
#include "host/regional.h"
#include "toolkit/date_edit.h"
#include "toolkit/exit_edit.h"
#include "toolkit/spin_field.h"
#include "window/pictures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace {

constexpr int ClientWidth = 497;
constexpr int ClientHeight = 68;

// The nearest sans-serif font at a size in pixels, so that the layout stays
// as designed on every display. Liberation Sans is as narrow as the captions
// were designed for; DejaVu Sans is the fallback.
QFont SansFont(int pixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QToolButton* ToolButton(QWidget* page, const QPixmap& picture, const char* hint, QRect geometry)
{
    auto* button = new QToolButton(page);
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
    button->setToolTip(QString::fromLatin1(hint));
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    return button;
}

} // namespace

template <typename Field>
void TForm1::BindExit(Field* field, void (TForm1::*handler)())
{
    connect(field, &Field::Exited, this, [this, field, handler] {
        if (!guard_.Run([this, handler] { (this->*handler)(); }))
            field->setFocus();
    });
}

TForm1::TForm1(Prompts& prompts, std::string settingsPath, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      SDlg(SaveEventsRequest()), ODlg(OpenEventsRequest()), prompts_(prompts), guard_(prompts),
      settingsPath_(std::move(settingsPath))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dayspur"));
    setWindowIcon(MainIcon());
    setFont(SansFont(13));

    CreateMenu();

    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    Notebook1 = new QStackedWidget(client);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(0, 0, ClientWidth, 47);
    const char* captions[] = {"Events", "Reminder Options", "Files to Test"};
    for (const char* caption : captions) {
        auto* page = new QWidget;
        page->setWindowTitle(QString::fromLatin1(caption));
        Notebook1->addWidget(page);
    }
    CreateEventsPage(Notebook1->widget(0));
    CreateOptionsPage(Notebook1->widget(1));
    CreateFilesPage(Notebook1->widget(2));

    TabSet1 = new QTabBar(client);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setFont(SansFont(11));
    TabSet1->setFocusPolicy(Qt::NoFocus);
    TabSet1->setDrawBase(true);
    TabSet1->setExpanding(false);
    for (const char* caption : captions)
        TabSet1->addTab(QString::fromLatin1(caption));
    TabSet1->setGeometry(0, 47, ClientWidth, 21);
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int tab) { guard_.Run([this, tab] { TabSet1Change(tab); }); });

    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

TForm1::~TForm1() = default;

void TForm1::CreateMenu()
{
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = File1->addAction(QStringLiteral("&New"));
    Open1 = File1->addAction(QStringLiteral("&Open..."));
    Open1->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    Save1 = File1->addAction(QStringLiteral("&Save"));
    Save1->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    SaveAs1 = File1->addAction(QStringLiteral("Save &As..."));
    N1 = File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("E&xit"));

    Event1 = menuBar()->addMenu(QStringLiteral("&Event"));
    Previous1 = Event1->addAction(QStringLiteral("&Previous"));
    Previous1->setShortcut(QKeySequence(Qt::Key_F1));
    Next1 = Event1->addAction(QStringLiteral("&Next"));
    Next1->setShortcut(QKeySequence(Qt::Key_F2));
    N2 = Event1->addSeparator();
    Add1 = Event1->addAction(QStringLiteral("&Add"));
    Add1->setShortcut(QKeySequence(Qt::Key_F3));
    Test1 = Event1->addAction(QStringLiteral("&Test"));
    Test1->setShortcut(QKeySequence(Qt::Key_F4));

    // The short cuts belong to the window, whichever page and control has the
    // focus; the actions live on the window so they work with the menu shut.
    for (QAction* action : {New1, Open1, Save1, SaveAs1, Exit1, Previous1, Next1, Add1, Test1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    BindCommand(New1, &TForm1::New1Click);
    BindCommand(Open1, &TForm1::Open1Click);
    BindCommand(Save1, &TForm1::Save1Click);
    BindCommand(SaveAs1, &TForm1::SaveAs1Click);
    BindCommand(Exit1, &TForm1::Exit1Click);
    BindCommand(Previous1, &TForm1::Previous1Click);
    BindCommand(Next1, &TForm1::Next1Click);
    BindCommand(Add1, &TForm1::Add1Click);
    BindCommand(Test1, &TForm1::Test1Click);
}

void TForm1::CreateEventsPage(QWidget* page)
{
    Edit1 = new ExitEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 8, 281, 24);
    Edit1->setToolTip(QStringLiteral("Message"));
    Edit1->setMaxLength(32767);

    DateEdit = new ::DateEdit(guard_, DateSettings {RegionalDateOrder(), RegionalDateSeparator()}, page);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setGeometry(296, 8, 81, 24);
    DateEdit->setToolTip(QStringLiteral("Date"));

    SBPrev = ToolButton(page, PreviousPicture(), "Previous", {384, 8, 18, 25});
    SBNext = ToolButton(page, NextPicture(), "Next", {408, 8, 18, 25});
    SBAdd = ToolButton(page, AddPicture(), "Add", {432, 8, 25, 25});
    SBTest = ToolButton(page, TestPicture(), "Test", {464, 8, 25, 25});
    connect(SBPrev, &QToolButton::clicked, Previous1, &QAction::trigger);
    connect(SBNext, &QToolButton::clicked, Next1, &QAction::trigger);
    connect(SBAdd, &QToolButton::clicked, Add1, &QAction::trigger);
    connect(SBTest, &QToolButton::clicked, Test1, &QAction::trigger);

    QWidget::setTabOrder(Edit1, DateEdit);
    BindExit(Edit1, &TForm1::Edit1Exit);
    BindExit(DateEdit, &TForm1::DateEditExit);
}

void TForm1::CreateOptionsPage(QWidget* page)
{
    auto checkBox = [page](const char* caption, QRect geometry) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), page);
        box->setFont(SansFont(13));
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        box->setPalette(palette);
        box->setGeometry(geometry);
        return box;
    };
    BeforeBox = checkBox("Advance Reminders", {8, 3, 145, 17});
    SameDayBox = checkBox("Same Day Reminders", {320, 13, 169, 17});
    AfterBox = checkBox("Belated Reminders", {160, 3, 145, 17});

    char decimal = ReadHostDecimalSeparator();
    BeforeSpin = new SpinField(1, 10, decimal, page);
    BeforeSpin->setGeometry(56, 19, 49, 26);
    BeforeSpin->setToolTip(QStringLiteral("Days before"));
    BeforeSpin->ShowValue(1);
    BeforeSpin->setEnabled(false);
    AfterSpin = new SpinField(1, 10, decimal, page);
    AfterSpin->setGeometry(200, 19, 49, 26);
    AfterSpin->setToolTip(QStringLiteral("Days after"));
    AfterSpin->ShowValue(1);
    AfterSpin->setEnabled(false);

    BeforeBox->setObjectName(QStringLiteral("BeforeBox"));
    SameDayBox->setObjectName(QStringLiteral("SameDayBox"));
    AfterBox->setObjectName(QStringLiteral("AfterBox"));
    BeforeSpin->setObjectName(QStringLiteral("BeforeSpin"));
    AfterSpin->setObjectName(QStringLiteral("AfterSpin"));

    QWidget::setTabOrder(BeforeBox, SameDayBox);
    QWidget::setTabOrder(SameDayBox, AfterBox);
    QWidget::setTabOrder(AfterBox, BeforeSpin);
    QWidget::setTabOrder(BeforeSpin, AfterSpin);

    auto runGuarded = [this](void (TForm1::*handler)()) { guard_.Run([this, handler] { (this->*handler)(); }); };
    connect(BeforeBox, &QCheckBox::toggled, this, [=] { runGuarded(&TForm1::BeforeBoxClick); });
    connect(AfterBox, &QCheckBox::toggled, this, [=] { runGuarded(&TForm1::AfterBoxClick); });
    connect(SameDayBox, &QCheckBox::toggled, this, [=] { runGuarded(&TForm1::SameDayBoxClick); });
    BindExit(BeforeSpin, &TForm1::BeforeSpinExit);
    BindExit(AfterSpin, &TForm1::AfterSpinExit);
}

void TForm1::CreateFilesPage(QWidget* page)
{
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 0, ClientWidth, 47);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    FileAddButton = new QPushButton(QStringLiteral("&Add..."), page);
    FileAddButton->setObjectName(QStringLiteral("FileAddButton"));
    FileAddButton->setGeometry(397, 10, 75, 27);
    FileAddButton->raise();
    QWidget::setTabOrder(FileAddButton, Memo1);
    connect(FileAddButton, &QPushButton::clicked, this, [this] {
        if (TakeOverPendingEdit())
            guard_.Run([this] { FileAddButtonClick(); });
    });
}

void TForm1::BindCommand(QAction* action, void (TForm1::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] {
        if (TakeOverPendingEdit())
            guard_.Run([this, handler] { (this->*handler)(); });
    });
}

// The field that has the focus gives up its edit as if the focus left it, so
// that a command never works past a typed text. A failing exit handler stops
// the command.
bool TForm1::TakeOverPendingEdit()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return true;
    auto within = [focus](QWidget* field) { return focus == field || field->isAncestorOf(focus); };
    if (within(Edit1))
        return guard_.Run([this] { Edit1Exit(); });
    if (within(DateEdit))
        return DateEdit->ConfirmLeave() && guard_.Run([this] { DateEditExit(); });
    if (within(BeforeSpin))
        return guard_.Run([this] { BeforeSpinExit(); });
    if (within(AfterSpin))
        return guard_.Run([this] { AfterSpinExit(); });
    return true;
}

QWidget* TForm1::FirstControl(int page) const
{
    switch (page) {
    case 0: return Edit1;
    case 1: return BeforeBox;
    default: return FileAddButton;
    }
}

void TForm1::FormCreate()
{
    guard_.Run([this] {
        RunStartupWork(
            state_, settingsPath_, [this](const std::string& text) { prompts_.ShowInfo(text); },
            [this](const std::string& message) { prompts_.ShowFailure(message); });
    });
    ShowFilesToTest();
    if (state_.Settings.EventFileName.empty())
        guard_.Run([this] { New1Click(); });
    guard_.Run([this] { Freshen(); });
    guard_.Run([this] { SetOptionControls(); });
    state_.Modified = false;
}

void TForm1::FormCloseQuery()
{
    CheckScrew();
}

void TForm1::FormClose()
{
    RunCloseWork(state_, settingsPath_);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (sessionEnded_) {
        event->accept();
        return;
    }
    // A failing save in the close query keeps the window open; a failing
    // settings write is reported and the window closes all the same.
    if (!TakeOverPendingEdit() || !guard_.Run([this] { FormCloseQuery(); })) {
        event->ignore();
        return;
    }
    guard_.Run([this] { FormClose(); });
    event->accept();
}

void TForm1::SessionEnding(SessionEnd& session)
{
    if (session.AllowsInteraction() && TakeOverPendingEdit())
        guard_.Run([this] { FormCloseQuery(); });
    sessionEnded_ = true;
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

void TForm1::Exit1Click()
{
    close();
}

void TForm1::Test1Click()
{
    RunReminders(state_.Events, state_.Settings, [this](const std::string& text) { prompts_.ShowInfo(text); });
}
