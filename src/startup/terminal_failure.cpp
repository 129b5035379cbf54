/*
 * Builds the whole line first, then writes and flushes it at once; an empty path leaves out the
 * prefix.
 */
#include "startup/terminal_failure.h"

#include "host/text.h"

#include <ostream>

void ReportTerminalFailure(std::ostream& err, const std::string& path, const std::string& message)
{
    std::string line = "dayspur: ";
    if (!path.empty())
        line += Utf8ToTerminalText(path) + ": ";
    line += Utf8ToTerminalText(message) + ".\n";
    err << line << std::flush;
}
