// "dayspur import" and "dayspur export" through the real program: other
// programs' files as their exporters write them, the same days under any
// time zone, the export read by a reader of its own, a round trip, and the
// failures and misuses a person meets in a terminal.
#include "events/event_table.h"
#include "exchange/imported_text.h"
#include "host/text.h"
#include "places/window_lock.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The event file as lines "YYYY-MM-DD message", the message as UTF-8.
std::string EventsIn(const std::string& path)
{
    // Read in the test process and not by the program, so what an import wrote is checked apart
    // from its own output.
    EventTable table;
    OpenEventFile(table, path);
    std::string shown;
    for (int i = 1; i <= table.NumEvents; ++i) {
        const DateParts day = DateToParts(table[i].Date());
        char date[24];
        std::snprintf(date, sizeof date, "%04u-%02u-%02u", day.Year, day.Month, day.Day);
        // A "+" after the day marks a date with a time of day: 1980-01-05 at 0.75 shows as
        // "1980-01-05+". Expected lines without it therefore also say that the date is at
        // midnight.
        shown += std::string(date) + (table[i].Date() == static_cast<double>(WholeDays(table[i].Date())) ? "" : "+")
                 + " " + MessageToUtf8(table[i].Message()) + "\n";
    }
    return shown;
}

// Each exporter's shape, written as it writes it.
const struct Fixture {
    // Serves as the file's name and as the trace of a failing case. Some names have spaces, so
    // they must be quoted for the shell.
    const char* name;
    std::string bytes;
} Fixtures[] = {
    {"phone 2.1.vcf",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
     "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller von der Hoh=\r\nen Warte\r\n"
     "BDAY:19800105\r\nEND:VCARD\r\n"},
    {"address book 3.0.vcf",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Smith\\, Ann\r\nBDAY;VALUE=date:1980-01-05T23:30:00Z\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-04-15\r\nEND:VCARD\r\n"},
    {"contacts 4.0.vcf",
     "\xEF\xBB\xBF"
     "BEGIN:VCARD\nVERSION:4.0\nFN:王小明\nBDAY:--0415\nANNIVERSARY:20100612T000000-1000\nEND:VCARD\n"},
    {"calendar.ics",
     "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Someone//Calendar//EN\r\n"
     "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:19800105T233000Z\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Late party\r\nEND:VEVENT\r\n"
     "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:19920229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
     "SUMMARY:Leap\\, day\r\nEND:VEVENT\r\n"
     "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;TZID=America/Los_Angeles:20240105T233000\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\n"
     "END:VCALENDAR\r\n"},
    {"dates.csv", "date,message\r\n1980-01-06,\"Carol, \"\"C\"\"\"\r\n1980-13-01,no month\r\n"},
};

// Matched to Fixtures by position, so a new fixture needs its line at the same place. The
// calendar's skipped event is the meeting, which does not repeat yearly; the CSV file's is the row
// with month 13.
const char* const ImportedLines[] = {
    "Imported 1 event(s); 0 skipped.\n", "Imported 2 event(s); 0 skipped.\n", "Imported 2 event(s); 0 skipped.\n",
    "Imported 2 event(s); 1 skipped.\n", "Imported 1 event(s); 1 skipped.\n",
};

// The events in the order the five files are imported, each run adding to the end. The year 1604
// stands for a birthday without a year, and the times and offsets in the files move no day: 23:30
// UTC on 5 January stays 5 January.
const char ImportedEvents[] = "1980-01-05 Birthday of Jürgen Müller von der Hohen Warte\n"
                              "1980-01-05 Birthday of Smith, Ann\n"
                              "1604-04-15 Birthday of Bob\n"
                              "1604-04-15 Birthday of 王小明\n"
                              "2010-06-12 Anniversary of 王小明\n"
                              "1980-01-05 Late party\n"
                              "1992-02-29 Leap, day\n"
                              "1980-01-06 Carol, \"C\"\n";

class ExchangeProgram : public ProgramFixture {
protected:
    // The event files of these names are on Files to Test already, so that
    // an import into them prints its count line alone.
    void Listed(const std::vector<std::string>& names) const
    {
        // Six lines come before the list of files in the settings, so the event files must start
        // at the seventh.
        std::vector<std::string> lines = {"", "3", "3", "T", "T", "T"};
        for (const std::string& name : names)
            lines.push_back(dir.File(name));
        SettingsLines(lines);
    }

    void WriteFixtures() const
    {
        for (const Fixture& fixture : Fixtures)
            WriteBytes(dir.File(fixture.name), fixture.bytes);
    }
};

} // namespace

TEST_F(ExchangeProgram, ImportsEveryShapeOnTheSameDaysInAnyTimeZone)
{
    WriteFixtures();
    Listed({"events in Kiritimati.evt", "events in Los Angeles.evt"});
    // Fourteen hours ahead of UTC and eight behind: a day moved through
    // either would show.
    const struct {
        const char* zone;
        const char* events;
    } zones[] = {
        {"TZ=Pacific/Kiritimati", "events in Kiritimati.evt"},
        {"TZ=America/Los_Angeles", "events in Los Angeles.evt"},
    };
    // Each zone has an event file of its own. In a shared one the second round would find its
    // events already there, and the counts would differ.
    for (const auto& [zone, events] : zones) {
        SCOPED_TRACE(zone);
        // The index is needed twice: for the file to import and for the line its run should print.
        for (std::size_t i = 0; i < std::size(Fixtures); ++i) {
            SCOPED_TRACE(Fixtures[i].name);
            ProgramRun run
                = Start("import " + ShellQuoted(Fixtures[i].name) + " " + ShellQuoted(events), {.Environment = {zone}});
            EXPECT_EQ(run.Status, 0) << run;
            EXPECT_EQ(run.Out, ImportedLines[i]);
            EXPECT_EQ(run.Err, "");
        }
        // Checked after all five imports, so it also shows that a later import keeps what the
        // earlier ones brought.
        EXPECT_EQ(EventsIn(dir.File(events)), ImportedEvents);
    }
}

TEST_F(ExchangeProgram, ExportIsReadByAnotherReaderAndComesBack)
{
    // The first date has a time of day, which the export has to drop. The messages mix the single
    // byte E9 with characters written as UTF-8, and all must come out as proper UTF-8.
    EventFile("family.evt", {{"Birthday of Ann, the \"elder\"; Smith", SerialOfDay(1980, 1, 5) + 0.75},
                             {"Caf\xE9 day", SerialOfDay(1992, 2, 29)},
                             {"Birthday of 王小明", SerialOfDay(2001, 12, 31)}});
    // Only the two files that are imported into need listing; an export prints its count line
    // alone without it.
    Listed({"back-ics.evt", "back-csv.evt"});
    ProgramRun run = Start("export family.evt family.ics");
    ASSERT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, "Exported 3 event(s); 0 skipped.\n");

    // The 29 February event falls on the last day of February: 28 February
    // in a common year, 29 February in a leap year.
    FILE* reader = ::popen(("/usr/bin/python3 "
                            + ShellQuoted(std::string(DAYSPUR_SOURCE_DIR) + "/tests/exchange/read_calendar.py") + " "
                            + ShellQuoted(dir.File("family.ics")) + " 2027-01-01 2028-01-01 2>&1")
                               .c_str(),
                           "r");
    ASSERT_NE(reader, nullptr);
    std::string read;
    char buffer[4096];
    // The output is read to its end before the process is waited for; a reader with a full pipe
    // could otherwise not finish.
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, reader))
        read.append(buffer, got);
    const int status = ::pclose(reader);
    // The reader's error output is joined to its normal output, so this message also shows why it
    // failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read;
    std::string days;
    // Each line has the form start|message|UID|days. The cut runs from the second bar up to the
    // third, so "1992-02-29|Café day|UID|2027-02-28|2028-02-29" keeps everything but "|UID". This
    // holds as long as no message has a bar in it.
    for (std::size_t at = 0; at < read.size();) {
        std::size_t end = read.find('\n', at);
        std::string line = read.substr(at, end - at);
        // The UID, the third field, differs from file to file.
        std::size_t second = line.find('|', line.find('|') + 1), third = line.find('|', second + 1);
        days += line.substr(0, second) + line.substr(third) + "\n";
        // A last line without a line end gives npos, and the loop must then stop at the end of the
        // text.
        at = end == std::string::npos ? read.size() : end + 1;
    }
    EXPECT_EQ(days, "1980-01-05|Birthday of Ann, the \"elder\"; Smith|2027-01-05|2028-01-05\n"
                    "1992-02-29|Café day|2027-02-28|2028-02-29\n"
                    "2001-12-31|Birthday of 王小明|2027-12-31|2028-12-31\n");

    for (const char* kind : {"ics", "csv"}) {
        SCOPED_TRACE(kind);
        // The names must match those given to Listed above, or the import would print a second
        // line.
        const std::string exported = std::string("back.") + kind, back = std::string("back-") + kind + ".evt";
        EXPECT_EQ(Start("export family.evt " + exported).Status, 0);
        ProgramRun again = Start("import " + exported + " " + back);
        EXPECT_EQ(again.Out, "Imported 3 event(s); 0 skipped.\n") << again;
        // The same messages and days, at midnight.
        EXPECT_EQ(EventsIn(dir.File(back)), "1980-01-05 Birthday of Ann, the \"elder\"; Smith\n"
                                            "1992-02-29 Café day\n"
                                            "2001-12-31 Birthday of 王小明\n");
    }
}

TEST_F(ExchangeProgram, FailuresLeaveTheEventFileAsItWas)
{
    WriteFixtures();
    Listed({"events.evt"});
    // One valid record, used alone as the usual event file and repeated to fill one up.
    const std::string kept = EventRecordBytes("kept", DateBits(SerialOfDay(1990, 1, 1)));
    std::string full;
    // One short of the 400 that fit, so the calendar's first event goes in. The second finds no
    // room and the meeting is skipped in any case, which makes 1 imported and 2 skipped.
    for (int i = 0; i < 399; ++i)
        full += kept;
    struct Case {
        const char* name;
        // Empty means that the file is left as the case before had it and is not compared.
        std::string eventFile; // its bytes before the run
        std::string arguments;
        // A run that fails on a file ends with 1, one whose arguments are wrong with 2.
        int status;
        std::string out, err;
        bool eventFileChanges;
    };
    const Case cases[] = {
        {"a file to import that is not there", kept, "import gone.vcf events.evt", 1, "",
         "dayspur: gone.vcf: File not found.\n", false},
        {"a file of no kind the program reads", kept, "import events.evt events.evt", 1, "",
         "dayspur: events.evt: Not a vCard, iCalendar or CSV file.\n", false},
        {"a damaged event file", std::string(300, 'x'), "import dates.csv events.evt", 1, "",
         "dayspur: events.evt: Read beyond end of file.\n", false},
        {"an event file in a folder that is not there", "", "import dates.csv gone/events.evt", 1, "",
         "dayspur: gone/events.evt: Invalid filename.\n", false},
        {"an export to another ending", kept, "export events.evt events.txt", 2, "",
         "dayspur: events.txt: the export file's name must end in .ics or .csv.\nUsage: dayspur export EVENTFILE "
         "FILE\n",
         false},
        {"an export of an event file that is not there", "", "export missing.evt out.ics", 1, "",
         "dayspur: missing.evt: File not found.\n", false},
        {"an import without its event file", kept, "import dates.csv", 2, "", "Usage: dayspur import FILE EVENTFILE\n",
         false},
        {"an export with a word too many", kept, "export events.evt a.ics b.ics", 2, "",
         "Usage: dayspur export EVENTFILE FILE\n", false},
        {"what does not fit in 400 events is skipped", full, "import calendar.ics events.evt", 0,
         "Imported 1 event(s); 2 skipped.\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.eventFile.empty())
            WriteBytes(dir.File("events.evt"), c.eventFile);
        ProgramRun run = Start(c.arguments);
        EXPECT_EQ(run.Status, c.status) << run;
        EXPECT_EQ(run.Out, c.out);
        EXPECT_EQ(run.Err, c.err);
        if (!c.eventFile.empty()) {
            // One comparison covers both directions: a failure must leave every byte, and the
            // import that succeeds must change the file.
            EXPECT_EQ(ReadBytes(dir.File("events.evt")) != c.eventFile, c.eventFileChanges);
        }
        // A failed export must not leave even an empty file behind.
        EXPECT_FALSE(Exists(dir.File("out.ics")));
        EXPECT_FALSE(Exists(dir.File("events.txt")));
    }
    // Rests on the last case being the full file: 399 records and the one that fitted make 105600
    // bytes.
    EXPECT_EQ(ReadBytes(dir.File("events.evt")).size(), 400 * EventRecordSize);
}

TEST_F(ExchangeProgram, AnImportWithNoEntriesMakesAMissingEventFileEmptyAndWritesNoOtherAgain)
{
    const std::string kept = EventFile("kept.evt", {{"kept", SerialOfDay(1990, 1, 1)}});
    // The new files' names are built below as "new ", the imported file's name and ".evt"; the two
    // places have to agree.
    Listed({"kept.evt", "new none.vcf.evt", "new header.csv.evt", "new yearless.ics.evt"});
    // The word struct is needed, because the function of the same name hides the type.
    struct stat before { };
    ASSERT_EQ(::stat(kept.c_str(), &before), 0);
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        const char* out;
    };
    const Case cases[] = {
        {"an empty contacts file", "none.vcf", "", "Imported 0 event(s); 0 skipped.\n"},
        {"a CSV file with its header alone", "header.csv", "date,message\r\n", "Imported 0 event(s); 0 skipped.\n"},
        {"a calendar whose one birthday has no year", "yearless.ics",
         "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:--0415\nSUMMARY:Erin\nEND:VEVENT\nEND:VCALENDAR\n",
         "Imported 0 event(s); 1 skipped.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File(c.file), c.bytes);
        const std::string made = std::string("new ") + c.file + ".evt";
        ProgramRun run = Start("import " + ShellQuoted(c.file) + " " + ShellQuoted(made));
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, c.out);
        EXPECT_EQ(run.Err, "");
        // An event file of no events, which the window opens.
        ASSERT_TRUE(Exists(dir.File(made)));
        EXPECT_EQ(ReadBytes(dir.File(made)), "");
        EXPECT_EQ(EventsIn(dir.File(made)), "");

        // The same import into a file that already has events: with nothing to add, the file must
        // not be saved again.
        run = Start("import " + ShellQuoted(c.file) + " kept.evt");
        EXPECT_EQ(run.Out, c.out) << run;
        struct stat after { };
        ASSERT_EQ(::stat(kept.c_str(), &after), 0);
        // Another inode would mean that the file was replaced, another time that it was written in
        // place. Equal bytes alone would show neither.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
    EXPECT_EQ(EventsIn(kept), "1990-01-01 kept\n");
}

TEST_F(ExchangeProgram, AHostileFileIsRefusedWholeAndQuietly)
{
    // Puts levels BEGIN lines before the inner text and as many END lines after it. With 2 levels
    // the inner text stands at level 3.
    const auto calendars = [](int levels, const std::string& inner, const char* name = "VCALENDAR") {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += std::string("BEGIN:") + name + "\r\n";
        text += inner;
        for (int i = 0; i < levels; ++i)
            text += std::string("END:") + name + "\r\n";
        return text;
    };
    // Every BEGIN:VEVENT folded in its name.
    const auto Folded = [](std::string text) {
        // The search can go on from the same place, because the folded name no longer matches
        // there.
        for (std::size_t at = text.find("BEGIN:VEVENT"); at != std::string::npos; at = text.find("BEGIN:VEVENT", at))
            text.replace(at, 5, "BEG\r\n IN");
        return text;
    };
    // The event is a level of its own: inside 64 calendars it stands at level 65 and is refused,
    // inside 63 at level 64 and is taken.
    const std::string event = "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800105\r\nSUMMARY:Deep\r\nEND:VEVENT\r\n";
    const std::string card = "BEGIN:VCARD\r\nFN:Deep\r\nBDAY:19800105\r\nEND:VCARD\r\n";
    const std::string kept = EventFile("events.evt", {{"kept", SerialOfDay(1990, 1, 1)}});
    const std::string keptBytes = ReadBytes(kept);
    Listed({"events.evt"});
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {"50,000 calendars in each other", "deep.ics", calendars(50000, event), 1, "",
         "dayspur: deep.ics: Invalid file format.\n"},
        {"50,000 events in each other", "events.ics", calendars(1, calendars(50000, "", "VEVENT")), 1, "",
         "dayspur: events.ics: Invalid file format.\n"},
        {"an event at level 65", "65.ics", calendars(64, event), 1, "", "dayspur: 65.ics: Invalid file format.\n"},
        {"an event at level 64, the deepest taken", "64.ics", calendars(63, event), 0,
         "Imported 1 event(s); 0 skipped.\n", ""},
        {"a BEGIN at level 65 as the last line, with no line end", "cut.ics",
         [] {
             // Sixty-four calendars stay open, and the BEGIN that makes 65 has no line end, so the
             // count must also take in an unfinished last line.
             std::string text;
             for (int i = 0; i < 64; ++i)
                 text += "BEGIN:VCALENDAR\r\n";
             return text + "BEGIN:VEVENT";
         }(),
         1, "", "dayspur: cut.ics: Invalid file format.\n"},
        {"a folded BEGIN counts as any other", "folded.ics", Folded(calendars(1, calendars(64, "", "VEVENT"))), 1, "",
         "dayspur: folded.ics: Invalid file format.\n"},
        {"50,000 cards in each other", "deep.vcf", calendars(50000, card, "VCARD"), 1, "",
         "dayspur: deep.vcf: Invalid file format.\n"},
        {"what makes the calendar library warn is read without a word", "stray.ics",
         "BEGIN:VCALENDAR\r\nEND:VEVENT\r\n" + event + "END:VCALENDAR\r\nEND:VCALENDAR\r\nEND:VTODO\r\n", 0,
         "Imported 1 event(s); 0 skipped.\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, since an accepted file adds its event and the next one is
        // compared with the original bytes.
        WriteBytes(kept, keptBytes);
        WriteBytes(dir.File(c.file), c.bytes);
        ProgramRun run = Start(std::string("import ") + c.file + " events.evt");
        EXPECT_EQ(run.Status, c.status) << run;
        EXPECT_EQ(run.Out, c.out);
        // Empty where a file is accepted, so whatever the calendar library has to say about stray
        // END lines must not reach the terminal.
        EXPECT_EQ(run.Err, c.err);
        // Refused means unchanged and accepted means changed; a file refused halfway with some
        // events saved would fail here.
        EXPECT_EQ(ReadBytes(kept) == keptBytes, c.status != 0);
    }
}

TEST_F(ExchangeProgram, AFileOver64MiBIsRefusedBeforeItIsRead)
{
    const std::string kept = EventFile("events.evt", {{"kept", SerialOfDay(1990, 1, 1)}});
    const std::string keptBytes = ReadBytes(kept);
    // A sparse file: its size alone must refuse it, whatever it holds.
    for (const long long size : {64LL << 20, (64LL << 20) + 1}) {
        SCOPED_TRACE(size);
        // The first round adds its event, so the second needs the original file again for its
        // comparison.
        WriteBytes(kept, keptBytes);
        const std::string big = dir.File("big.csv");
        WriteBytes(big, "1980-01-05,Big\n");
        // Lengthens the file with zeros that take up no disk space; the one good row stays at its
        // start.
        ASSERT_EQ(::truncate(big.c_str(), size), 0);
        ProgramRun run = Start("import big.csv events.evt");
        if (size > (64LL << 20)) {
            EXPECT_EQ(run.Status, 1) << run;
            EXPECT_EQ(run.Err, "dayspur: big.csv: The file is too large to import.\n");
            EXPECT_EQ(ReadBytes(kept), keptBytes);
        } else {
            EXPECT_EQ(run.Status, 0) << run;
            EXPECT_EQ(run.Err, "");
        }
    }
}

// An import's event file is reminded: it gets the ending ".evt" when it has
// none and goes on Files to Test, so that "dayspur list" shows what came in;
// a second import of the same file changes nothing. Where a window holds the
// settings, the list is left to it.
TEST_F(ExchangeProgram, TheEventFileIsPutOnFilesToTest)
{
    WriteFixtures();
    WriteBytes(dir.File("contacts.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nBDAY:--03-12\r\nEND:VCARD\r\n"
                                         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lee\r\nBDAY:1980-03-11\r\nEND:VCARD\r\n");
    const std::string birthdays = dir.File("birthdays.evt");
    // The name has no ending on purpose: the file made, the message and the list must all show
    // birthdays.evt.
    ProgramRun run = Start("import contacts.vcf birthdays");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, "Imported 2 event(s); 0 skipped.\n" + birthdays + " is now on Files to Test.\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(EventsIn(birthdays), "1604-03-12 Birthday of Kim\n1980-03-11 Birthday of Lee\n");
    // No settings file was there, so the import makes one: six lines of defaults and then the full
    // path of the event file.
    EXPECT_EQ(ReadBytes(Settings()), "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n" + birthdays + "\r\n");

    run = Start("list");
    // Lee's number is the years since the birth, 1997 - 1980 = 17. Kim has none, because the
    // stored year 1604 only says that the year is unknown.
    EXPECT_EQ(run.Out, "1997-03-11 Birthday of Lee (17)\n1997-03-12 Birthday of Kim\n") << run;
    // The export finds it by the name the import was given, and writes the
    // year that is not known as none.
    run = Start("export birthdays back.csv");
    EXPECT_EQ(run.Out, "Exported 2 event(s); 0 skipped.\n") << run;
    EXPECT_EQ(ReadBytes(dir.File("back.csv")), "--03-12,Birthday of Kim\r\n1980-03-11,Birthday of Lee\r\n");

    // The second import finds both events there. It must neither double them nor announce the
    // listing again.
    const std::string before = ReadBytes(birthdays);
    run = Start("import contacts.vcf " + birthdays);
    EXPECT_EQ(run.Out, "Imported 0 event(s); 0 skipped; 2 already there.\n") << run;
    EXPECT_EQ(ReadBytes(birthdays), before);

    // Listed by another name that leads to it, it is listed.
    ASSERT_EQ(::symlink(birthdays.c_str(), dir.File("alias.evt").c_str()), 0);
    // The list now names only the link, so the import has to see that both names lead to one file.
    // If it did not, a second line would follow the count.
    SettingsLines({"", "3", "3", "F", "F", "T", dir.File("alias.evt")});
    run = Start("import dates.csv birthdays.evt");
    EXPECT_EQ(run.Out, "Imported 1 event(s); 1 skipped.\n") << run;

    // Held for a moment, as another import holds it to write the list: the
    // import waits for it.
    auto brief = std::make_unique<WindowLock>(Settings());
    ASSERT_EQ(brief->Result(), WindowLock::State::Taken);
    // Start keeps this thread busy until the import ends, so another thread has to let go of the
    // lock. It works on brief by reference, and nothing else touches brief until the join.
    std::thread writer([&brief] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        brief.reset();
    });
    run = Start("import contacts.vcf soon.evt");
    writer.join();
    EXPECT_EQ(run.Out, "Imported 2 event(s); 0 skipped.\n" + dir.File("soon.evt") + " is now on Files to Test.\n")
        << run;

    // A window holds the settings: the list is its to change.
    const std::string settings = ReadBytes(Settings());
    // Held until the test ends, so waiting does not help this import. It still saves its events
    // and ends with 0, but tells the person to add the file in the window.
    WindowLock window(Settings());
    ASSERT_EQ(window.Result(), WindowLock::State::Taken);
    run = Start("import contacts.vcf more.evt");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, "Imported 2 event(s); 0 skipped.\nAdd " + dir.File("more.evt")
                           + " to Files to Test in the open window to be reminded of it.\n");
    EXPECT_EQ(ReadBytes(Settings()), settings);
}

// A contacts, calendar or CSV file where the event file belongs is two
// arguments the wrong way round: one line, exit 2, and nothing changes.
TEST_F(ExchangeProgram, ArgumentsTheWrongWayRoundChangeNothing)
{
    WriteFixtures();
    // This file and the next have no telling ending, so only their content can give them away. The
    // names that start with "gone" are the opposite: no file is there, and the ending must be
    // enough.
    WriteBytes(dir.File("notes.txt"), "1980-01-05,a CSV without its ending\n");
    WriteBytes(dir.File("card"), "BEGIN:VCARD\r\nFN:A\r\nBDAY:19800105\r\nEND:VCARD\r\n");
    const std::string events = EventFile("events.evt", {{"kept", SerialOfDay(1990, 1, 1)}});
    struct Case {
        const char* name;
        std::string words;
        std::string err;
    };
    const std::string import = " is not an event file: dayspur import FILE EVENTFILE.\n";
    const std::string exportForm = " is not an event file: dayspur export EVENTFILE FILE.\n";
    const Case cases[] = {
        {"import into a contacts file", "import events.evt \"phone 2.1.vcf\"", "dayspur: phone 2.1.vcf" + import},
        {"import into a calendar that is not there", "import dates.csv gone.ics", "dayspur: gone.ics" + import},
        {"import into a CSV file that is not there", "import dates.csv gone.csv", "dayspur: gone.csv" + import},
        {"import into a .vcard that is not there", "import dates.csv gone.vcard", "dayspur: gone.vcard" + import},
        {"import into an .ical that is not there", "import dates.csv gone.ical", "dayspur: gone.ical" + import},
        {"import into a CSV text of another ending", "import dates.csv notes.txt", "dayspur: notes.txt" + import},
        {"import into a card without an ending", "import dates.csv card", "dayspur: card" + import},
        {"export of a calendar", "export calendar.ics out.csv", "dayspur: calendar.ics" + exportForm},
    };
    // Every file that a case names and that exists is kept here byte for byte, the file to import
    // as well as the one in the event file's place.
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"phone 2.1.vcf", "calendar.ics", "dates.csv", "notes.txt", "card", "events.evt"})
        files.emplace_back(name, ReadBytes(dir.File(name)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Start(c.words);
        EXPECT_EQ(run.Status, 2) << run;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.err);
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(ReadBytes(dir.File(name)), bytes) << name;
        EXPECT_FALSE(Exists(dir.File("gone.ics")));
        EXPECT_FALSE(Exists(dir.File("out.csv")));
        // The refusal has to come before the settings are touched: not even a file of defaults may
        // appear.
        EXPECT_FALSE(Exists(Settings()));
    }
}

TEST_F(ExchangeProgram, TenImportsIntoOneEventFileAtOnceKeepEveryEvent)
{
    const std::string events = EventFile("events.evt", {{"kept", SerialOfDay(1990, 1, 1)}});
    constexpr int Runs = 10, EachBrings = 10;
    std::vector<std::string> folders;
    for (int run = 0; run < Runs; ++run) {
        folders.push_back(dir.File("run" + std::to_string(run)));
        ASSERT_EQ(::mkdir(folders.back().c_str(), 0700), 0);
        std::string csv;
        // The zero is put in up to i = 8, which gives 09; i = 9 gives 10. Run and event number
        // make every message different, so no event can be dropped as already there.
        for (int i = 0; i < EachBrings; ++i)
            csv += "1980-01-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ",run " + std::to_string(run)
                   + " event " + std::to_string(i) + "\n";
        WriteBytes(folders.back() + "/dates.csv", csv);
    }
    // Each run from a folder of its own, all of them started at once.
    std::vector<ProgramRun> runs(Runs);
    std::vector<std::thread> threads;
    RunOptions options;
    options.Date = "";
    for (int run = 0; run < Runs; ++run)
        threads.emplace_back([&, run] {
            runs[static_cast<std::size_t>(run)] = RunProgram(folders[static_cast<std::size_t>(run)], program,
                                                             "import dates.csv " + ShellQuoted(events), options);
        });
    // The results may be read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    for (const ProgramRun& run : runs) {
        EXPECT_EQ(run.Status, 0) << run;
        // Only the first line is compared. The event file is not on Files to Test beforehand, so
        // what a run says after its count depends on which run came first.
        EXPECT_EQ(run.Out.substr(0, run.Out.find('\n') + 1), "Imported 10 event(s); 0 skipped.\n") << run;
    }
    const std::string all = EventsIn(events);
    // One event from before and ten from each of ten runs make 101 lines. A run that saved over
    // another's work would leave fewer.
    EXPECT_EQ(LineCount(all), 1 + Runs * EachBrings) << all;
    // The count alone could be right with one event doubled and another lost, so each message is
    // looked for too.
    for (int run = 0; run < Runs; ++run)
        for (int i = 0; i < EachBrings; ++i)
            EXPECT_NE(all.find("run " + std::to_string(run) + " event " + std::to_string(i) + "\n"), std::string::npos)
                << run << " " << i;
}
