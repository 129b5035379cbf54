/*
 * Keeps one sd-bus connection and makes blocking calls on it, all measured against one deadline.
 * Call goes through Connect first, which loads the library, opens the connection and drives its
 * handshake. A failed connection is closed and its reason kept for every later call, while a
 * failed single call leaves the connection in use.
 */
#include "notify/session_bus.h"

#include "host/translate.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

const char NoBusAddress[] = "disabled:";

namespace {

// sd-bus reports failures as negative errno values, so -13 is looked up as error 13.
std::string SdBusReason(int result) { return SystemMessage(result < 0 ? -result : result); }

// A reason on one line, its runs of spaces and line ends as one space.
std::string OneLine(const char* text)
{
    // Leading and trailing space is dropped: " a \n b " becomes "a b", and null gives an empty
    // string.
    std::string line;
    for (const char* c = text; c && *c; ++c) {
        const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
        if (!space)
            line += *c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

SessionBus::SessionBus(std::string address, Clock::time_point deadline)
    : address_(std::move(address)),
      deadline_(deadline)
{
}

SessionBus::~SessionBus()
{
    if (bus_)
        f_->sd_bus_close_unref(bus_);
}

std::uint64_t SessionBus::Left() const
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - Clock::now()).count();
    return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

// The stored reason is what stops Connect from trying again. bus_ is cleared after the release so
// that the destructor does not release it a second time.
std::string SessionBus::Fail(std::string why)
{
    why_ = std::move(why);
    if (bus_)
        f_->sd_bus_close_unref(bus_);
    bus_ = nullptr;
    return why_;
}

std::string SessionBus::Connect()
{
    if (connected_ || !why_.empty())
        return why_;
    std::string why;
    f_ = LoadSdBus(why);
    if (!f_)
        return Fail(Filled(Tr("no session bus: %s"), {why}));
    // Put in place by the window part for a bus that did not answer.
    const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The environment's value counts only when no address was given, as an explicit address takes
    // its place.
    if (address_ == NoBusAddress || (address_.empty() && named && named == std::string_view(NoBusAddress)))
        return Fail(Tr("the session bus does not answer"));
    int result = 0;
    if (address_.empty())
        result = f_->sd_bus_open_user(&bus_);
    else if ((result = f_->sd_bus_new(&bus_)) >= 0) {
        // The address and the client role must be set before the start; the role makes sd-bus
        // introduce itself to the bus daemon.
        if ((result = f_->sd_bus_set_address(bus_, address_.c_str())) >= 0
            && (result = f_->sd_bus_set_bus_client(bus_, 1)) >= 0)
            result = f_->sd_bus_start(bus_);
    }
    if (result < 0)
        return Fail(Filled(Tr("no session bus: %s"), {SdBusReason(result)}));
    // The connection is made without waiting; its handshake and the bus's
    // welcome are waited for here, up to the deadline.
    for (;;) {
        if ((result = f_->sd_bus_is_ready(bus_)) != 0)
            break;
        if ((result = f_->sd_bus_process(bus_, nullptr)) < 0)
            break;
        // A positive result means that something was processed and more may be ready, so the loop
        // waits only when there is nothing left to do.
        if (result > 0)
            continue;
        const std::uint64_t left = Left();
        if (left == 0)
            return Fail(Tr("the session bus does not answer"));
        if ((result = f_->sd_bus_wait(bus_, left)) < 0)
            break;
    }
    if (result < 0)
        return Fail(Filled(Tr("no session bus: %s"), {SdBusReason(result)}));
    connected_ = true;
    return {};
}

std::string SessionBus::Call(const char* service, const char* path, const char* interface, const char* member,
                             const Part& arguments, const Part& reply)
{
    if (std::string why = Connect(); !why.empty())
        return why;
    const std::uint64_t left = Left();
    // Zero must not go on to sd_bus_call, which would take it as its own default timeout.
    if (left == 0)
        return Tr("no answer in time");
    sd_bus_message* call = nullptr;
    int result = f_->sd_bus_message_new_method_call(bus_, &call, service, path, interface, member);
    if (result >= 0 && arguments)
        result = arguments(*f_, call);
    if (result < 0) {
        f_->sd_bus_message_unref(call);
        return Filled(Tr("the call cannot be made: %s"), {SdBusReason(result)});
    }
    sd_bus_error error {};
    sd_bus_message* answer = nullptr;
    result = f_->sd_bus_call(bus_, call, left, &error, &answer);
    f_->sd_bus_message_unref(call);
    std::string why;
    if (result < 0) {
        // The service's message comes first, then the error's name, then the text for the error
        // number.
        why = OneLine(error.message && *error.message ? error.message : error.name);
        if (why.empty())
            why = SdBusReason(result);
    } else if (reply && (result = reply(*f_, answer)) < 0)
        why = Filled(Tr("the reply makes no sense: %s"), {SdBusReason(result)});
    f_->sd_bus_error_free(&error);
    // The reply is released here, so a reply function has to copy whatever it wants to keep.
    f_->sd_bus_message_unref(answer);
    return why;
}

std::string WhyBusSilent(const std::string& address, std::chrono::milliseconds within)
{
    if (address.empty() && !std::getenv("DBUS_SESSION_BUS_ADDRESS") && !std::getenv("XDG_RUNTIME_DIR"))
        return {};
    // This connection serves only as a test and is closed on return.
    SessionBus bus(address, SessionBus::Clock::now() + within);
    return bus.Connect();
}
