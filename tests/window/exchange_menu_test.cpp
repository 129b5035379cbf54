// File > Import... and File > Export... in the window: the dialogs, the
// count in a box, the events brought in after the table's own, the pending
// edit taken over first, Modified, and failures that change nothing.
#include "window/window_fixture.h"

#include "toolkit/exit_edit.h"

#include <unistd.h>

using Kind = ScriptedPrompts::Shown;

namespace {

// The tests count on these entries: the first two come back as duplicates in again.csv, and the
// third falls on a leap day, which gives the export its special yearly rule. The event table
// counts from 1, so "first" is Events[1].
const std::vector<EventEntry> Three
    = {{"first", SerialOfDay(1990, 1, 1)}, {"second", SerialOfDay(1991, 2, 2)}, {"third", SerialOfDay(1992, 2, 29)}};

// Two cards give three events: Ann's birthday, Bob's birthday and Bob's anniversary. Bob's BDAY
// has no year, which tries the case where one has to be filled in.
const char Contacts[]
    = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nBDAY:1980-01-05\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nBDAY:--0415\r\nANNIVERSARY:2005-06-18\r\nEND:VCARD\r\n";

class ExchangeMenu : public WindowFixture {
protected:
    // The settings must be written before Start, since their first line names the event file the
    // window opens with. Tests that loop call this once per case, so each case begins with the
    // same three events.
    TForm1& StartWithThree()
    {
        WriteSettingsLines({MakeEventFile("three.evt", Three), "3", "3", "F", "F", "T"});
        return Start();
    }
};

} // namespace

TEST_F(ExchangeMenu, ImportAppendsTheEventsAfterAPendingEditAndShowsTheFirst)
{
    WriteBytes(dir.File("contacts.vcf"), Contacts);
    TForm1& window = StartWithThree();
    Focus(window.Edit1);
    window.Edit1->selectAll();
    // The typed text is still pending in the box here. Triggering the menu action does not move
    // the focus, so the import itself has to take the edit over.
    QTest::keyClicks(window.Edit1, "typed");

    prompts.Files = {dir.File("contacts.vcf")};
    window.Import1->trigger();
    EXPECT_EQ(prompts.Log,
              (std::vector<Kind> {{Kind::Dialog, "Import Events"}, {Kind::Info, "Imported 3 event(s); 0 skipped."}}));
    const EventTable& events = window.State().Events;
    ASSERT_EQ(events.NumEvents, 6);
    // Were the pending edit not taken over before the import, this would still read "first".
    EXPECT_EQ(events[1].Message(), "typed");
    EXPECT_EQ(events[4].Message(), "Birthday of Ann");
    EXPECT_EQ(events[4].Date(), SerialOfDay(1980, 1, 5));
    // A birthday without a year is kept in the year 1604.
    EXPECT_EQ(events[5].Message(), "Birthday of Bob");
    EXPECT_EQ(events[5].Date(), SerialOfDay(1604, 4, 15));
    EXPECT_EQ(events[6].Message(), "Anniversary of Bob");
    // The window moves to the first imported event: three were there before, so it is number 4.
    EXPECT_EQ(window.State().CurEvent, 4);
    EXPECT_EQ(window.Edit1->text().toStdString(), "Birthday of Ann");
    EXPECT_TRUE(window.State().Modified);
    EXPECT_EQ(Caption(), "Dayspur - 4 of 6 - three.evt");
    EXPECT_TRUE(prompts.Requests.at(0).MustExist);
}

TEST_F(ExchangeMenu, AnOpenedFileWithNothingChangedKeepsItsEventsBeforeTheImported)
{
    WriteBytes(dir.File("contacts.vcf"), Contacts);
    TForm1& window = StartWithThree();
    // Modified is false for an opened file just as it can be for an untouched new list, yet only
    // the new list gives up its event to an import. This case keeps the two apart.
    ASSERT_FALSE(window.State().Modified);
    const std::string first = window.State().Events[1].Message();
    prompts.Files = {dir.File("contacts.vcf")};
    window.Import1->trigger();
    ASSERT_EQ(window.State().Events.NumEvents, 6);
    EXPECT_EQ(window.State().Events[1].Message(), first);
    EXPECT_EQ(window.State().Events[4].Message(), "Birthday of Ann");
    EXPECT_EQ(window.State().CurEvent, 4);
}

TEST_F(ExchangeMenu, AnImportThatBringsNothingChangesNothing)
{
    WriteBytes(dir.File("notes.txt"), "1990-01-01,not a kind the program reads\n");
    // 1997 is not a leap year, so its 29 February is the one entry skipped; the heading row is not
    // counted as skipped.
    WriteBytes(dir.File("none.csv"), "date,message\n1997-02-29,no such day\n");
    WriteBytes(dir.File("again.csv"), "1990-01-01,first\n1991-02-02,second\n");
    struct Case {
        // An empty optional in chosen stands for a cancelled dialog.
        const char* name;
        std::optional<std::string> chosen;
        std::vector<Kind> log;
    };
    const Case cases[] = {
        {"the dialog cancelled", std::nullopt, {{Kind::Dialog, "Import Events"}}},
        {"a file of no kind",
         dir.File("notes.txt"),
         {{Kind::Dialog, "Import Events"}, {Kind::Failure, "Not a vCard, iCalendar or CSV file"}}},
        {"a file that is not there",
         dir.File("gone.vcf"),
         {{Kind::Dialog, "Import Events"}, {Kind::Failure, "File not found"}}},
        {"no entry to take",
         dir.File("none.csv"),
         {{Kind::Dialog, "Import Events"}, {Kind::Info, "Imported 0 event(s); 1 skipped."}}},
        {"every entry there already",
         dir.File("again.csv"),
         {{Kind::Dialog, "Import Events"}, {Kind::Info, "Imported 0 event(s); 0 skipped; 2 already there."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        TForm1& window = StartWithThree();
        // Moving to event 2 makes a wrong jump visible: a reset would show 1, and a move to
        // imported events would show 4.
        window.Next1->trigger();
        prompts.Files = {c.chosen};
        window.Import1->trigger();
        EXPECT_EQ(prompts.Log, c.log);
        EXPECT_EQ(window.State().Events.NumEvents, 3);
        EXPECT_EQ(window.State().CurEvent, 2);
        EXPECT_FALSE(window.State().Modified);
        EXPECT_EQ(Caption(), "Dayspur - 2 of 3 - three.evt");
    }
}

TEST_F(ExchangeMenu, AFileRefusedWholeKeepsTheTableAndTheTyping)
{
    // The calendars are opened 50,000 deep and never closed, with one complete event innermost.
    // The whole file has to be refused, not mined for that event.
    std::string deep;
    for (int i = 0; i < 50000; ++i)
        deep += "BEGIN:VCALENDAR\r\n";
    WriteBytes(dir.File("deep.ics"), deep + "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800105\r\nEND:VEVENT\r\n");
    WriteBytes(dir.File("big.vcf"), Contacts);
    // truncate lengthens the file here, filling it with zero bytes up to 67,108,865, one byte past
    // 64 MiB. The valid cards at its start show that nothing is taken from a file that is too
    // large.
    ASSERT_EQ(::truncate(dir.File("big.vcf").c_str(), (64LL << 20) + 1), 0);
    struct Case {
        const char* name;
        const char* file;
        const char* failure;
    };
    const Case cases[] = {
        {"calendars nested 50,000 deep", "deep.ics", "Invalid file format"},
        {"a file over 64 MiB", "big.vcf", "The file is too large to import"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        TForm1& window = StartWithThree();
        Focus(window.Edit1);
        window.Edit1->selectAll();
        QTest::keyClicks(window.Edit1, "typed");
        prompts.Files = {dir.File(c.file)};
        window.Import1->trigger();
        EXPECT_EQ(prompts.Log, (std::vector<Kind> {{Kind::Dialog, "Import Events"}, {Kind::Failure, c.failure}}));
        EXPECT_EQ(window.State().Events.NumEvents, 3);
        EXPECT_EQ(window.State().CurEvent, 1);
        // The text typed before the refused import must still stand in the box.
        EXPECT_EQ(window.Edit1->text().toStdString(), "typed");
        EXPECT_EQ(window.State().Events[2].Message(), "second");
    }
}

TEST_F(ExchangeMenu, ExportWritesTheKindItsNameEndsIn)
{
    // One window serves all the cases, so an export that changed the state would show in the cases
    // after it.
    TForm1& window = StartWithThree();
    struct Case {
        const char* name;
        const char* file;
        std::vector<Kind> log;
        const char* start;
    };
    const Case cases[] = {
        {"CSV",
         "out.csv",
         {{Kind::Dialog, "Export Events"}, {Kind::Info, "Exported 3 event(s); 0 skipped."}},
         "1990-01-01,first\r\n1991-02-02,second\r\n"},
        {"iCalendar",
         "out.ics",
         {{Kind::Dialog, "Export Events"}, {Kind::Info, "Exported 3 event(s); 0 skipped."}},
         "BEGIN:VCALENDAR\r\n"},
        {"another ending",
         "out.txt",
         {{Kind::Dialog, "Export Events"}, {Kind::Failure, "Export writes iCalendar (.ics) or CSV (.csv) files"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        prompts.Files = {dir.File(c.file)};
        window.Export1->trigger();
        EXPECT_EQ(prompts.Log, c.log);
        // Only as many bytes as start holds are compared; for CSV that covers the first two rows,
        // not the third.
        EXPECT_EQ(ReadBytes(dir.File(c.file)).substr(0, std::string(c.start).size()), c.start);
        EXPECT_FALSE(window.State().Modified);
    }
    // The event of 29 February 1992 recurs on the last day of February: BYMONTHDAY=-1 counts from
    // the month's end, giving the 28th in common years and the 29th in leap years.
    EXPECT_NE(ReadBytes(dir.File("out.ics")).find("RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2\r\n"), std::string::npos);
    EXPECT_FALSE(Exists(dir.File("out.txt")));
    EXPECT_TRUE(prompts.Requests.at(0).AskBeforeReplacing);
}

// A new list that holds only New's event, untouched, takes the imported
// events in its place; one whose event was typed over keeps it.
TEST_F(ExchangeMenu, ImportIntoANewListReplacesItsFirstEvent)
{
    WriteBytes(dir.File("contacts.vcf"), Contacts);
    WriteSettingsLines({"", "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    ASSERT_EQ(window.State().Events.NumEvents, 1);
    ASSERT_EQ(window.State().Events[1].Message(), "An event happens");
    prompts.Files = {dir.File("contacts.vcf")};
    window.Import1->trigger();
    // This reference is read again after the second import and after New, so the table must remain
    // the same object throughout.
    const EventTable& events = window.State().Events;
    ASSERT_EQ(events.NumEvents, 3);
    EXPECT_EQ(events[1].Message(), "Birthday of Ann");
    EXPECT_EQ(events[3].Message(), "Anniversary of Bob");
    EXPECT_EQ(Caption(), "Dayspur - 1 of 3");
    EXPECT_TRUE(window.State().Modified);

    // The same again is there already.
    prompts.Clear();
    prompts.Files = {dir.File("contacts.vcf")};
    window.Import1->trigger();
    EXPECT_EQ(prompts.Infos(), (std::vector<std::string> {"Imported 0 event(s); 0 skipped; 3 already there."}));
    EXPECT_EQ(events.NumEvents, 3);

    // The imported events left the list modified, so New asks first; the answer false still lets
    // it go on to a new list.
    prompts.Answers = {false};
    window.New1->trigger();
    Focus(window.Edit1);
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, "my own");
    prompts.Files = {dir.File("contacts.vcf")};
    window.Import1->trigger();
    // New's own event plus three imported make 4. The pending text has to be taken over before the
    // import judges whether that event is untouched; otherwise it would be replaced and the count
    // would be 3.
    ASSERT_EQ(events.NumEvents, 4);
    EXPECT_EQ(events[1].Message(), "my own");
    EXPECT_EQ(events[2].Message(), "Birthday of Ann");
}
