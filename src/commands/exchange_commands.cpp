#include "commands/exchange_commands.h"

#include "exchange/exchange_file.h"
#include "host/failure.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

const char* const ImportUsage = TrMark("Usage: dayspur import FILE EVENTFILE");
const char* const ExportUsage = TrMark("Usage: dayspur export EVENTFILE FILE");

int Misuse(TextOut& err, const std::string& why, const char* usage)
{
    if (!why.empty())
        err << "dayspur: " << why << "\n";
    err << Tr(usage) << "\n";
    err.Flush();
    return 2;
}

// Runs step; a failure is reported as belonging to path.
bool Step(const std::string& path, TextOut& err, const std::function<void()>& step)
{
    return RunGuarded(step,
                      [&](const std::string& message) { ReportTerminalFailure(err, path, MessageToUtf8(message)); });
}

int Finished(TextOut& out, TextOut& err, const std::string& line)
{
    out << line << "\n";
    out.Flush();
    return out && err ? 0 : 1;
}

bool Missing(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

int Import(const std::string& from, const std::string& eventFile, TextOut& out, TextOut& err)
{
    EventTable table;
    // A missing event file is made; one that is there must load.
    const bool made = Missing(eventFile);
    if (!made && !Step(eventFile, err, [&] { OpenEventFile(table, eventFile); }))
        return 1;
    ImportReading reading;
    if (!Step(from, err, [&] { reading = ReadImportFile(from); }))
        return 1;
    ExchangeCount count;
    if (!Step(eventFile, err, [&] {
            count = AppendImported(table, reading);
            if (count.Done > 0 || made)
                WriteEventFile(table, eventFile);
        }))
        return 1;
    return Finished(out, err, ImportedText(count));
}

int Export(const std::string& eventFile, const std::string& to, TextOut& out, TextOut& err)
{
    EventTable table;
    if (!Step(eventFile, err, [&] {
            OpenEventFile(table, eventFile);
            // A table read from an empty file holds no events.
        }))
        return 1;
    ExchangeCount count;
    if (!Step(to, err, [&] { count = WriteExportFile(table, eventFile, to); }))
        return 1;
    return Finished(out, err, ExportedText(count));
}

} // namespace

bool IsExchangeCommand(const std::string& word) { return word == "import" || word == "export"; }

int RunExchangeCommand(const std::vector<std::string>& words, TextOut& out, TextOut& err)
{
    const bool import = !words.empty() && words.front() == "import";
    const char* usage = import ? ImportUsage : ExportUsage;
    if (words.size() != 3 || words[1].empty() || words[2].empty())
        return Misuse(err, "", usage);
    if (import)
        return Import(words[1], words[2], out, err);
    if (!ExportKind(words[2]))
        return Misuse(
            err, Filled(Tr("%s: the export file's name must end in .ics or .csv."), {Utf8ToTerminalText(words[2])}),
            usage);
    return Export(words[1], words[2], out, err);
}

int RunExchangeCommand(const CommandLine& command, TextOut& out, TextOut& err)
{
    std::vector<std::string> words;
    for (const std::string& word : command.Given)
        if (!IsOptionWord(word))
            words.push_back(word);
    // A command word given together with its files in one argument is read
    // as the command line splits it.
    if (words.empty() || words.front() != command.Argument) {
        words = {command.Argument};
        words.insert(words.end(), command.More.begin(), command.More.end());
    }
    return RunExchangeCommand(words, out, err);
}
