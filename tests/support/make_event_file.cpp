// Writes an event file for the shell scripts of the tests and benchmarks:
//   make_event_file <file> [<message> <year-month-day>]...
// Each pair becomes one record, in the order given; the message's bytes are
// taken as they stand (Windows-1252 for anything beyond ASCII). No pairs
// give an empty event file.
#include "support/event_files.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

bool ReadDay(const std::string& text, TDateTime& date)
{
    int year = 0, month = 0, day = 0;
    char dash1 = 0, dash2 = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%n", &year, &dash1, &month, &dash2, &day, &used) != 5 || dash1 != '-'
        || dash2 != '-' || used != static_cast<int>(text.size()))
        return false;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const std::chrono::year_month_day ymd {std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month))
                                           / std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok())
        return false;
    date = SerialOfDay(year, month, day);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: make_event_file <file> [<message> <year-month-day>]...\n");
        return 2;
    }
    std::vector<EventEntry> events;
    for (int i = 2; i < argc; i += 2) {
        EventEntry event {argv[i], 0};
        if (event.Message.size() > 255) {
            std::fprintf(stderr, "make_event_file: message %d is longer than 255 bytes\n", i / 2);
            return 2;
        }
        if (!ReadDay(argv[i + 1], event.Date)) {
            std::fprintf(stderr, "make_event_file: '%s' is no date of the form 1990-03-10\n", argv[i + 1]);
            return 2;
        }
        events.push_back(event);
    }
    try {
        MakeEventFile(argv[1], events);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_event_file: %s\n", e.what());
        return 1;
    }
    return 0;
}
