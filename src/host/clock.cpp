/*
 * Gives the local date and time from an installed source or, when there is none, from the system's
 * real-time clock. System readings pass through one shared conversion that remembers a stretch of
 * seconds within a minute, so that most calls inside it need no time zone lookup, only an
 * addition.
 */
#include "host/clock.h"

#include <utility>

namespace {

ClockReading FromLocal(const tm& local)
{
    ClockReading reading;
    reading.Year = local.tm_year + 1900;
    reading.Month = local.tm_mon + 1;
    reading.Day = local.tm_mday;
    reading.Hours = local.tm_hour;
    reading.Minutes = local.tm_min;
    reading.Seconds = local.tm_sec;
    return reading;
}

bool SameMinute(const tm& a, const tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour
           && a.tm_min == b.tm_min && a.tm_gmtoff == b.tm_gmtoff && a.tm_isdst == b.tm_isdst;
}

// constinit has it ready before any code runs, so a reading during the start of other statics can
// use it.
constinit LocalTimeConversion HostConversion;

ClockReading ReadHostClock()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return HostConversion.Convert(now);
}

ClockSource& CurrentSource()
{
    static ClockSource source;
    return source;
}

} // namespace

ClockReading LocalTimeConversion::Convert(const timespec& instant)
{
    const std::time_t second = instant.tv_sec;
    // The remembered range is half open; a clock set back before from_ is converted anew.
    if (second < from_ || second >= until_) {
        tm local {};
        ::localtime_r(&second, &local);
        from_ = second;
        until_ = second + 1;
        atFrom_ = FromLocal(local);
        // The last second of the same minute: when it reads as that, with
        // the same offset, every second between reads as the seconds count.
        if (local.tm_sec < 59) {
            // Read at second 20, last is 39 seconds on and until_ becomes second + 40. If the
            // check fails, the range stays one second long.
            const std::time_t last = second + (59 - local.tm_sec);
            tm end {};
            if (::localtime_r(&last, &end) && end.tm_sec == 59 && SameMinute(local, end))
                until_ = last + 1;
        }
    }
    ClockReading reading = atFrom_;
    reading.Seconds += static_cast<int>(second - from_);
    // A leap second reads as the last second of its minute.
    if (reading.Seconds > 59)
        reading.Seconds = 59;
    // Cut, not rounded, so 999,999,999 ns gives 99 and never 100.
    reading.Hundredths = static_cast<int>(instant.tv_nsec / 10'000'000);
    return reading;
}

ClockReading ReadLocalClock()
{
    const ClockSource& source = CurrentSource();
    return source ? source() : ReadHostClock();
}

ClockSource SetClockSource(ClockSource source)
{
    // The old source is handed back so that the caller can restore it; an empty one returns to the
    // system clock.
    ClockSource previous = std::move(CurrentSource());
    CurrentSource() = std::move(source);
    return previous;
}
