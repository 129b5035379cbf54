#include "reminders/reminder_run.h"

#include "host/text.h"

#include <algorithm>

namespace {

std::string Counted(const std::string& head, const std::string& message, int number)
{
    std::string text;
    AppendCut(text, head);
    AppendCut(text, message);
    AppendCut(text, " (");
    AppendCut(text, std::to_string(number));
    AppendCut(text, ")");
    return text;
}

// How far a window reaches: none when its kind is off or its count is not
// above 0.
int Reach(bool on, std::int8_t days) { return on ? std::max<int>(days, 0) : 0; }

} // namespace

std::int32_t ReadToday() { return WholeDays(ClockToday()); }

ReminderRun::ReminderRun(const ReminderSettings& settings, std::int32_t today)
    : settings_(settings),
      today_(today),
      days_(today - Reach(settings.AfterOn, settings.AfterDays), today + Reach(settings.BeforeOn, settings.BeforeDays))
{
}

// Most events are due for no kind, so the work per event is one taking
// apart of its date and one look-up among the window's days; the message is
// copied only for a reminder that is shown. The windows reach across the
// turn of the year: the days looked up are the calendar's days around
// today, whichever year they lie in, and each anniversary found carries its
// own number.
void ReminderRun::Test(const EventTable& table, const ShowReminder& show) const
{
    Test(table, [&show](ReminderKind, int, const std::string& text) { show(text); });
}

void ReminderRun::Test(const EventTable& table, const ShowSlotReminder& show) const
{
    // A loop of its own rather than EventTable::ForEachEvent: the compiler
    // keeps this long body out of line there, a call for each event of the
    // start-up's hot path.
    const int count = table.NumEvents;
    for (int i = 1; i <= count; ++i) {
        if (!table.Holds(i))
            continue;
        const TEvent& event = table[i];
        const AnniversaryDays::Found found = days_.Of(DateToParts(event.Date()));
        if (found.Count == 0)
            continue;
        const Anniversary& anniversary = found.At[0];
        const std::int32_t days = anniversary.Day - today_;
        if (days == 0) {
            if (settings_.SameDayOn)
                show(ReminderKind::SameDay, i, SameDayReminderText(event.Message(), anniversary.Number));
        } else if (days > 0) {
            if (settings_.BeforeOn && days <= settings_.BeforeDays)
                show(ReminderKind::Advance, i, AdvanceReminderText(days, event.Message(), anniversary.Number));
        } else if (settings_.AfterOn && -days <= settings_.AfterDays) {
            show(ReminderKind::Belated, i, BelatedReminderText(-days, event.Message(), anniversary.Number));
        }
    }
}

void RunReminders(const EventTable& table, const ReminderSettings& settings, const ShowReminder& show)
{
    ReminderRun(settings, ReadToday()).Test(table, show);
}

std::string SameDayReminderText(const std::string& message, int number) { return Counted("", message, number); }

std::string AdvanceReminderText(int days, const std::string& message, int number)
{
    return Counted("It is " + std::to_string(days) + " day(s) before ", message, number);
}

std::string BelatedReminderText(int days, const std::string& message, int number)
{
    return Counted("It is " + std::to_string(days) + " day(s) after ", message, number);
}

int GetYear(TDateTime date)
{
    DateParts today = DateToParts(ClockToday());
    DateParts event = AnniversaryMonthDay(DateToParts(date), today.Year);
    int years = today.Year - event.Year;
    if (today.Month < event.Month || (today.Month == event.Month && today.Day < event.Day))
        --years;
    return years;
}
