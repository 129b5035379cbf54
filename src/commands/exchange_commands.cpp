#include "commands/exchange_commands.h"

#include "commands/files_command.h"
#include "events/event_file_lock.h"
#include "exchange/exchange_file.h"
#include "host/failure.h"
#include "host/paths.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

const char* const ImportForm = TrMark("dayspur import FILE EVENTFILE");
const char* const ExportForm = TrMark("dayspur export EVENTFILE FILE");
const char* const ImportUsage = TrMark("Usage: dayspur import FILE EVENTFILE");
const char* const ExportUsage = TrMark("Usage: dayspur export EVENTFILE FILE");

// An event file named without an ending gets ".evt", as the save dialog
// gives it.
std::string WithEventEnding(const std::string& path)
{
    const std::string name = FileNamePart(path);
    return name.empty() || name.find('.') != std::string::npos ? path : path + ".evt";
}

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

// Where the events went is reminded only when it is on Files to Test: the
// import puts it there, or says how to.
// False when the settings could not be read or written (reported on err).
bool PutOnFilesToTest(const std::string& eventFile, const std::string& settingsPath, TextOut& out, TextOut& err)
{
    const std::string listed = AbsoluteListedPath(eventFile);
    switch (ListFileToTest(listed, settingsPath, err)) {
    case Listing::Added:
        out << Filled(Tr("%s is now on Files to Test."), {Utf8ToTerminalText(listed)}) << "\n";
        break;
    case Listing::WindowOpen:
        out << Filled(Tr("Add %s to Files to Test in the open window to be reminded of it."),
                      {Utf8ToTerminalText(listed)})
            << "\n";
        break;
    case Listing::AlreadyListed:
        break;
    case Listing::Failed:
        return false;
    }
    return true;
}

int Import(const std::string& from, const std::string& eventFile, const std::string& settingsPath, TextOut& out,
           TextOut& err)
{
    // The file to import is read first, so that the event file's lock is
    // held only from the read of the event file to its write: another run
    // writing it meanwhile then loses nothing, nor this one.
    ImportReading reading;
    if (!Step(from, err, [&] { reading = ReadImportFile(from); }))
        return 1;
    std::optional<EventFileLock> lock;
    if (!Step(eventFile, err, [&] { lock.emplace(eventFile); }))
        return 1;
    EventTable table;
    // A missing event file is made; one that is there must load.
    const bool made = Missing(eventFile);
    if (!made && !Step(eventFile, err, [&] { OpenEventFile(table, eventFile); }))
        return 1;
    ExchangeCount count;
    if (!Step(eventFile, err, [&] {
            count = AppendImported(table, reading);
            if (count.Done > 0 || made)
                WriteEventFile(table, eventFile);
        }))
        return 1;
    lock.reset();
    out << ImportedText(count) << "\n";
    const bool listed = PutOnFilesToTest(eventFile, settingsPath, out, err);
    out.Flush();
    return listed && out && err ? 0 : 1;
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

int RunExchangeCommand(const std::vector<std::string>& words, const std::string& settingsPath, TextOut& out,
                       TextOut& err)
{
    const bool import = !words.empty() && words.front() == "import";
    const char* usage = import ? ImportUsage : ExportUsage;
    if (words.size() != 3 || words[1].empty() || words[2].empty())
        return Misuse(err, "", usage);
    // The event file is the second word of an import and the first of an
    // export; a contacts or calendar file there is the two swapped.
    const std::string& eventFile = import ? words[2] : words[1];
    if (IsExchangeFile(eventFile)) {
        ReportTerminalFailure(err, "",
                              Filled(Tr("%s is not an event file: %s"),
                                     {Utf8ToTerminalText(eventFile), Tr(import ? ImportForm : ExportForm)}));
        return 2;
    }
    if (import)
        return Import(words[1], WithEventEnding(words[2]), settingsPath, out, err);
    if (!ExportKind(words[2]))
        return Misuse(
            err, Filled(Tr("%s: the export file's name must end in .ics or .csv."), {Utf8ToTerminalText(words[2])}),
            usage);
    // An event file an import named without its ending is found by it.
    const std::string& named = words[1];
    const std::string withEnding = WithEventEnding(named);
    return Export(withEnding != named && Missing(named) && !Missing(withEnding) ? withEnding : named, words[2], out,
                  err);
}

int RunExchangeCommand(const CommandLine& command, const std::string& settingsPath, TextOut& out, TextOut& err)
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
    return RunExchangeCommand(words, settingsPath, out, err);
}
