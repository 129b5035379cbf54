#include "commands/command_line.h"

#include "host/text.h"
#include "host/translate.h"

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

// The words beginning with "-" that are the program's besides the options:
// the commands of the terminal and the option of list, whose count follows it.
const char* const OtherWords[] = {"--help", "--version"};
const char DaysWord[] = "--days";

bool KnownWord(const std::string& word)
{
    if (word == DaysWord || IsOptionWord(word))
        return true;
    for (const char* other : OtherWords)
        if (word == other)
            return true;
    return false;
}

bool TakeOption(CommandLine& command, const std::string& word)
{
    for (const Option& option : Options)
        if (word == option.Word) {
            command.*option.Flag = true;
            return true;
        }
    return false;
}

// The words of the line, each as it stands, "--days=N" as two.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t end = 0;
    for (;;) {
        std::size_t start = end;
        while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32)
            ++start;
        if (start == line.size())
            return words;
        end = start;
        while (end < line.size() && static_cast<unsigned char>(line[end]) > 32)
            ++end;
        std::string word = line.substr(start, end - start);
        const std::string joined = std::string(DaysWord) + "=";
        if (word.rfind(joined, 0) == 0) {
            words.emplace_back(DaysWord);
            word.erase(0, joined.size());
        }
        if (!word.empty())
            words.push_back(std::move(word));
    }
}

} // namespace

const char* const UsageLine = TrMark("Usage: dayspur [test | hide | list [--days N]] [--notify] [--once]");

int ReportUnknownOption(const CommandLine& command, TextOut& err)
{
    err << "dayspur: " << Filled(Tr("unknown option %s."), {Utf8ToTerminalText(command.Unknown)}) << "\n"
        << Tr(UsageLine) << "\n";
    err.Flush();
    return 2;
}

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
    bool count = false; // the word is the count of --days
    for (std::string& word : Words(line)) {
        if (TakeOption(command, word))
            continue;
        if (!count && word.front() == '-' && !KnownWord(word) && command.Unknown.empty())
            command.Unknown = word;
        count = word == DaysWord;
        if (first) {
            command.Argument = std::move(word);
            first = false;
        } else
            command.More.push_back(std::move(word));
    }
    return command;
}
