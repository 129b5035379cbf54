// One window for each settings file. A window start takes the lock beside
// its settings file; where another window holds it, the start hands over to
// that window (the installed program reaches it on the session bus) and
// ends, or, where it cannot be reached, says that Dayspur is already running
// and ends with status 1. The installed program's window owns the
// application's name on the bus for as long as it lives.
#pragma once

#include "dbus/application_service.h"
#include "places/window_lock.h"

#include <memory>
#include <optional>
#include <string>

class Prompts;
class TForm1;

class OneWindow {
public:
    // onBus: whether this window owns the application's name (the installed
    // program's person's settings); busAddress: a bus other than the
    // environment's session bus.
    OneWindow(std::string settingsPath, bool onBus, std::string busAddress = {});
    ~OneWindow();

    // Before the start-up work. Returns the exit status when another window
    // has the settings file (0 when it took the start over: it comes to the
    // front, or opens file when one is given), or nothing when this start
    // is the window.
    std::optional<int> Claim(const std::string& file, Prompts& prompts);

    // Once the window is shown, what the desktop or a later start asks for
    // reaches it.
    void Serve(TForm1& form);

private:
    std::string settingsPath_;
    bool onBus_;
    std::string busAddress_;
    std::unique_ptr<WindowLock> lock_;
    std::unique_ptr<ApplicationService> service_;
};

// The event file that the first word of the command line names: the word,
// when it is no command word ("test", "hide") and names a file that exists,
// as an absolute path; otherwise empty (any other word is ignored).
std::string GivenEventFile(const std::string& argument);

// The text of the box that a start shows when it cannot reach the window.
extern const char* const AlreadyRunning;
