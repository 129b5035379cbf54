/*
 * Drives the options page through real key presses and mouse clicks, then checks the settings held
 * in memory, the text in the fields and, at the close, the bytes of the settings file. Each test
 * writes a settings file before the window starts, as the window takes its first values from
 * there. A switch changes its setting at once, while a day count stays text in its field until the
 * field is left, the Test command runs or the window closes. So field and setting may differ for a
 * while, and the tests check both.
 */
#include "window/window_fixture.h"

#include "toolkit/spin_field.h"

#include <QCheckBox>
#include <QTabBar>

class OptionsPage : public WindowFixture { };

TEST_F(OptionsPage, CheckBoxesSetTheirSwitchesAndEnableTheDayCounts)
{
    // After the event file name come the days before, the days after, and the switches for before,
    // after and same day, in that order.
    WriteSettingsLines({"", "4", "6", "T", "F", "F"});
    TForm1& window = Start();
    EXPECT_TRUE(window.BeforeBox->isChecked());
    EXPECT_TRUE(window.BeforeSpin->isEnabled());
    EXPECT_FALSE(window.AfterBox->isChecked());
    EXPECT_FALSE(window.AfterSpin->isEnabled());
    EXPECT_FALSE(window.SameDayBox->isChecked());
    EXPECT_EQ(window.BeforeSpin->Text(), "4");
    EXPECT_EQ(window.AfterSpin->Text(), "6");

    // The options stand on the second page, and Qt gives no keyboard focus to a field on a hidden
    // page.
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

TEST_F(OptionsPage, DayCountIsReadWhenTheFieldIsLeft)
{
    WriteSettingsLines({"", "3", "3", "T", "F", "T"});
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(1);
    struct Case {
        const char* name;
        const char* typed;
        int stored;
        const char* shown;
    };
    // A whole number out of range is brought to the nearer bound and the field rewritten: 15
    // becomes 10. Text that is no whole number stores 1 but stays as typed, so 2.5 gives 1, not 2.
    const Case cases[] = {
        {"above the range", "15", 10, "10"},
        {"below the range", "0", 1, "1"},
        {"within", "7", 7, "7"},
        {"with a sign, within: kept as typed", "+5", 5, "+5"},
        {"with a sign, above the range", "+15", 10, "10"},
        {"empty", "", 1, ""},
        {"a sign alone", "-", 1, "-"},
        {"a decimal", "2.5", 1, "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(window.BeforeSpin);
        // The cases share one window, so the text of the case before must go first, or the new
        // keys would join it.
        QTest::keyClick(window.BeforeSpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.BeforeSpin, Qt::Key_Delete);
        QTest::keyClicks(window.BeforeSpin, c.typed);
        TabOut();
        EXPECT_EQ(window.State().Settings.BeforeDays, c.stored);
        EXPECT_EQ(window.BeforeSpin->Text().toStdString(), c.shown);
    }
}

TEST_F(OptionsPage, ArrowsStopAtTheBounds)
{
    // Each count starts on the bound its arrow key pushes against, so a step past it or a wrap to
    // the other end would show.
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
TEST_F(OptionsPage, OutOfRangeSettingIsKeptUntilTheFieldIsLeft)
{
    WriteSettingsLines({"", "200", "300", "T", "T", "T"});
    TForm1& window = Start();
    EXPECT_EQ(window.BeforeSpin->Text(), "1");
    EXPECT_EQ(window.AfterSpin->Text(), "10");
    EXPECT_EQ(window.State().Settings.BeforeDays, -56);
    EXPECT_EQ(window.State().Settings.AfterDays, 44);
    ASSERT_TRUE(CloseWindow());
    // Neither field had the focus, so the close wrote the settings as held, not the 1 and 10 on
    // show.
    EXPECT_EQ(ReadBytes(SettingsFile()), "\r\n-56\r\n44\r\nT\r\nT\r\nT\r\n");

    form.reset();
    TForm1& again = Start();
    again.TabSet1->setCurrentIndex(1);
    // Passing through the field is enough, with nothing typed: its shown 1 replaces the -56.
    Focus(again.BeforeSpin);
    TabOut();
    EXPECT_EQ(again.State().Settings.BeforeDays, 1);
    EXPECT_EQ(again.State().Settings.AfterDays, 44) << "a field not left keeps its setting";
    // Tab went on to "Days after", whose count the close takes over.
    ASSERT_EQ(QApplication::focusWidget(), again.AfterSpin);
    ASSERT_TRUE(CloseWindow());
    // The 10 is the text that the second field showed for 44.
    EXPECT_EQ(ReadBytes(SettingsFile()), "\r\n1\r\n10\r\nT\r\nT\r\nT\r\n");
}

// A count still in its field is taken over before Test and before the close.
TEST_F(OptionsPage, PendingDayCountIsTakenOverBeforeTestAndClose)
{
    std::string file = MakeEventFile("soon.evt", {{"soon", SerialOfDay(1990, 3, 15)}});
    WriteSettingsLines({file, "3", "3", "T", "F", "T"});
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(1);
    Focus(window.BeforeSpin);
    QTest::keyClick(window.BeforeSpin, Qt::Key_Up);
    QTest::keyClick(window.BeforeSpin, Qt::Key_Up);
    // The event is five days off, beyond the stored 3. Two steps up make 5, so the box comes only
    // if F4 reads the field while it still has the focus.
    QTest::keyClick(window.BeforeSpin, Qt::Key_F4);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"It is 5 day(s) before soon (7)"});
    // One more step, to 6, is left in the field for the close to pick up.
    QTest::keyClick(window.BeforeSpin, Qt::Key_Up);
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), file + "\r\n6\r\n3\r\nT\r\nF\r\nT\r\n");
}
