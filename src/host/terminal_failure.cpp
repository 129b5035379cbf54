/*
 * Builds the whole line in one string first, so that it reaches err in a single piece.
 */
#include "host/terminal_failure.h"

#include "host/text.h"

void ReportTerminalFailure(TextOut& err, const std::string& path, const std::string& message)
{
    std::string line = "dayspur: ";
    if (!path.empty())
        line += Utf8ToTerminalText(path) + ": ";
    line += Utf8ToTerminalText(message) + ".\n";
    err << line;
    err.Flush();
}
