// What is coming: every anniversary from today through the next days, of
// the events that the start-up tests (each listed file; a file named twice
// is read once), in date order. "dayspur
// list" prints it in the terminal; the window's Upcoming page shows it.
// When an anniversary falls, and its number, is anniversary.h's to say.
#pragma once

#include "host/text_out.h"

#include "events/event_table.h"
#include "settings/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where events come from: the file at Path, read when the list is made, or
// a table in memory that stands for that file (Path empty for a list never
// saved).
struct UpcomingSource {
    std::string Path;
    const EventTable* Table = nullptr;
};

struct UpcomingLine {
    std::int32_t Day = 0;      // the day serial the anniversary falls on
    std::optional<int> Number; // the anniversary's number, as its same-day reminder shows it
    std::string Message;       // as stored (Windows-1252 bytes)
    int Source = 0;            // the index of its source
    int Slot = 0;              // the event's slot in its table
};

struct UpcomingFailure {
    int Source = 0;
    std::string Path;
    std::string Message; // the system's message
};

struct UpcomingList {
    // By day, then by source, then by slot.
    std::vector<UpcomingLine> Lines;
    // The files that could not be read, in source order.
    std::vector<UpcomingFailure> Failures;
};

constexpr int MaxUpcomingDays = 366;

// The sources of what is reminded for these settings: the listed files in
// list order, the current event file only where it is listed, since only
// listed files are tested at a start. Given current, the table in memory
// stands for the current file at its place. A file named twice, by the same
// path or another that leads to it, is taken once.
std::vector<UpcomingSource> UpcomingSources(const Settings& settings, const EventTable* current = nullptr);

// Whether the current event file is on Files to Test, by any name that
// leads to it; never for a list not yet saved.
bool CurrentFileListed(const Settings& settings);

// The anniversaries on the days today to today + days - 1 (days 1 to 366)
// of every event of the sources.
UpcomingList ListUpcoming(const std::vector<UpcomingSource>& sources, std::int32_t today, int days);

// "YYYY-MM-DD": the day's date as the list writes it.
std::string UpcomingDate(std::int32_t day);
