/*
 * Runs ReadCommandLine over two tables of arguments and checks what it returns. The first table
 * follows the words: arguments are split at blanks and control characters, the options --notify
 * and --once are taken out wherever they stand, the first word left becomes Argument and the
 * others More. The second looks only at Unknown, which names the first word with a leading dash
 * that the program does not know.
 */
#include "commands/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CommandLineTest, OptionsComeOutAndTheFirstWordLeftCounts)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        std::string argument;
        std::vector<std::string> more;
        bool notify;
        bool once;
    };
    // A joined count is split in two: "--days=7" gives "--days" and "7" in More, and "--days="
    // adds no empty word. Unlike --notify and --once, --days stays among the words.
    const Case cases[] = {
        {"nothing", {}, "", {}, false, false},
        {"one word", {"test"}, "test", {}, false, false},
        {"two words in one argument", {"test hide"}, "test", {"hide"}, false, false},
        {"blanks and control characters split and lead",
         {" \t\x01test\x1f"
          "hide"},
         "test",
         {"hide"},
         false,
         false},
        {"options anywhere", {"--notify", "test", "--once"}, "test", {}, true, true},
        {"an option inside an argument", {"test --notify"}, "test", {}, true, false},
        {"an option twice", {"--notify", "--notify", "hide"}, "hide", {}, true, false},
        {"options only", {"--once"}, "", {}, false, true},
        {"case matters for options", {"--NOTIFY", "test"}, "--NOTIFY", {"test"}, false, false},
        {"--days=N is --days N", {"list", "--days=7"}, "list", {"--days", "7"}, false, false},
        {"--days= alone is --days", {"list", "--days="}, "list", {"--days"}, false, false},
        {"an option joined to a word is a word", {"test--notify"}, "test--notify", {}, false, false},
        {"quotation marks are characters", {"\"test\"", "a"}, "\"test\"", {"a"}, false, false},
        {"the words after the first", {"export", "my file.csv"}, "export", {"my", "file.csv"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program's name takes the first place, as in main, and must not turn up in any
        // result.
        std::vector<const char*> argv = {"dayspur"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine command = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(command.Argument, c.argument);
        EXPECT_EQ(command.More, c.more);
        EXPECT_EQ(command.Notify, c.notify);
        EXPECT_EQ(command.Once, c.once);
        // Given keeps the arguments unsplit and with their options: "test --notify" stays one
        // entry, though Argument is "test" and Notify is set.
        EXPECT_EQ(command.Given, std::vector<std::string>(c.arguments.begin(), c.arguments.end()));
    }
}

TEST(CommandLineTest, AWordBeginningWithADashThatIsNoWordOfTheProgramsIsUnknown)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        const char* unknown;
    };
    // Only --days may be joined to a value by "=", so "--notify=yes" is unknown as a whole. The
    // "-5" after --days is its count and not an option.
    const Case cases[] = {
        {"a mistyped option", {"--notfiy"}, "--notfiy"},
        {"after a command", {"test", "-x"}, "-x"},
        {"inside an argument", {"test --verbose"}, "--verbose"},
        {"a dash alone", {"-"}, "-"},
        {"case matters", {"--Once"}, "--Once"},
        {"only the first is named", {"-a", "test", "-b"}, "-a"},
        {"another option joined by =", {"--notify=yes"}, "--notify=yes"},
        {"the options", {"--notify", "--once", "test"}, ""},
        {"help and version", {"--help"}, ""},
        {"--days and its count, also a negative one", {"list", "--days", "-5"}, ""},
        {"--days=N", {"list", "--days=-5"}, ""},
        {"a dash inside a word", {"my-file.evt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv = {"dayspur"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()).Unknown, c.unknown);
    }
}
