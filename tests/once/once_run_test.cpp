#include "once/once_run.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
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

TEST_F(OnceRunTest, ASecondStartWaitsForTheFirstAndShowsWhatIsLeft)
{
    std::vector<std::string> second;
    {
        StringOut err;
        OnceRun first(path, march10, err);
        first.Test("/family.evt", table, settings, [&](const std::string&) { first.Reached(); });
        std::thread other([&] { second = Start(march10, All); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(second.empty());
        first.Finish();
        other.join();
    }
    EXPECT_EQ(second, Texts {});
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
