// The session bus, spoken through sd-bus with one deadline for everything
// done over a connection. A bus that accepts a connection and then says
// nothing (a stopped daemon, a socket nobody reads, a full queue of
// connections) would otherwise hold up every program that waits for it; here
// the connection and every call end at the deadline, and whatever was not
// done by then fails with a reason.
#pragma once

#include "notify/sd_bus_library.h"

#include <chrono>
#include <functional>
#include <string>

// The time the window part gives the bus to answer before it starts Qt.
constexpr std::chrono::milliseconds SessionBusAnswer = std::chrono::seconds(2);

class SessionBus {
public:
    using Clock = std::chrono::steady_clock;
    // What a call appends to its message, or reads from the reply: an sd-bus
    // return value, negative for a failure.
    using Part = std::function<int(const SdBus& bus, sd_bus_message* message)>;

    // address is a D-Bus address list, empty for the session bus that the
    // environment names. Nothing is opened yet.
    SessionBus(std::string address, Clock::time_point deadline);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Connects at the first call and waits for the bus's welcome. Empty once
    // connected, otherwise why not, in a few words for a person; a
    // connection that failed is not tried again.
    std::string Connect();

    // Calls member of interface on the object at path of service, with the
    // time left until the deadline. Empty when the reply came and was read.
    std::string Call(const char* service, const char* path, const char* interface, const char* member,
                     const Part& arguments, const Part& reply = {});

private:
    // The microseconds left until the deadline, at least 1 while any are.
    std::uint64_t Left() const;
    std::string Fail(std::string why);

    std::string address_;
    Clock::time_point deadline_;
    const SdBus* f_ = nullptr;
    sd_bus* bus_ = nullptr;
    bool connected_ = false;
    std::string why_;
};

// Whether the bus at address (empty: the session bus that the environment
// names) welcomes a connection within the time. Empty when it does, or when
// the environment names no bus at all (left to the library that asks next);
// otherwise why not.
std::string WhyBusSilent(const std::string& address = {}, std::chrono::milliseconds within = SessionBusAnswer);

// The address to give another D-Bus library in place of a bus that does not
// answer, so that it fails at once wherever anything asks for the bus.
extern const char NoBusAddress[];
