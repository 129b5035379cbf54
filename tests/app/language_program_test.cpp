// The real program in the person's language: its reminders come from the
// catalogues found beside it, with each language's forms for one day and for
// several, and the English of the source wherever the locale asks for none
// or names a language without a catalogue.
#include "events/event_table.h"
#include "host/text.h"
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LanguageTest : public ProgramFixture {
protected:
    // On 10 March 1997: advance reminders 1, 2 and 5 days ahead, belated ones
    // 1, 2 and 5 days behind, and one of the day itself.
    void SetUp() override
    {
        const std::string file = EventFile("family.evt", {
                                                             {"Ann", SerialOfDay(1964, 3, 11)},
                                                             {"Bob", SerialOfDay(1990, 3, 12)},
                                                             {"Cid", SerialOfDay(1980, 3, 15)},
                                                             {"Dan", SerialOfDay(1970, 3, 9)},
                                                             {"Eve", SerialOfDay(1971, 3, 8)},
                                                             {"Fay", SerialOfDay(1972, 3, 5)},
                                                             {"Gus", SerialOfDay(1987, 3, 10)},
                                                         });
        SettingsLines({"", "7", "7", "T", "T", "T", file});
    }
};

struct Case {
    const char* name;
    std::vector<std::string> environment;
    const char* expected;
};

const char* const English = "It is 1 day(s) before Ann (33)\n"
                            "It is 2 day(s) before Bob (7)\n"
                            "It is 5 day(s) before Cid (17)\n"
                            "It is 1 day(s) after Dan (27)\n"
                            "It is 2 day(s) after Eve (26)\n"
                            "It is 5 day(s) after Fay (25)\n"
                            "Gus (10)\n";

TEST_F(LanguageTest, RemindersReadAsEachLanguageSaysThem)
{
    const Case cases[] = {
        {"German",
         {"LANG=de_DE.UTF-8"},
         "Morgen: Ann (33)\nIn 2 Tagen: Bob (7)\nIn 5 Tagen: Cid (17)\n"
         "Gestern: Dan (27)\nVor 2 Tagen: Eve (26)\nVor 5 Tagen: Fay (25)\nGus (10)\n"},
        // Polish says "dni" for two days and for five alike, but for one
        // day it has words of its own.
        {"Polish",
         {"LANG=pl_PL.UTF-8"},
         "Jutro: Ann (33)\nZa 2 dni: Bob (7)\nZa 5 dni: Cid (17)\n"
         "Wczoraj: Dan (27)\n2 dni temu: Eve (26)\n5 dni temu: Fay (25)\nGus (10)\n"},
        {"Japanese has one form",
         {"LANG=ja_JP.UTF-8"},
         "1日後: Ann (33)\n2日後: Bob (7)\n5日後: Cid (17)\n1日前: Dan (27)\n2日前: Eve (26)\n5日前: Fay (25)\nGus "
         "(10)\n"},
        {"LC_MESSAGES chooses the language",
         {"LANG=C", "LC_MESSAGES=de_DE.UTF-8"},
         "Morgen: Ann (33)\nIn 2 Tagen: Bob (7)\nIn 5 Tagen: Cid (17)\n"
         "Gestern: Dan (27)\nVor 2 Tagen: Eve (26)\nVor 5 Tagen: Fay (25)\nGus (10)\n"},
        {"LANGUAGE goes before LANG",
         {"LANG=de_DE.UTF-8", "LANGUAGE=pl"},
         "Jutro: Ann (33)\nZa 2 dni: Bob (7)\nZa 5 dni: Cid (17)\n"
         "Wczoraj: Dan (27)\n2 dni temu: Eve (26)\n5 dni temu: Fay (25)\nGus (10)\n"},
        {"no locale", {}, English},
        {"C", {"LANG=C"}, English},
        {"POSIX in LC_ALL goes before LANG", {"LANG=de_DE.UTF-8", "LC_ALL=POSIX"}, English},
        // gettext leaves LANGUAGE aside in the C locale.
        {"LANGUAGE under C", {"LANG=C", "LANGUAGE=de"}, English},
        {"a language without a catalogue", {"LANG=sv_SE.UTF-8"}, English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Start("test", {.Environment = c.environment});
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, c.expected) << run;
        EXPECT_EQ(run.Err, "") << run;
    }
}

// An event whose year is not known has no number, in any language.
TEST_F(LanguageTest, AYearlessEventIsRemindedWithoutANumber)
{
    SettingsLines({"", "7", "7", "T", "T", "T",
                   EventFile("yearless.evt", {{"Hal", SerialOfDay(YearNotKnown, 3, 11)},
                                              {"Ivy", SerialOfDay(YearNotKnown, 3, 5)},
                                              {"Joe", SerialOfDay(YearNotKnown, 3, 10)}})});
    const Case cases[] = {
        {"English", {"LANG=C"}, "It is 1 day(s) before Hal\nIt is 5 day(s) after Ivy\nJoe\n"},
        {"German", {"LANG=de_DE.UTF-8"}, "Morgen: Hal\nVor 5 Tagen: Ivy\nJoe\n"},
        {"Polish", {"LANG=pl_PL.UTF-8"}, "Jutro: Hal\n5 dni temu: Ivy\nJoe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Start("test", {.Environment = c.environment});
        EXPECT_EQ(run.Out, c.expected) << run;
    }
}

// An import names its events in the language it runs in, and they are stored
// so: a later run in another language reminds of them as they were made.
TEST_F(LanguageTest, AnImportNamesItsEventsInItsLanguage)
{
    WriteBytes(dir.File("contacts.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lee\r\nBDAY:1980-03-11\r\n"
                                         "ANNIVERSARY:1990-03-12\r\nEND:VCARD\r\n");
    SettingsLines({"", "7", "7", "T", "T", "T"});
    const std::string events = dir.File("lee.evt");
    ProgramRun run = Start("import contacts.vcf lee.evt", {.Environment = {"LANG=de_DE.UTF-8"}});
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out,
              "2 Ereignisse importiert; 0 übersprungen.\n" + events + " ist jetzt in den zu prüfenden Dateien.\n")
        << run;
    EventTable table;
    OpenEventFile(table, events);
    ASSERT_EQ(table.NumEvents, 2);
    EXPECT_EQ(MessageToUtf8(table[1].Message()), "Geburtstag von Lee");
    EXPECT_EQ(MessageToUtf8(table[2].Message()), "Jahrestag von Lee");

    run = Start("test", {.Environment = {"LANG=C"}});
    EXPECT_EQ(run.Out, "It is 1 day(s) before Geburtstag von Lee (17)\nIt is 2 day(s) before Jahrestag von Lee (7)\n")
        << run;
}

// A message that Windows-1252 holds stays so in the event file; a reminder
// in a language whose words need UTF-8 shows it as the same characters.
TEST_F(LanguageTest, AWindows1252MessageJoinsTheWordsOfAnyLanguage)
{
    SettingsLines({"", "7", "7", "T", "T", "T", EventFile("zoe.evt", {{"Zo\xEB", SerialOfDay(1970, 3, 12)}})});
    const Case cases[] = {
        {"English", {"LANG=C.UTF-8"}, "It is 2 day(s) before Zo\xC3\xAB (27)\n"},
        {"French", {"LANG=fr_FR.UTF-8"}, "Dans 2 jours\xC2\xA0: Zo\xC3\xAB (27)\n"},
        {"Japanese", {"LANG=ja_JP.UTF-8"}, "2\xE6\x97\xA5\xE5\xBE\x8C: Zo\xC3\xAB (27)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Start("test", {.Environment = c.environment});
        EXPECT_EQ(run.Out, c.expected) << run;
    }
}

} // namespace
