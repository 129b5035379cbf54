// The one way a failure reaches a terminal, as command-line programs write
// it: "dayspur: PATH: Message." for a failure that belongs to a file,
// "dayspur: Message." for any other.
#pragma once

#include "host/text_out.h"

#include <string>

// path is the file system's bytes (empty for none) and message UTF-8 text;
// both are written by the terminal text rule, so neither can drive the
// terminal. The full stop is added here. The line is flushed at once.
void ReportTerminalFailure(TextOut& err, const std::string& path, const std::string& message);
