/*
 * Checks the text form in which reminders already shown are recorded, and the path where that
 * record is kept. Records built by hand are encoded, compared with literal text and decoded again,
 * so that a mistake shared by both directions can still show. Malformed texts then go straight to
 * the decoder, which must give no record and a reason in words. Today's day number and the
 * environment values are passed in as arguments, so the results depend on neither the clock nor
 * the person running the tests.
 */
#include "once/shown_record.h"
#include "places/record_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The parts are narrowed to 16 bits, so years up to 65535 pass through unchanged.
std::int32_t Day(int year, int month, int day)
{
    return WholeDays(DateFromParts(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                                   static_cast<std::uint16_t>(day)));
}

// Many refused texts below are this valid beginning plus one line, so that the added line is what
// the decoder has to refuse.
const std::string Head = "dayspur shown reminders\nday 1997-03-10\nsince 1997-03-08\n";

} // namespace

TEST(ShownRecord, ReadsBackWhatItWritesWithEveryByteOfNameAndMessage)
{
    // Position equals byte value here: substr(0, 255) holds 0 to 254 and substr(1, 255) holds 1 to
    // 255. A message may have at most 255 bytes, so it takes two messages to cover the 256 values.
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    ShownRecord record;
    record.Day = Day(1997, 3, 10);
    record.Since = Day(1997, 3, 8);
    record.Shown = {{ReminderKind::SameDay, "/home/ann/family.evt", "Ann's birthday", {1990, 3, 10}},
                    {ReminderKind::Advance, "a b%20c\td.evt", every.substr(0, 255), {1, 1, 1}},
                    {ReminderKind::Belated, "/x.evt", "", {65535, 12, 31}},
                    {ReminderKind::CaughtUp, every.substr(1, 200), every.substr(1, 255), {1992, 2, 29}}};
    const std::string bytes = EncodeShownRecord(record);
    // A space becomes %20, a percent sign %25 and a tab %09, while the apostrophe stays as it is.
    // The literal stops two bytes into the long message, so just this beginning is compared.
    const std::string start
        = Head + "same 1990-03-10 /home/ann/family.evt Ann's%20birthday\nbefore 0001-01-01 a%20b%2520c%09d.evt %00%01";
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    // One line for each reminder and three before them: no field holds a line end.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 7);

    // Starts as something other than empty, so that the check below proves a successful decode
    // clears it.
    std::string why = "unset";
    std::optional<ShownRecord> read = DecodeShownRecord(bytes, Day(1997, 3, 10), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(read->Day, record.Day);
    EXPECT_EQ(read->Since, record.Since);
    EXPECT_EQ(read->Shown, record.Shown);
}

// A reminder a start is showing, under that start's mark, and the
// notifications left on the desktop, each with its day and its service.
TEST(ShownRecord, ReadsBackTheMarksAndTheNotificationsLeft)
{
    ShownRecord record;
    record.Day = Day(1997, 3, 10);
    record.Since = Day(1997, 3, 10);
    record.Shown = {{ReminderKind::SameDay, "/a.evt", "Ann", {1990, 3, 10}}};
    // The mark is two numbers joined by a dot; 4242 alone is refused further down.
    record.Marked = {{"4242.918273", {ReminderKind::Advance, "/a.evt", "Bob", {1980, 3, 12}}}};
    // 4294967295 is the largest number that fits 32 bits, and the next one up is among the refused
    // cases.
    record.Notifications = {{Day(1997, 3, 9), "0f3c/:1.42", 17}, {Day(1997, 3, 10), "bus id/:1.7", 4294967295u}};
    const std::string bytes = EncodeShownRecord(record);
    // Since equals the day in this record, which is allowed, so the since line of Head is cut off
    // and replaced.
    EXPECT_EQ(bytes, Head.substr(0, Head.find("since"))
                         + "since 1997-03-10\nsame 1990-03-10 /a.evt Ann\n"
                           "showing 4242.918273 before 1980-03-12 /a.evt Bob\n"
                           "notified 1997-03-09 0f3c/:1.42 17\nnotified 1997-03-10 bus%20id/:1.7 4294967295\n");
    std::string why;
    std::optional<ShownRecord> read = DecodeShownRecord(bytes, Day(1997, 3, 10), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, record);
}

TEST(ShownRecord, AnythingElseIsNoRecord)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const char* const none = "Not a record of reminders shown";
    // The first line of Head is 24 characters with its line end, so substr(24) swaps the header
    // alone. A doubled space makes an empty field. The binary text states its length, 10, because
    // a string made from the bare literal would end at the first zero byte. The final text is well
    // formed and is refused just because its day comes after the 1997-03-10 passed as today, hence
    // its own reason.
    const Case cases[] = {
        {"empty", "", none},
        {"no line end at the end", Head.substr(0, Head.size() - 1), none},
        {"another header", "dayspur shown\n" + Head.substr(24), none},
        {"CR LF lines", "dayspur shown reminders\r\nday 1997-03-10\r\nsince 1997-03-10\r\n", none},
        {"no since", "dayspur shown reminders\nday 1997-03-10\n", none},
        {"a day that does not exist", "dayspur shown reminders\nday 1997-02-29\nsince 1997-02-28\n", none},
        {"a day of another form", "dayspur shown reminders\nday 1997-3-10\nsince 1997-03-10\n", none},
        {"a since of another form", "dayspur shown reminders\nday 1997-03-10\nsince 1997-3-8\n", none},
        {"a day beyond the calendar", "dayspur shown reminders\nday 10000-03-10\nsince 1997-03-10\n", none},
        {"a year of five digits below 10000", Head + "same 01990-03-10 /a.evt x\n", none},
        {"the year 0", Head + "same 0000-03-10 /a.evt x\n", none},
        {"a reminder being shown by no run", Head + "showing 12x.3 same 1990-03-10 /a.evt x\n", none},
        {"a 29 February that does not exist", Head + "same 1990-02-29 /a.evt x\n", none},
        {"since after the day", "dayspur shown reminders\nday 1997-03-10\nsince 1997-03-11\n", none},
        {"an unknown kind", Head + "today 1990-03-10 /a.evt x\n", none},
        {"a field too few", Head + "same 1990-03-10 /a.evt\n", none},
        {"a field too many", Head + "same 1990-03-10 /a.evt x y\n", none},
        {"no file", Head + "same 1990-03-10  x\n", none},
        {"a cut escape", Head + "same 1990-03-10 /a.evt x%2\n", none},
        {"an escape of a byte never escaped", Head + "same 1990-03-10 /a.evt %41\n", none},
        {"an escape in small letters", Head + "same 1990-03-10 /a.evt x%7f\n", none},
        {"an empty line", Head + "\n", none},
        {"a message over 255 bytes", Head + "same 1990-03-10 /a.evt " + std::string(256, 'x') + "\n", none},
        {"binary bytes",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\n",
                     10),
         none},
        {"a mark that names no run", Head + "showing 4242 same 1990-03-10 /a.evt x\n", none},
        {"a mark without its reminder", Head + "showing 4242.1 same 1990-03-10 /a.evt\n", none},
        {"a notification numbered 0", Head + "notified 1997-03-09 s 0\n", none},
        {"a notification number beyond 32 bits", Head + "notified 1997-03-09 s 4294967296\n", none},
        {"a notification of no service", Head + "notified 1997-03-09  17\n", none},
        {"a notification without its day", Head + "notified s 17\n", none},
        {"a last run after today", "dayspur shown reminders\nday 1997-03-11\nsince 1997-03-11\n",
         "The last run it records is dated 1997-03-11, after today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(DecodeShownRecord(c.bytes, Day(1997, 3, 10), why));
        EXPECT_EQ(why, c.why);
    }
}

TEST(ShownRecord, InstalledProgramKeepsItWithThePersonsStateAndACopyBesideItsSettings)
{
    struct Case {
        const char* name;
        bool installed;
        const char* settings;
        const char* stateHome;
        const char* home;
        const char* expected;
    };
    // A null pointer stands for an unset variable. A copy swaps .dat for .shown in its settings
    // path and ignores the state folder. An installed program uses an absolute state folder, or
    // else .local/state below home: /s/ gives /s/dayspur/shown without doubling the slash. With
    // neither folder the path is empty.
    const Case cases[] = {
        {"a copy", false, "/opt/dayspur/dayspur.dat", "/s", "/home/ann", "/opt/dayspur/dayspur.shown"},
        {"installed, XDG_STATE_HOME", true, "/c/dayspur/dayspur.dat", "/s/", "/home/ann", "/s/dayspur/shown"},
        {"installed, the default", true, "/c/dayspur/dayspur.dat", nullptr, "/home/ann/",
         "/home/ann/.local/state/dayspur/shown"},
        {"installed, XDG_STATE_HOME empty", true, "/c/dayspur/dayspur.dat", "", "/home/ann",
         "/home/ann/.local/state/dayspur/shown"},
        {"installed, XDG_STATE_HOME relative", true, "/c/dayspur/dayspur.dat", "state", "/home/ann",
         "/home/ann/.local/state/dayspur/shown"},
        {"installed, the root folder as state", true, "/c/dayspur/dayspur.dat", "/", "/home/ann", "/dayspur/shown"},
        {"installed, nowhere", true, "/usr/bin/dayspur.dat", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownRecordPathFor(c.installed, c.settings, c.stateHome, c.home), c.expected);
    }
}
