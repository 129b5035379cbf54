// The program's command line. Options are words taken out of it wherever
// they stand; of the words that remain the first is the argument that
// chooses what the program does ("test", "hide", a command of the
// terminal), and the ones after it belong to that argument.
#pragma once

#include "host/text_out.h"

#include <string>
#include <vector>

struct CommandLine {
    // The first word that is no option, or empty.
    std::string Argument;
    // The words after Argument that are no options, in order.
    std::vector<std::string> More;

    // Options, each set by its own word (the table in command_line.cpp):
    bool Notify = false; // --notify: reminders go to the desktop's notification service
    bool Once = false;   // --once: each reminder once a day, missed same-day ones caught up

    // The first word that begins with "-" and is no word of the program's
    // (an option, --help, --version, or --days and its count), or empty.
    std::string Unknown;

    // The arguments as the program was given them, for handing on to the
    // window part unchanged.
    std::vector<std::string> Given;
};

// Words are split as the first word always was: the arguments are joined
// with blanks, characters with codes 0 to 32 end a word and are skipped
// before one, and quotation marks have no special meaning. "--days=N" is
// taken as "--days N".
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The first line of the program's help: how it is used.
extern const char* const UsageLine; // in English; Tr() translates it

// A word the program does not know: "dayspur: unknown option WORD." and the
// usage line on err. Returns the exit status of a misuse, 2.
int ReportUnknownOption(const CommandLine& command, TextOut& err);

// The word is one of the options.
bool IsOptionWord(const std::string& word);
