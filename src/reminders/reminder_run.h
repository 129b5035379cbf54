// The reminder run: goes through the table in order and shows every
// same-day, advance and belated reminder that is due today. It changes
// nothing and keeps nothing between runs. When an anniversary falls, and its
// number, is anniversary.h's to say.
#pragma once

#include "events/event_table.h"
#include "reminders/anniversary.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct ReminderSettings {
    bool SameDayOn = false;
    bool BeforeOn = false;
    bool AfterOn = false;
    std::int8_t BeforeDays = 0;
    std::int8_t AfterDays = 0;
};

// Shows one reminder text (Windows-1252 bytes) and returns once it was closed.
using ShowReminder = std::function<void(const std::string& text)>;

// The kinds of reminder. The run shows the first three; a caught-up
// reminder is the same-day reminder of a day on which no start showed it,
// shown on a later day as a belated one (a start with --once does that).
enum class ReminderKind { SameDay, Advance, Belated, CaughtUp };

// Shows one reminder of the event in that slot of the table, of that kind.
using ShowSlotReminder = std::function<void(ReminderKind kind, int slot, const std::string& text)>;

// Today as a day serial, from one reading of the clock.
std::int32_t ReadToday();

// A reminder run for one day: the day and the days of its windows are
// worked out once, from one reading of the clock, and every table tested
// through it is tested against that day. A run that passes midnight (a box
// left open, a long start-up) thus shows the old day's reminders throughout,
// never some of the new day's, and loses none.
class ReminderRun {
public:
    ReminderRun(const ReminderSettings& settings, std::int32_t today);
    // Shows the table's due reminders in table order, at most one an event.
    void Test(const EventTable& table, const ShowReminder& show) const;
    // The same, telling which event each reminder is of and its kind.
    void Test(const EventTable& table, const ShowSlotReminder& show) const;

private:
    ReminderSettings settings_;
    std::int32_t today_;
    // From the first day a belated reminder may reach to the last an advance
    // one may: at most 127 days each way, so an event has at most one
    // anniversary in it.
    AnniversaryDays days_;
};

// One run over the table, reading the clock once: the Test command.
void RunReminders(const EventTable& table, const ReminderSettings& settings, const ShowReminder& show);

// The texts of the three kinds, cut to 255 bytes: the message and the
// anniversary's number, "MESSAGE (N)", or the message alone when the event's
// year is not known; days is how far it lies ahead or behind. A caught-up
// reminder reads as a belated one.
std::string SameDayReminderText(const std::string& message, std::optional<int> number);
std::string AdvanceReminderText(int days, const std::string& message, std::optional<int> number);
std::string BelatedReminderText(int days, const std::string& message, std::optional<int> number);

// Whole years from date to today: today's year less the date's, one less
// when today's month and day come before the date's. The count is the true
// difference for every year a date can have, 65535 included, never cut to
// 16 bits.
int GetYear(TDateTime date);
