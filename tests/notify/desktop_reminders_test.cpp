// Reminders gathered over a run and handed to the desktop at once, with the
// earlier notifications to close; those it does not take are shown the
// ordinary way, with one note.
#include "notify/desktop_reminders.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The number in the desktop's answer counts reminders from the front of the list. With {1, "gone",
// {}} and the texts a, b, c, the first is accepted, b and c go to the ordinary callback in their
// order, and the reason "gone" ends up in the note.
TEST(DesktopRemindersTest, HandsOverTheRunAtOnceAndShowsWhatTheDesktopDidNotTake)
{
    const char* const note = "dayspur: no desktop notification service answers (gone); the reminders are shown here.\n";
    struct Case {
        const char* name;
        DesktopAnswer answer;
        std::vector<std::string> shown;
        std::vector<bool> accepted;
        const char* note;
    };
    // The last field of each row is the whole error output expected, so three untaken reminders
    // still give a single note, and a run that was taken in full gives none.
    const Case cases[] = {
        {"every reminder taken", {3, "", {}}, {}, {true, true, true}, ""},
        {"none taken", {0, "gone", {}}, {"a", "b", "c"}, {false, false, false}, note},
        {"the first taken", {1, "gone", {}}, {"b", "c"}, {true, false, false}, note},
        {"none taken, no reason given",
         {0, "", {}},
         {"a", "b", "c"},
         {false, false, false},
         "dayspur: no desktop notification service answers (no reason given); the reminders are shown here.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> sent;
        std::vector<std::string> shown;
        StringOut err;
        // The final argument, "here", is the word that ends the note: "the reminders are shown
        // here."
        DesktopReminders reminders(
            [&](const std::vector<std::string>& texts, const std::vector<DesktopNotices>& close) {
                EXPECT_TRUE(close.empty());
                sent.push_back(texts);
                return c.answer;
            },
            [&](const std::string& text) { shown.push_back(text); }, err, "here");
        // The reminder run works on copies of the callback; nothing is sent
        // or shown while it runs.
        ShowReminder show = reminders.Gather();
        // A copy has to feed the same list as the original: "b" goes in through the copy and must
        // still land between "a" and "c".
        ShowReminder copy = show;
        show("a");
        copy("b");
        show("c");
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(reminders.Send().Taken, c.accepted);
        EXPECT_EQ(sent, (std::vector<std::vector<std::string>> {{"a", "b", "c"}}));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(err.str(), c.note);
        // What was sent is not sent again.
        EXPECT_TRUE(reminders.Send().Taken.empty());
        // Still one call: the second Send found an empty list and did not reach the desktop
        // callback.
        EXPECT_EQ(sent.size(), 1u);
    }
}

TEST(DesktopRemindersTest, NothingDueAsksNothingOfTheDesktopUnlessEarlierNotificationsAreToBeClosed)
{
    const std::vector<DesktopNotices> earlier = {{"bus/:1.7", {3, 4}}};
    std::vector<std::vector<DesktopNotices>> asked;
    StringOut err;
    // This desktop takes 0 and gives no reason, as in a failed row above, but with no reminder
    // left over there is nothing to report.
    DesktopReminders reminders(
        [&](const std::vector<std::string>& texts, const std::vector<DesktopNotices>& close) {
            EXPECT_TRUE(texts.empty());
            asked.push_back(close);
            return DesktopAnswer {0, "", {"bus/:1.7", {}}};
        },
        [](const std::string&) {}, err, "here");
    EXPECT_TRUE(reminders.Send().Taken.empty());
    // With neither reminders nor notifications to close, the callback must not run at all.
    EXPECT_TRUE(asked.empty());
    // The closing alone is asked for, and needs no note.
    EXPECT_TRUE(reminders.Send(earlier).Taken.empty());
    EXPECT_EQ(asked, std::vector<std::vector<DesktopNotices>> {earlier});
    EXPECT_EQ(err.str(), "");
}

TEST(DesktopRemindersTest, TheNotificationsThatCarryTheRemindersComeBack)
{
    StringOut err;
    DesktopReminders reminders(
        [&](const std::vector<std::string>&, const std::vector<DesktopNotices>& close) {
            // Checks that the list given to Send arrives here unchanged, alongside the gathered
            // texts.
            EXPECT_EQ(close, (std::vector<DesktopNotices> {{"bus/:1.7", {3}}}));
            return DesktopAnswer {2, "", {"bus/:1.9", {11, 12}}};
        },
        [](const std::string&) {}, err, "here");
    ShowReminder show = reminders.Gather();
    show("a");
    show("b");
    const DesktopOutcome outcome = reminders.Send({{"bus/:1.7", {3}}});
    EXPECT_EQ(outcome.Taken, (std::vector<bool> {true, true}));
    // Shown is the third part of the desktop's answer passed back, the new bus/:1.9 with 11 and
    // 12, and not the bus/:1.7 entry that was handed in for closing.
    EXPECT_EQ(outcome.Shown, (DesktopNotices {"bus/:1.9", {11, 12}}));
}
