#include "reminders/reminder_run.h"

#include "host/text.h"
#include "host/translate.h"

#include <algorithm>

namespace {

// The reminder text from its pattern in the person's language: the message
// (%1), the anniversary's number (%2) and the days (%3), each piece cut where
// it is joined. A pattern that holds UTF-8 takes a Windows-1252 message as
// UTF-8 too, so that the whole text reads as one; the English patterns hold
// none, and their texts keep the message's bytes. An event whose year is not
// known has no number, and its patterns no %2.
std::string Counted(const char* pattern, const std::string& message, std::optional<int> number, int days = 0)
{
    const std::string converted = ReadsAsUtf8(pattern) && !ReadsAsUtf8(message) ? Win1252ToUtf8(message) : message;
    const std::string numberText = number ? std::to_string(*number) : std::string();
    const std::string daysText = std::to_string(days);
    std::string text;
    FillPieces(pattern, {converted, numberText, daysText}, [&text](std::string_view piece) { AppendCut(text, piece); });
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

std::string SameDayReminderText(const std::string& message, std::optional<int> number)
{
    if (!number)
        // TRANSLATORS: a reminder on the day itself of an event whose year is
        // not known: the event's message alone.
        return Counted(Tr("%1$s"), message, number);
    // TRANSLATORS: a reminder on the day itself: the event's message and the
    // anniversary's number.
    return Counted(Tr("%1$s (%2$d)"), message, number);
}

std::string AdvanceReminderText(int days, const std::string& message, std::optional<int> number)
{
    const auto count = static_cast<unsigned long>(days);
    if (!number)
        // TRANSLATORS: a reminder %3$d days before the anniversary of an event
        // whose year is not known: no number.
        return Counted(TrN("It is %3$d day(s) before %1$s", "It is %3$d day(s) before %1$s", count), message, number,
                       days);
    // TRANSLATORS: a reminder %3$d days before the anniversary: the event's
    // message and the anniversary's number. The English has one text for one
    // day and for more; a form used only for one day may leave out %3$d
    // ("Tomorrow: %1$s (%2$d)").
    return Counted(TrN("It is %3$d day(s) before %1$s (%2$d)", "It is %3$d day(s) before %1$s (%2$d)", count), message,
                   number, days);
}

std::string BelatedReminderText(int days, const std::string& message, std::optional<int> number)
{
    const auto count = static_cast<unsigned long>(days);
    if (!number)
        // TRANSLATORS: a reminder %3$d days after the anniversary of an event
        // whose year is not known: no number.
        return Counted(TrN("It is %3$d day(s) after %1$s", "It is %3$d day(s) after %1$s", count), message, number,
                       days);
    // TRANSLATORS: a reminder %3$d days after the anniversary, as above
    // ("Yesterday: %1$s (%2$d)").
    return Counted(TrN("It is %3$d day(s) after %1$s (%2$d)", "It is %3$d day(s) after %1$s (%2$d)", count), message,
                   number, days);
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
