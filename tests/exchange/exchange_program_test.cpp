// "dayspur import" and "dayspur export" through the real program: other
// programs' files as their exporters write them, the same days under any
// time zone, the export read by a reader of its own, a round trip, and the
// failures and misuses a person meets in a terminal.
#include "events/event_table.h"
#include "exchange/imported_text.h"
#include "host/text.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The event file as lines "YYYY-MM-DD message", the message as UTF-8.
std::string EventsIn(const std::string& path)
{
    EventTable table;
    OpenEventFile(table, path);
    std::string shown;
    for (int i = 1; i <= table.NumEvents; ++i) {
        const DateParts day = DateToParts(table[i].Date());
        char date[24];
        std::snprintf(date, sizeof date, "%04u-%02u-%02u", day.Year, day.Month, day.Day);
        shown += std::string(date) + (table[i].Date() == static_cast<double>(WholeDays(table[i].Date())) ? "" : "+")
                 + " " + MessageToUtf8(table[i].Message()) + "\n";
    }
    return shown;
}

// Each exporter's shape, written as it writes it.
const struct Fixture {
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

const char* const ImportedLines[] = {
    "Imported 1 event(s); 0 skipped.\n", "Imported 1 event(s); 1 skipped.\n", "Imported 1 event(s); 1 skipped.\n",
    "Imported 2 event(s); 0 skipped.\n", "Imported 1 event(s); 1 skipped.\n",
};

const char ImportedEvents[] = "1980-01-05 Birthday of Jürgen Müller von der Hohen Warte\n"
                              "1980-01-05 Birthday of Smith, Ann\n"
                              "2010-06-12 Anniversary of 王小明\n"
                              "1980-01-05 Late party\n"
                              "1992-02-29 Leap, day\n"
                              "1980-01-06 Carol, \"C\"\n";

class ExchangeProgram : public ProgramFixture {
protected:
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
    // Fourteen hours ahead of UTC and eight behind: a day moved through
    // either would show.
    const struct {
        const char* zone;
        const char* events;
    } zones[] = {
        {"TZ=Pacific/Kiritimati", "events in Kiritimati.evt"},
        {"TZ=America/Los_Angeles", "events in Los Angeles.evt"},
    };
    for (const auto& [zone, events] : zones) {
        SCOPED_TRACE(zone);
        for (std::size_t i = 0; i < std::size(Fixtures); ++i) {
            SCOPED_TRACE(Fixtures[i].name);
            ProgramRun run
                = Start("import " + ShellQuoted(Fixtures[i].name) + " " + ShellQuoted(events), {.Environment = {zone}});
            EXPECT_EQ(run.Status, 0) << run;
            EXPECT_EQ(run.Out, ImportedLines[i]);
            EXPECT_EQ(run.Err, "");
        }
        EXPECT_EQ(EventsIn(dir.File(events)), ImportedEvents);
    }
}

TEST_F(ExchangeProgram, ExportIsReadByAnotherReaderAndComesBack)
{
    EventFile("family.evt", {{"Birthday of Ann, the \"elder\"; Smith", SerialOfDay(1980, 1, 5) + 0.75},
                             {"Caf\xE9 day", SerialOfDay(1992, 2, 29)},
                             {"Birthday of 王小明", SerialOfDay(2001, 12, 31)}});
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
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, reader))
        read.append(buffer, got);
    const int status = ::pclose(reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read;
    std::string days;
    for (std::size_t at = 0; at < read.size();) {
        std::size_t end = read.find('\n', at);
        std::string line = read.substr(at, end - at);
        // The UID, the third field, differs from file to file.
        std::size_t second = line.find('|', line.find('|') + 1), third = line.find('|', second + 1);
        days += line.substr(0, second) + line.substr(third) + "\n";
        at = end == std::string::npos ? read.size() : end + 1;
    }
    EXPECT_EQ(days, "1980-01-05|Birthday of Ann, the \"elder\"; Smith|2027-01-05|2028-01-05\n"
                    "1992-02-29|Café day|2027-02-28|2028-02-29\n"
                    "2001-12-31|Birthday of 王小明|2027-12-31|2028-12-31\n");

    for (const char* kind : {"ics", "csv"}) {
        SCOPED_TRACE(kind);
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
    const std::string kept = EventRecordBytes("kept", DateBits(SerialOfDay(1990, 1, 1)));
    std::string full;
    for (int i = 0; i < 399; ++i)
        full += kept;
    struct Case {
        const char* name;
        std::string eventFile; // its bytes before the run
        std::string arguments;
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
         "Imported 1 event(s); 1 skipped.\n", "", true},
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
            EXPECT_EQ(ReadBytes(dir.File("events.evt")) != c.eventFile, c.eventFileChanges);
        }
        EXPECT_FALSE(Exists(dir.File("out.ics")));
        EXPECT_FALSE(Exists(dir.File("events.txt")));
    }
    EXPECT_EQ(ReadBytes(dir.File("events.evt")).size(), 400 * EventRecordSize);
}

TEST_F(ExchangeProgram, AnImportWithNoEntriesMakesAMissingEventFileEmptyAndWritesNoOtherAgain)
{
    const std::string kept = EventFile("kept.evt", {{"kept", SerialOfDay(1990, 1, 1)}});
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

        run = Start("import " + ShellQuoted(c.file) + " kept.evt");
        EXPECT_EQ(run.Out, c.out) << run;
        struct stat after { };
        ASSERT_EQ(::stat(kept.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
    EXPECT_EQ(EventsIn(kept), "1990-01-01 kept\n");
}
