#include "host/clock.h"

#include <ctime>

namespace {

ClockReading ReadHostClock()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    ::localtime_r(&now.tv_sec, &local);
    ClockReading reading;
    reading.Year = local.tm_year + 1900;
    reading.Month = local.tm_mon + 1;
    reading.Day = local.tm_mday;
    reading.Hours = local.tm_hour;
    reading.Minutes = local.tm_min;
    // A leap second reads as the last second of its minute.
    reading.Seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    reading.Hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return reading;
}

ClockSource& CurrentSource()
{
    static ClockSource source;
    return source;
}

} // namespace

ClockReading ReadLocalClock()
{
    const ClockSource& source = CurrentSource();
    return source ? source() : ReadHostClock();
}

ClockSource SetClockSource(ClockSource source)
{
    ClockSource previous = std::move(CurrentSource());
    CurrentSource() = std::move(source);
    return previous;
}
