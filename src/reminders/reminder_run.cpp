#include "reminders/reminder_run.h"

#include "host/text.h"

#include <limits>

namespace {

// A 29 February event has its anniversary on 28 February in a year without
// that day; every test of the run and the year count see it that way.
DateParts AnniversaryParts(TDateTime date, int year)
{
    DateParts parts = DateToParts(date);
    if (parts.Month == 2 && parts.Day == 29 && !IsLeapYear(year))
        parts.Day = 28;
    return parts;
}

// The day of the event's anniversary in a year. Beyond the calendar's years
// there is none: the day given then lies outside every window.
std::int32_t AnniversaryDay(TDateTime date, int year)
{
    if (year < 1)
        return std::numeric_limits<std::int32_t>::min();
    if (year > 9999)
        return std::numeric_limits<std::int32_t>::max();
    DateParts parts = AnniversaryParts(date, year);
    return WholeDays(DateFromParts(static_cast<std::uint16_t>(year), parts.Month, parts.Day));
}

std::string Counted(const std::string& head, const std::string& message, int years)
{
    std::string text;
    AppendCut(text, head);
    AppendCut(text, message);
    AppendCut(text, " (");
    AppendCut(text, std::to_string(years));
    AppendCut(text, ")");
    return text;
}

} // namespace

std::int16_t GetYear(TDateTime date)
{
    DateParts today = DateToParts(ClockToday());
    DateParts event = AnniversaryParts(date, today.Year);
    int years = today.Year - event.Year;
    if (today.Month < event.Month || (today.Month == event.Month && today.Day < event.Day))
        --years;
    return static_cast<std::int16_t>(years);
}

void RunReminders(const EventTable& table, const ReminderSettings& settings, const ShowReminder& show)
{
    DateParts today = DateToParts(ClockNow());
    int count = table.NumEvents;
    for (int i = 1; i <= count; ++i) {
        if (!table.Holds(i))
            continue;
        const TEvent& event = table[i];
        TDateTime date = event.Date();
        DateParts parts = AnniversaryParts(date, today.Year);
        if (parts.Year == 0)
            continue; // a date that stands for no day has no anniversary
        std::string message = event.Message();

        if (settings.SameDayOn && parts.Day == today.Day && parts.Month == today.Month)
            show(Counted("", message, GetYear(date)));

        // The advance test looks at the nearest anniversary ahead and the
        // belated test at the nearest one behind, so a window reaches across
        // the turn of the year: after this year's anniversary the next one
        // ahead is next year's, before it the last one behind is last year's.
        // Both windows are narrower than half a year, so only the nearest can
        // be in one, and GetYear gives that anniversary's count.
        if (settings.BeforeOn) {
            std::int32_t now = WholeDays(ClockNow());
            std::int32_t anniversary = AnniversaryDay(date, today.Year);
            if (anniversary <= now)
                anniversary = AnniversaryDay(date, today.Year + 1);
            if (anniversary > now) {
                std::int64_t ahead = static_cast<std::int64_t>(anniversary) - now;
                if (ahead <= settings.BeforeDays)
                    show(Counted("It is " + std::to_string(ahead) + " day(s) before ", message, GetYear(date) + 1));
            }
        }
        if (settings.AfterOn) {
            std::int32_t now = WholeDays(ClockNow());
            std::int32_t anniversary = AnniversaryDay(date, today.Year);
            if (anniversary >= now)
                anniversary = AnniversaryDay(date, today.Year - 1);
            if (anniversary < now) {
                std::int64_t behind = static_cast<std::int64_t>(now) - anniversary;
                if (behind <= settings.AfterDays)
                    show(Counted("It is " + std::to_string(behind) + " day(s) after ", message, GetYear(date)));
            }
        }
    }
}
