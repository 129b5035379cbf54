// The host's local clock, read through one seam so that tests can fix it.
#pragma once

#include <functional>

struct ClockReading {
    int Year = 0, Month = 0, Day = 0;
    int Hours = 0, Minutes = 0, Seconds = 0, Hundredths = 0;
};

ClockReading ReadLocalClock();

// Replaces the clock source; an empty function restores the host's clock.
// Returns the source that was in use.
using ClockSource = std::function<ClockReading()>;
ClockSource SetClockSource(ClockSource source);
