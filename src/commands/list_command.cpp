/*
 * Prints the coming events for a span of days and turns the outcome into an exit status. The words
 * are checked first, so a misuse ends the command before any settings are read. Then the settings
 * give the sources, the sources and today's date give the list, and its failures are reported
 * ahead of its lines. A failing source does not stop the lines that were found from being printed.
 */
#include "commands/list_command.h"

#include "calendar/calendar.h"
#include "host/failure.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"
#include "startup/startup_work.h"
#include "startup/upcoming_list.h"

#include <algorithm>
#include <string>

namespace {

const char* const ListUsage = TrMark("Usage: dayspur list [--days N]\n");

// The count of days: 1 to 366 in plain decimal digits, else none.
int DaysOf(const std::string& text)
{
    // The length limit keeps std::stoi within range and the digit test keeps it from throwing.
    // Signs and blanks are refused, "007" counts as 7, and "367" passes here but fails the range
    // test below.
    if (text.empty() || text.size() > 3
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int days = std::stoi(text);
    return days >= 1 && days <= MaxUpcomingDays ? days : 0;
}

int Misuse(TextOut& err, const std::string& message)
{
    err << "dayspur: " << message << "\n" << Tr(ListUsage);
    err.Flush();
    return 2;
}

} // namespace

int RunUpcomingList(const std::vector<std::string>& words, const std::string& settingsPath, TextOut& out, TextOut& err)
{
    int days = 30;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--days") {
            // Takes the count along with its option, so the loop does not see it as a stray
            // argument. A missing count becomes 0 and is a misuse like a bad one; when the option
            // is repeated, the last count holds.
            days = i + 1 < words.size() ? DaysOf(words[++i]) : 0;
            if (days == 0)
                return Misuse(err, Tr("--days takes a number from 1 to 366."));
        } else {
            return Misuse(err, Filled(Tr("list takes no argument \"%s\"."), {Utf8ToTerminalText(words[i])}));
        }
    }

    bool failed = false;
    // Flushing out first keeps earlier output ahead of the error line when both go to the same
    // terminal.
    auto report = [&](const std::string& path, const std::string& message) {
        failed = true;
        out.Flush();
        ReportTerminalFailure(err, path, MessageToUtf8(message));
    };
    ProgramState state;
    std::vector<UpcomingSource> sources;
    // When this returns false the sources stay empty and the run still goes on to the end.
    if (ReadSettingsForStart(state, settingsPath, report))
        sources = UpcomingSources(state.Settings);
    std::int32_t today = 0;
    try {
        today = ReadToday();
    } catch (const Failure& failure) {
        report("", failure.Message());
        return 1;
    }
    const UpcomingList list = ListUpcoming(sources, today, days);
    // Failures in the order the files were read, before the lines: the
    // lines are only known once every file is read.
    for (const UpcomingFailure& failure : list.Failures)
        report(failure.Path, failure.Message);
    for (const UpcomingLine& line : list.Lines) {
        out << UpcomingDate(line.Day) << ' ' << MessageToTerminalText(line.Message);
        // An event whose year is not known has no number.
        if (line.Number)
            out << " (" << *line.Number << ")";
        out << "\n";
    }
    out.Flush();
    // Tested after the flush, so output that could not be written also gives status 1.
    if (!out)
        failed = true;
    return failed ? 1 : 0;
}
