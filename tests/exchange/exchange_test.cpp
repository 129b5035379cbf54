// Reading other programs' files into events and writing the table for them.
// The import cases are written by hand in the shapes that address books,
// phones, calendars and spreadsheets write.
#include "exchange/exchange_file.h"
#include "exchange/imported_text.h"
#include "host/failure.h"
#include "host/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Pads the year to four digits and the month and day to two, so the year 100 shows as 0100.
// snprintf cuts at the buffer's size rather than write past it.
std::string Day(const DateParts& date)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", date.Year, date.Month, date.Day);
    return text;
}

// One line an event, its message as UTF-8, then the count of skipped entries.
std::string Shown(const ImportReading& reading)
{
    // A stored message may be Windows-1252 or UTF-8. MessageToUtf8 brings both to UTF-8, so the
    // expected texts below can be written in UTF-8 whichever form was stored. Tests of the stored
    // bytes have to look at Message itself.
    std::string shown;
    for (const ImportedEvent& event : reading.Events)
        shown += Day(event.Date) + " " + MessageToUtf8(event.Message) + "\n";
    // The count stands last, without a line break, so a reading with no events gives just "skipped
    // 0", and each expected text must end that way.
    return shown + "skipped " + std::to_string(reading.Skipped);
}

// One row of an import table: the raw bytes of a file in text, and in expected exactly what Shown
// makes of the reading. Being built from string literals, text would end at a NUL byte, which is
// why the UTF-16 case further down builds its bytes with a helper.
struct ImportCase {
    const char* name;
    ExchangeKind kind;
    std::string text;
    std::string expected;
};

// Takes a half-open range, so that each test can pass an array of its own length. The check is an
// EXPECT, so one failing row does not hide those after it, and the trace puts the row's name into
// the failure.
void CheckImports(const ImportCase* begin, const ImportCase* end)
{
    for (const ImportCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(Shown(ReadImportText(c->kind, c->text)), c->expected);
    }
}

} // namespace

// Each row runs a whole vCard text through ReadImportText. The message is made from the kind of
// date and the contact's name, such as "Birthday of Ann".
TEST(VCardImport, ExporterShapes)
{
    // Skipped counts dates that could not be read, not contacts: Erin's birthday comes in while
    // her "circa 1990" is counted, and Nobody, without a date, adds nothing. A birthday without a
    // year goes to 1604, a leap year, so 29 February has a place there too. A declared charset is
    // obeyed: the bytes C3 A9 marked ISO-8859-1 become the two characters "Ã©", not "é". The
    // byte-order mark is a literal of its own because the B and E of BEGIN would otherwise be read
    // as more hex digits.
    const ImportCase cases[] = {
        {"a phone's 2.1: quoted-printable UTF-8 name over a soft line break, CR LF", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller-L=C3=BCdenscheid von der Hoh=\r\n"
         "en Warte\r\nTEL;CELL;PREF:+49301234\r\nBDAY:19800105\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of Jürgen Müller-Lüdenscheid von der Hohen Warte\nskipped 0"},
        {"2.1 with a Latin-1 name and the encoding as a bare parameter", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:Ren=E9e\r\nBDAY:1975-11-30\r\nEND:"
         "VCARD\r\n",
         "1975-11-30 Birthday of Renée\nskipped 0"},
        {"an address book's 3.0: folded lines, escapes, a year left out, labelled dates", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nFN:Smith\\, Ann\\; and\r\n  family\r\n"
         "BDAY;VALUE=date:1980-01-05\r\nitem1.X-ABDATE;type=pref:2005-06-18\r\n"
         "item1.X-ABLabel:_$!<Anniversary>!$_\r\nitem2.X-ABDATE:2010-01-01\r\nitem2.X-ABLabel:_$!<Other>!$_\r\nEND:"
         "VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\\:\\\\Jr\r\nBDAY;X-APPLE-OMIT-YEAR=1604;VALUE=date:1604-04-15\r\nEND:"
         "VCARD\r\n",
         "1980-01-05 Birthday of Smith, Ann; and family\n2005-06-18 Anniversary of Smith, Ann; and family\n"
         "2010-01-01 Date of Smith, Ann; and family\n1604-04-15 Birthday of Bob:\\Jr\nskipped 0"},
        {"a quoted-printable name whose soft break ends it, a grouped property next", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:Ann=\r\nitem1.X-ABDATE:2005-06-18\r\n"
         "item1.X-ABLabel:_$!<Anniversary>!$_\r\nEND:VCARD\r\n",
         "2005-06-18 Anniversary of Ann\nskipped 0"},
        {"a quoted parameter value holds a colon and a semicolon", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nFN:Al\r\nBDAY;X-NOTE=\"at 10:30; or so\":19800105\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of Al\nskipped 0"},
        {"4.0 with LF ends: a date-time keeps its own day, a year-less birthday is kept in 1604", ExchangeKind::VCard,
         "BEGIN:VCARD\nVERSION:4.0\nFN:Carol\nBDAY:19800105T233000Z\nANNIVERSARY:20100612\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:4.0\nFN:Dave\nBDAY:--0415\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:4.0\nFN:Erin\nBDAY:--04-15\nANNIVERSARY;VALUE=text:circa 1990\nEND:VCARD\n",
         "1980-01-05 Birthday of Carol\n2010-06-12 Anniversary of Carol\n1604-04-15 Birthday of Dave\n"
         "1604-04-15 Birthday of Erin\nskipped 1"},
        {"a contact without dates is no entry; a name from N when FN is missing", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nobody\r\nTEL:1\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane;Q;Dr.;\r\nBDAY:1969-07-20\r\nEND:VCARD\r\n",
         "1969-07-20 Birthday of Dr. Jane Q Doe\nskipped 0"},
        {"a day that does not exist, and an old program's own anniversary", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Frank\r\nBDAY:1997-02-29\r\nX-EVOLUTION-ANNIVERSARY:1999-09-09\r\nEND:"
         "VCARD\r\n",
         "1999-09-09 Anniversary of Frank\nskipped 1"},
        {"a name Windows-1252 cannot hold stays UTF-8; one it can becomes Windows-1252", ExchangeKind::VCard,
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王小明\r\nBDAY:2001-03-04\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoë\r\nBDAY:2001-03-05\r\nEND:VCARD\r\n",
         "2001-03-04 Birthday of 王小明\n2001-03-05 Birthday of Zoë\nskipped 0"},
        {"a line folded with a tab goes on as one folded with a space", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jo\r\n\thn Smith\r\nBDAY:1980-01-05\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of John Smith\nskipped 0"},
        {"names in the charset their CHARSET gives, in FN and in N", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-2;ENCODING=QUOTED-PRINTABLE:=A3ukasz\r\n"
         "BDAY:19800105\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=KOI8-R;ENCODING=QUOTED-PRINTABLE:=E9=D7=C1=CE\r\n"
         "BDAY:19800106\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-2;QUOTED-PRINTABLE:Wa=B3=EAsa;Lech\r\n"
         "BDAY:19800107\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:=C3=A9\r\n"
         "BDAY:19800108\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of Łukasz\n1980-01-06 Birthday of Иван\n1980-01-07 Birthday of Lech Wałęsa\n"
         "1980-01-08 Birthday of Ã©\nskipped 0"},
        {"a date-time with a space or a lowercase t before its time keeps its day", ExchangeKind::VCard,
         "BEGIN:VCARD\nVERSION:3.0\nFN:Gil\nBDAY:1980-01-05 23:30:00\nANNIVERSARY:20100612t233000z\nEND:VCARD\n",
         "1980-01-05 Birthday of Gil\n2010-06-12 Anniversary of Gil\nskipped 0"},
        {"quoted-printable bytes with a 0 digit", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:Jo=20Ann=0D=0AX\r\nBDAY:19800105\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of Jo Ann  X\nskipped 0"},
        {"an empty OMIT-YEAR names no year", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ida\r\nBDAY;X-APPLE-OMIT-YEAR=:1980-01-05\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of Ida\nskipped 0"},
        {"an END:VCARD with no card open is passed over", ExchangeKind::VCard,
         "END:VCARD\r\nBEGIN:VCARD\r\nFN:Hal\r\nBDAY:20000101\r\nEND:VCARD\r\n",
         "2000-01-01 Birthday of Hal\nskipped 0"},
        {"a card inside a card belongs to the outer one", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Boss\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Assistant\r\nBDAY:19700101\r\nEND:"
         "VCARD\r\n"
         "BDAY:19600101\r\nEND:VCARD\r\n",
         "1960-01-01 Birthday of Boss\nskipped 0"},
    };
    // std::end points one past the last row, so rows can be added above without a count to keep in
    // step.
    CheckImports(std::begin(cases), std::end(cases));
}

// Looks at the bytes of Message directly, because Shown would turn both storage forms into the
// same UTF-8 and hide the difference.
TEST(VCardImport, MessagesAreStoredAsTheNamesRuleSays)
{
    // Windows-1252 bytes where it holds the name; UTF-8 cut at a character's
    // boundary within 255 bytes where it does not.
    ImportReading latin = ReadImportText(ExchangeKind::VCard, "BEGIN:VCARD\nFN:Zoë\nBDAY:20010305\nEND:VCARD\n");
    // An ASSERT, since the next line reads Events[0], which does not exist if nothing was
    // imported.
    ASSERT_EQ(latin.Events.size(), 1u);
    // ë is the single byte EB in Windows-1252 but C3 AB in UTF-8, so this comparison fails if the
    // name was kept as UTF-8.
    EXPECT_EQ(latin.Events[0].Message, "Birthday of Zo\xEB");
    // Windows-1252 bytes that would read back as UTF-8 of another text
    // ("\xCB\x9A" is "˚") are stored as UTF-8.
    ImportReading lookalike = ReadImportText(ExchangeKind::VCard, "BEGIN:VCARD\nFN:Ëš\nBDAY:20010305\nEND:VCARD\n");
    ASSERT_EQ(lookalike.Events.size(), 1u);
    EXPECT_EQ(lookalike.Events[0].Message, "Birthday of Ëš");
    // The second half of the rule: the stored bytes must also read back as the same name. Stored
    // as CB 9A they would have come back as "˚".
    EXPECT_EQ(MessageToUtf8(lookalike.Events[0].Message), "Birthday of Ëš");

    std::string name;
    // 100 characters of 3 bytes are 300 bytes, and 312 with the 12 of "Birthday of ", so the
    // message has to be cut.
    for (int i = 0; i < 100; ++i)
        name += "王";
    ImportReading wide
        = ReadImportText(ExchangeKind::VCard, "BEGIN:VCARD\nFN:" + name + "\nBDAY:20010305\nEND:VCARD\n");
    ASSERT_EQ(wide.Events.size(), 1u);
    const std::string& message = wide.Events[0].Message;
    // 81 whole characters fit: 12 + 3 * 81 is exactly 255. An 82nd would need 258 bytes.
    EXPECT_EQ(message, ("Birthday of " + name).substr(0, 12 + 3 * 81));
    EXPECT_LE(message.size(), 255u);
    // A cut in the middle of a character would leave an incomplete sequence at the end, which is
    // not UTF-8.
    EXPECT_TRUE(IsUtf8(message));
}

TEST(ICalendarImport, ExporterShapes)
{
    // An event comes in if it is all-day or repeats yearly. The single timed meeting is counted as
    // skipped, and so are the "--0415" date and the moved occurrence with a RECURRENCE-ID. The day
    // is taken as written and never moved to UTC: 00:30 at +14:00 on 5 January is 10:30 on the 4th
    // in UTC, and 23:30 at -08:00 is 07:30 on the 6th, yet both stay on the 5th. Unfolding removes
    // the line break and one space, so the second space before "one line" is part of the text.
    const ImportCase cases[] = {
        {"all-day events, a yearly date-time kept on its day, a meeting counted as skipped", ExchangeKind::ICalendar,
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Someone//Calendar//EN\r\n"
         "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:19800105\r\nSUMMARY:Ann\\, Bob\\; \\nand Carol\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:19800105T233000Z\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Late "
         "party\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;TZID=Europe/Berlin:20240105T100000\r\nDTEND;TZID=Europe/"
         "Berlin:20240105T110000\r\n"
         "SUMMARY:Meeting\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:20240229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
         "SUMMARY:A folded summary that goes on and on past the seventy-five octets of\r\n  one line\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         "1980-01-05 Ann, Bob;  and Carol\n1980-01-05 Late party\n"
         "2024-02-29 A folded summary that goes on and on past the seventy-five octets of one line\nskipped 1"},
        {"a birthdays calendar: years left out, a moved occurrence, LF ends, two calendars", ExchangeKind::ICalendar,
         "BEGIN:VCALENDAR\nVERSION:2.0\n"
         "BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE;X-APPLE-OMIT-YEAR=1604:16040415\nRRULE:FREQ=YEARLY\nSUMMARY:"
         "Dave\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:b\nDTSTART;VALUE=DATE:--0415\nSUMMARY:Erin\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:c\nDTSTART;VALUE=DATE:19900707\nRRULE:FREQ=YEARLY\nSUMMARY:Gus\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:c\nRECURRENCE-ID;VALUE=DATE:20200707\nDTSTART;VALUE=DATE:20200708\nSUMMARY:Gus\nEND:"
         "VEVENT\n"
         "END:VCALENDAR\n"
         "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:d\nDTSTART;VALUE=DATE:20000101\nSUMMARY:Zoë\nEND:VEVENT\nEND:"
         "VCALENDAR\n",
         "1604-04-15 Dave\n1990-07-07 Gus\n2000-01-01 Zoë\nskipped 2"},
        {"a yearly date-time in a zone far east or west of UTC keeps the day it is written with",
         ExchangeKind::ICalendar,
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
         "BEGIN:VTIMEZONE\r\nTZID:Pacific/Kiritimati\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
         "TZOFFSETFROM:+1400\r\nTZOFFSETTO:+1400\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
         "BEGIN:VTIMEZONE\r\nTZID:America/Los_Angeles\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
         "TZOFFSETFROM:-0800\r\nTZOFFSETTO:-0800\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
         "BEGIN:VEVENT\r\nUID:e\r\nDTSTART;TZID=Pacific/Kiritimati:19800105T003000\r\nRRULE:FREQ=YEARLY\r\n"
         "SUMMARY:Early\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:w\r\nDTSTART;TZID=America/Los_Angeles:19800105T233000\r\nRRULE:FREQ=YEARLY\r\n"
         "SUMMARY:Late\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         "1980-01-05 Early\n1980-01-05 Late\nskipped 0"},
        {"other X- parameters beside the date, short or long, leave the year in", ExchangeKind::ICalendar,
         "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:x\nDTSTART;VALUE=DATE;X-A=1980;X-SOME-OTHER-YEAR=1980:"
         "19800105\nSUMMARY:Kept\nEND:VEVENT\nEND:VCALENDAR\n",
         "1980-01-05 Kept\nskipped 0"},
    };
    CheckImports(std::begin(cases), std::end(cases));
}

// The calendar reader hands libical only what it reads of each event, so
// that an event of many properties costs little memory; what it reads must
// come out as before.
TEST(ICalendarImport, WhatAnEventHoldsBeyondWhatIsReadChangesNothing)
{
    // Eight yearly rules, the most that are still taken as yearly. The cases below use them as
    // they are and with a ninth added.
    std::string rules;
    for (int i = 0; i < 8; ++i)
        rules += "RRULE:FREQ=YEARLY\r\n";
    const auto repeated = [](const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += text;
        return all;
    };
    // Puts the given lines after a DTSTART of 5 January 1980, so a DTSTART among them is the
    // second one and must lose. The lines must end in CR LF, as END:VEVENT follows directly.
    const auto event = [](const std::string& inside) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800105\r\n" + inside
               + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    // Without a SUMMARY of its own the event takes its DESCRIPTION, and of that only the first
    // line, so "Described\nsecond line" gives "Described". The alarm's SUMMARY must not fill the
    // gap. The long name is 40000 times "ü", 80000 bytes. It fits Windows-1252 at one byte a
    // character, so 255 of them are kept, which Shown writes as 510 bytes of UTF-8.
    const ImportCase cases[] = {
        {"the first of each property counts, folded or not", ExchangeKind::ICalendar,
         event("SUMMARY:Fir\r\n st\r\nSUMMARY:second\r\nDTSTART;VALUE=DATE:19900101\r\nX-OTHER:1\r\n"),
         "1980-01-05 First\nskipped 0"},
        {"an alarm's own texts are not the event's", ExchangeKind::ICalendar,
         event("BEGIN:VALARM\r\nACTION:DISPLAY\r\nSUMMARY:alarm\r\nDESCRIPTION:alarm\r\nEND:VALARM\r\n"
               "DESCRIPTION:Described\\nsecond line\r\n"),
         "1980-01-05 Described\nskipped 0"},
        {"eight yearly rules repeat every year", ExchangeKind::ICalendar, event(rules + "SUMMARY:Eight\r\n"),
         "1980-01-05 Eight\nskipped 0"},
        {"a ninth rule, more than any calendar writes, is a repeat of another kind", ExchangeKind::ICalendar,
         event(rules + "RRULE:FREQ=YEARLY\r\nSUMMARY:Nine\r\n"), "skipped 1"},
        {"a name of 80 KB, past the longest line a piece holds, is cut where a message ends", ExchangeKind::ICalendar,
         event("SUMMARY:" + repeated("\xC3\xBC", 40000) + "\r\n"),
         "1980-01-05 " + repeated("\xC3\xBC", 255) + "\nskipped 0"},
        {"a weekly rule after a yearly one is still seen", ExchangeKind::ICalendar,
         event("RRULE:FREQ=YEARLY\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly\r\n"), "skipped 1"},
    };
    CheckImports(std::begin(cases), std::end(cases));
}

// A line of megabytes is read as far as the readers keep of a line (1 MiB),
// cut at a character's start, so that what they take from it is as before.
TEST(ImportFile, ALineOfMegabytesGivesTheMessageItBeginsWith)
{
    // The texts put before it make lines that begin with 5, 31 and 13 bytes, all odd. A cut at
    // 1048576 bytes, an even offset, therefore falls between the two bytes of a "ü", and the
    // reader has to step back to the character's start.
    std::string long_u; // 1.5 MB of "ü", cut by the readers inside one of them
    for (int i = 0; i < 750001; ++i)
        long_u += "\xC3\xBC";
    // The longest run of "ü" a message can hold, 255 characters of one byte each in Windows-1252,
    // written here in the 510 bytes of UTF-8 that Shown gives.
    std::string message_u;
    for (int i = 0; i < 255; ++i)
        message_u += "\xC3\xBC";
    // The count of "ü" left is what the text before them leaves of 255. "Birthday of xy" takes 14,
    // so 241 remain, and the CSV message's "xy" takes 2, so 253 remain. Each is two bytes in
    // UTF-8, hence the factor 2. The dates after the long lines show that reading picks up again
    // at the next line.
    const ImportCase cases[] = {
        {"a vCard name", ExchangeKind::VCard, "BEGIN:VCARD\r\nFN:xy" + long_u + "\r\nBDAY:19800105\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of xy" + message_u.substr(0, 2 * 241) + "\nskipped 0"},
        {"a vCard name soft-broken on and on", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nFN;ENCODING=QUOTED-PRINTABLE:xy" + long_u + "=\r\n=\r\nb\r\nBDAY:19800105\r\nEND:VCARD\r\n",
         "1980-01-05 Birthday of xy" + message_u.substr(0, 2 * 241) + "\nskipped 0"},
        {"a CSV message, the line after it read as ever", ExchangeKind::Csv,
         "1980-01-05,xy" + long_u + ",more\r\n1980-01-06,next\r\n",
         "1980-01-05 xy" + message_u.substr(0, 2 * 253) + "\n1980-01-06 next\nskipped 0"},
    };
    CheckImports(std::begin(cases), std::end(cases));
}

TEST(CsvImport, SpreadsheetShapes)
{
    // A header and blank lines are not counted as skipped, but a record whose first field is no
    // date is, so the first case counts three: 29 February 1997, "soon" and "19x0". Whatever
    // follows the first separator is one message, with further unquoted commas kept. A first line
    // counts as a header only if it has no digit, so "1 May" is a record that fails. A record with
    // a date alone gives an empty message, which shows as a space after the date.
    const ImportCase cases[] = {
        {"a header, quoted fields, a bad date, blank lines, CR LF", ExchangeKind::Csv,
         "date,message\r\n1980-01-05,Ann's birthday\r\n\r\n\"1990-03-10\",\"Bob, \"\"the builder\"\"\"\r\n"
         "1997-02-29,never\r\nsoon,not a date\r\n19x0-01-05,a letter in the year\r\n"
         "19991231,Basic date, unquoted comma\r\n",
         "1980-01-05 Ann's birthday\n1990-03-10 Bob, \"the builder\"\n1999-12-31 Basic date, unquoted comma\nskipped "
         "3"},
        {"a line break inside quotes, Windows-1252 bytes, LF ends", ExchangeKind::Csv,
         "2000-01-01,\"two\nlines\"\n2000-01-02,Caf\xE9\n2000-01-03\n",
         "2000-01-01 two lines\n2000-01-02 Café\n2000-01-03 \nskipped 0"},
        {"an address book's birthday in its first column", ExchangeKind::Csv,
         "Birthday,First Name\r\n1980-01-05,Ann\r\n", "1980-01-05 Birthday of Ann\nskipped 0"},
        {"a first line with a digit is a record", ExchangeKind::Csv, "1 May,Labour day\n", "skipped 1"},
        {"a day or a month of three digits is no date", ExchangeKind::Csv, "1980/01/005,day\n1980/001/05,month\n",
         "skipped 2"},
        {"the separator is the one of the first line that is not blank", ExchangeKind::Csv,
         " \t\r\n1980-01-05;Ann, Bob\r\n", "1980-01-05 Ann, Bob\nskipped 0"},
        {"a first line that begins with a date is a record, whatever column its message names", ExchangeKind::Csv,
         "1980-01-05,Birthday\r\n1980-01-06,Anniversary\r\n", "1980-01-05 Birthday\n1980-01-06 Anniversary\nskipped 0"},
        {"a quoted separator alone is no blank line, and many separators are one message", ExchangeKind::Csv,
         "1980-01-05,,;,,\n\",\"\n", "1980-01-05 ,;,,\nskipped 1"},
        {"a date-time with a space, a T or a lowercase t keeps its day", ExchangeKind::Csv,
         "1980-01-05 23:30,space\n1980-01-06T23:30:00Z,T\n19800107t2330,t\n",
         "1980-01-05 space\n1980-01-06 T\n1980-01-07 t\nskipped 0"},
    };
    CheckImports(std::begin(cases), std::end(cases));
}

namespace {

// Latin-1 text as UTF-16LE behind its byte-order mark.
std::string Utf16WithMark(std::string_view latin1)
{
    // FF FE is the mark U+FEFF with its low byte first, which tells the reader the byte order.
    std::string bytes = "\xFF\xFE";
    // Latin-1 codes equal the first 256 Unicode code points, so each unit is the byte itself and
    // then a zero high byte: EB becomes EB 00. The zero is added as a char, because adding the
    // string literal "\0" would add nothing.
    for (char c : latin1) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

} // namespace

// Goes through real files, since the kind is chosen from the content and the name, and since
// failures to open are reported here rather than by ReadImportText.
TEST(ImportFile, KindAndFailures)
{
    TempDir dir;
    // The result is either what Shown gives or "failure " and the error's message, so one column
    // covers both outcomes.
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::string result;
    };
    // The same kind of CSV line is read from "dates.CSV" and refused from "notes.txt", because
    // nothing in the content marks it as CSV. A vCard is known by its first line that is not
    // blank, even under a .txt name. An empty .vcf is a valid file with nothing in it, not a
    // failure.
    const Case cases[] = {
        {"vCard by its first line, whatever the name", "contacts.txt",
         "\r\nBEGIN:VCARD\r\nFN:A\r\nBDAY:20000101\r\nEND:VCARD\r\n", "2000-01-01 Birthday of A\nskipped 0"},
        {"iCalendar in UTF-16 with its mark", "cal.ics",
         Utf16WithMark("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20000202\nSUMMARY:Zo\xEB\n"
                       "END:VEVENT\nEND:VCALENDAR\n"),
         "2000-02-02 Zoë\nskipped 0"},
        {"CSV by its ending", "dates.CSV", "2000-01-01,x\n", "2000-01-01 x\nskipped 0"},
        {"an empty contacts file", "none.vcf", "", "skipped 0"},
        {"anything else", "notes.txt", "2000-01-01,x\n", "failure Not a vCard, iCalendar or CSV file"},
        {"an event file", "events.evt", EventRecordBytes("x", DateBits(SerialOfDay(2000, 1, 1))),
         "failure Not a vCard, iCalendar or CSV file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File(c.file), c.bytes);
        // Stays empty when the read fails, as the assignment inside the lambda is then never
        // reached. The comparison below therefore looks at failure first.
        std::string result;
        std::string failure = FailureOf([&] { result = Shown(ReadImportFile(dir.File(c.file))); });
        EXPECT_EQ(failure == "no failure" ? result : "failure " + failure, c.result);
    }
    EXPECT_EQ(FailureOf([&] { ReadImportFile(dir.File("missing.vcf")); }), "File not found");
    // The path is the folder itself, which exists but cannot be read as a file, so the message
    // differs from that of a missing one.
    EXPECT_EQ(FailureOf([&] { ReadImportFile(dir.Path()); }), "File access denied");
}

TEST(ImportFile, WhatDoesNotFitInTheTableIsSkipped)
{
    // Filled to 398 of its 400 places, so that just two of the five new events find room.
    EventTable table;
    for (int i = 1; i <= 398; ++i) {
        table.Record(i).SetMessage("old");
        table.Record(i).SetDate(SerialOfDay(1990, 1, 1));
    }
    // Record gives access to a slot and the count is set apart from it. The slots are numbered
    // from 1, so the last one filled is also the count.
    table.NumEvents = 398;
    ImportReading reading;
    // An entry the reader had already skipped. It must be added to those that do not fit: 5 events
    // less 2 stored is 3, and 1 more makes the 4 reported. On the second run the first two are
    // already there and the other three still find no room, so the 4 stays.
    reading.Skipped = 1;
    for (int i = 1; i <= 5; ++i)
        reading.Events.push_back({{2000, 1, static_cast<std::uint16_t>(i)}, "new " + std::to_string(i)});
    ExchangeCount count = AppendImported(table, reading);
    EXPECT_EQ(ImportedText(count), "Imported 2 event(s); 4 skipped.");
    EXPECT_EQ(table.NumEvents, 400);
    EXPECT_EQ(table[399].Message(), "new 1");
    EXPECT_EQ(table[400].Message(), "new 2");
    // The date must go in with its own message: "new 2" was given 2 January.
    EXPECT_EQ(table[400].Date(), SerialOfDay(2000, 1, 2));
    // Those that went in are there the second time.
    EXPECT_EQ(ImportedText(AppendImported(table, reading)), "Imported 0 event(s); 4 skipped; 2 already there.");
}

namespace {

// Fills the slots in the order given, from 1, so that events[0] is table[1]. The list must not be
// longer than the table.
EventTable TableOf(const std::vector<EventEntry>& events)
{
    EventTable table;
    int slot = 0;
    for (const EventEntry& event : events) {
        TEvent& record = table.Record(++slot);
        record.SetMessage(event.Message);
        record.SetDate(event.Date);
    }
    table.NumEvents = static_cast<std::int16_t>(slot);
    return table;
}

// Splits at CR LF only, so a lone LF stays inside its line and makes a comparison fail. A text
// that ends in CR LF gives no empty last line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            // The mark makes the check of the last line fail when the final CR LF is missing.
            // Without it such a text would look the same as a complete one.
            lines.push_back(text.substr(at) + " <no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A message of exactly 255 bytes, full of the commas, semicolons and backslashes that iCalendar
// must escape. It has to be folded over several lines and still come back unchanged.
std::string LongMessage()
{
    std::string message;
    while (message.size() < 255)
        message += "a, b; c\\ ";
    // libical's reader drops spaces at a value's end.
    return message.substr(0, 254) + "z";
}

// The tests below pick these by position, so new entries belong at the end and the second twin
// must stay at index 5. They cover Windows-1252 and UTF-8 messages, a time of day, a leap day, a
// year below 1000, an empty message and two equal events. The first message is split after \xE9
// because the next letter, e, would be read as another hex digit.
const std::vector<EventEntry> Exported = {
    {"Caf\xE9 with Ren\xE9"
     "e, at noon; \"quoted\"",
     SerialOfDay(1980, 1, 5) + 0.5},
    {"Birthday of 王小明", SerialOfDay(1992, 2, 29)},
    {LongMessage(), SerialOfDay(100, 3, 1)},
    {"", SerialOfDay(3000, 12, 31)},
    {"twin", SerialOfDay(2000, 6, 1)},
    {"twin", SerialOfDay(2000, 6, 1)},
};

} // namespace

// Checks the written text line by line first, then lets libical judge it as a whole.
TEST(Export, ICalendarByTheRules)
{
    EventTable table = TableOf(Exported);
    // Neither a date that stands for no day nor one beyond what libical
    // writes can be written.
    table.Record(7).SetDate(0.0);
    table.Record(8).SetDate(SerialOfDay(9999, 12, 31));
    // TableOf counted six. Without this the two dates just set would lie beyond the count and
    // would not be seen as skipped.
    table.NumEvents = 8;
    ExchangeCount count;
    const std::string text
        = EncodeExport(ExchangeKind::ICalendar, table, "/home/a/family.evt", {2026, 12, 24, 11, 30, 5}, count);
    EXPECT_EQ(ExportedText(count), "Exported 6 event(s); 2 skipped.");

    const std::vector<std::string> lines = Lines(text);
    std::vector<std::string> uids;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // RFC 5545 limits a line to 75 octets, not characters, without its line break. size()
        // counts bytes, so a "ü" counts as two, and continuation lines are checked with their
        // leading space.
        EXPECT_LE(line.size(), 75u);
        if (line.rfind("UID:", 0) == 0)
            uids.push_back(line);
    }
    EXPECT_EQ(lines.front(), "BEGIN:VCALENDAR");
    EXPECT_EQ(lines.back(), "END:VCALENDAR");
    // Whole lines are compared, so nothing may follow the date or the rule. The 29 February event
    // is written as the last day of February, which falls on the 28th in ordinary years instead of
    // leaving them out. The year 100 needs its leading zero, and DTSTAMP is the time passed in
    // above.
    for (const char* required :
         {"VERSION:2.0", "PRODID:-//Dayspur//Dayspur//EN", "DTSTART;VALUE=DATE:19800105", "DTSTART;VALUE=DATE:19920229",
          "RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2", "DTSTART;VALUE=DATE:01000301", "DTSTAMP:20261224T113005Z"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), required), lines.end()) << required;
    // The Windows-1252 message comes out as UTF-8, with comma and semicolon escaped and the quotes
    // left alone. The line is shorter than 75 octets, so no fold breaks the search.
    EXPECT_NE(text.find("SUMMARY:Café with Renée\\, at noon\\; \"quoted\""), std::string::npos);

    // Every UID differs from the others, and is the same in an export made
    // later, after an event before them was deleted.
    std::vector<std::string> sorted = uids;
    // unique only finds equal neighbours, so the copy is sorted first. uids itself keeps the order
    // of the events for the loop below. The twins have the same message and date, so their UIDs
    // must differ by something else.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(uids.size(), 6u);
    // The same events without the first, exported under another folder and at another time. Only
    // the file's name is as before, so a UID made from the folder, the time or the slot number
    // would change here.
    EventTable later = TableOf({Exported.begin() + 1, Exported.end()});
    const std::string again
        = EncodeExport(ExchangeKind::ICalendar, later, "/elsewhere/family.evt", {2027, 1, 1, 0, 0, 0}, count);
    // Starts at 1 because the event of uids[0] was left out. The CR LF in the search keeps a UID
    // from matching as the beginning of a longer one.
    for (std::size_t i = 1; i < uids.size(); ++i)
        EXPECT_NE(again.find(uids[i] + "\r\n"), std::string::npos) << uids[i];

    // libical's own check of the properties RFC 5545 requires.
    icalcomponent* parsed = icalparser_parse_string(text.c_str());
    ASSERT_NE(parsed, nullptr);
    // The check returns 1 when the component and those within it meet the rules for their
    // properties.
    EXPECT_EQ(icalrestriction_check(parsed), 1);
    EXPECT_EQ(icalcomponent_count_errors(parsed), 0) << icalcomponent_as_ical_string(parsed);
    // The parser hands over ownership of the component, so it is freed here.
    icalcomponent_free(parsed);
}

TEST(Export, CsvLinesAndQuoting)
{
    ExchangeCount count;
    // A field is quoted only when it has to be, with inner quotes doubled. There is no header
    // line, the time of day is dropped, and an empty message still has its separator. Nothing in
    // the expected text comes from the path or the time, so both are left empty.
    EXPECT_EQ(EncodeExport(ExchangeKind::Csv, TableOf({Exported[0], Exported[1], Exported[3]}), "", {}, count),
              "1980-01-05,\"Café with Renée, at noon; \"\"quoted\"\"\"\r\n"
              "1992-02-29,Birthday of 王小明\r\n"
              "3000-12-31,\r\n");
}

// An export reads back to the same messages and days, those whose year is
// not known without one; the second of two events alike is already there.
TEST(Export, ReadsBackToTheSameMessagesAndDates)
{
    std::vector<EventEntry> events = Exported;
    events.push_back({"Birthday of Kim", SerialOfDay(1604, 4, 15)});
    events.push_back({"Birthday of Lee", SerialOfDay(1604, 2, 29)});
    // Built before the erase below, so it holds all eight events and is what gets exported. Once,
    // built after it, holds the seven that should come back.
    const EventTable table = TableOf(events);
    // Index 5 is the second "twin", which the import finds to be already there.
    events.erase(events.begin() + 5);
    const EventTable once = TableOf(events);
    for (ExchangeKind kind : {ExchangeKind::ICalendar, ExchangeKind::Csv}) {
        SCOPED_TRACE(kind == ExchangeKind::Csv ? "CSV" : "iCalendar");
        ExchangeCount count;
        const std::string text = EncodeExport(kind, table, "a.evt", {}, count);
        // CSV can write a date without a year, "--04-15". The iCalendar text keeps 1604 with a
        // yearly rule, and the reader takes that back as the same date.
        EXPECT_NE(text.find(kind == ExchangeKind::Csv ? "--04-15,Birthday of Kim\r\n"
                                                      : "DTSTART;VALUE=DATE:16040415\r\nRRULE:FREQ=YEARLY\r\n"),
                  std::string::npos)
            << text;
        ImportReading reading = ReadImportText(kind, text);
        EventTable back;
        EXPECT_EQ(ImportedText(AppendImported(back, reading)), "Imported 7 event(s); 0 skipped; 1 already there.");
        // An ASSERT, because the loop reads as many records of back as once has.
        ASSERT_EQ(back.NumEvents, once.NumEvents);
        for (int i = 1; i <= once.NumEvents; ++i) {
            // The stored bytes are compared, so "Café" must have gone to UTF-8 in the file and
            // returned to Windows-1252.
            EXPECT_EQ(back[i].Message(), once[i].Message()) << i;
            // The first event is at noon, a serial ending in .5, and both formats write the day
            // alone. The floor takes the time off the expected value.
            EXPECT_EQ(back[i].Date(), std::floor(once[i].Date())) << i;
        }
    }
}

TEST(Export, KindByTheNamesEnding)
{
    TempDir dir;
    EventTable table = TableOf({Exported[0]});
    EXPECT_EQ(FailureOf([&] { WriteExportFile(table, "", dir.File("out.txt")); }),
              "Export writes iCalendar (.ics) or CSV (.csv) files");
    // A refused ending must be noticed before the file is created, or an empty one would be left
    // behind.
    EXPECT_FALSE(Exists(dir.File("out.txt")));
    EXPECT_EQ(FailureOf([&] { WriteExportFile(table, "", dir.File("OUT.CSV")); }), "no failure");
    EXPECT_EQ(ReadBytes(dir.File("OUT.CSV")), "1980-01-05,\"Café with Renée, at noon; \"\"quoted\"\"\"\r\n");
    // The folder "gone" does not exist, so the ending is accepted and creating the file is what
    // fails.
    EXPECT_EQ(FailureOf([&] { WriteExportFile(table, "", dir.File("gone/out.ics")); }), "Invalid filename");
}

// An export never writes into a file that another person may have planted:
// one of someone else's, owned by neither the folder's owner nor the one who
// exports, in a folder that others may write, whatever the kernel's own
// protected_regular setting. Such a file is left as it was.
TEST(Export, NeverWritesIntoAFileAnotherPersonPlantedInASharedFolder)
{
    // Only root may give a file to another user, so without it the cases cannot be set up, and the
    // test is skipped rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another person";
    // Person is the one who exports in the cases below, and Other is a third user who is neither
    // that person nor root.
    constexpr uid_t Person = 65534, Other = 12345;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        const char* message;
    };
    // The file is refused only if two things hold together: its owner is neither the exporter nor
    // the folder's owner, and others may write to the folder. The fourth row has the same owners
    // as the second and third, but with mode 0755 only the folder's owner can put files there, so
    // the export goes through. In the last row the folder is another's, but the file is the
    // person's own.
    const Case cases[] = {
        {"another's file open to all in a sticky folder open to all", 01777, 0, Other, "File access denied"},
        {"another's file in the person's folder open to all", 0777, Person, Other, "File access denied"},
        {"another's file in the person's folder open to the group", 0770, Person, Other, "File access denied"},
        {"another's file in the person's private folder", 0755, Person, Other, "no failure"},
        {"the folder owner's file in a sticky folder open to all", 01777, 0, 0, "no failure"},
        {"the person's own file in a folder open to all", 0777, Other, Person, "no failure"},
    };
    EventTable table;
    table.Record(1).SetMessage("Ann");
    table.Record(1).SetDate(DateFromParts(1980, 1, 5));
    table.NumEvents = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that owners, modes and content from one row cannot affect
        // the next.
        TempDir dir;
        const std::string folder = dir.File("shared");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
        // The mode given to mkdir is reduced by the umask, so 0777 could end up as 0755 and turn a
        // shared folder into a private one. chmod sets it exactly, the sticky bit included.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = folder + "/dates.csv";
        WriteBytes(path, "planted");
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, 0), 0);
        // Anyone may write to the file, so the kernel's plain permission check would let the
        // export through, and a refusal has to come from the ownership rule.
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

        // The export runs in a child without root's rights, since root would pass the permission
        // checks. This process stays root, so it can set up the next case and read the file back.
        // FailureOf is called inside the child, so the outcome returns as a string.
        const std::string message
            = RunInChild([&] { return FailureOf([&] { WriteExportFile(table, "", path); }); }, {.Unprivileged = true});
        EXPECT_EQ(message, c.message);
        // The content is checked as well as the message: a refusal that came after the file was
        // emptied would still give the right message. After a success nothing of "planted" may
        // remain.
        EXPECT_EQ(ReadBytes(path), std::string(c.message) == "no failure" ? "1980-01-05,Ann\r\n" : "planted");
    }
}
