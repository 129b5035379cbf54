// The reminder run: goes through the table in order and shows every
// same-day, advance and belated reminder that is due today. It changes
// nothing and keeps nothing between runs.
#pragma once

#include "events/event_table.h"

#include <cstdint>
#include <functional>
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

void RunReminders(const EventTable& table, const ReminderSettings& settings, const ShowReminder& show);

// Whole years from date to today: today's year less the date's, one less
// when today's month and day come before the date's. The count is the true
// difference for every year a date can have, 65535 included, never cut to
// 16 bits.
int GetYear(TDateTime date);
