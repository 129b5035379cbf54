#include "commands/command_line.h"

namespace {

// Every option word and what it sets. An option counts wherever it stands,
// so "dayspur test --notify" and "dayspur --notify test" both test.
struct Option {
    const char* Word;
    bool CommandLine::*Flag;
};

const Option Options[] = {
    {"--notify", &CommandLine::Notify},
    {"--once", &CommandLine::Once},
};

bool TakeOption(CommandLine& command, const std::string& word)
{
    for (const Option& option : Options)
        if (word == option.Word) {
            command.*option.Flag = true;
            return true;
        }
    return false;
}

} // namespace

bool IsOptionWord(const std::string& word)
{
    for (const Option& option : Options)
        if (word == option.Word)
            return true;
    return false;
}

CommandLine ReadCommandLine(int argc, const char* const* argv)
{
    CommandLine command;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        command.Given.emplace_back(argv[i]);
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    bool first = true;
    std::size_t end = 0;
    for (;;) {
        std::size_t start = end;
        while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32)
            ++start;
        if (start == line.size())
            break;
        end = start;
        while (end < line.size() && static_cast<unsigned char>(line[end]) > 32)
            ++end;
        std::string word = line.substr(start, end - start);
        if (TakeOption(command, word))
            continue;
        if (first) {
            command.Argument = std::move(word);
            first = false;
        } else
            command.More.push_back(std::move(word));
    }
    return command;
}
