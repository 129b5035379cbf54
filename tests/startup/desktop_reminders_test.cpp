// Reminders handed to the desktop, and shown the ordinary way from the first
// one it refuses, with one note.
#include "startup/desktop_reminders.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(DesktopRemindersTest, FallsBackFromTheFirstRefusalAndNeverAsksAgain)
{
    struct Case {
        const char* name;
        int refuseFrom;  // the first reminder refused, counting from 1; 0 for none
        std::vector<std::string> sent, shown;
        const char* note;
    };
    const Case cases[] = {
        {"every reminder taken", 0, {"a", "b", "c"}, {}, ""},
        {"the first refused", 1, {"a"}, {"a", "b", "c"},
         "dayspur: no desktop notification service answers (gone); the reminders are shown here.\n"},
        {"the second refused", 2, {"a", "b"}, {"b", "c"},
         "dayspur: no desktop notification service answers (gone); the reminders are shown here.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sent, shown;
        std::ostringstream err;
        ShowReminder show = ShowOnDesktop(
            [&](const std::string& text) -> std::string {
                sent.push_back(text);
                return c.refuseFrom > 0 && static_cast<int>(sent.size()) >= c.refuseFrom ? "gone" : "";
            },
            [&](const std::string& text) { shown.push_back(text); }, err, "here");
        // The reminder run works on copies of the callback.
        ShowReminder copy = show;
        show("a");
        copy("b");
        show("c");
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(err.str(), c.note);
    }
}
