// The guard through which Qt calls every handler of the program: a Failure
// that leaves the handler ends it and is shown in the failure box; the
// program goes on. No exception ever crosses a Qt frame.
#pragma once

#include "toolkit/prompts.h"

#include <QObject>
#include <functional>

class Guard {
public:
    explicit Guard(Prompts& prompts) : prompts_(prompts) {}
    // Returns whether the handler ran to its end.
    bool Run(const std::function<void()>& handler);
    Prompts& Boxes() { return prompts_; }
private:
    Prompts& prompts_;
};

// Connects a signal to a handler that runs inside the guard.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QObject* context, Guard& guard,
                                       Handler handler)
{
    return QObject::connect(sender, signal, context,
                            [&guard, handler](auto&&...) { guard.Run(handler); });
}
