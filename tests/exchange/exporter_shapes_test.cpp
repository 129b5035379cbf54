// Files as address books, phones and calendars export them, written by hand
// in each exporter's shape: its header, its properties, its quirks (a year
// left out, a labelled date, a soft line break, a card cut off), each read
// into the events it holds and the count line a person sees.
#include "exchange/exchange_file.h"
#include "host/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// One case of a table: a whole export as input, and the two results it must give. The tests below
// build arrays of these and CheckShapes runs them, so a new exporter quirk needs only a new entry.
struct Shape {
    // Shown by the scoped trace when a check fails, which is the only way to tell which entry of
    // the array broke.
    const char* name;
    // Given by the case and passed straight to the reader, so these tests do not cover telling a
    // format from its content.
    ExchangeKind kind;
    // The file's bytes with its own line ends, mostly "\r\n", as some quirks depend on where a
    // line stops. It is a std::string because some calendar cases are put together at run time.
    std::string text;
    // The order is that of the table, not of the dates: a birthday in 1980 can stand before one in
    // 1969. The last line ends with "\n" too, and a year left out appears as 1604.
    std::string events; // "YYYY-MM-DD message" a line, the message as UTF-8
    // The skipped part is there even at 0, while the "already there" part appears only when
    // duplicates were found.
    const char* count;  // the line the import shows
};

// The events an import of the text into an empty table makes, and its line.
void CheckShapes(const Shape* begin, const Shape* end)
{
    for (const Shape* shape = begin; shape != end; ++shape) {
        // The trace lasts for one pass of the loop, so each failure names its own shape and no
        // earlier one.
        SCOPED_TRACE(shape->name);
        // A new table for each shape, because events already in the table count as "already
        // there". Several CSV cases hold Ann Smith's birthday of 1980-01-05, so a shared table
        // would change the later counts and lists.
        EventTable table;
        // The text is first read into events, then these are added to the table. The count covers
        // both steps: dates that could not be used, and events the table had no room for or
        // already held.
        const ExchangeCount count = AppendImported(table, ReadImportText(shape->kind, shape->text));
        std::string events;
        // The table is indexed from 1, so the last event is at NumEvents itself and the bound is
        // inclusive.
        for (int i = 1; i <= table.NumEvents; ++i) {
            // The stored message is turned back into UTF-8, so names such as Jürgen compare byte
            // for byte with the expected text.
            events += IsoDate(DateToParts(table[i].Date())) + " " + MessageToUtf8(table[i].Message()) + "\n";
        }
        // EXPECT rather than ASSERT, so a wrong list still lets the count line and the remaining
        // shapes be checked.
        EXPECT_EQ(events, shape->events);
        EXPECT_EQ(ImportedText(count), shape->count);
    }
}

} // namespace

// The header decides which columns make a name and which hold dates; a file without one is read as
// date and message. An empty date, or 0/0/00, means no event and is not counted, while a date that
// is filled in but impossible counts as skipped.
TEST(ExporterShapes, Csv)
{
    // In the first case Ann and Kim give events, Nobody Dated counts nowhere, and 1975-13-40 is
    // the one skipped. In the address book with split dates, Mo has no year and gets 1604, Nat has
    // only a year and is passed over, and Ola's 30 February is skipped. Within a row the birthday
    // comes before the anniversary, even where the Anniversary column is first. 12/31/1969 can
    // only be month first, and 29.02.1996 only day first. In the last case the date is part of
    // what makes a duplicate: Ann Smith in 1981 is a second event.
    const Shape shapes[] = {
        {"a webmail's contacts: Name and Birthday among many columns, a year left out, a contact without a date",
         ExchangeKind::Csv,
         "Name,Given Name,Additional Name,Family Name,Yomi Name,Name Prefix,Name Suffix,Nickname,Birthday,Gender,"
         "Notes,Group Membership,E-mail 1 - Type,E-mail 1 - Value\r\n"
         "Ann Smith,Ann,,Smith,,,,,1980-01-05,,,* myContacts,* Other,ann@example.org\r\n"
         "Kim,Kim,,,,,,,--04-15,,,* myContacts,,\r\n"
         "Nobody Dated,Nobody,,Dated,,,,,,,\"a note, with a comma\",* myContacts,,\r\n"
         ",Bo,,Berg,,,,,1975-13-40,,,* myContacts,,\r\n",
         "1980-01-05 Birthday of Ann Smith\n1604-04-15 Birthday of Kim\n", "Imported 2 event(s); 1 skipped."},
        {"the webmail's newer export: other dates as labelled events", ExchangeKind::Csv,
         "First Name,Middle Name,Last Name,Nickname,File As,Birthday,Event 1 - Label,Event 1 - Value,"
         "Event 2 - Label,Event 2 - Value,E-mail 1 - Label,E-mail 1 - Value\r\n"
         "Ann,,Smith,,,1980-01-05,Anniversary,2005-06-18,Graduation,2002-07-01,* Home,ann@example.org\r\n"
         "Bo,,,,,,,--09-09,,,,\r\n",
         "1980-01-05 Birthday of Ann Smith\n2005-06-18 Anniversary of Ann Smith\n2002-07-01 Graduation of Ann Smith\n"
         "1604-09-09 Date of Bo\n",
         "Imported 4 event(s); 0 skipped."},
        {"a mail program's contacts: quoted fields, month-first dates, 0/0/00 for none, an anniversary",
         ExchangeKind::Csv,
         "\"Title\",\"First Name\",\"Middle Name\",\"Last Name\",\"Suffix\",\"Company\",\"Department\",\"Job "
         "Title\",\"Anniversary\",\"Birthday\",\"E-mail Address\",\"Notes\"\r\n"
         "\"\",\"Ann\",\"\",\"Smith\",\"\",\"Acme\",\"\",\"\",\"6/18/2005\",\"1/5/1980\",\"ann@example.org\",\"\"\r\n"
         "\"Dr.\",\"Bob\",\"\",\"Jones\",\"\",\"\",\"\",\"\",\"0/0/00\",\"12/31/1969\",\"\",\"two\r\nlines\"\r\n"
         "\"\",\"Cy\",\"\",\"\",\"\",\"\",\"\",\"\",\"0/0/00\",\"0/0/00\",\"\",\"\"\r\n",
         "1980-01-05 Birthday of Ann Smith\n2005-06-18 Anniversary of Ann Smith\n1969-12-31 Birthday of Bob Jones\n",
         "Imported 3 event(s); 0 skipped."},
        {"the same in a language whose lists take \";\", the day first", ExchangeKind::Csv,
         "First Name;Last Name;Birthday\r\nJürgen;Müller;5.1.1980\r\nZoë;;29.02.1996 00:00:00\r\n",
         "1980-01-05 Birthday of Jürgen Müller\n1996-02-29 Birthday of Zoë\n", "Imported 2 event(s); 0 skipped."},
        {"a mail client's address book: Birth Year, Birth Month and Birth Day, a year empty, a trailing comma",
         ExchangeKind::Csv,
         "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Work Phone,Home Phone,Birth "
         "Year,Birth Month,Birth Day,Custom 1,Notes,\r\n"
         "Lee,Wong,Lee Wong,,lee@example.org,,,,1980,3,11,,,\r\n"
         "Mo,,,,mo@example.org,,,,,07,04,,,\r\n"
         "Nat,,Nat,,,,,,1990,,,,,\r\n"
         "Ola,,Ola,,,,,,1990,2,30,,,\r\n",
         "1980-03-11 Birthday of Lee Wong\n1604-07-04 Birthday of Mo\n", "Imported 2 event(s); 1 skipped."},
        {"a spreadsheet's DATE,MESSAGE lines with \";\" and a timestamp", ExchangeKind::Csv,
         "1980-01-05T00:00:00;Ann, the elder\n1980/01/06;Bob\n--04-15;Kim\n",
         "1980-01-05 Ann, the elder\n1980-01-06 Bob\n1604-04-15 Kim\n", "Imported 3 event(s); 0 skipped."},
        {"the same contact twice in one file is imported once", ExchangeKind::Csv,
         "Full Name,Date of birth\nAnn Smith,1980-01-05\nAnn Smith,1980-01-05\nAnn Smith,1981-01-05\n",
         "1980-01-05 Birthday of Ann Smith\n1981-01-05 Birthday of Ann Smith\n",
         "Imported 2 event(s); 0 skipped; 1 already there."},
    };
    CheckShapes(std::begin(shapes), std::end(shapes));
}

// A card can give several events, named after FN or, when the name is empty, after ORG. Cards
// without a date are not counted, but a date that cannot be read, such as "circa 1800", is counted
// as skipped.
TEST(ExporterShapes, VCard)
{
    // The "item1." prefix ties a date to its label, in either order: Acme's label comes before its
    // date. A label of Other gives plain "Date of". In the 2.1 cards a "=" at the line end joins
    // "von der " to "Hohen Warte", yet the next one stands before BDAY, which must still be read
    // as a property. The card cut off before END:VCARD keeps its birthday. 1604 is a leap year, so
    // Bo's 29 February without a year stays a real date.
    const Shape shapes[] = {
        {"a desktop address book's 3.0: a year left out, labelled dates of its own and of the person's",
         ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//macOS 13.4//EN\r\nN:Appleseed;Anna;;;\r\n"
         "FN:Anna Appleseed\r\nBDAY;X-APPLE-OMIT-YEAR=1604;VALUE=date:1604-04-15\r\n"
         "item1.X-ABDATE;type=pref:2005-06-18\r\nitem1.X-ABLabel:_$!<Anniversary>!$_\r\n"
         "item2.X-ABDATE:2015-09-01\r\nitem2.X-ABLabel:Graduation\r\n"
         "item3.X-ABDATE:2010-01-01\r\nitem3.X-ABLabel:_$!<Other>!$_\r\n"
         "item4.X-ABDATE:circa 1800\r\nitem4.X-ABLabel:_$!<Other>!$_\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nORG:Acme Inc.;\r\nitem1.X-ABLabel:Founded\r\n"
         "item1.X-ABDATE;X-APPLE-OMIT-YEAR=1604:1604-03-01\r\nEND:VCARD\r\n",
         "1604-04-15 Birthday of Anna Appleseed\n2005-06-18 Anniversary of Anna Appleseed\n"
         "2015-09-01 Graduation of Anna Appleseed\n2010-01-01 Date of Anna Appleseed\n1604-03-01 Founded of Acme "
         "Inc.\n",
         "Imported 5 event(s); 1 skipped."},
        {"a phone's 2.1: quoted-printable names, a soft break before the next property, a card cut off",
         ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller-L=C3=BCdenscheid von der =\r\n"
         "Hohen Warte=\r\nBDAY:1980-01-05\r\nTEL;CELL:+49301234\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Zo=C3=AB=\r\n"
         "TEL;CELL:+49305678\r\nBDAY:--04-15\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Last One\r\nBDAY:1990-07-07\r\nTEL;CELL:+4930",
         "1980-01-05 Birthday of Jürgen Müller-Lüdenscheid von der Hohen Warte\n1604-04-15 Birthday of Zoë\n"
         "1990-07-07 Birthday of Last One\n",
         "Imported 3 event(s); 0 skipped."},
        {"a cloud server's cards: 4.0 with a year left out, 3.0 with the omitted year, an anniversary",
         ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//Sabre//Sabre VObject 4.4.2//EN\r\nUID:a1\r\nFN:Kim Lee\r\n"
         "N:Lee;Kim;;;\r\nBDAY:--0415\r\nANNIVERSARY:20100612\r\nREV;VALUE=TIMESTAMP:20240101T120000Z\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Sabre//Sabre VObject 4.4.2//EN\r\nUID:a2\r\nFN:Bo\r\n"
         "BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a3\r\nFN:Nobody Dated\r\nEMAIL:n@example.org\r\nEND:VCARD\r\n",
         "1604-04-15 Birthday of Kim Lee\n2010-06-12 Anniversary of Kim Lee\n1604-02-29 Birthday of Bo\n",
         "Imported 3 event(s); 0 skipped."},
        {"a mail client's 4.0: dates as VALUE=DATE, a year left out, a date that cannot be read", ExchangeKind::VCard,
         "BEGIN:VCARD\r\nVERSION:4.0\r\nEMAIL;PREF=1:lee@example.org\r\nFN:Lee Wong\r\nN:Wong;Lee;;;\r\n"
         "BDAY;VALUE=DATE:19800311\r\nANNIVERSARY;VALUE=DATE:20050618\r\nUID:b1\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Mo\r\nBDAY;VALUE=DATE:--0704\r\nUID:b2\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Old\r\nBDAY;VALUE=text:circa 1800\r\nUID:b3\r\nEND:VCARD\r\n",
         "1980-03-11 Birthday of Lee Wong\n2005-06-18 Anniversary of Lee Wong\n1604-07-04 Birthday of Mo\n",
         "Imported 3 event(s); 1 skipped."},
    };
    CheckShapes(std::begin(shapes), std::end(shapes));
}

// Only whole days that happen once or plainly every year become events, with SUMMARY taken as the
// message unchanged. Other VEVENTs are counted as skipped.
TEST(ExporterShapes, ICalendar)
{
    // The zone has a DTSTART of its own, which must add neither an event nor a skip. Being a
    // std::string, it also lets "+" join the literals around it.
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
                             "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    // The first calendar has six VEVENTs: two are kept, and the weekly, the timed, the
    // every-second-year and the moved one make 4 skipped. In the second, BYMONTH=6;BYMONTHDAY=12
    // only repeats the start date of 12 June, so it still counts as yearly, and the UNKNOWN-YEAR
    // mark turns 1970 into 1604. In the third, "2SU" falls on a different date each year and is
    // skipped, as are the weekly call and t5, which has no name; the VTODO is not counted at all.
    // DESCRIPTION stands in for a missing SUMMARY, up to its first line break.
    const Shape shapes[] = {
        {"a webmail's calendar: yearly and one-off whole days; weekly, timed and moved events counted",
         ExchangeKind::ICalendar,
         "BEGIN:VCALENDAR\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\nVERSION:2.0\r\nCALSCALE:GREGORIAN\r\n"
         "METHOD:PUBLISH\r\nX-WR-CALNAME:Family\r\nX-WR-TIMEZONE:Europe/Berlin\r\n"
             + zone
             + "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800105\r\nDTEND;VALUE=DATE:19800106\r\nRRULE:FREQ=YEARLY\r\n"
               "DTSTAMP:20240101T000000Z\r\nUID:1@google.com\r\nDESCRIPTION:\r\nSTATUS:CONFIRMED\r\n"
               "SUMMARY:Ann's birthday\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240610\r\nDTEND;VALUE=DATE:20240611\r\nUID:2@google.com\r\n"
               "SUMMARY:Moving day\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240108\r\nDTEND;VALUE=DATE:20240109\r\n"
               "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nUID:3@google.com\r\nSUMMARY:Bins out\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20240105T100000\r\nDTEND;TZID=Europe/"
               "Berlin:20240105T110000\r\n"
               "UID:4@google.com\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19900707\r\nRRULE:FREQ=YEARLY;INTERVAL=2\r\nUID:5@google.com\r\n"
               "SUMMARY:Every other summer\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nRECURRENCE-ID;VALUE=DATE:20240105\r\nDTSTART;VALUE=DATE:20240106\r\nUID:1@google."
               "com\r\n"
               "SUMMARY:Ann's birthday, a day late\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "1980-01-05 Ann's birthday\n2024-06-10 Moving day\n", "Imported 2 event(s); 4 skipped."},
        {"a cloud server's birthday calendar: years not known, a cake in the name", ExchangeKind::ICalendar,
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//IDN nextcloud.com//Calendar app 4.6.0//EN\r\n"
         "X-WR-CALNAME:Contact birthdays\r\n"
         "BEGIN:VEVENT\r\nUID:k1\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:19700415\r\n"
         "DTEND;VALUE=DATE:19700416\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:\xF0\x9F\x8E\x82 Kim\r\n"
         "X-NEXTCLOUD-BC-FIELD-TYPE:BDAY\r\nX-NEXTCLOUD-BC-NAME:Kim\r\nX-NEXTCLOUD-BC-UNKNOWN-YEAR:1\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:k2\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:19800311\r\n"
         "DTEND;VALUE=DATE:19800312\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:\xF0\x9F\x8E\x82 Lee (1980)\r\n"
         "X-NEXTCLOUD-BC-FIELD-TYPE:BDAY\r\nX-NEXTCLOUD-BC-NAME:Lee\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:k3\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20100612\r\n"
         "RRULE:FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=12\r\nSUMMARY:\xE2\x9A\xAD Kim & Bo\r\n"
         "X-NEXTCLOUD-BC-FIELD-TYPE:ANNIVERSARY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "1604-04-15 \xF0\x9F\x8E\x82 Kim\n1980-03-11 \xF0\x9F\x8E\x82 Lee (1980)\n2010-06-12 \xE2\x9A\xAD Kim & Bo\n",
         "Imported 3 event(s); 0 skipped."},
        {"a mail client's calendar: a to-do that is no event, a rule by week day, a name from DESCRIPTION",
         ExchangeKind::ICalendar,
         "BEGIN:VCALENDAR\r\nPRODID:-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN\r\nVERSION:2.0\r\n" + zone
             + "BEGIN:VEVENT\r\nCREATED:20240101T000000Z\r\nDTSTAMP:20240101T000000Z\r\nUID:t1\r\n"
               "SUMMARY:Mum's birthday\r\nRRULE:FREQ=YEARLY\r\nDTSTART;VALUE=DATE:19500704\r\n"
               "DTEND;VALUE=DATE:19500705\r\nTRANSP:TRANSPARENT\r\nX-MOZ-GENERATION:1\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:t2\r\nSUMMARY:Mother's day\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=2SU\r\n"
               "DTSTART;VALUE=DATE:20240512\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:t3\r\nSUMMARY:Team call\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\n"
               "DTSTART;TZID=Europe/Berlin:20240109T093000\r\nDTEND;TZID=Europe/"
               "Berlin:20240109T100000\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:t4\r\nDTSTART;VALUE=DATE:20010911\r\nDESCRIPTION:Remembrance\\nof a day\r\n"
               "END:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:t5\r\nDTSTART;VALUE=DATE:20010912\r\nEND:VEVENT\r\n"
               "BEGIN:VTODO\r\nUID:t6\r\nSUMMARY:Buy a present\r\nDUE;VALUE=DATE:20240703\r\nEND:VTODO\r\n"
               "END:VCALENDAR\r\n",
         "1950-07-04 Mum's birthday\n2001-09-11 Remembrance\n", "Imported 2 event(s); 3 skipped."},
        {"events exported one by one, with no calendar round them", ExchangeKind::ICalendar,
         "BEGIN:VEVENT\r\nUID:e1\r\nDTSTART;VALUE=DATE:19800105\r\nSUMMARY:Loose one\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:e2\r\nDTSTART;VALUE=DATE:19800106\r\nSUMMARY:Loose two\r\nEND:VEVENT\r\n",
         "1980-01-05 Loose one\n1980-01-06 Loose two\n", "Imported 2 event(s); 0 skipped."},
    };
    CheckShapes(std::begin(shapes), std::end(shapes));
}

// Each message stays within 255 bytes, and the table within 400 events:
// what does not fit is skipped and counted.
TEST(ExporterShapes, LimitsHold)
{
    std::string cards;
    // The names differ only in the number after 300 letters. "Birthday of " takes 12 of the 255
    // bytes and leaves 243 for the name, so the number is cut away.
    for (int i = 0; i < 410; ++i)
        cards += "BEGIN:VCARD\r\nFN:" + std::string(300, 'a') + std::to_string(i) + "\r\nBDAY:--0101\r\nEND:VCARD\r\n";
    EventTable table;
    const ExchangeCount count = AppendImported(table, ReadImportText(ExchangeKind::VCard, cards));
    // All 410 messages are equal once cut, so one is imported and 409 are duplicates. This shows
    // that a long message is shortened rather than skipped, and that duplicates are looked for
    // after the cut.
    EXPECT_EQ(ImportedText(count), "Imported 1 event(s); 0 skipped; 409 already there.");
    std::string rows = "Name,Birthday\r\n";
    // Short names, N0 to N409, all different, so neither the message limit nor the duplicate check
    // plays a part and only the table's size does.
    for (int i = 0; i < 410; ++i)
        rows += "N" + std::to_string(i) + ",--01-01\r\n";
    // An empty table again: the first already holds one event, which would leave room for 399 and
    // change the count to 11 skipped.
    EventTable full;
    EXPECT_EQ(ImportedText(AppendImported(full, ReadImportText(ExchangeKind::Csv, rows))),
              "Imported 400 event(s); 10 skipped.");
    // The table itself is checked too, so the count line cannot claim 400 while the table holds
    // another number.
    EXPECT_EQ(full.NumEvents, 400);
    // The one event left from the cards fills the limit exactly, so nothing more than needed was
    // cut.
    EXPECT_EQ(table[1].Message().size(), 255u);
}
