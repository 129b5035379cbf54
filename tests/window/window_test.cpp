#include "window/window_fixture.h"

#include "toolkit/date_edit.h"
#include "toolkit/exit_edit.h"
#include "toolkit/spin_field.h"
#include "window/pictures.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QListWidget>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>
#include <csignal>
#include <functional>
#include <sys/stat.h>

#include <cmath>
#include <functional>

class WindowTest : public WindowFixture { };

using Kind = ScriptedPrompts::Shown;

namespace {

// Types over the message with the focus in it, and stays there.
void TypeIntoMessage(TForm1& window, const char* text)
{
    Focus(window.Edit1);
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, text);
}

} // namespace

TEST_F(WindowTest, ClientAreaIsFixedAndHasNoMaximiseButton)
{
    TForm1& window = Start();
    EXPECT_EQ(window.centralWidget()->size(), QSize(497, 68));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.height(), 68 + window.menuBar()->height());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    window.resize(800, 400);
    EXPECT_EQ(window.centralWidget()->size(), QSize(497, 68));
}

TEST_F(WindowTest, ControlsStandWhereDesigned)
{
    TForm1& window = Start();
    struct Case {
        const char* name;
        QWidget* control;
        QRect geometry;
        const char* hint;
    };
    const Case cases[] = {
        {"notebook", window.Notebook1, {0, 0, 497, 47}, ""},
        {"tab strip", window.TabSet1, {0, 47, 497, 21}, ""},
        {"message", window.Edit1, {8, 8, 281, 24}, "Message"},
        {"date", window.DateEdit, {296, 8, 81, 24}, "Date (month/day/year)"},
        {"previous", window.SBPrev, {384, 8, 18, 25}, "Previous"},
        {"next", window.SBNext, {408, 8, 18, 25}, "Next"},
        {"add", window.SBAdd, {432, 8, 25, 25}, "Add"},
        {"test", window.SBTest, {464, 8, 25, 25}, "Test"},
        {"advance box", window.BeforeBox, {8, 3, 145, 17}, ""},
        {"same-day box", window.SameDayBox, {320, 13, 169, 17}, ""},
        {"belated box", window.AfterBox, {160, 3, 145, 17}, ""},
        {"days before", window.BeforeSpin, {56, 19, 49, 26}, "Days before"},
        {"days after", window.AfterSpin, {200, 19, 49, 26}, "Days after"},
        {"list", window.Memo1, {0, 0, 497, 47}, ""},
        {"add file", window.FileAddButton, {397, 10, 75, 27}, ""},
        {"upcoming", window.UpcomingList1, {0, 0, 497, 47}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->geometry(), c.geometry);
        EXPECT_EQ(c.control->toolTip().toStdString(), c.hint);
    }
    for (QToolButton* button : {window.SBPrev, window.SBNext, window.SBAdd, window.SBTest})
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.TabSet1->count(), 4);
    EXPECT_EQ(window.TabSet1->tabText(0), "Events");
    EXPECT_EQ(window.TabSet1->tabText(1), "Reminder Options");
    EXPECT_EQ(window.TabSet1->tabText(2), "Files to Test");
    EXPECT_EQ(window.TabSet1->tabText(3), "Upcoming");
    EXPECT_EQ(window.BeforeBox->text(), "Advance Reminders");
    EXPECT_EQ(window.SameDayBox->text(), "Same Day Reminders");
    EXPECT_EQ(window.AfterBox->text(), "Belated Reminders");
    EXPECT_EQ(window.FileAddButton->text(), "&Add...");
    EXPECT_TRUE(window.Memo1->isReadOnly());
    EXPECT_EQ(window.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(WindowTest, MenusCarryTheirCaptionsAndShortCuts)
{
    TForm1& window = Start();
    struct Case {
        QAction* item;
        const char* caption;
        const char* shortCut;
    };
    const Case cases[] = {
        {window.New1, "&New", "Ctrl+N"},    {window.Open1, "&Open...", "Ctrl+O"},
        {window.Save1, "&Save", "Ctrl+S"},  {window.SaveAs1, "Save &As...", "Ctrl+Shift+S"},
        {window.Exit1, "E&xit", "Ctrl+Q"},  {window.Previous1, "&Previous", "F1"},
        {window.Next1, "&Next", "F2"},      {window.Add1, "&Add", "F3"},
        {window.Delete1, "&Delete", ""},    {window.Test1, "&Test", "F4"},
        {window.Import1, "&Import...", ""}, {window.Export1, "&Export...", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.item->text().toStdString(), c.caption);
        EXPECT_EQ(c.item->shortcut().toString().toStdString(), c.shortCut);
    }
    EXPECT_EQ(window.File1->title(), "&File");
    EXPECT_EQ(window.Event1->title(), "&Event");
    EXPECT_TRUE(window.N1->isSeparator());
    EXPECT_TRUE(window.N2->isSeparator());
    EXPECT_EQ(window.File1->actions(), (QList<QAction*> {window.New1, window.Open1, window.Save1, window.SaveAs1,
                                                         window.Import1, window.Export1, window.N1, window.Exit1}));
    EXPECT_EQ(window.Event1->actions(),
              (QList<QAction*> {window.Previous1, window.Next1, window.N2, window.Add1, window.Delete1, window.Test1}));
}

// Every short cut belongs to the window: from each page, with the focus in
// that page's first control, the key runs its command.
TEST_F(WindowTest, ShortCutsRunTheirCommandsFromEveryPage)
{
    std::string file = MakeEventFile(
        "three.evt",
        {{"first", SerialOfDay(1990, 3, 10)}, {"second", SerialOfDay(1980, 5, 1)}, {"third", SerialOfDay(1970, 6, 2)}});
    // Listed, so that a save has no list to offer it for.
    WriteSettingsLines({file, "3", "3", "F", "F", "T", file});
    TForm1& window = Start();
    ASSERT_EQ(window.State().Events.NumEvents, 3);

    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        window.TabSet1->setCurrentIndex(page);
        QWidget* first = page == 0   ? static_cast<QWidget*>(window.Edit1)
                         : page == 1 ? static_cast<QWidget*>(window.BeforeBox)
                         : page == 2 ? static_cast<QWidget*>(window.FileAddButton)
                                     : static_cast<QWidget*>(window.UpcomingList1);
        first->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), first);
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            prompts.Clear();
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };

        window.State().CurEvent = 2;
        std::string count = std::to_string(window.State().Events.NumEvents);
        press(Qt::Key_F1);
        EXPECT_EQ(window.State().CurEvent, 1) << "F1 runs Previous";
        EXPECT_EQ(Caption(), "Dayspur - 1 of " + count + " - three.evt");
        press(Qt::Key_F2);
        EXPECT_EQ(window.State().CurEvent, 2);
        EXPECT_EQ(Caption(), "Dayspur - 2 of " + count + " - three.evt");
        press(Qt::Key_F4);
        // Each page before added one event made today, which is due as well.
        std::vector<std::string> due = prompts.Infos();
        ASSERT_EQ(due.size(), static_cast<std::size_t>(1 + page));
        EXPECT_EQ(due.front(), "first (7)");
        press(Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(prompts.Texts(Kind::Dialog), std::vector<std::string> {"Open Events"});
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(prompts.Log.empty()) << "Save with a current file asks nothing";
        int before = window.State().Events.NumEvents;
        press(Qt::Key_F3);
        EXPECT_EQ(window.State().Events.NumEvents, before + 1);
        EXPECT_EQ(window.Notebook1->currentIndex(), page);
    }
}

// The desktop's keys for the pages reach the window from every control that
// can have the focus, and turn round at the ends.
TEST_F(WindowTest, DesktopKeysTurnThePagesFromEveryControl)
{
    // Events from a file are dated at midnight, so leaving the date field
    // unchanged stores nothing new.
    std::string file = MakeEventFile("current.evt", {{"current", SerialOfDay(1990, 1, 1)}});
    WriteSettingsLines({file, "3", "3", "T", "T", "T"});
    TForm1& window = Start();
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    };
    const Key keys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab as a keyboard sends it", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"Ctrl+Shift+Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
    };
    struct Control {
        const char* name;
        int page;
        QWidget* widget;
    };
    const Control controls[] = {
        {"message", 0, window.Edit1},
        {"date", 0, window.DateEdit},
        {"advance box", 1, window.BeforeBox},
        {"same-day box", 1, window.SameDayBox},
        {"belated box", 1, window.AfterBox},
        {"days before", 1, window.BeforeSpin},
        {"days after", 1, window.AfterSpin},
        {"add file", 2, window.FileAddButton},
        {"list", 2, window.Memo1},
        {"upcoming", 3, window.UpcomingList1},
    };
    for (const Key& k : keys) {
        for (const Control& c : controls) {
            SCOPED_TRACE(std::string(k.name) + " in " + c.name);
            window.TabSet1->setCurrentIndex(c.page);
            Focus(c.widget);
            ASSERT_EQ(QApplication::focusWidget(), c.widget);
            QTest::keyClick(c.widget, k.key, k.modifiers);
            int expected = (c.page + k.step + 4) % 4;
            EXPECT_EQ(window.Notebook1->currentIndex(), expected);
            EXPECT_EQ(window.TabSet1->currentIndex(), expected);
        }
    }
    EXPECT_TRUE(prompts.Log.empty());
    EXPECT_FALSE(window.State().Modified) << "turning the pages changes nothing to save";
}

// A page key runs the page change with its rules: the edit is taken over
// first, and a failing exit keeps the page and the focus.
TEST_F(WindowTest, PageKeysTakeOverTheEditOrKeepThePage)
{
    TForm1& window = Start();
    Focus(window.Edit1);
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, "typed");
    QTest::keyClick(window.Edit1, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(window.Notebook1->currentIndex(), 1);
    EXPECT_EQ(window.State().Events[1].Message(), "typed");
    EXPECT_TRUE(window.State().Modified);
    EXPECT_EQ(QApplication::focusWidget(), window.BeforeBox);

    QTest::keyClick(window.BeforeBox, Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(window.Notebook1->currentIndex(), 0);
    Focus(window.DateEdit);
    QTest::keyClick(window.DateEdit, Qt::Key_Home);
    QTest::keyClicks(window.DateEdit, "13");
    QTest::keyClick(window.DateEdit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"'13/10/1997' is not a valid date"});
    EXPECT_EQ(window.Notebook1->currentIndex(), 0);
    EXPECT_EQ(window.TabSet1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), window.DateEdit);
}

// The desktop's keys for New, Save As and Exit run the same handlers as their
// menu items, after the pending edit, from a field that has the focus.
TEST_F(WindowTest, DesktopKeysForNewSaveAsAndExit)
{
    TForm1& window = Start();
    TypeIntoMessage(window, "typed, not left");
    prompts.Files = {dir.File("kept.evt")};
    QTest::keyClick(window.Edit1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(prompts.Texts(Kind::Dialog), std::vector<std::string> {"Save Events As"});
    EXPECT_EQ(ReadBytes(dir.File("kept.evt")).substr(1, 15), "typed, not left");
    EXPECT_EQ(Caption(), "Dayspur - kept.evt");

    TypeIntoMessage(window, "again");
    prompts.Clear();
    prompts.Answers = {false};
    QTest::keyClick(window.Edit1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(prompts.Texts(Kind::Question), std::vector<std::string> {"Save changes?"});
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1");
    EXPECT_EQ(window.Edit1->text(), "An event happens");

    TypeIntoMessage(window, "last words");
    prompts.Clear();
    prompts.Answers = {false};
    QTest::keyClick(window.Edit1, Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(prompts.Texts(Kind::Question), std::vector<std::string> {"Save changes?"});
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(Exists(SettingsFile()));
}

TEST_F(WindowTest, ToolButtonsRunTheHandlersOfTheirMenuItems)
{
    std::string file
        = MakeEventFile("two.evt", {{"first", SerialOfDay(1990, 3, 10)}, {"second", SerialOfDay(1980, 3, 12)}});
    WriteSettingsLines({file, "3", "3", "T", "F", "T"});
    TForm1& window = Start();
    QTest::mouseClick(window.SBNext, Qt::LeftButton);
    EXPECT_EQ(window.State().CurEvent, 2);
    QTest::mouseClick(window.SBPrev, Qt::LeftButton);
    EXPECT_EQ(window.State().CurEvent, 1);
    QTest::mouseClick(window.SBTest, Qt::LeftButton);
    EXPECT_EQ(prompts.Infos(), (std::vector<std::string> {"first (7)", "It is 2 day(s) before second (17)"}));
    QTest::mouseClick(window.SBAdd, Qt::LeftButton);
    EXPECT_EQ(window.State().Events.NumEvents, 3);
    EXPECT_EQ(Caption(), "Dayspur - 3 of 3");
}

// Test runs over the table in memory, unsaved changes included.
TEST_F(WindowTest, TestShowsTheDueRemindersOfTheTableInMemory)
{
    TForm1& window = Start();
    window.Edit1->setFocus();
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, "Ann's birthday");
    QTest::keyClick(window.Edit1, Qt::Key_F4);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"Ann's birthday (0)"});
    EXPECT_TRUE(window.State().Modified);
    EXPECT_EQ(QApplication::focusWidget(), window.Edit1);
}

TEST_F(WindowTest, TestPassesOverAnEventThatIsNoDayAndRemindsTheRest)
{
    // A date that stands for no day: the run passes it and reminds the rest.
    MakeEventFile("odd.evt", {{"no day", -5}, {"today", SerialOfDay(1996, 3, 10)}});
    WriteSettingsLines({dir.File("odd.evt"), "3", "3", "F", "F", "T"});
    Start();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_F4);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"today (1)"});
    EXPECT_TRUE(prompts.Failures().empty());
}

// A command waits for the date field to give up its edit, and the field may
// refuse in two ways: its own check (a blank year position) or its exit
// handler (no such day). Either way the command does not run and the focus
// stays in the field.
TEST_F(WindowTest, CommandStopsWhenTheDateFieldRefusesToGiveUpItsEdit)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* failure;
    };
    const Case cases[] = {
        {"a blank year position",
         {Qt::Key_End, Qt::Key_Backspace},
         "Invalid input value.  Use escape key to abandon changes"},
        {"a month that is no month", {Qt::Key_Home, Qt::Key_1, Qt::Key_3}, "'13/10/1997' is not a valid date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        prompts.Clear();
        TForm1& window = Start();
        Focus(window.DateEdit);
        for (Qt::Key key : c.keys)
            QTest::keyClick(window.DateEdit, key);
        QTest::keyClick(window.DateEdit, Qt::Key_F3);
        EXPECT_EQ(prompts.Failures(), std::vector<std::string> {c.failure});
        EXPECT_EQ(window.State().Events.NumEvents, 1) << "Add did not run";
        EXPECT_EQ(QApplication::focusWidget(), window.DateEdit);
    }
}

TEST_F(WindowTest, TabOrderOfEachPage)
{
    WriteSettingsLines({"", "3", "3", "T", "T", "T"});
    TForm1& window = Start();
    struct Case {
        const char* name;
        int page;
        std::vector<QWidget*> order;
    };
    const Case cases[] = {
        {"events", 0, {window.Edit1, window.DateEdit, window.Edit1}},
        {"reminder options",
         1,
         {window.BeforeBox, window.SameDayBox, window.AfterBox, window.BeforeSpin, window.AfterSpin, window.BeforeBox}},
        {"files to test", 2, {window.FileAddButton, window.Memo1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.TabSet1->setCurrentIndex(c.page);
        c.order.front()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        for (std::size_t i = 1; i < c.order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), c.order[i]) << "after " << i << " Tab(s)";
        }
    }
}

TEST_F(WindowTest, DialogsShareTheirLastNameAndRefuseLongPaths)
{
    std::string file = MakeEventFile("one.evt", {{"one", SerialOfDay(1990, 1, 1)}});
    TForm1& window = Start();
    prompts.Files = {file};
    window.Open1->trigger();
    window.TabSet1->setCurrentIndex(2);
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    ASSERT_EQ(prompts.Requests.size(), 2u);
    EXPECT_EQ(prompts.Requests[0].StartName, "*.evt");
    EXPECT_EQ(prompts.Requests[0].Filter, "Event files (*.evt)|*.evt");
    EXPECT_TRUE(prompts.Requests[0].MustExist);
    EXPECT_EQ(prompts.Requests[1].StartName, file) << "Open and Add... share the open dialog";

    prompts.Clear();
    window.SaveAs1->trigger();
    ASSERT_EQ(prompts.Requests.size(), 1u);
    EXPECT_EQ(prompts.Requests[0].Title, "Save Events As");
    EXPECT_TRUE(prompts.Requests[0].AskBeforeReplacing);
    EXPECT_EQ(prompts.Requests[0].DefaultExtension, "evt");

    // A chosen path longer than 255 bytes is refused, never cut.
    prompts.Clear();
    prompts.Files = {dir.File(std::string(250, 'n') + ".evt")};
    window.SaveAs1->trigger();
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"Invalid filename"});
    EXPECT_EQ(window.State().Settings.EventFileName, file);
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1 - one.evt");
}

// The file dialogs start in the current event file's folder, wherever the
// name they gave last lay.
TEST_F(WindowTest, DialogsStartInTheCurrentFilesFolder)
{
    ::mkdir(dir.File("family").c_str(), 0755);
    ::mkdir(dir.File("work").c_str(), 0755);
    std::string current = MakeEventFile("family/dates.evt", {{"one", SerialOfDay(1990, 1, 1)}});
    std::string other = MakeEventFile("work/dates.evt", {{"two", SerialOfDay(1990, 1, 1)}});
    WriteSettingsLines({current, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    window.Open1->trigger();
    window.SaveAs1->trigger();
    prompts.Files = {other};
    window.FileAddButton->click();
    window.Import1->trigger();
    window.Export1->trigger();
    ASSERT_EQ(prompts.Requests.size(), 5u);
    EXPECT_EQ(prompts.Requests[0].StartName, dir.File("family/*.evt"));
    EXPECT_EQ(prompts.Requests[1].StartName, dir.File("family/*.evt"));
    EXPECT_EQ(prompts.Requests[2].StartName, dir.File("family/*.evt"));
    EXPECT_EQ(prompts.Requests[3].StartName, dir.File("family/*.vcf"));
    EXPECT_EQ(prompts.Requests[4].StartName, dir.File("family/*.ics"));

    prompts.Clear();
    prompts.Files = {other};
    window.Open1->trigger();
    window.Open1->trigger();
    ASSERT_EQ(prompts.Requests.size(), 2u);
    EXPECT_EQ(prompts.Requests[1].StartName, other) << "the file opened is the current one";
}

// The three option captions take the palette's text colour, so a dark
// desktop theme keeps them readable; every box carries the program's icon.
TEST_F(WindowTest, CaptionsFollowTheDesktopPaletteAndBoxesCarryTheIcon)
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    TForm1& window = Start();
    for (QCheckBox* box : {window.BeforeBox, window.SameDayBox, window.AfterBox}) {
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(230, 230, 230));
    }
    QApplication::setPalette(before);

    QWidget box;
    EXPECT_EQ(box.windowIcon().pixmap(32).toImage(), window.windowIcon().pixmap(32).toImage())
        << "a box without an icon of its own shows the program's";
    EXPECT_FALSE(window.windowIcon().isNull());
}

// A triangle is broad where it stands and narrow where it points.
TEST(Pictures, PreviousPointsLeftAndNextRight)
{
    const auto opaqueOnTheLeft = [](const QPixmap& picture) {
        const QImage image = picture.toImage();
        int left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    ++(x < image.width() / 2 ? left : right);
        return left - right;
    };
    EXPECT_LT(opaqueOnTheLeft(PreviousPicture()), 0);
    EXPECT_GT(opaqueOnTheLeft(NextPicture()), 0);
}

TEST_F(WindowTest, PageChangeTakesOverTheEditAndMovesTheFocus)
{
    TForm1& window = Start();
    Focus(window.Edit1);
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, "typed before turning the page");
    window.TabSet1->setCurrentIndex(1);
    EXPECT_EQ(window.Notebook1->currentIndex(), 1);
    EXPECT_EQ(window.State().Events[1].Message(), "typed before turning the page");
    EXPECT_TRUE(window.State().Modified);
    EXPECT_EQ(QApplication::focusWidget(), window.BeforeBox);

    window.TabSet1->setCurrentIndex(2);
    EXPECT_EQ(QApplication::focusWidget(), window.FileAddButton);
    window.TabSet1->setCurrentIndex(0);
    EXPECT_EQ(QApplication::focusWidget(), window.Edit1);
}

TEST_F(WindowTest, PageChangeRefusedByAFailingExitHandlerKeepsThePage)
{
    TForm1& window = Start();
    Focus(window.DateEdit);
    QTest::keyClick(window.DateEdit, Qt::Key_Home);
    QTest::keyClicks(window.DateEdit, "13");
    window.TabSet1->setCurrentIndex(2);
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"'13/10/1997' is not a valid date"});
    EXPECT_EQ(window.Notebook1->currentIndex(), 0);
    EXPECT_EQ(window.TabSet1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), window.DateEdit);
}

TEST_F(WindowTest, AStartWithoutSettingsFileWritesTheDefaultsAtClose)
{
    TForm1& window = Start();
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1");
    EXPECT_EQ(window.Edit1->text(), "An event happens");
    EXPECT_EQ(window.DateEdit->FieldText(), " 3/10/1997");
    EXPECT_TRUE(window.SameDayBox->isChecked());
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n");
}

TEST_F(WindowTest, StartUpTestsListedFilesBeforeLoadingTheCurrentOne)
{
    std::string listed1
        = MakeEventFile("one.evt", {{"one today", SerialOfDay(1990, 3, 10)}, {"one later", SerialOfDay(1990, 3, 12)}});
    std::string damaged = dir.File("damaged.evt");
    WriteBytes(damaged, "short");
    std::string listed2 = MakeEventFile("two.evt", {{"two today", SerialOfDay(1995, 3, 10)}});
    std::string current
        = MakeEventFile("current.evt", {{"current today", SerialOfDay(1980, 3, 10)}, {"x", SerialOfDay(1980, 1, 1)}});
    WriteSettingsLines({current, "3", "3", "T", "F", "T", listed1, damaged, listed2});
    TForm1& window = Start();
    EXPECT_EQ(prompts.Log, (std::vector<Kind> {{Kind::Info, "one today (7)"},
                                               {Kind::Info, "It is 2 day(s) before one later (7)"},
                                               {Kind::Failure, "Read beyond end of file"},
                                               {Kind::Info, "two today (2)"}}));
    EXPECT_EQ(window.State().Events.NumEvents, 2);
    EXPECT_EQ(window.Edit1->text(), "current today");
    EXPECT_EQ(Caption(), "Dayspur");
    EXPECT_EQ(window.Memo1->toPlainText().toStdString(), listed1 + "\n" + damaged + "\n" + listed2);
}

TEST_F(WindowTest, UnreadableSettingsFileIsReportedAndLeftAsItWas)
{
    std::string listed = MakeEventFile("listed.evt", {{"due", SerialOfDay(1990, 3, 10)}});
    std::string text = "\r\nseven\r\n3\r\nF\r\nF\r\nT\r\n" + listed + "\r\n";
    WriteBytes(SettingsFile(), text);
    TForm1& window = Start();
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"'seven' is not a valid integer value"});
    EXPECT_TRUE(prompts.Infos().empty()) << "nothing is tested";
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1");
    EXPECT_TRUE(window.SameDayBox->isChecked());
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), text);
}

TEST_F(WindowTest, CloseReportsAFailingSettingsWriteAndClosesAllTheSame)
{
    ::mkdir(SettingsFile().c_str(), 0755); // a folder where the settings file belongs
    form = std::make_unique<TForm1>(prompts, SettingsFile());
    form->FormCreate();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"File access denied"});
    EXPECT_EQ(form->State().Events.NumEvents, 0) << "the records are released";
}

namespace {

struct ScriptedSessionEnd : SessionEnd {
    bool Interaction = true;
    bool Cancelled = false;
    bool AllowsInteraction() override { return Interaction; }
    void Cancel() override { Cancelled = true; }
};

// Stands where Qt would take the quit further (close what is left, end the
// loop), so that the test goes on after the window has heard it. Installed
// before the window, it sees the quit after the window does.
struct QuitStopper : QObject {
    QuitStopper() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
};

// The session manager's quit, as it comes when a shutdown goes through.
void SessionManagerQuits()
{
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    QApplication::processEvents();
}

} // namespace

// A shutdown asks the save prompt once; when it goes through, its quit closes
// the window without asking again and writes the settings, so the list
// changed in this session is kept; the event file is written only on Yes. A
// save the person wanted that does not happen, or Cancel, calls the shutdown
// off.
TEST_F(WindowTest, DesktopShutdownAsksToSaveAndKeepsTheSettings)
{
    QuitStopper stopper;
    ::mkdir(dir.File("folder.evt").c_str(), 0755);
    const std::string listed = MakeEventFile("listed.evt", {{"listed", SerialOfDay(1990, 1, 1)}});
    struct Case {
        const char* name;
        bool interaction;
        std::deque<ScriptedPrompts::Reply> answers;
        std::deque<std::optional<std::string>> files;
        bool goesOn;         // the shutdown may go on
        const char* failure; // the box the person saw, if any
        bool saved;          // the typing reached the event file
    };
    const Case cases[] = {
        {"No", true, {false}, {}, true, nullptr, false},
        {"Yes, saved", true, {true}, {}, true, nullptr, true},
        {"no interaction allowed: nothing asked", false, {}, {}, true, nullptr, false},
        {"Cancel: called off", true, {ScriptedPrompts::Cancel}, {}, false, nullptr, false},
        {"Yes, dialog cancelled: called off", true, {true}, {std::nullopt}, false, nullptr, false},
        {"Yes, the write fails: called off",
         true,
         {true},
         {dir.File("folder.evt")},
         false,
         "File access denied",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        // The failing case saves to a new name, the others to the file.
        const std::string current = MakeEventFile("current.evt", {{"as saved", SerialOfDay(1990, 1, 1)}});
        WriteSettingsLines({c.files.empty() ? current : "", "3", "3", "F", "F", "T"});
        const std::string before = ReadBytes(current);
        TForm1& window = Start();
        prompts.Files = {listed};
        window.FileAddButton->click();
        TypeIntoMessage(window, "unsaved");
        prompts.Answers = c.answers;
        prompts.Files = c.files;
        ScriptedSessionEnd session;
        session.Interaction = c.interaction;
        EXPECT_EQ(window.SessionEnding(session), c.goesOn);
        EXPECT_EQ(session.Cancelled, !c.goesOn);
        EXPECT_EQ(prompts.Texts(Kind::Question),
                  c.interaction ? std::vector<std::string> {"Save changes?"} : std::vector<std::string> {});
        EXPECT_EQ(prompts.Failures(), c.failure ? std::vector<std::string> {c.failure} : std::vector<std::string> {});
        EXPECT_EQ(ReadBytes(current) != before, c.saved);
        if (c.goesOn) {
            prompts.Clear();
            SessionManagerQuits();
            EXPECT_FALSE(window.isVisible());
            EXPECT_TRUE(prompts.Log.empty()) << "the shutdown's close asks nothing more";
            EXPECT_EQ(ReadBytes(SettingsFile()), current + "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n" + listed + "\r\n");
        } else {
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.State().Modified);
            EXPECT_EQ(window.State().Events[1].Message(), "unsaved");
            EXPECT_EQ(ReadBytes(SettingsFile()), (c.files.empty() ? current : "") + "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n");
        }
        form.reset();
    }
}

// The window hears the session manager from the moment it follows the
// session's end.
TEST_F(WindowTest, ShutdownRequestsReachTheWindowOnceItFollowsTheSession)
{
    TForm1& window = Start();
    const char* request = SIGNAL(commitDataRequest(QSessionManager&));
    EXPECT_FALSE(QObject::disconnect(qApp, request, &window, nullptr));
    window.FollowSessionEnd();
    EXPECT_TRUE(QObject::disconnect(qApp, request, &window, nullptr));
}

// SIGTERM and SIGHUP end the program as a session without a save phase or a
// closed terminal does: nothing is asked, the settings are written with the
// list changed in this session and a day count still pending in its field,
// and the event file, without the person's Yes, is left as it was.
TEST_F(WindowTest, EndSignalsWriteTheSettingsAndNeverTheEventFile)
{
    const std::string listed = MakeEventFile("listed.evt", {{"listed", SerialOfDay(1990, 1, 1)}});
    for (int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number == SIGTERM ? "SIGTERM" : "SIGHUP");
        prompts.Clear();
        const std::string current = MakeEventFile("current.evt", {{"as saved", SerialOfDay(1990, 1, 1)}});
        WriteSettingsLines({current, "3", "3", "T", "F", "T"});
        const std::string before = ReadBytes(current);
        TForm1& window = Start();
        window.FollowSessionEnd();
        TypeIntoMessage(window, "unsaved");
        TabOut();
        prompts.Files = {listed};
        window.FileAddButton->click();
        Focus(window.BeforeSpin);
        window.BeforeSpin->selectAll();
        QTest::keyClicks(window.BeforeSpin, "7");
        prompts.Clear();

        ASSERT_EQ(::raise(number), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
        EXPECT_TRUE(prompts.Log.empty()) << "nothing is asked";
        EXPECT_EQ(ReadBytes(SettingsFile()), current + "\r\n7\r\n3\r\nT\r\nF\r\nT\r\n" + listed + "\r\n");
        EXPECT_EQ(ReadBytes(current), before);
        form.reset();
    }
}

// A shutdown that was called off (here or by another program) leaves no
// trace: whichever way the person closes the window later, the close asks
// "Save changes?" and writes the settings.
TEST_F(WindowTest, CloseAfterACancelledShutdownIsAnOrdinaryOne)
{
    QuitStopper stopper;
    struct Case {
        const char* name;
        std::function<void(TForm1&)> close;
    };
    const Case cases[] = {
        {"the window system's close, as Alt+F4 sends it", [](TForm1& w) { w.windowHandle()->close(); }},
        {"Ctrl+Q", [](TForm1& w) { QTest::keyClick(w.Edit1, Qt::Key_Q, Qt::ControlModifier); }},
        {"File > Exit", [](TForm1& w) { w.Exit1->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        ::unlink(SettingsFile().c_str());
        TForm1& window = Start();
        TypeIntoMessage(window, "before the shutdown");
        prompts.Answers = {false};
        ScriptedSessionEnd session;
        ASSERT_TRUE(window.SessionEnding(session));
        // No quit comes: the shutdown was called off. The person goes on.
        TypeIntoMessage(window, "typed after it");
        prompts.Clear();
        prompts.Answers = {false};
        c.close(window);
        QApplication::processEvents();
        EXPECT_EQ(prompts.Texts(Kind::Question), std::vector<std::string> {"Save changes?"});
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(Exists(SettingsFile()));
        form.reset();
    }

    // After the person's own close was stopped (the save dialog cancelled),
    // a quit is no longer the shutdown's: it does not close the window
    // unasked, and Qt's own close of what is left runs the close query.
    prompts.Clear();
    ::unlink(SettingsFile().c_str());
    TForm1& window = Start();
    TypeIntoMessage(window, "kept");
    prompts.Answers = {false};
    ScriptedSessionEnd session;
    ASSERT_TRUE(window.SessionEnding(session));
    prompts.Answers = {true};
    prompts.Files = {std::nullopt};
    EXPECT_FALSE(CloseWindow());
    prompts.Clear();
    prompts.Answers = {false};
    SessionManagerQuits();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.State().Modified);
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(prompts.Texts(Kind::Question), std::vector<std::string> {"Save changes?"});
    EXPECT_TRUE(Exists(SettingsFile()));
}

// The window may go while its date field has the focus and an edit that was
// never left. Whatever the field hears of the window going reaches no
// handler: the state and the guard are still there, and no box appears.
TEST_F(WindowTest, WindowGoesWithAnEditPendingInTheFocusedDateField)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* shown;
    };
    const Case cases[] = {
        {"a whole date, never stored", {Qt::Key_Home, Qt::Key_1, Qt::Key_2}, "12/10/1997"},
        {"a blank year position, which refuses a leave", {Qt::Key_End, Qt::Key_Backspace}, " 3/10/199 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        TForm1& window = Start();
        window.DateEdit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        for (Qt::Key key : c.keys)
            QTest::keyClick(window.DateEdit, key);
        ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
        ASSERT_EQ(window.DateEdit->FieldText(), c.shown);
        form.reset();
        EXPECT_TRUE(prompts.Log.empty());
        EXPECT_FALSE(Exists(SettingsFile())) << "going is no close";
    }
}

// The Events page coming back hands the focus to the field that had it last,
// and the window then moves it on to the first control. Neither move is the
// person's: the date field, never left, runs no exit handler, so the new
// event keeps its time of day and the close asks nothing.
TEST_F(WindowTest, PageComingBackIsNoLeaveOfTheDateField)
{
    struct Case {
        const char* name;
        std::function<void(TForm1&)> replaceTable;
    };
    const Case cases[] = {
        {"Add by F3", [](TForm1&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3); }},
        {"New from the File menu",
         [](TForm1& window) {
             QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
             ASSERT_TRUE(window.File1->isVisible());
             QTest::keyClick(window.File1, Qt::Key_N);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(SettingsFile().c_str());
        prompts.Clear();
        TForm1& window = Start();
        QSignalSpy dateExits(window.DateEdit, &DateEdit::Exited);
        QTest::mouseClick(window.DateEdit, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
        QTest::mouseClick(window.TabSet1, Qt::LeftButton, {}, window.TabSet1->tabRect(1).center());
        ASSERT_EQ(window.Notebook1->currentIndex(), 1);
        ASSERT_EQ(QApplication::focusWidget(), window.BeforeBox);
        c.replaceTable(window);
        const int exitsBefore = dateExits.count();
        const TDateTime made = window.State().Events[window.State().CurEvent].Date();
        ASSERT_NE(made, std::floor(made)) << "a new event carries its time of day";

        QTest::mouseClick(window.TabSet1, Qt::LeftButton, {}, window.TabSet1->tabRect(0).center());
        ASSERT_EQ(window.Notebook1->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), window.Edit1);
        EXPECT_EQ(dateExits.count(), exitsBefore) << "the date field was never left";
        EXPECT_EQ(window.State().Events[window.State().CurEvent].Date(), made);
        EXPECT_FALSE(window.State().Modified);
        EXPECT_TRUE(CloseWindow());
        EXPECT_TRUE(prompts.Texts(Kind::Question).empty()) << "nobody edited the table";
        form.reset();
    }
}
