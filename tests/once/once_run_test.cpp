#include "once/once_run.h"
#include "places/record_path.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::int32_t Day(int year, int month, int day)
{
    return WholeDays(DateFromParts(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                                   static_cast<std::uint16_t>(day)));
}

// On 10 March 1997, with every kind on and both windows 3 days: a same-day,
// an advance and a belated reminder, in this order.
class OnceRunTest : public ::testing::Test {
protected:
    OnceRunTest()
    {
        const std::pair<const char*, std::int32_t> events[]
            = {{"Ann", Day(1990, 3, 10)}, {"Bob", Day(1980, 3, 12)}, {"Cy", Day(1970, 3, 8)}, {"Dee", Day(1970, 7, 1)}};
        int slot = 0;
        for (const auto& [message, day] : events) {
            TEvent& record = table.Record(++slot);
            record.SetMessage(message);
            record.SetDate(day);
        }
        table.NumEvents = static_cast<std::int16_t>(slot);
        settings.SameDayOn = settings.BeforeOn = settings.AfterOn = true;
        settings.BeforeDays = settings.AfterDays = 3;
    }

    // One start on that day: the reminders given to show, each answered for
    // by answer (true: it reached the person), then the record written.
    std::vector<std::string> Start(std::int32_t today, const std::function<bool(const std::string&)>& answer,
                                   TextOut& err)
    {
        std::vector<std::string> shown;
        OnceRun once(path, today, err);
        once.Test("/family.evt", table, settings, [&](const std::string& text) {
            shown.push_back(text);
            if (answer(text))
                once.Reached();
            else
                once.Missed();
        });
        once.Finish();
        return shown;
    }

    std::vector<std::string> Start(std::int32_t today, const std::function<bool(const std::string&)>& answer)
    {
        StringOut err;
        std::vector<std::string> shown = Start(today, answer, err);
        EXPECT_EQ(err.str(), "");
        return shown;
    }

    TempDir dir;
    std::string path = dir.File("state/dayspur/shown");
    EventTable table;
    ReminderSettings settings;
    const std::int32_t march10 = Day(1997, 3, 10);
    static bool All(const std::string&) { return true; }
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(OnceRunTest, OnlyWhatReachedThePersonIsLeftOutLaterThatDay)
{
    const Texts due = {"Ann (7)", "It is 2 day(s) before Bob (17)", "It is 2 day(s) after Cy (27)"};
    EXPECT_EQ(Start(march10, [](const std::string& text) { return text != "Ann (7)"; }), due);
    EXPECT_EQ(Start(march10, All), Texts {"Ann (7)"});
    EXPECT_EQ(Start(march10, All), Texts {});
    // The record's folder was made for it, private to the person.
    struct stat info { };
    ASSERT_EQ(::stat(dir.File("state/dayspur").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(OnceRunTest, ASameDayReminderThatNeverReachedThePersonIsCaughtUpTheNextDay)
{
    EXPECT_EQ(Start(march10, [](const std::string& text) { return text != "Ann (7)"; }).size(), 3u);
    settings.BeforeOn = settings.AfterOn = false;
    EXPECT_EQ(Start(march10 + 1, All), Texts {"It is 1 day(s) after Ann (7)"});
    EXPECT_EQ(Start(march10 + 2, All), Texts {"Bob (17)"});
    // An event whose year is not known is caught up without a number.
    table[1].SetDate(Day(1604, 3, 13));
    EXPECT_EQ(Start(march10 + 3, [](const std::string&) { return false; }), Texts {"Ann"});
    EXPECT_EQ(Start(march10 + 4, All), Texts {"It is 1 day(s) after Ann"});
}

TEST_F(OnceRunTest, MissedDaysAreCaughtUpForTwoWeeksAndNoFurther)
{
    TEvent& eve = table.Record(5);
    eve.SetMessage("Eve");
    eve.SetDate(Day(1985, 3, 9));
    table.NumEvents = 5;
    settings.BeforeOn = settings.AfterOn = false;
    EXPECT_EQ(Start(Day(1997, 2, 1), All), Texts {});
    // On 24 March Ann's day is 14 days back, Eve's 15 and Cy's 16.
    EXPECT_EQ(Start(Day(1997, 3, 24), All), Texts({"It is 14 day(s) after Ann (7)", "It is 12 day(s) after Bob (17)"}));
}

TEST_F(OnceRunTest, AReminderNeverAnsweredForCountsAsMissed)
{
    StringOut err;
    OnceRun once(path, march10, err);
    once.Test("/family.evt", table, settings, [&](const std::string& text) {
        if (text == "Ann (7)")
            once.Reached();
    });
    once.Finish();
    EXPECT_EQ(Start(march10, All), Texts({"It is 2 day(s) before Bob (17)", "It is 2 day(s) after Cy (27)"}));
}

TEST_F(OnceRunTest, AFinishedRunWritesNothingMoreOverALaterOne)
{
    StringOut err;
    OnceRun first(path, march10, err);
    first.Test("/family.evt", table, settings, [&](const std::string&) { first.Missed(); });
    first.Finish();
    EXPECT_EQ(Start(march10, All).size(), 3u);
    first.Finish();
    EXPECT_EQ(Start(march10, All), Texts {});
    EXPECT_EQ(err.str(), "");
}

// A start marks what it is about to show in the record before it shows it;
// one killed before the person saw it leaves those reminders to the next.
TEST_F(OnceRunTest, WhatAKilledStartMarkedIsShownByTheNext)
{
    const std::string killed = RunInChild([&] {
        StringOut err;
        OnceRun once(path, march10, err);
        once.Test("/family.evt", table, settings, [](const std::string&) { ::raise(SIGKILL); });
        return std::string("shown");
    });
    EXPECT_EQ(killed, "child failed: ended by signal 9");
    const std::string marked = ReadBytes(path);
    EXPECT_NE(marked.find(" same 1990-03-10 /family.evt Ann\n"), std::string::npos) << marked;
    EXPECT_EQ(marked.find("\nsame "), std::string::npos) << marked;
    EXPECT_EQ(Start(march10, All),
              Texts({"Ann (7)", "It is 2 day(s) before Bob (17)", "It is 2 day(s) after Cy (27)"}));
    // Shown now, and no mark of either start is left.
    EXPECT_EQ(ReadBytes(path).find("showing"), std::string::npos) << ReadBytes(path);
    EXPECT_EQ(Start(march10, All), Texts {});
}

// A start hands on what it has not shown yet (boxes shown after it in the
// same process), still marked as its own: what takes them over records each
// once shown, and once all are, the missed days count as caught up. When the
// process ends before that, the next start shows them.
TEST_F(OnceRunTest, WhatAStartHandsOnStaysMarkedUntilItsTakerShowsIt)
{
    settings.BeforeOn = settings.AfterOn = false;
    const Texts due = {"Ann (7)", "It is 2 day(s) after Cy (27)"};
    // The start answers for Ann and hands Cy on.
    const auto handOnCy = [&] {
        StringOut err;
        OnceRun once(path, march10, err);
        Texts shown;
        once.Test("/family.evt", table, settings, [&](const std::string& text) {
            shown.push_back(text);
            if (text == "Ann (7)")
                once.Reached();
        });
        std::optional<OnceHandOn> handOn = once.HandOn();
        once.Finish();
        EXPECT_EQ(shown, due);
        EXPECT_EQ(err.str(), "");
        return handOn;
    };
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken over and shown" : "the process ends first");
        ::unlink(path.c_str());
        EXPECT_EQ(Start(march10 - 7, All), Texts {});
        if (!taken) {
            EXPECT_EQ(RunInChild([&] { return handOnCy() ? std::string("handed on") : std::string("none"); }),
                      "handed on");
            EXPECT_EQ(Start(march10, All), Texts {"It is 2 day(s) after Cy (27)"});
            continue;
        }
        const std::optional<OnceHandOn> handOn = handOnCy();
        ASSERT_TRUE(handOn);
        EXPECT_EQ(handOn->Reminders.size(), 1u);
        EXPECT_NE(ReadBytes(path).find("showing " + handOn->Mark + " caught 1970-03-08 /family.evt Cy\n"),
                  std::string::npos)
            << ReadBytes(path);
        StringOut err;
        OnceRun taker(*handOn, err);
        taker.Reached();
        taker.RecordAnswers();
        EXPECT_NE(ReadBytes(path).find("\ncaught 1970-03-08 /family.evt Cy\n"), std::string::npos) << ReadBytes(path);
        taker.Finish();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(ReadBytes(path).find("showing"), std::string::npos) << ReadBytes(path);
        EXPECT_EQ(Start(march10, All), Texts {});
        EXPECT_EQ(Start(march10 + 1, All), Texts {});
    }
}

// What a start that is still running has marked is its own to show: a start
// in another process meanwhile leaves it out.
TEST_F(OnceRunTest, WhatALivingStartIsShowingIsLeftToIt)
{
    std::string second;
    StringOut err;
    OnceRun first(path, march10, err);
    first.Test("/family.evt", table, settings, [&](const std::string&) {
        if (second.empty())
            second = RunInChild([&] {
                StringOut childErr;
                const std::size_t shown = Start(march10, All, childErr).size();
                return std::to_string(shown) + " shown " + childErr.str();
            });
        first.Reached();
    });
    first.Finish();
    EXPECT_EQ(second, "0 shown ");
    EXPECT_EQ(Start(march10, All), Texts {});
}

// A start with nothing new to record leaves the record as it is: the same
// file, never written again.
TEST_F(OnceRunTest, AStartWithNothingNewLeavesTheRecordAlone)
{
    auto identity = [&] {
        struct stat info { };
        ::stat(path.c_str(), &info);
        return std::to_string(info.st_ino) + "@" + std::to_string(info.st_mtim.tv_sec) + "."
               + std::to_string(info.st_mtim.tv_nsec);
    };
    ASSERT_EQ(Start(march10, All).size(), 3u);
    const std::string bytes = ReadBytes(path);
    const std::string before = identity();
    // Long enough for a rewrite to show in the file's time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Start(march10, All), Texts {});
    settings.SameDayOn = false;
    EXPECT_EQ(Start(march10, All), Texts {});
    EXPECT_EQ(identity(), before);
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(OnceRunTest, AStartThatCannotHaveTheRecordShowsEverythingAndRecordsNothing)
{
    ASSERT_EQ(Start(march10, All).size(), 3u);
    const std::string before = ReadBytes(path);
    int holder = ::open((path + ".lock").c_str(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    StringOut err;
    std::vector<std::string> shown;
    {
        OnceRun once(path, march10, err, std::chrono::milliseconds(200));
        once.Test("/family.evt", table, settings, [&](const std::string& text) {
            shown.push_back(text);
            once.Reached();
        });
        once.Finish();
    }
    ::close(holder);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(err.str(), "dayspur: " + path
                             + ": Another run of dayspur holds it; every reminder is shown, and none "
                               "is recorded.\n");
    EXPECT_EQ(ReadBytes(path), before);
}

// The person's record lies in a folder of their own, as their settings file
// does: one that others may write is made private, with one line; a folder,
// record or lock file of someone else's, or a link there that the person did
// not make, is not used: everything due is shown, nothing is recorded, and
// one line says so. The person is the unprivileged child, the other owner
// root.
TEST(OnceRunPlaceTest, TheRecordsFolderRecordAndLockAreThePersonsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another person";
    const uid_t person = 65534;
    auto own = [person](const std::string& path, mode_t mode) {
        ::mkdir(path.c_str(), mode);
        ::chmod(path.c_str(), mode);
        return ::chown(path.c_str(), person, person) == 0;
    };
    // Each case makes state/dayspur, and whatever is in it; other is a
    // folder of root's, holding a record of root's.
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, const std::string& other)> make;
        const char* noteAbout; // the file the one line names; null for the note on the folder's mode, or none
        bool recorded;
        int folderMode; // afterwards; -1 for a link
    };
    const std::string denied = ": File access denied; every reminder is shown, and none is recorded.\n";
    auto inFolder = [&](const char* name, mode_t mode) {
        return [&, name, mode](const std::string& folder, const std::string&) {
            own(folder, 0700);
            WriteBytes(folder + "/" + name, "");
            ::chmod((folder + "/" + name).c_str(), mode);
        };
    };
    const Case cases[] = {
        {"the person's private folder", [&](const std::string& f, const std::string&) { own(f, 0700); }, nullptr, true,
         0700},
        {"the person's folder open to others", [&](const std::string& f, const std::string&) { own(f, 0777); }, nullptr,
         true, 0700},
        {"a folder of someone else's",
         [&](const std::string& f, const std::string&) {
             ::mkdir(f.c_str(), 0777);
             ::chmod(f.c_str(), 0777);
         },
         "shown", false, 0777},
        {"a link to a folder of someone else's",
         [&](const std::string& f, const std::string& other) {
             ::symlink(other.c_str(), f.c_str());
             ::lchown(f.c_str(), person, person);
         },
         "shown", false, -1},
        {"a link of someone else's to a folder of the person's",
         [&](const std::string& f, const std::string&) {
             own(f + ".real", 0700);
             ::symlink((f + ".real").c_str(), f.c_str());
         },
         "shown", false, -1},
        {"a record of someone else's", inFolder("shown", 0666), "shown", false, 0700},
        {"a lock file of someone else's", inFolder("shown.lock", 0666), "shown.lock", false, 0700},
        {"a link of someone else's in place of the record",
         [&](const std::string& f, const std::string& other) {
             own(f, 0700);
             ::symlink((other + "/shown").c_str(), (f + "/shown").c_str());
         },
         "shown", false, 0700},
        {"a link of the person's in place of the lock, to a file of someone else's",
         [&](const std::string& f, const std::string& other) {
             own(f, 0700);
             ::symlink((other + "/shown").c_str(), (f + "/shown.lock").c_str());
             ::lchown((f + "/shown.lock").c_str(), person, person);
         },
         "shown.lock", false, 0700},
    };
    EventTable table;
    table.Record(1).SetMessage("Ann");
    table.Record(1).SetDate(SerialOfDay(1990, 3, 10));
    table.NumEvents = 1;
    ReminderSettings settings;
    settings.SameDayOn = true;
    const std::int32_t today = WholeDays(SerialOfDay(1997, 3, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string state = dir.File("state");
        ASSERT_TRUE(own(state, 0700));
        const std::string other = dir.File("other");
        ::mkdir(other.c_str(), 0755);
        const std::string othersRecord = "dayspur shown reminders\nday 1997-03-09\nsince 1997-03-09\n";
        WriteBytes(other + "/shown", othersRecord);
        const std::string folder = state + "/dayspur";
        c.make(folder, other);
        const std::string path = folder + "/shown";
        EnvironmentGuard stateHome("XDG_STATE_HOME", state);
        EnvironmentGuard home("HOME", dir.Path());
        ASSERT_TRUE(PersonsShownRecord(path));
        const std::string outcome = RunInChild(
            [&] {
                StringOut err;
                std::string shown;
                OnceRun once(path, today, err, std::chrono::milliseconds(0));
                once.Test("/family.evt", table, settings, [&](const std::string& text) {
                    shown += text + "|";
                    once.Reached();
                });
                once.Finish();
                return shown + err.str();
            },
            {.Unprivileged = true});
        std::string note;
        if (c.noteAbout)
            note = "dayspur: " + folder + "/" + c.noteAbout + denied;
        else if (std::string(c.name).find("open to others") != std::string::npos)
            note = "dayspur: " + folder + " could be written by others; it is now private to you (mode 0700).\n";
        EXPECT_EQ(outcome, "Ann (7)|" + note);
        const bool recorded = !c.noteAbout && Exists(path) && ReadBytes(path).find("\nsame ") != std::string::npos;
        EXPECT_EQ(recorded, c.recorded);
        EXPECT_EQ(ReadBytes(other + "/shown"), othersRecord);
        struct stat info { };
        if (c.folderMode >= 0 && ::lstat(folder.c_str(), &info) == 0) {
            EXPECT_EQ(static_cast<int>(info.st_mode & 07777), c.folderMode);
        }
    }
}
