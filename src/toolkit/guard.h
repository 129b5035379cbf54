// The guard through which Qt calls every handler of the program: a Failure
// that leaves the handler ends it and is shown in the failure box; the
// program goes on. No exception ever crosses a Qt frame.
#pragma once

#include "toolkit/prompts.h"

#include <functional>
#include <string>

class Guard {
public:
    explicit Guard(Prompts& prompts) : prompts_(prompts) { }
    // Returns whether the handler ran to its end.
    bool Run(const std::function<void()>& handler);
    // Shows a failure found without a throw (a check that refuses, a step
    // that reports and goes on) just as Run shows one that left a handler.
    void Report(const std::string& message);

private:
    Prompts& prompts_;
};
