// Whether the session bus answers at all, asked with a bound. A bus that
// accepts a connection and then says nothing (a stopped daemon, a socket
// nobody reads, a full queue of connections) would hold up every program
// that waits for it, and the D-Bus libraries wait long; the program asks
// here first, within a short time, and where no answer comes it goes on as
// if there were no bus.
#pragma once

#include <string>

// The time the question may take in all.
constexpr int SessionBusAnswerMs = 2000;

// Asks the bus at address (a D-Bus address list; empty for the session bus
// that the environment names) to begin the handshake every connection
// begins with, and waits for its first word. Returns an empty text when the
// bus answered, or when the address is one of a kind that cannot be asked
// this way (it is then left to the D-Bus library); otherwise why not, in a
// few words for a person.
std::string WhyBusSilent(const std::string& address = {}, int timeoutMs = SessionBusAnswerMs);

// The address to give the D-Bus library in place of a bus that does not
// answer, so that it fails at once wherever anything asks for the bus.
extern const char NoBusAddress[];
