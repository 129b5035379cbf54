// Reminders gathered over a run and handed to the desktop at once; those it
// does not take are shown the ordinary way, with one note. And the bounded
// look at the session bus, against sockets of the test's own at the kinds of
// address a session names.
#include "notify/desktop_reminders.h"
#include "notify/session_bus.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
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

namespace {

// A listening socket at a path or, with a name starting with NUL, in the
// abstract namespace. One that answers writes a line back to each
// connection once it has read the first bytes, as a bus does to the
// handshake; one that does not answer takes connections and reads nothing.
class Listener {
public:
    Listener(const std::string& name, bool answers)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), size), 0) << std::strerror(errno);
        EXPECT_EQ(::listen(fd_, 4), 0);
        EXPECT_EQ(::pipe(stop_), 0);
        if (answers)
            thread_ = std::thread([this] { Answer(); });
    }
    ~Listener()
    {
        (void)!::write(stop_[1], "x", 1);
        if (thread_.joinable())
            thread_.join();
        for (int fd : {fd_, stop_[0], stop_[1]})
            ::close(fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    void Answer() const
    {
        for (;;) {
            pollfd ready[] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(ready, 2, -1) < 0 || ready[1].revents)
                return;
            const int connection = ::accept(fd_, nullptr, nullptr);
            if (connection < 0)
                continue;
            char first[64];
            if (::read(connection, first, sizeof first) > 0)
                (void)!::write(connection, "REJECTED EXTERNAL\r\n", 19);
            ::close(connection);
        }
    }

    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace

TEST(SessionBusTest, AnAddressIsAskedWhereverItPointsAndItsEscapesAreUndone)
{
    TempDir dir;
    const std::string abstract = "dayspur-bus-" + std::to_string(::getpid());
    Listener atPath(dir.File("bus"), true);
    // ",", ";" and " " stand in an address only as %XX.
    Listener atOddPath(dir.File("a b,c;d"), true);
    Listener atAbstract(std::string(1, '\0') + abstract, true);
    Listener silent(dir.File("silent"), false);
    struct Case {
        const char* name;
        std::string address;
        std::string why;
    };
    const Case cases[] = {
        {"a socket's path", "unix:path=" + dir.File("bus"), ""},
        {"a path with %XX escapes, in either case", "unix:path=" + dir.File("a%20b%2cc%3Bd"), ""},
        {"an abstract socket", "unix:abstract=" + abstract, ""},
        {"an abstract socket named with escapes, a key before it",
         "unix:guid=0,abstract=%64ayspur-bus-" + abstract.substr(12), ""},
        {"a list whose first address has no bus", "unix:path=" + dir.File("gone") + ";unix:abstract=" + abstract, ""},
        {"nothing at the path", "unix:path=" + dir.File("gone"), "no session bus: No such file or directory"},
        {"nothing at the abstract name", "unix:abstract=" + abstract + "-gone", "no session bus: Connection refused"},
        {"a bus that takes the connection and says nothing", "unix:path=" + dir.File("silent"),
         "the session bus does not answer"},
        {"a kind of address left to the D-Bus library", "launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhyBusSilent(c.address, 300), c.why);
    }
}
