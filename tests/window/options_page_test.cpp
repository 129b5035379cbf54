#include "window/window_fixture.h"

#include "toolkit/date_edit.h"
#include "toolkit/exit_edit.h"
#include "toolkit/spin_field.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

namespace {

void Focus(QWidget* control)
{
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

void TabOut()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
}

} // namespace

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

TEST_F(WindowTest, CheckBoxesSetTheirSwitchesAndEnableTheDayCounts)
{
    WriteSettingsLines({"", "4", "6", "T", "F", "F"});
    TForm1& window = Start();
    EXPECT_TRUE(window.BeforeBox->isChecked());
    EXPECT_TRUE(window.BeforeSpin->isEnabled());
    EXPECT_FALSE(window.AfterBox->isChecked());
    EXPECT_FALSE(window.AfterSpin->isEnabled());
    EXPECT_FALSE(window.SameDayBox->isChecked());
    EXPECT_EQ(window.BeforeSpin->Text(), "4");
    EXPECT_EQ(window.AfterSpin->Text(), "6");

    window.TabSet1->setCurrentIndex(1);
    Focus(window.BeforeBox);
    QTest::keyClick(window.BeforeBox, Qt::Key_Space);
    EXPECT_FALSE(window.State().Settings.BeforeOn);
    EXPECT_FALSE(window.BeforeSpin->isEnabled());
    QTest::mouseClick(window.AfterBox, Qt::LeftButton);
    EXPECT_TRUE(window.State().Settings.AfterOn);
    EXPECT_TRUE(window.AfterSpin->isEnabled());
    QTest::mouseClick(window.SameDayBox, Qt::LeftButton);
    EXPECT_TRUE(window.State().Settings.SameDayOn);
    EXPECT_FALSE(window.State().Modified) << "the options are no event changes";

    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), "\r\n4\r\n6\r\nF\r\nT\r\nT\r\n") << "a disabled count is still written";
}

TEST_F(WindowTest, DayCountIsReadWhenTheFieldIsLeft)
{
    WriteSettingsLines({"", "3", "3", "T", "F", "T"});
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(1);
    struct Case { const char* name; const char* typed; int stored; const char* shown; };
    const Case cases[] = {
        {"above the range", "15", 10, "10"},
        {"below the range", "0", 1, "1"},
        {"within", "7", 7, "7"},
        {"with a sign", "+5", 5, "5"},
        {"empty", "", 1, ""},
        {"a sign alone", "-", 1, "-"},
        {"a decimal", "2.5", 1, "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(window.BeforeSpin);
        QTest::keyClick(window.BeforeSpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.BeforeSpin, Qt::Key_Delete);
        QTest::keyClicks(window.BeforeSpin, c.typed);
        TabOut();
        EXPECT_EQ(window.State().Settings.BeforeDays, c.stored);
        EXPECT_EQ(window.BeforeSpin->Text().toStdString(), c.shown);
    }
}

TEST_F(WindowTest, ArrowsStopAtTheBounds)
{
    WriteSettingsLines({"", "10", "1", "T", "T", "T"});
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(1);
    Focus(window.BeforeSpin);
    QTest::keyClick(window.BeforeSpin, Qt::Key_Up);
    TabOut();
    EXPECT_EQ(window.State().Settings.BeforeDays, 10);
    EXPECT_EQ(window.BeforeSpin->Text(), "10");
    Focus(window.AfterSpin);
    QTest::keyClick(window.AfterSpin, Qt::Key_Down);
    QTest::keyClick(window.AfterSpin, Qt::Key_Down);
    TabOut();
    EXPECT_EQ(window.State().Settings.AfterDays, 1);
    EXPECT_EQ(window.AfterSpin->Text(), "1");
}

// 200 in the file is -56 as a signed 8-bit count: the field shows the nearer
// bound, 1, and 300 (44) shows as 10.
TEST_F(WindowTest, OutOfRangeSettingIsKeptUntilTheFieldIsLeft)
{
    WriteSettingsLines({"", "200", "300", "T", "T", "T"});
    TForm1& window = Start();
    EXPECT_EQ(window.BeforeSpin->Text(), "1");
    EXPECT_EQ(window.AfterSpin->Text(), "10");
    EXPECT_EQ(window.State().Settings.BeforeDays, -56);
    EXPECT_EQ(window.State().Settings.AfterDays, 44);
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), "\r\n-56\r\n44\r\nT\r\nT\r\nT\r\n");

    form.reset();
    TForm1& again = Start();
    again.TabSet1->setCurrentIndex(1);
    Focus(again.BeforeSpin);
    TabOut();
    EXPECT_EQ(again.State().Settings.BeforeDays, 1);
    EXPECT_EQ(again.State().Settings.AfterDays, 44) << "a field not left keeps its setting";
    // Tab went on to "Days after", whose count the close takes over.
    ASSERT_EQ(QApplication::focusWidget(), again.AfterSpin);
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), "\r\n1\r\n10\r\nT\r\nT\r\nT\r\n");
}

// A count still in its field is taken over before Test and before the close.
TEST_F(WindowTest, PendingDayCountIsTakenOverBeforeTestAndClose)
{
    std::string file = MakeEventFile("soon.evt", {{"soon", 1990, 3, 15}});
    WriteSettingsLines({file, "3", "3", "T", "F", "T"});
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(1);
    Focus(window.BeforeSpin);
    QTest::keyClick(window.BeforeSpin, Qt::Key_Up);
    QTest::keyClick(window.BeforeSpin, Qt::Key_Up);
    QTest::keyClick(window.BeforeSpin, Qt::Key_F4);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"It is 5 day(s) before soon (7)"});
    QTest::keyClick(window.BeforeSpin, Qt::Key_Up);
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), file + "\r\n6\r\n3\r\nT\r\nF\r\nT\r\n");
}

TEST_F(WindowTest, FilesAreAddedToTheListOnce)
{
    std::string first = MakeEventFile("first.evt", {});
    std::string upper = MakeEventFile("FIRST.evt", {});
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(2);
    prompts.Files = {first, first, upper};
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"That file is already on the list."});
    EXPECT_EQ(window.State().Settings.FilesToTest, (std::vector<std::string> {first, upper}));
    EXPECT_EQ(window.Memo1->toPlainText().toStdString(), first + "\n" + upper);
    EXPECT_EQ(window.State().Settings.EventFileName, "");
    EXPECT_FALSE(window.State().Modified);
    ASSERT_EQ(prompts.Requests.size(), 3u);
    EXPECT_EQ(prompts.Requests[0].Title, "Open Events");
    EXPECT_EQ(prompts.Requests[1].StartName, first) << "the dialog starts from its last choice";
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
    std::string listed1 = MakeEventFile("one.evt", {{"one today", 1990, 3, 10}, {"one later", 1990, 3, 12}});
    std::string damaged = dir.File("damaged.evt");
    WriteBytes(damaged, "short");
    std::string listed2 = MakeEventFile("two.evt", {{"two today", 1995, 3, 10}});
    std::string current = MakeEventFile("current.evt", {{"current today", 1980, 3, 10}, {"x", 1980, 1, 1}});
    WriteSettingsLines({current, "3", "3", "T", "F", "T", listed1, damaged, listed2});
    TForm1& window = Start();
    using Kind = ScriptedPrompts::Shown;
    EXPECT_EQ(prompts.Log, (std::vector<Kind> {
        {Kind::Info, "one today (7)"}, {Kind::Info, "It is 2 day(s) before one later (7)"},
        {Kind::Failure, "Read beyond end of file"}, {Kind::Info, "two today (2)"}}));
    EXPECT_EQ(window.State().Events.NumEvents, 2);
    EXPECT_EQ(window.Edit1->text(), "current today");
    EXPECT_EQ(Caption(), "Dayspur");
    EXPECT_EQ(window.Memo1->toPlainText().toStdString(), listed1 + "\n" + damaged + "\n" + listed2);
}

TEST_F(WindowTest, UnreadableSettingsFileIsReportedAndLeftAsItWas)
{
    std::string listed = MakeEventFile("listed.evt", {{"due", 1990, 3, 10}});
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
    ::mkdir(SettingsFile().c_str(), 0755);  // a folder where the settings file belongs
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
    bool AllowsInteraction() override { return Interaction; }
};
} // namespace

TEST_F(WindowTest, DesktopShutdownAsksToSaveAndWritesNoSettings)
{
    TForm1& window = Start();
    Focus(window.Edit1);
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, "unsaved");
    prompts.Answers = {false};
    ScriptedSessionEnd session;
    window.SessionEnding(session);
    EXPECT_EQ(prompts.Texts(ScriptedPrompts::Shown::Question), std::vector<std::string> {"Save changes?"});
    EXPECT_TRUE(CloseWindow());
    EXPECT_FALSE(Exists(SettingsFile()));
}
