// The host's local clock, read through one seam so that tests can fix it.
#pragma once

#include <ctime>
#include <functional>

struct ClockReading {
    int Year = 0, Month = 0, Day = 0;
    int Hours = 0, Minutes = 0, Seconds = 0, Hundredths = 0;
};

// Every call reads the clock anew.
ClockReading ReadLocalClock();

// Replaces the clock source; an empty function restores the host's clock.
// Returns the source that was in use.
using ClockSource = std::function<ClockReading()>;
ClockSource SetClockSource(ClockSource source);

// Turns instants of the host's clock into local date and time. The C
// library's conversion is costly beside reading the clock, and a reminder
// run reads the clock for every event, so a conversion is kept for the rest
// of its local minute: while the offset from UTC stays the same, the seconds
// alone move on. Both ends of that minute are converted to make sure that no
// change of offset (summer time, a new zone rule) falls inside it; a reading
// outside the kept span is converted anew.
class LocalTimeConversion {
public:
    ClockReading Convert(const timespec& instant);

private:
    // The kept conversion holds for the seconds from_ to until_ - 1.
    std::time_t from_ = 0, until_ = 0;
    ClockReading atFrom_;
};
