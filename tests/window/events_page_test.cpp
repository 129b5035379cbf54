#include "window/window_fixture.h"

#include "calendar/date_text.h"
#include "host/file_lock.h"
#include "host/text.h"
#include "toolkit/date_edit.h"
#include "toolkit/exit_edit.h"
#include "toolkit/qt_prompts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>

class EventsPage : public WindowFixture { };

using Kind = ScriptedPrompts::Shown;

namespace {

void TypeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    QApplication::processEvents();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    QTest::keyClicks(field, text);
}

// Types text key by key as a keyboard layout or an input method gives it:
// each character a key press with that text, whatever its script.
void TypeText(QWidget* field, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

} // namespace

TEST_F(EventsPage, CaptionAndModifiedFollowEachCommand)
{
    std::string file = MakeEventFile(
        "three.evt", {{"a", SerialOfDay(1990, 1, 1)}, {"b", SerialOfDay(1991, 2, 2)}, {"c", SerialOfDay(1992, 3, 3)}});
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    EXPECT_EQ(Caption(), "Dayspur");
    EXPECT_FALSE(window.State().Modified);

    struct Step {
        const char* name;
        QAction* command;
        const char* caption;
        int current;
        int count;
    };
    const Step steps[] = {
        {"previous on the first event stays", window.Previous1, "Dayspur - 1 of 3 - three.evt", 1, 3},
        {"next", window.Next1, "Dayspur - 2 of 3 - three.evt", 2, 3},
        {"add drops the file part", window.Add1, "Dayspur - 4 of 4", 4, 4},
        {"next on the last event stays and brings the file back", window.Next1, "Dayspur - 4 of 4 - three.evt", 4, 4},
        {"new", window.New1, "Dayspur - 1 of 1", 1, 1},
        {"next without a file", window.Next1, "Dayspur - 1 of 1", 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.command->trigger();
        EXPECT_EQ(Caption(), step.caption);
        EXPECT_EQ(window.State().CurEvent, step.current);
        EXPECT_EQ(window.State().Events.NumEvents, step.count);
        EXPECT_FALSE(window.State().Modified) << "browsing and adding change nothing to save";
    }
    EXPECT_TRUE(prompts.Log.empty()) << "Add alone never makes the prompt appear";

    prompts.Files = {dir.File("saved")};
    window.Save1->trigger();
    EXPECT_EQ(Caption(), "Dayspur - saved.evt") << "the default extension is added";
    EXPECT_EQ(window.State().Settings.EventFileName, dir.File("saved.evt"));
    EXPECT_EQ(ReadBytes(dir.File("saved.evt")).size(), 264u);

    prompts.Files = {file};
    window.Open1->trigger();
    EXPECT_EQ(Caption(), "Dayspur - 1 of 3 - three.evt");
    EXPECT_EQ(window.Edit1->text(), "a");
    EXPECT_EQ(window.DateEdit->FieldText(), " 1/ 1/1990");

    TypeInto(window.Edit1, "changed");
    TabOut();
    EXPECT_TRUE(window.State().Modified);
    window.Save1->trigger();
    EXPECT_FALSE(window.State().Modified);
    EXPECT_EQ(Caption(), "Dayspur - 1 of 3 - three.evt") << "Save leaves the caption";
}

// At the prompt, No lets the command go on and drop the changes; Yes saves
// first, and Cancel, like a save that does not happen (its dialog cancelled),
// stops the command: the table, Modified and the window stay, and the prompt
// comes again next time.
TEST_F(EventsPage, SavePromptAtNewOpenAndClose)
{
    std::string other = MakeEventFile("other.evt", {{"other", SerialOfDay(1980, 1, 1)}});
    struct Case {
        const char* name;
        const char* command; // "new", "open" or "close"
        std::deque<ScriptedPrompts::Reply> answers;
        std::deque<std::optional<std::string>> files;
        bool saved;          // the typed message reached saved.evt
        bool stopped;        // the command stopped: table, flag and window as they were
        const char* caption; // afterwards, while the window is open
        const char* shown;   // the message shown afterwards
    };
    const std::string saved = dir.File("saved.evt");
    const Case cases[] = {
        {"new, No discards", "new", {false}, {}, false, false, "Dayspur - 1 of 1", "An event happens"},
        {"new, Yes, dialog cancelled: New stops",
         "new",
         {true},
         {std::nullopt},
         false,
         true,
         "Dayspur - 1 of 1",
         "typed"},
        {"new, Yes, saved", "new", {true}, {saved}, true, false, "Dayspur - 1 of 1", "An event happens"},
        {"open, No, dialog cancelled: table and flag stay",
         "open",
         {false},
         {std::nullopt},
         false,
         true,
         "Dayspur - 1 of 1",
         "typed"},
        {"open, Yes, save dialog cancelled: Open stops before its dialog",
         "open",
         {true},
         {std::nullopt, other},
         false,
         true,
         "Dayspur - 1 of 1",
         "typed"},
        {"open, Yes, saved, then another file",
         "open",
         {true},
         {saved, other},
         true,
         false,
         "Dayspur - 1 of 1 - other.evt",
         "other"},
        {"close, No closes without saving", "close", {false}, {}, false, false, nullptr, nullptr},
        {"close, Yes, dialog cancelled: the window stays",
         "close",
         {true},
         {std::nullopt},
         false,
         true,
         "Dayspur - 1 of 1",
         "typed"},
        {"close, Yes saves and closes", "close", {true}, {saved}, true, false, nullptr, nullptr},
        {"new, Cancel: New stops", "new", {ScriptedPrompts::Cancel}, {}, false, true, "Dayspur - 1 of 1", "typed"},
        {"open, Cancel: Open stops before its dialog",
         "open",
         {ScriptedPrompts::Cancel},
         {other},
         false,
         true,
         "Dayspur - 1 of 1",
         "typed"},
        {"close, Cancel: the window stays",
         "close",
         {ScriptedPrompts::Cancel},
         {},
         false,
         true,
         "Dayspur - 1 of 1",
         "typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(saved.c_str());
        ::unlink(SettingsFile().c_str());
        prompts.Clear();
        TForm1& window = Start();
        TypeInto(window.Edit1, "typed");
        TabOut();
        ASSERT_TRUE(window.State().Modified);
        prompts.Answers = c.answers;
        prompts.Files = c.files;
        bool closed = false;
        if (std::string(c.command) == "new")
            window.New1->trigger();
        else if (std::string(c.command) == "open")
            window.Open1->trigger();
        else
            closed = CloseWindow();
        // The first file saved is offered for the empty list of files to test.
        std::vector<std::string> asked = {"Save changes?"};
        if (c.saved)
            asked.push_back("Remind me of the events in this file when Dayspur starts?");
        EXPECT_EQ(prompts.Texts(Kind::Question), asked);
        EXPECT_EQ(Exists(saved), c.saved);
        if (c.saved) {
            EXPECT_EQ(ReadBytes(saved).substr(0, 6), std::string("\x05typed", 6));
        }
        bool closes = std::string(c.command) == "close" && !c.stopped;
        EXPECT_EQ(closed, closes);
        EXPECT_EQ(Exists(SettingsFile()), closes) << "only a close that happens writes the settings";
        if (c.caption) {
            EXPECT_EQ(Caption(), c.caption);
            EXPECT_EQ(window.Edit1->text().toStdString(), c.shown);
        }
        if (c.stopped) {
            EXPECT_TRUE(window.State().Modified);
            EXPECT_EQ(window.State().Events[1].Message(), "typed");
            EXPECT_EQ(window.State().Settings.EventFileName, "");
            EXPECT_TRUE(prompts.Failures().empty()) << "a cancelled dialog is no failure";
            // The edit still counts as unsaved: the next command asks again.
            prompts.Clear();
            prompts.Answers = {false};
            window.Next1->trigger();
            window.New1->trigger();
            EXPECT_EQ(prompts.Texts(Kind::Question), std::vector<std::string> {"Save changes?"});
        } else if (!closes) {
            EXPECT_FALSE(window.State().Modified);
        }
        form.reset();
    }
}

TEST_F(EventsPage, FailedOpenLeavesEverythingAsItWas)
{
    std::string file
        = MakeEventFile("good.evt", {{"kept", SerialOfDay(1990, 1, 1)}, {"second", SerialOfDay(1990, 2, 2)}});
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    std::string damaged = dir.File("damaged.evt");
    WriteBytes(damaged, EventFileBytes({{"x", SerialOfDay(1990, 1, 1)}}) + "tail");
    ::mkdir(dir.File("folder.evt").c_str(), 0755);
    // Another program's files of a whole number of records would read as
    // events of their text, and a save would then write over them.
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nBDAY:1980-01-05\r\nEND:VCARD\r\n";
    WriteBytes(dir.File("contacts.vcf"), card + std::string(528 - card.size(), '\n'));
    const std::string csv = "Name,Birthday\r\nKim,1980-01-05\r\n";
    WriteBytes(dir.File("export.evt"), csv + std::string(264 - csv.size(), '\n'));
    TForm1& window = Start();
    window.Next1->trigger();
    TypeInto(window.Edit1, "edited");
    TabOut();

    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"partial record", damaged, "Read beyond end of file"},
        {"missing file", dir.File("gone.evt"), "File not found"},
        {"a directory", dir.File("folder.evt"), "File access denied"},
        {"a vCard file", dir.File("contacts.vcf"), "Invalid file format"},
        {"a CSV text named as an event file", dir.File("export.evt"), "Invalid file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        prompts.Answers = {false};
        prompts.Files = {c.path};
        window.Open1->trigger();
        EXPECT_EQ(prompts.Failures(), std::vector<std::string> {c.message});
        EXPECT_EQ(window.State().Settings.EventFileName, file);
        EXPECT_EQ(window.State().CurEvent, 2);
        EXPECT_EQ(window.State().Events.NumEvents, 2);
        EXPECT_EQ(window.State().Events[1].Message(), "kept");
        EXPECT_EQ(window.State().Events[2].Message(), "edited");
        EXPECT_TRUE(window.State().Modified);
        EXPECT_EQ(Caption(), "Dayspur - 2 of 2 - good.evt");
    }
}

TEST_F(EventsPage, FailedSaveKeepsModifiedAndStopsTheCommandThatAsked)
{
    TForm1& window = Start();
    TypeInto(window.Edit1, "typed");
    TabOut();
    ::mkdir(dir.File("folder.evt").c_str(), 0755);

    prompts.Files = {dir.File("folder.evt")};
    window.SaveAs1->trigger();
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"File access denied"});
    EXPECT_TRUE(window.State().Modified);
    EXPECT_EQ(window.State().Settings.EventFileName, dir.File("folder.evt"));
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1") << "the caption still shows the one before";

    // Save now writes to the chosen name and fails again; New stops before it
    // changes anything, and so does the close.
    prompts.Clear();
    prompts.Answers = {true, true};
    window.New1->trigger();
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"File access denied"});
    EXPECT_EQ(window.State().Events[1].Message(), "typed");
    EXPECT_TRUE(window.State().Modified);
    EXPECT_FALSE(CloseWindow());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(Exists(SettingsFile())) << "a close that did not happen writes no settings";
}

TEST_F(EventsPage, TypedDateThatIsNoDate)
{
    TForm1& window = Start();
    TDateTime before = window.State().Events[1].Date();
    window.DateEdit->setFocus();
    QApplication::processEvents();
    QTest::keyClick(window.DateEdit, Qt::Key_Home);
    QTest::keyClicks(window.DateEdit, "02291995");
    TabOut();
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"'02/29/1995' is not a valid date"});
    EXPECT_EQ(window.State().Events[1].Date(), before);
    EXPECT_FALSE(window.State().Modified);
    EXPECT_EQ(window.DateEdit->FieldText(), "02/29/1995");
    EXPECT_EQ(QApplication::focusWidget(), window.DateEdit) << "the field keeps the focus";

    // Only the year filled: the message shows all ten characters.
    prompts.Clear();
    window.DateEdit->SetFieldText("//1995");
    TabOut();
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"'  /  /1995' is not a valid date"});
}

// A Tab through the date field without a change keeps the stored date as it
// is, with what the field does not show: the time of day of a new event, and
// a year below 100 from a file, which the shown text would read as 19xx. A
// changed text is read as typed, by the 1900 rule.
TEST_F(EventsPage, DateFieldLeftUnchangedKeepsTheStoredDate)
{
    const TDateTime yearFifty = SerialOfDay(50, 1, 1);
    const TDateTime withTime = SerialOfDay(1990, 12, 25) + 0.75;
    std::string file = MakeEventFile("old.evt", {{"year 50", yearFifty}, {"evening", withTime}});
    struct Case {
        const char* name;
        const char* file; // or a new table
        int event;
        const char* shown;
        std::vector<Qt::Key> keys; // typed after Tab into the field
        TDateTime stored;          // 0: as it was
        bool modified;
    };
    const Case cases[] = {
        {"a new event keeps its time of day", nullptr, 1, "_3/10/1997", {}, 0, false},
        {"year 50 from a file stays year 50", "old", 1, "_1/_1/__50", {}, 0, false},
        {"a time of day from a file stays", "old", 2, "12/25/1990", {}, 0, false},
        {"the same date typed over it is no change",
         "old",
         2,
         "12/25/1990",
         {Qt::Key_1, Qt::Key_2, Qt::Key_2, Qt::Key_5, Qt::Key_1, Qt::Key_9, Qt::Key_9, Qt::Key_0},
         0,
         false},
        {"a changed year below 100 is read by the 1900 rule",
         "old",
         1,
         "_1/_1/__50",
         {Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_0, Qt::Key_0},
         SerialOfDay(1950, 1, 1),
         true},
        {"a changed date is stored at midnight",
         "old",
         2,
         "12/25/1990",
         {Qt::Key_End, Qt::Key_Backspace, Qt::Key_1},
         SerialOfDay(1991, 12, 25),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettingsLines({c.file ? file : "", "3", "3", "F", "F", "T"});
        form.reset();
        TForm1& window = Start();
        for (int i = 1; i < c.event; ++i)
            window.Next1->trigger();
        const TDateTime before = window.State().Events[c.event].Date();
        EXPECT_EQ(window.DateEdit->text().toStdString(), c.shown);
        Focus(window.Edit1);
        TabOut();
        ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
        for (Qt::Key key : c.keys)
            QTest::keyClick(window.DateEdit, key);
        TabOut();
        ASSERT_EQ(QApplication::focusWidget(), window.Edit1);
        EXPECT_TRUE(prompts.Failures().empty());
        EXPECT_EQ(DateBits(window.State().Events[c.event].Date()), DateBits(c.stored ? c.stored : before));
        EXPECT_EQ(window.State().Modified, c.modified);
    }

    // Edit1 left with its text unchanged leaves Modified as it was.
    TForm1& window = *form;
    window.State().Modified = false;
    Focus(window.Edit1);
    TabOut();
    TabOut();
    EXPECT_FALSE(window.State().Modified);
}

// The text the field shows, once read as a typed date is, gives back the
// shown day, in every regional order and for every year from 100 to 9999.
TEST_F(EventsPage, DateFieldTextReadsBackTheShownDayInEveryRegionalOrder)
{
    struct Case {
        const char* name;
        DateSettings settings;
        const char* shown;
    };
    const Case cases[] = {
        {"month-day-year with /", {DateOrder::MonthDayYear, '/'}, " 3/ 7/1995"},
        {"day-month-year with .", {DateOrder::DayMonthYear, '.'}, " 7. 3.1995"},
        {"year-month-day with -", {DateOrder::YearMonthDay, '-'}, "1995- 3- 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedRegionalDates regional(c.settings);
        form.reset();
        TForm1& window = Start();
        TEvent& event = window.State().Events[1];
        int wrong = 0;
        for (int year = 100; year <= 9999; ++year) {
            TDateTime shown = DateFromParts(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(1 + year % 12),
                                            static_cast<std::uint16_t>(1 + year % 28));
            event.SetDate(shown);
            window.Freshen();
            if (ParseDateText(window.DateEdit->FieldText()) != shown && ++wrong < 5)
                ADD_FAILURE() << "year " << year << " read back as " << ParseDateText(window.DateEdit->FieldText());
        }
        EXPECT_EQ(wrong, 0);
        // The field shows the groups in the regional order with its separator.
        event.SetDate(DateFromParts(1995, 3, 7));
        window.Freshen();
        EXPECT_EQ(window.DateEdit->FieldText(), c.shown);
        form.reset();
    }
}

// Tab into the date field selects the shown date, so a date typed as it
// reads replaces it whole.
TEST_F(EventsPage, DateTypedOverTheShownOneAfterTab)
{
    struct Case {
        const char* name;
        DateSettings settings;
        TDateTime shown;
        const char* typed;
        TDateTime stored;
    };
    const Case cases[] = {
        {"day-month-year, shorter numbers than shown",
         {DateOrder::DayMonthYear, '.'},
         SerialOfDay(2000, 10, 10),
         "2.1.2001",
         SerialOfDay(2001, 1, 2)},
        {"month-day-year with its separators after full groups",
         {DateOrder::MonthDayYear, '/'},
         SerialOfDay(1990, 12, 25),
         "03/07/1990",
         SerialOfDay(1990, 3, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedRegionalDates regional(c.settings);
        WriteSettingsLines({MakeEventFile("one.evt", {{"one", c.shown}}), "3", "3", "F", "F", "T"});
        form.reset();
        TForm1& window = Start();
        Focus(window.Edit1);
        TabOut();
        ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
        EXPECT_EQ(window.DateEdit->selectedText(), window.DateEdit->text());
        QTest::keyClicks(window.DateEdit, c.typed);
        TabOut();
        EXPECT_TRUE(prompts.Failures().empty());
        EXPECT_EQ(window.State().Events[1].Date(), c.stored);
        EXPECT_TRUE(window.State().Modified);
        form.reset();
    }
}

// A leave of the date field that is refused, by the field's check or by its
// exit handler, and Enter, which only checks, end no entry: Escape still
// brings back the date from when the field was entered.
TEST_F(EventsPage, EscapeAfterARefusalOrEnterBringsBackTheEnteredDate)
{
    const std::string blankYear = "Invalid input value.  Use escape key to abandon changes";
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys; // typed after Tab into the field
        std::function<void(TForm1&)> leave;
        const char* failure; // empty for none
    };
    auto tab = [](TForm1&) { TabOut(); };
    auto click = [](TForm1& window) { QTest::mouseClick(window.Edit1, Qt::LeftButton); };
    auto add = [](TForm1&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3); };
    auto page = [](TForm1& window) {
        QTest::mouseClick(window.TabSet1, Qt::LeftButton, {}, window.TabSet1->tabRect(1).center());
    };
    auto enter = [](TForm1&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    const std::vector<Qt::Key> noDay
        = {Qt::Key_1, Qt::Key_3, Qt::Key_4, Qt::Key_0, Qt::Key_2, Qt::Key_0, Qt::Key_2, Qt::Key_0};
    const std::vector<Qt::Key> yearBlanked = {Qt::Key_End, Qt::Key_Backspace};
    const std::vector<Qt::Key> monthFromTheStart = {Qt::Key_Home, Qt::Key_0};
    const std::vector<Qt::Key> overTheSelection = {Qt::Key_0};
    const Case cases[] = {
        {"no such day, left by Tab", noDay, tab, "'13/40/2020' is not a valid date"},
        {"no such day, left by a click", noDay, click, "'13/40/2020' is not a valid date"},
        {"no such day, before Add", noDay, add, "'13/40/2020' is not a valid date"},
        {"no such day, before a page change", noDay, page, "'13/40/2020' is not a valid date"},
        {"a blank year, left by Tab", yearBlanked, tab, blankYear.c_str()},
        {"a blank year, before a page change", yearBlanked, page, blankYear.c_str()},
        {"Enter on a whole date", monthFromTheStart, enter, ""},
        {"Enter on a date typed over the selection", overTheSelection, enter, blankYear.c_str()},
    };
    std::string file = MakeEventFile("one.evt", {{"one", SerialOfDay(1990, 12, 25)}});
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        prompts.Clear();
        TForm1& window = Start();
        Focus(window.Edit1);
        TabOut();
        ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
        for (Qt::Key key : c.keys)
            QTest::keyClick(window.DateEdit, key);
        const std::string typed = window.DateEdit->FieldText();
        c.leave(window);
        EXPECT_EQ(prompts.Failures(), *c.failure ? std::vector<std::string> {c.failure} : std::vector<std::string> {});
        ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
        EXPECT_EQ(window.DateEdit->FieldText(), typed);
        EXPECT_EQ(window.Notebook1->currentIndex(), 0);
        EXPECT_EQ(window.State().Events.NumEvents, 1);

        QTest::keyClick(window.DateEdit, Qt::Key_Escape);
        EXPECT_EQ(window.DateEdit->text().toStdString(), "12/25/1990");
        TabOut();
        EXPECT_EQ(QApplication::focusWidget(), window.Edit1);
        EXPECT_EQ(prompts.Failures().size(), *c.failure ? 1u : 0u);
        EXPECT_EQ(window.State().Events[1].Date(), SerialOfDay(1990, 12, 25));
        EXPECT_FALSE(window.State().Modified);
    }
}

// Under a window manager the failure box takes the activation, and the focus
// comes back to the field only after the box has closed, by a later event.
// The refusal is known from the exit handler's own outcome all the same:
// Escape brings back the date the field had when it was entered, and the
// window can then be left and closed.
TEST_F(EventsPage, RefusedDateIsNoRestorePointWhenTheFocusComesBackLater)
{
    std::string file = MakeEventFile("one.evt", {{"one", SerialOfDay(2026, 12, 24)}});
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    QWidget box;
    box.setWindowTitle(QStringLiteral("Dayspur"));
    prompts.WhileShown = [&](const Kind& shown) {
        if (shown.What != Kind::Failure)
            return;
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        // The box goes once the handler that showed it has returned, and
        // the window manager then hands the activation back.
        QTimer::singleShot(0, &box, [&] {
            box.hide();
            window.activateWindow();
        });
    };
    Focus(window.Edit1);
    TabOut();
    ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
    QTest::keyClicks(window.DateEdit, "2/30/2020");
    TabOut();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"'2 /30/2020' is not a valid date"});
    ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
    EXPECT_EQ(window.DateEdit->text().toStdString(), "2_/30/2020");

    QTest::keyClick(window.DateEdit, Qt::Key_Escape);
    EXPECT_EQ(window.DateEdit->text().toStdString(), "12/24/2026");
    TabOut();
    EXPECT_EQ(QApplication::focusWidget(), window.Edit1);
    EXPECT_EQ(prompts.Failures().size(), 1u) << "the good date leaves without a box";
    EXPECT_FALSE(window.State().Modified);
    EXPECT_TRUE(CloseWindow());
}

// The save prompt with the real box: Escape, or the box closed, answers
// Cancel, and the typed event stays in a window that stays open.
TEST_F(EventsPage, EscapeAtTheSavePromptKeepsTheTyping)
{
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool closes;
    };
    const Case cases[] = {
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"the box closed", [](QMessageBox& box) { box.close(); }, false},
        {"No",
         [](QMessageBox& box) {
             for (QAbstractButton* button : box.buttons())
                 if (button->text() == QStringLiteral("&No"))
                     QTest::mouseClick(button, Qt::LeftButton);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(SettingsFile().c_str());
        QtPrompts boxes;
        TForm1 window(boxes, SettingsFile());
        window.FormCreate();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F3);
        ASSERT_EQ(QApplication::focusWidget(), window.Edit1);
        QTest::keyClicks(window.Edit1, "Lena's birthday");
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("Save changes?"));
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            c.answer(*box);
        });
        window.windowHandle()->close();
        QApplication::processEvents();
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList {QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(Exists(SettingsFile()), c.closes);
        EXPECT_EQ(window.State().Events.NumEvents, c.closes ? 0 : 2);
        if (!c.closes) {
            EXPECT_EQ(window.Edit1->text().toStdString(), "Lena's birthday");
            EXPECT_TRUE(window.State().Modified);
        }
    }
}

// A command or a page change that takes the date over ends the entry as a
// leave does: Escape then brings back the date as stored, not the one before.
TEST_F(EventsPage, EditTakenOverIsTheNewRestorePoint)
{
    struct Case {
        const char* name;
        std::function<void(TForm1&)> takeOver;
    };
    const Case cases[] = {
        {"Save by Ctrl+S", [](TForm1& window) { QTest::keyClick(window.DateEdit, Qt::Key_S, Qt::ControlModifier); }},
        {"a page change and back",
         [](TForm1& window) {
             QTest::mouseClick(window.TabSet1, Qt::LeftButton, {}, window.TabSet1->tabRect(1).center());
             QTest::mouseClick(window.TabSet1, Qt::LeftButton, {}, window.TabSet1->tabRect(0).center());
             QTest::mouseClick(window.DateEdit, Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = MakeEventFile("one.evt", {{"one", SerialOfDay(1990, 12, 25)}});
        WriteSettingsLines({file, "3", "3", "F", "F", "T"});
        form.reset();
        TForm1& window = Start();
        Focus(window.Edit1);
        TabOut();
        QTest::keyClick(window.DateEdit, Qt::Key_Home);
        QTest::keyClick(window.DateEdit, Qt::Key_0);
        c.takeOver(window);
        ASSERT_EQ(QApplication::focusWidget(), window.DateEdit);
        EXPECT_EQ(window.State().Events[1].Date(), SerialOfDay(1990, 2, 25));
        QTest::keyClick(window.DateEdit, Qt::Key_Escape);
        EXPECT_EQ(window.DateEdit->text().toStdString(), "02/25/1990");
        TabOut();
        EXPECT_EQ(window.State().Events[1].Date(), SerialOfDay(1990, 2, 25));
        EXPECT_TRUE(prompts.Failures().empty());
    }
}

// A message in any script is typed, stored, saved, opened again and reminded
// with its own characters: Windows-1252 bytes where that code page holds it,
// so such files stay as they were, else UTF-8, at most 255 bytes cut on a
// character's boundary.
TEST_F(EventsPage, MessagesKeepTheirCharactersThroughSaveOpenAndTest)
{
    std::string polish;
    for (int i = 0; i < 86; ++i)
        polish += "\u0141"; // 172 bytes
    // The reminder's count goes as far as 255 bytes allow.
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;
        const char* counted;
    };
    const Case cases[] = {
        {"ASCII", "Lena's birthday", "Lena's birthday", " (7)"},
        {"Latin-1", "Jos\u00e9", "Jos\xe9", " (7)"},
        {"Polish", "Babcia \u0141ucja", "Babcia \xc5\x81ucja", " (7)"},
        {"Japanese", "\u5c71\u7530\u82b1\u5b50", "\xe5\xb1\xb1\xe7\x94\xb0\xe8\x8a\xb1\xe5\xad\x90", " (7)"},
        {"Arabic", "\u0633\u0627\u0631\u0629", "\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9", " (7)"},
        {"300 letters", std::string(300, 'm'), std::string(255, 'm'), ""},
        {"cut mid-character", std::string(84, 'a') + polish, std::string(84, 'a') + polish.substr(0, 170), " "},
    };
    const std::string saved = dir.File("names.evt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        prompts.Clear();
        TForm1& window = Start();
        window.Edit1->setFocus(Qt::TabFocusReason);
        window.Edit1->selectAll();
        TypeText(window.Edit1, QString::fromStdString(c.typed));
        QTest::keyClick(window.Edit1, Qt::Key_Tab);
        EXPECT_EQ(window.State().Events[1].Message(), c.stored);
        QTest::keyClicks(window.DateEdit, "03/10/1990");

        prompts.Files = {saved, saved};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        const std::string bytes = ReadBytes(saved);
        ASSERT_EQ(bytes.size(), 264u);
        EXPECT_EQ(bytes.substr(0, 1 + c.stored.size()), static_cast<char>(c.stored.size()) + c.stored);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        const std::string shown = MessageToUtf8(c.stored);
        EXPECT_EQ(window.Edit1->text().toStdString(), shown);
        QTest::keyClick(window.Edit1, Qt::Key_Tab);
        EXPECT_FALSE(window.State().Modified) << "a message shown as stored is no change";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        ASSERT_EQ(prompts.Infos().size(), 1u);
        EXPECT_EQ(MessageToUtf8(prompts.Infos()[0]), shown + c.counted);
    }
}

// The bytes of a message that Windows-1252 holds never change on the way
// through the field, whichever form another writer gave them.
TEST_F(EventsPage, MessagesFromAFileKeepTheirBytes)
{
    const std::string utf8Latin = "Jos\xc3\xa9"; // another program wrote UTF-8
    std::string file
        = MakeEventFile("old.evt", {{"Caf\xe9 \x80", SerialOfDay(1990, 1, 1)}, {utf8Latin, SerialOfDay(1990, 1, 2)}});
    const std::string before = ReadBytes(file);
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    EXPECT_EQ(window.Edit1->text().toStdString(), "Caf\u00e9 \u20ac");
    Focus(window.Edit1);
    TabOut();
    window.Next1->trigger();
    EXPECT_EQ(window.Edit1->text().toStdString(), "Jos\u00e9");
    Focus(window.Edit1);
    TabOut();
    EXPECT_FALSE(window.State().Modified);
    window.Save1->trigger();
    EXPECT_EQ(ReadBytes(file), before);

    // A file name is shown decoded from the file system's bytes.
    std::string path = MakeEventFile("\xc3\xa5r.evt", {{"x", SerialOfDay(1990, 1, 1)}});
    prompts.Files = {path};
    window.Open1->trigger();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Dayspur - 1 of 1 - \u00e5r.evt"));
}

TEST_F(EventsPage, AddStopsAt400Events)
{
    std::vector<EventEntry> many(400, EventEntry {"e", SerialOfDay(1990, 1, 1)});
    std::string file = MakeEventFile("full.evt", many);
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    window.Next1->trigger();
    std::string caption = Caption();
    window.Add1->trigger();
    EXPECT_EQ(prompts.Infos(),
              std::vector<std::string> {
                  "Dayspur does not support more than 400 events in a file.  You can make a new file and add it to the "
                  "list of files to test."});
    EXPECT_EQ(window.State().Events.NumEvents, 400);
    EXPECT_EQ(window.State().CurEvent, 2);
    EXPECT_EQ(Caption(), caption);
}

TEST_F(EventsPage, EmptyFileShowsEmptyDisabledFieldsUntilAdd)
{
    std::string empty = dir.File("empty.evt");
    WriteBytes(empty, "");
    TForm1& window = Start();
    prompts.Files = {empty};
    window.Open1->trigger();
    EXPECT_EQ(Caption(), "Dayspur - 1 of 0 - empty.evt");
    EXPECT_FALSE(window.Edit1->isEnabled());
    EXPECT_FALSE(window.DateEdit->isEnabled());
    EXPECT_EQ(window.Edit1->text(), "");
    EXPECT_EQ(window.DateEdit->FieldText(), "  /  /    ");
    window.Next1->trigger();
    EXPECT_EQ(window.State().CurEvent, 1);
    window.Add1->trigger();
    EXPECT_TRUE(window.Edit1->isEnabled());
    EXPECT_EQ(window.Edit1->text(), "An event happens");
    EXPECT_EQ(Caption(), "Dayspur - 1 of 1");
}

// After Add and New the typing goes into the message field over the whole of
// "An event happens"; after Open and Delete the message field has the focus,
// so typed keys never vanish. On another page the focus stays where it is.
TEST_F(EventsPage, TypingAfterACommandLandsInTheMessageField)
{
    std::string empty = dir.File("empty.evt");
    WriteBytes(empty, "");
    std::string two = MakeEventFile("two.evt", {{"one", SerialOfDay(1990, 1, 1)}, {"two", SerialOfDay(1990, 2, 2)}});
    struct Case {
        const char* name;
        std::function<void(TForm1&)> command;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"Add by F3 from the date field", [](TForm1&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3); },
         "Lena's birthday", "Lena's birthday"},
        {"New by Ctrl+N", [](TForm1&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier); },
         "Lena's birthday", "Lena's birthday"},
        {"Add after an empty file was opened",
         [&](TForm1& window) {
             prompts.Files = {empty};
             window.Open1->trigger();
             ASSERT_FALSE(window.Edit1->isEnabled());
             QTest::keyClick(&window, Qt::Key_F3);
         },
         "Lena's birthday", "Lena's birthday"},
        {"Open",
         [&](TForm1& window) {
             prompts.Files = {two};
             window.Open1->trigger();
         },
         "X", "Xone"},
        {"Delete",
         [&](TForm1& window) {
             prompts.Files = {two};
             window.Open1->trigger();
             window.DateEdit->setFocus(Qt::TabFocusReason);
             prompts.Answers = {true};
             window.Delete1->trigger();
         },
         "X", "Xtwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        prompts.Clear();
        TForm1& window = Start();
        Focus(window.DateEdit);
        c.command(window);
        ASSERT_EQ(QApplication::focusWidget(), window.Edit1);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(window.Edit1->text().toStdString(), c.shown);
        EXPECT_TRUE(prompts.Failures().empty());
    }

    // Add from the options page leaves the focus on that page.
    TForm1& window = *form;
    QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), window.BeforeBox);
    QTest::keyClick(window.BeforeBox, Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), window.BeforeBox);
}

// Saving alone reminds of nothing. The first file saved while the list of
// files to test is empty is offered for it, once in a run; Yes puts it on
// the list, which the close then writes.
TEST_F(EventsPage, FirstFileSavedIsOfferedForTheListOfFilesToTest)
{
    const std::string offer = "Remind me of the events in this file when Dayspur starts?";
    const std::string listed = MakeEventFile("listed.evt", {{"listed", SerialOfDay(1990, 1, 1)}});
    const std::string first = dir.File("birthdays.evt");
    const std::string second = dir.File("other.evt");
    struct Case {
        const char* name;
        std::vector<std::string> list;
        bool yes;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"Yes puts it on the list", {}, true, {first}},
        {"No leaves the list empty", {}, false, {}},
        {"a list that holds a file: nothing asked", {listed}, false, {listed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        prompts.Clear();
        std::vector<std::string> lines = {"", "3", "3", "F", "F", "T"};
        lines.insert(lines.end(), c.list.begin(), c.list.end());
        WriteSettingsLines(lines);
        TForm1& window = Start();
        TypeInto(window.Edit1, "Lena's birthday");
        prompts.Files = {first, second};
        prompts.Answers = {c.yes};
        QTest::keyClick(window.Edit1, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(prompts.Texts(Kind::Question),
                  c.list.empty() ? std::vector<std::string> {offer} : std::vector<std::string> {});
        window.SaveAs1->trigger();
        EXPECT_EQ(prompts.Texts(Kind::Question).size(), c.list.empty() ? 1u : 0u) << "asked once in a run";
        std::string shown;
        for (const std::string& file : c.kept)
            shown += (shown.empty() ? "" : "\n") + file;
        EXPECT_EQ(window.Memo1->toPlainText().toStdString(), shown);
        ASSERT_TRUE(CloseWindow());
        std::string expected = second + "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n";
        for (const std::string& file : c.kept)
            expected += file + "\r\n";
        EXPECT_EQ(ReadBytes(SettingsFile()), expected);
    }
}

// Test with nothing due says so, so a press is never met by silence; with a
// reminder due, only the reminder is shown.
TEST_F(EventsPage, TestWithNothingDueSaysSo)
{
    TForm1& window = Start();
    QTest::keyClick(window.Edit1, Qt::Key_F4);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"An event happens (0)"}) << "a new event is made today";
    Focus(window.DateEdit);
    QTest::keyClicks(window.DateEdit, "06/01/1990");
    prompts.Clear();
    QTest::keyClick(window.DateEdit, Qt::Key_F4);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"No reminder is due today."});
}

// A command takes over the edit of the field that has the focus first.
TEST_F(EventsPage, CommandsTakeOverThePendingEdit)
{
    std::string file = MakeEventFile("one.evt", {{"old", SerialOfDay(1990, 1, 1)}});
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    TypeInto(window.Edit1, "typed, not left");
    QTest::keyClick(window.Edit1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(file).substr(1, 15), "typed, not left");
    EXPECT_FALSE(window.State().Modified);

    // A date that is no date stops the command.
    window.DateEdit->setFocus();
    QApplication::processEvents();
    QTest::keyClick(window.DateEdit, Qt::Key_Home);
    QTest::keyClicks(window.DateEdit, "13");
    prompts.Clear();
    QTest::keyClick(window.DateEdit, Qt::Key_F3);
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"'13/ 1/1990' is not a valid date"});
    EXPECT_EQ(window.State().Events.NumEvents, 1);
}

TEST_F(EventsPage, RoundTripChangesOnlyTheEditedRecordAndTheSlack)
{
    std::string bytes = EventFileBytes(
        {{"one", SerialOfDay(1990, 1, 1)}, {"two", SerialOfDay(1991, 2, 2)}, {"three", SerialOfDay(1992, 3, 3)}});
    bytes[1 * 264 + 200] = 'S'; // slack of the second record
    bytes[2 * 264 + 100] = 'S'; // slack of the third
    std::string file = dir.File("trip.evt");
    WriteBytes(file, bytes);
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    window.Next1->trigger();
    TypeInto(window.Edit1, "TWO");
    TabOut();
    window.Save1->trigger();

    std::string expected = bytes;
    expected[1 * 264 + 200] = 0;
    expected[2 * 264 + 100] = 0;
    std::memcpy(&expected[1 * 264 + 1], "TWO", 3);
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(EventsPage, SaveWaitsForAnImportThatHoldsTheEventFile)
{
    std::string file = MakeEventFile("held.evt", {{"one", SerialOfDay(1990, 1, 1)}});
    WriteSettingsLines({file, "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    TypeInto(window.Edit1, "changed");
    TabOut();

    // An import's lock, given up a moment after the save began.
    auto held = std::make_unique<FileLock>(file + ".lock");
    ASSERT_EQ(held->Result(), FileLock::State::Taken);
    std::atomic<bool> released {false};
    std::thread importer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        held.reset();
    });
    window.Save1->trigger();
    EXPECT_TRUE(released);
    importer.join();
    EXPECT_FALSE(window.State().Modified);
    EventTable saved;
    OpenEventFile(saved, file);
    EXPECT_EQ(saved[1].Message(), "changed");
}
