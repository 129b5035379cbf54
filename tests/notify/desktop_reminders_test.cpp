// Reminders gathered over a run and handed to the desktop at once; those it
// does not take are shown the ordinary way, with one note. And the bounded
// look at the session bus, against sockets of the test's own at the kinds of
// address a session names.
#include "notify/desktop_reminders.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
    const Case cases[] = {
        {"every reminder taken", {3, ""}, {}, {true, true, true}, ""},
        {"none taken", {0, "gone"}, {"a", "b", "c"}, {false, false, false}, note},
        {"the first taken", {1, "gone"}, {"b", "c"}, {true, false, false}, note},
        {"none taken, no reason given",
         {0, ""},
         {"a", "b", "c"},
         {false, false, false},
         "dayspur: no desktop notification service answers (no reason given); the reminders are shown here.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> sent;
        std::vector<std::string> shown;
        StringOut err;
        DesktopReminders reminders(
            [&](const std::vector<std::string>& texts) {
                sent.push_back(texts);
                return c.answer;
            },
            [&](const std::string& text) { shown.push_back(text); }, err, "here");
        // The reminder run works on copies of the callback; nothing is sent
        // or shown while it runs.
        ShowReminder show = reminders.Gather();
        ShowReminder copy = show;
        show("a");
        copy("b");
        show("c");
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(reminders.Send(), c.accepted);
        EXPECT_EQ(sent, (std::vector<std::vector<std::string>> {{"a", "b", "c"}}));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(err.str(), c.note);
        // What was sent is not sent again.
        EXPECT_TRUE(reminders.Send().empty());
        EXPECT_EQ(sent.size(), 1u);
    }
}

TEST(DesktopRemindersTest, NothingDueAsksNothingOfTheDesktop)
{
    bool asked = false;
    StringOut err;
    DesktopReminders reminders(
        [&](const std::vector<std::string>&) {
            asked = true;
            return DesktopAnswer {};
        },
        [](const std::string&) {}, err, "here");
    EXPECT_TRUE(reminders.Send().empty());
    EXPECT_FALSE(asked);
    EXPECT_EQ(err.str(), "");
}
