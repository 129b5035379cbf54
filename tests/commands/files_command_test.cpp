// "dayspur files" and the contacts it can list, through the real binary:
// the list printed, paths added and removed under the window's lock, and a
// folder of contacts tested at every start like an event file.
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Card(const std::string& name, const std::string& birthday)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nBDAY:" + birthday + "\r\nEND:VCARD\r\n";
}

class FilesCommand : public ProgramFixture { };

TEST_F(FilesCommand, AddsWhatIsThereOnceAndRemovesWhatIsListed)
{
    const std::string ann = EventFile("ann.evt", {{"Ann's birthday", SerialOfDay(1990, 3, 10)}});
    WriteBytes(dir.File("friends.vcf"), Card("Bea", "1980-01-05"));
    ::mkdir(dir.File("contacts").c_str(), 0700);
    SettingsLines({"", "2", "4", "T", "F", "T"});

    // Relative paths are kept as absolute ones; one already there is left.
    ProgramRun run = Start("files add ann.evt friends.vcf contacts/ gone.evt " + ShellQuoted(ann));
    EXPECT_EQ(run.Status, 1) << run;
    EXPECT_EQ(run.Err, "dayspur: gone.evt: File not found.\n");
    run = Start("files");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, ann + "\n" + dir.File("friends.vcf") + "\n" + dir.File("contacts") + "\n");
    // The other settings are kept as they were.
    EXPECT_EQ(ReadBytes(Settings()), "\r\n2\r\n4\r\nT\r\nF\r\nT\r\n" + ann + "\r\n" + dir.File("friends.vcf") + "\r\n"
                                         + dir.File("contacts") + "\r\n");

    // A calendar or a CSV file is no event file and no contacts: listed, it
    // would fail at every test. It is imported instead.
    WriteBytes(dir.File("calendar.ics"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    WriteBytes(dir.File("people.CSV"), "Name,Birthday\r\nBea,1980-01-05\r\n");
    run = Start("files add calendar.ics people.CSV");
    EXPECT_EQ(run.Status, 1) << run;
    EXPECT_EQ(run.Err, "dayspur: calendar.ics is not an event file: dayspur import FILE EVENTFILE.\n"
                       "dayspur: people.CSV is not an event file: dayspur import FILE EVENTFILE.\n");
    EXPECT_EQ(Start("files").Out, ann + "\n" + dir.File("friends.vcf") + "\n" + dir.File("contacts") + "\n");

    run = Start("files remove friends.vcf other.evt");
    EXPECT_EQ(run.Status, 1) << run;
    EXPECT_EQ(run.Err, "dayspur: other.evt is not on Files to Test.\n");
    EXPECT_EQ(Start("files").Out, ann + "\n" + dir.File("contacts") + "\n");

    // The root folder keeps its one slash, however many it is given.
    run = Start("files add //");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(Start("files").Out, ann + "\n" + dir.File("contacts") + "\n/\n");
    run = Start("files remove /");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(Start("files").Out, ann + "\n" + dir.File("contacts") + "\n");
}

TEST_F(FilesCommand, MisuseAndAnOpenWindowChangeNothing)
{
    const std::string ann = EventFile("ann.evt", {{"Ann's birthday", SerialOfDay(1990, 3, 10)}});
    SettingsLines({"", "3", "3", "F", "F", "T"});
    const std::string before = ReadBytes(Settings());
    const std::string usage = "Usage: dayspur files [add PATH... | remove PATH...]\n";
    struct Case {
        const char* name;
        std::string words, err;
    } cases[] = {
        {"add without a path", "files add", "dayspur: files add takes one PATH or more.\n" + usage},
        {"remove without a path", "files remove", "dayspur: files remove takes one PATH or more.\n" + usage},
        {"another word", "files list", "dayspur: files takes add or remove, not \"list\".\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Start(c.words);
        EXPECT_EQ(run.Status, 2) << run;
        EXPECT_EQ(run.Err, c.err);
    }

    // A window holds the lock beside the settings file.
    const int lock = ::open((Settings() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ProgramRun run = Start("files add ann.evt");
    ::close(lock);
    EXPECT_EQ(run.Status, 1) << run;
    EXPECT_EQ(run.Err, "dayspur: Dayspur is open: change Files to Test in its window.\n");
    EXPECT_EQ(ReadBytes(Settings()), before);

    // Held for a moment, as an import holds it to write the list: the
    // change waits for it.
    const int brief = ::open((Settings() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(brief, 0);
    ASSERT_EQ(::flock(brief, LOCK_EX | LOCK_NB), 0);
    std::thread import([brief] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(brief);
    });
    run = Start("files add ann.evt");
    import.join();
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(Start("files").Out, ann + "\n");
}

TEST_F(FilesCommand, AListedFolderOfContactsIsReadAnewAtEveryTest)
{
    const std::string folder = dir.File("contacts");
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/work").c_str(), 0700);
    WriteBytes(folder + "/ann.vcf", Card("Ann", "1990-03-10"));
    WriteBytes(folder + "/work/bea.vcf", Card("Bea", "1980-03-12"));
    WriteBytes(folder + "/.cem.vcf", Card("Cem", "1970-03-10"));
    WriteBytes(folder + "/dee.vcf.tmp", Card("Dee", "1970-03-10"));
    WriteBytes(folder + "/photo.jpg", "\xFF\xD8\xFF\xE0 no card");
    SettingsLines({"", "3", "3", "T", "F", "T", folder});
    ProgramRun run = Start("test");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, "Birthday of Ann (7)\nIt is 2 day(s) before Birthday of Bea (17)\n");

    // The same cards imported into an event file remind in the same words.
    WriteBytes(dir.File("all.vcf"), Card("Ann", "1990-03-10") + Card("Bea", "1980-03-12"));
    ASSERT_EQ(Start("import all.vcf imported.evt").Status, 0);
    SettingsLines({"", "3", "3", "T", "F", "T", dir.File("imported.evt")});
    EXPECT_EQ(Start("test").Out, run.Out);

    // The sync changes a card and removes another: the next test follows.
    SettingsLines({"", "3", "3", "T", "F", "T", folder});
    WriteBytes(folder + "/ann.vcf", Card("Ann", "1990-03-11"));
    ::unlink((folder + "/work/bea.vcf").c_str());
    run = Start("test");
    EXPECT_EQ(run.Out, "It is 1 day(s) before Birthday of Ann (7)\n");
    run = Start("list --days 3");
    EXPECT_EQ(run.Out, "1997-03-11 Birthday of Ann (7)\n") << run;
    // Nothing was written into the folder.
    EXPECT_EQ(ReadBytes(folder + "/ann.vcf"), Card("Ann", "1990-03-11"));
}

} // namespace
