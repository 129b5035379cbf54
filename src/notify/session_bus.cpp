#include "notify/session_bus.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

const char NoBusAddress[] = "disabled:";

namespace {

// One entry of an address list: "transport:key=value,key=value", the
// values escaped with %XX.
struct BusAddress {
    std::string Transport;
    std::vector<std::pair<std::string, std::string>> Keys;

    std::string Value(const char* key) const
    {
        for (const auto& [name, value] : Keys)
            if (name == key)
                return value;
        return {};
    }
};

std::string Unescaped(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            plain += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            plain += text[i];
    }
    return plain;
}

std::vector<BusAddress> ParseAddresses(const std::string& list)
{
    std::vector<BusAddress> addresses;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (const std::size_t colon = entry.find(':'); colon != std::string::npos) {
            BusAddress address {entry.substr(0, colon), {}};
            std::size_t at = colon + 1;
            while (at < entry.size()) {
                std::size_t comma = entry.find(',', at);
                const std::string pair = entry.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                if (const std::size_t equals = pair.find('='); equals != std::string::npos)
                    address.Keys.emplace_back(pair.substr(0, equals), Unescaped(pair.substr(equals + 1)));
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
            addresses.push_back(std::move(address));
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return addresses;
}

long long NowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int LeftMs(long long deadline)
{
    const long long left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, long long deadline)
{
    for (;;) {
        pollfd wait {fd, events, 0};
        const int ready = ::poll(&wait, 1, LeftMs(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) { }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Connects without waiting longer than the deadline; a queue of connections
// that is full counts as no answer, at once.
std::string Connect(int fd, const sockaddr* address, socklen_t size, long long deadline)
{
    if (::connect(fd, address, size) == 0)
        return {};
    if (errno == EAGAIN)
        return "it takes no more connections";
    if (errno != EINPROGRESS && errno != EINTR)
        return std::strerror(errno);
    if (!WaitFor(fd, POLLOUT, deadline))
        return "it does not answer";
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return std::strerror(error ? error : errno);
    return {};
}

// Opens a connection to one address; returns the socket or -1 with why not.
// An address of a kind that cannot be asked here gives -2.
int Open(const BusAddress& address, long long deadline, std::string& why)
{
    if (address.Transport == "unix") {
        std::string path = address.Value("path");
        const std::string abstract = address.Value("abstract");
        sockaddr_un target {};
        target.sun_family = AF_UNIX;
        std::size_t length = 0;
        if (!path.empty() && path.size() < sizeof target.sun_path) {
            std::memcpy(target.sun_path, path.data(), path.size());
            length = path.size() + 1;
        } else if (!abstract.empty() && abstract.size() + 1 < sizeof target.sun_path) {
            std::memcpy(target.sun_path + 1, abstract.data(), abstract.size());
            length = abstract.size() + 1;
        } else
            return -2;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            why = std::strerror(errno);
            return -1;
        }
        why = Connect(fd, reinterpret_cast<const sockaddr*>(&target),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length), deadline);
        if (!why.empty()) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    if (address.Transport == "tcp") {
        addrinfo hints {};
        hints.ai_socktype = SOCK_STREAM;
        const std::string family = address.Value("family");
        hints.ai_family = family == "ipv4" ? AF_INET : family == "ipv6" ? AF_INET6 : AF_UNSPEC;
        addrinfo* found = nullptr;
        const std::string host = address.Value("host").empty() ? "localhost" : address.Value("host");
        if (::getaddrinfo(host.c_str(), address.Value("port").c_str(), &hints, &found) != 0 || !found) {
            why = "its host cannot be found";
            return -1;
        }
        int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
        if (fd >= 0) {
            why = Connect(fd, found->ai_addr, found->ai_addrlen, deadline);
            if (!why.empty()) {
                ::close(fd);
                fd = -1;
            }
        } else
            why = std::strerror(errno);
        ::freeaddrinfo(found);
        return fd;
    }
    return -2;
}

// The bus of this session when the environment names none: the one in the
// runtime folder, as the D-Bus library finds it.
std::string SessionAddress()
{
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return named;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    return "unix:path=" + path;
}

} // namespace

std::string WhyBusSilent(const std::string& given, int timeoutMs)
{
    const std::string list = given.empty() ? SessionAddress() : given;
    if (list.empty())
        return {}; // left to the library, which may start a bus of its own
    // Put in place by the program itself for a bus that did not answer.
    if (list == NoBusAddress)
        return "the session bus does not answer";
    const long long deadline = NowMs() + timeoutMs;
    std::string why = "no session bus at " + list;
    for (const BusAddress& address : ParseAddresses(list)) {
        std::string failed;
        const int fd = Open(address, deadline, failed);
        if (fd == -2)
            return {};
        if (fd < 0) {
            why = "no session bus: " + failed;
            continue;
        }
        Socket socket(fd);
        // Every connection begins with a NUL byte and an AUTH command; a bus
        // that works answers at once, whether it takes the offer or not.
        std::string uid;
        for (char c : std::to_string(::geteuid())) {
            static const char digits[] = "0123456789abcdef";
            uid += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uid += digits[static_cast<unsigned char>(c) & 0xF];
        }
        const std::string offer = std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
        std::size_t sent = 0;
        while (sent < offer.size()) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return "the session bus does not answer";
            const ssize_t wrote = ::send(fd, offer.data() + sent, offer.size() - sent, MSG_NOSIGNAL);
            if (wrote < 0 && errno != EINTR && errno != EAGAIN)
                return "the session bus does not answer";
            if (wrote > 0)
                sent += static_cast<std::size_t>(wrote);
        }
        for (;;) {
            if (!WaitFor(fd, POLLIN, deadline))
                return "the session bus does not answer";
            char reply[64];
            const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
            if (got > 0)
                return {};
            if (got == 0 || (errno != EINTR && errno != EAGAIN))
                return "the session bus closed the connection";
        }
    }
    return why;
}
