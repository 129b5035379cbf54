// Event > Delete: the question, the table closing up, what is shown next, the
// caption, Modified, the emptied table and the saved file.
#include "window/window_fixture.h"

#include "toolkit/date_edit.h"
#include "toolkit/exit_edit.h"

#include <QMenu>

// Adds nothing to WindowFixture but a suite name. The tests work through what it supplies: Start()
// for the window, prompts for scripted answers and the log of boxes, dir for files.
class EventDelete : public WindowFixture { };

using Kind = ScriptedPrompts::Shown;

namespace {

// Messages and dates all differ, so a wrong event removed or a changed order shows in the texts
// and in the saved bytes.
const std::vector<EventEntry> Three
    = {{"first", SerialOfDay(1990, 1, 1)}, {"second", SerialOfDay(1991, 2, 2)}, {"third", SerialOfDay(1992, 3, 3)}};

// Takes numbers counted from 1, as the window counts events: {1, 3} gives "first" and "third".
// Each must be from 1 to 3, as the index is not checked.
std::vector<EventEntry> Pick(const std::vector<int>& kept)
{
    std::vector<EventEntry> events;
    for (int n : kept)
        events.push_back(Three[static_cast<std::size_t>(n - 1)]);
    return events;
}

// Opens the Event menu as a person would and says whether Delete can be
// chosen in it.
bool DeleteOffered(TForm1& window)
{
    // The state is read while the menu is open and pending events have run, so whatever opening it
    // sets is included.
    window.Event1->popup(window.mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    bool enabled = window.Delete1->isEnabled();
    window.Event1->hide();
    QApplication::processEvents();
    return enabled;
}

} // namespace

// The current number stays unless it would pass the end: deleting 1 of 3 leaves 1, now "second",
// but deleting 3 of 3 leaves 2.
TEST_F(EventDelete, DeleteClosesUpTheTableAndShowsTheNextEvent)
{
    struct Case {
        const char* name;
        int shown; // the event shown when Delete is chosen
        bool yes;
        std::vector<int> left; // the events of the file that remain, in order
        int current;
        const char* message; // the message shown afterwards
        const char* caption;
    };
    const Case cases[] = {
        {"the first goes and the second moves up", 1, true, {2, 3}, 1, "second", "Dayspur - 1 of 2 - three.evt"},
        {"one in the middle goes and the next is shown", 2, true, {1, 3}, 2, "third", "Dayspur - 2 of 2 - three.evt"},
        {"the last goes and the one before is shown", 3, true, {1, 2}, 2, "second", "Dayspur - 2 of 2 - three.evt"},
        {"No changes nothing", 2, false, {1, 2, 3}, 2, "second", "Dayspur - 2 of 3 - three.evt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, because the case before saved its shortened table over it.
        // File and settings must be in place before Start().
        const std::string file = ::MakeEventFile(dir.File("three.evt"), Three);
        WriteSettingsLines({file, "3", "3", "F", "F", "T"});
        prompts.Clear();
        TForm1& window = Start();
        // The window starts at event 1, so event 3 takes two steps.
        for (int i = 1; i < c.shown; ++i)
            window.Next1->trigger();
        ASSERT_EQ(window.State().CurEvent, c.shown);

        prompts.Answers = {c.yes};
        window.Delete1->trigger();
        // Compares the whole log, so a second question or another box would fail too.
        EXPECT_EQ(prompts.Log, (std::vector<Kind> {{Kind::Question, "Delete this event?"}}));
        EXPECT_EQ(window.State().Events.NumEvents, static_cast<int>(c.left.size()));
        EXPECT_EQ(window.State().CurEvent, c.current);
        EXPECT_EQ(window.State().Modified, c.yes);
        EXPECT_EQ(window.Edit1->text().toStdString(), c.message);
        EXPECT_EQ(Caption(), c.caption);

        // Browsing shows exactly the remaining events, in order.
        std::vector<std::string> browsed;
        // Goes back to the first event, so that browsing covers the whole table.
        for (int i = 1; i < c.current; ++i)
            window.Previous1->trigger();
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            browsed.push_back(window.Edit1->text().toStdString());
            // Also runs after the last event, where its result is not read.
            window.Next1->trigger();
        }
        std::vector<std::string> expected;
        for (const EventEntry& event : Pick(c.left))
            expected.push_back(event.Message);
        EXPECT_EQ(browsed, expected);

        // The bytes cover the dates as well, which browsing did not compare.
        window.Save1->trigger();
        EXPECT_EQ(ReadBytes(file), EventFileBytes(Pick(c.left)));
        EXPECT_FALSE(window.State().Modified);
        // Destroys this case's window before the next Start(); the reference window must not be
        // used after this.
        form.reset();
    }
}

TEST_F(EventDelete, DeletingTheLastEventLeavesAnEmptyTableUntilAdd)
{
    // A start without a current file: one new event, no file part.
    TForm1& window = Start();
    // Makes two events, so the first deletion leaves one and the second empties the table.
    window.Add1->trigger();
    prompts.Answers = {true};
    window.Delete1->trigger();
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1");
    EXPECT_EQ(window.Edit1->text(), "An event happens");

    prompts.Answers = {true};
    window.Delete1->trigger();
    EXPECT_EQ(window.State().Events.NumEvents, 0);
    // The current number stays 1 with no events, which is why the caption reads "1 of 0".
    EXPECT_EQ(window.State().CurEvent, 1);
    EXPECT_TRUE(window.State().Modified);
    EXPECT_EQ(Caption(), "Dayspur - 1 of 0");
    EXPECT_FALSE(window.Edit1->isEnabled());
    EXPECT_FALSE(window.DateEdit->isEnabled());
    EXPECT_EQ(window.Edit1->text(), "");
    EXPECT_EQ(window.DateEdit->FieldText(), "  /  /    ");

    prompts.Clear();
    window.Delete1->trigger();
    EXPECT_TRUE(prompts.Log.empty()) << "with no event there is nothing to ask about";
    EXPECT_EQ(window.State().Events.NumEvents, 0);
    EXPECT_FALSE(DeleteOffered(window)) << "the menu shows Delete greyed";

    prompts.Files = {dir.File("empty.evt")};
    window.SaveAs1->trigger();
    // An empty table is saved as a file of no bytes.
    EXPECT_EQ(ReadBytes(dir.File("empty.evt")), "");

    window.Add1->trigger();
    EXPECT_TRUE(window.Edit1->isEnabled());
    EXPECT_TRUE(window.DateEdit->isEnabled());
    EXPECT_EQ(window.Edit1->text(), "An event happens");
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1");
    EXPECT_TRUE(DeleteOffered(window));
}

// Like every command, Delete first takes over the edit of the field that has
// the focus, and a field that refuses to give it up stops it.
TEST_F(EventDelete, DeleteTakesOverThePendingEditFirst)
{
    const std::string file = ::MakeEventFile(dir.File("three.evt"), Three);
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    window.Next1->trigger();
    Focus(window.Edit1);
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, "typed, not left");
    // The answer is No, yet the typed text must reach event 2: the edit is taken over before the
    // question and is not undone by it.
    prompts.Answers = {false};
    window.Delete1->trigger();
    EXPECT_EQ(prompts.Texts(Kind::Question), std::vector<std::string> {"Delete this event?"});
    EXPECT_EQ(window.State().Events[2].Message(), "typed, not left");
    EXPECT_TRUE(window.State().Modified);

    Focus(window.DateEdit);
    QTest::keyClick(window.DateEdit, Qt::Key_Home);
    // Overwrites the month of 2/2/1991, so the field holds month 13, which no date has.
    QTest::keyClicks(window.DateEdit, "13");
    prompts.Clear();
    // Yes stands ready so that a question asked in spite of the bad date would delete an event and
    // show in the count below.
    prompts.Answers = {true};
    window.Delete1->trigger();
    EXPECT_EQ(prompts.Log, (std::vector<Kind> {{Kind::Failure, "'13/ 2/1991' is not a valid date"}}));
    EXPECT_EQ(window.State().Events.NumEvents, 3);
    EXPECT_EQ(QApplication::focusWidget(), window.DateEdit);
}
