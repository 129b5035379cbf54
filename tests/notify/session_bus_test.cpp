// The session bus through sd-bus with a deadline: a bus is asked wherever
// its address points, and one that is not there, refuses or says nothing
// is said so, within the time.
#include "dbus/private_bus.h"
#include "notify/session_bus.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A listening socket at a path or, with a name starting with NUL, in the
// abstract namespace, that is no bus. One that answers refuses every
// handshake, once it has read the first bytes; one that does not answer
// takes connections and reads nothing.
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

TEST(SessionBusTest, ABusIsAskedWhereverItsAddressPointsAndSilenceEndsAtTheDeadline)
{
    TempDir dir;
    PrivateBus bus(dir.Path());
    const std::string abstract = "dayspur-bus-" + std::to_string(::getpid());
    Listener refusing(dir.File("refusing"), true);
    Listener silent(dir.File("silent"), false);
    Listener silentAbstract(std::string(1, '\0') + abstract, false);
    struct Case {
        const char* name;
        std::string address;
        std::string why;
    };
    const Case cases[] = {
        {"a bus", bus.Address(), ""},
        {"a list whose first address has no bus", "unix:path=" + dir.File("gone") + ";" + bus.Address(), ""},
        {"nothing at the path", "unix:path=" + dir.File("gone"), "no session bus: No such file or directory"},
        {"nothing at the abstract name", "unix:abstract=" + abstract + "-gone", "no session bus: Connection refused"},
        {"a socket that takes the connection and says nothing", "unix:path=" + dir.File("silent"),
         "the session bus does not answer"},
        {"an abstract socket that says nothing", "unix:abstract=" + abstract, "the session bus does not answer"},
        {"a socket that refuses the handshake", "unix:path=" + dir.File("refusing"), "no session bus: "},
        {"the address put in place for a silent bus", NoBusAddress, "the session bus does not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const std::string why = WhyBusSilent(c.address, std::chrono::milliseconds(300));
        EXPECT_EQ(why.substr(0, c.why.size()), c.why);
        EXPECT_EQ(why.empty(), c.why.empty()) << why;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
    // A stopped daemon takes the connection and answers nothing.
    bus.Freeze();
    EXPECT_EQ(WhyBusSilent(bus.Address(), std::chrono::milliseconds(300)), "the session bus does not answer");
    bus.Thaw();
}
