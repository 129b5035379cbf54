#include "reminders/reminder_run.h"

#include "host/text.h"

#include <limits>

namespace {

// A 29 February event has its anniversary on 28 February in a year without
// that day; every test of the run and the year count see it that way. The
// parts are the event date's, from DateToParts.
DateParts AnniversaryParts(DateParts parts, int year)
{
    if (parts.Month == 2 && parts.Day == 29 && !IsLeapYear(year))
        parts.Day = 28;
    return parts;
}

// The day of the event's anniversary in a year. Beyond the calendar's years
// there is none: the day given then lies outside every window.
std::int32_t AnniversaryDay(DateParts parts, int year)
{
    if (year < 1)
        return std::numeric_limits<std::int32_t>::min();
    if (year > 9999)
        return std::numeric_limits<std::int32_t>::max();
    parts = AnniversaryParts(parts, year);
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

int GetYear(TDateTime date)
{
    DateParts today = DateToParts(ClockToday());
    DateParts event = AnniversaryParts(DateToParts(date), today.Year);
    int years = today.Year - event.Year;
    if (today.Month < event.Month || (today.Month == event.Month && today.Day < event.Day))
        --years;
    return years;
}

// The run looks at every event for every kind that is on, and most events
// are due for none, so the work per event is kept to the calendar sums and
// the clock readings: the message is copied only for a reminder that is
// shown, and the event's date is taken apart once.
void RunReminders(const EventTable& table, const ReminderSettings& settings, const ShowReminder& show)
{
    DateParts today = DateToParts(ClockNow());
    int count = table.NumEvents;
    for (int i = 1; i <= count; ++i) {
        if (!table.Holds(i))
            continue;
        const TEvent& event = table[i];
        TDateTime date = event.Date();
        DateParts parts = DateToParts(date);
        if (parts.Year == 0)
            continue; // a date that stands for no day has no anniversary
        DateParts thisYear = AnniversaryParts(parts, today.Year);

        if (settings.SameDayOn && thisYear.Day == today.Day && thisYear.Month == today.Month)
            show(Counted("", event.Message(), GetYear(date)));

        // The advance test looks at the nearest anniversary ahead and the
        // belated test at the nearest one behind, so a window reaches across
        // the turn of the year: after this year's anniversary the next one
        // ahead is next year's, before it the last one behind is last year's.
        // Both windows are narrower than half a year, so only the nearest can
        // be in one, and GetYear gives that anniversary's count.
        const std::int32_t anniversary = AnniversaryDay(parts, today.Year);
        if (settings.BeforeOn) {
            std::int32_t now = WholeDays(ClockNow());
            std::int32_t ahead = anniversary > now ? anniversary : AnniversaryDay(parts, today.Year + 1);
            if (ahead > now) {
                std::int64_t days = static_cast<std::int64_t>(ahead) - now;
                if (days <= settings.BeforeDays)
                    show(Counted("It is " + std::to_string(days) + " day(s) before ", event.Message(),
                                 GetYear(date) + 1));
            }
        }
        if (settings.AfterOn) {
            std::int32_t now = WholeDays(ClockNow());
            std::int32_t behind = anniversary < now ? anniversary : AnniversaryDay(parts, today.Year - 1);
            if (behind < now) {
                std::int64_t days = static_cast<std::int64_t>(now) - behind;
                if (days <= settings.AfterDays)
                    show(Counted("It is " + std::to_string(days) + " day(s) after ", event.Message(),
                                 GetYear(date)));
            }
        }
    }
}
