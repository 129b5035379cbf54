/*
 * Starts an Xvfb child that picks its own display number and reports it through a pipe, from which
 * the constructor builds the name. The destructor ends the child and waits for it, so no zombie
 * stays behind. A separate function draws random high numbers until it finds one with neither
 * socket nor lock file.
 */
#include "support/virtual_display.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

VirtualDisplay::VirtualDisplay()
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return;
    server_ = ::fork();
    if (server_ == 0) {
        ::close(pipeEnds[0]);
        const std::string fd = std::to_string(pipeEnds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-ac",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The server writes its number once it listens; ten seconds at most.
    std::string number;
    pollfd wait {pipeEnds[0], POLLIN, 0};
    while (server_ > 0 && ::poll(&wait, 1, 10000) > 0) {
        char c;
        // When execlp fails the child exits, the pipe closes and read returns 0, so the name stays
        // empty.
        if (::read(pipeEnds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(pipeEnds[0]);
    if (!number.empty())
        name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    // After a failed pipe or fork server_ is -1, and kill(-1) would signal every process the user
    // may reach.
    if (server_ <= 0)
        return;
    ::kill(server_, SIGTERM);
    int status = 0;
    while (::waitpid(server_, &status, 0) < 0 && errno == EINTR) { }
}

std::string UnservedDisplayName()
{
    std::random_device seed;
    std::uniform_int_distribution<int> numbers(20000, 60000);
    for (;;) {
        const std::string number = std::to_string(numbers(seed));
        struct stat info { };
        if (::stat(("/tmp/.X11-unix/X" + number).c_str(), &info) != 0
            && ::stat(("/tmp/.X" + number + "-lock").c_str(), &info) != 0)
            return ":" + number;
    }
}
