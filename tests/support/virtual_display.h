// X displays for tests of the real program: a real one that answers, and the
// name of one that nobody serves.
#pragma once

#include <string>
#include <sys/types.h>

// An Xvfb server on a free display number, for the life of the object; any
// local client may connect. Name() is empty when Xvfb did not come up.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }

private:
    pid_t server_ = -1;
    std::string name_;
};

// A display name ":N" that no server holds: neither its socket nor its lock
// file exists, and servers started by the tests take the lowest free numbers.
std::string UnservedDisplayName();
