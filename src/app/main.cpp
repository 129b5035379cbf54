// The program, bin/dayspur. It reads the command line and the environment
// and either answers in the terminal itself or starts the window part in its
// own place.
//
// The program is two executables. This one links only the Qt-free core, and
// carries its own copy of the C++ runtime: a terminal "dayspur test" maps no
// Qt library and never pays for relocating the shared C++ runtime, which
// takes longer than testing a few files. It sends notifications itself,
// through sd-bus, which it loads only when it has something to send. Everything
// that needs Qt (the window, and boxes) is the window part,
// libexec/dayspur/dayspur-window, which links Qt and the C++
// runtime as the system ships them, so it takes the system's updates of
// them, and can be run by itself under a debugger or a sanitizer. This
// program hands over with execv, so the window part is this process from
// then on: it ends with the program's exit status, and is told the settings
// path and the caption that this program's own place gives (handover.h).
// No process ever holds two C++ runtimes.
//
// Measured (bench/launcher_link_bench.sh, figures in bench/README.md): with
// the shared C++ runtime a terminal test of one 400-event file takes 1.7
// times as long as linked like this. Linked fully static it would take 0.85
// times as long, but a static program misses the system's updates of the C
// library, finds no accounts beyond /etc/passwd, and takes no LD_PRELOAD,
// through which the tests (and a person trying another date) give the
// program its date. A window start pays one execv more, lost in the tens of
// milliseconds of Qt's start.
//
// The terminal text goes out through host/text_out.h, never through the C++
// streams: their start builds the C++ locale, nearly a tenth of a terminal
// test of one file, so this program links no stream at all.
#include "app/handover.h"
#include "commands/command_line.h"
#include "commands/files_command.h"
#include "commands/list_command.h"
#include "commands/terminal_run.h"
#include "host/paths.h"
#include "host/standard_streams.h"
#include "host/terminal_failure.h"
#include "host/text_out.h"
#include "host/translate.h"
#include "notify/desktop_notifications.h"
#include "once/shown_record.h"
#include "places/install_tree.h"
#include "places/record_path.h"
#include "places/settings_path.h"
#include "settings/settings.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether a window may be tried: a display is named, or Qt is given a
// platform of its own (offscreen, say).
bool WindowPlatformNamed() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

// Whether "test" may show boxes: only on a display that is named, and not on
// a platform where nobody could see or close them. Whether the display can
// be opened is found out by the window part, which falls back to lines.
bool BoxesCanBeSeen()
{
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
        return false;
    // The first of Qt's platforms, without its options ("offscreen;xcb",
    // "minimal:enable_fonts").
    std::string platform = Set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    platform = platform.substr(0, platform.find_first_of(";:"));
    for (char& c : platform)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return platform != "offscreen" && platform != "minimal";
}

// The help after its first line (UsageLine), one piece for each paragraph
// and each option, so that a change of one leaves the translations of the
// others as they stand.
const char* const UsageAfterLine[] = {
    "\n",
    // TRANSLATORS: the help's first line is "Usage: dayspur [test | ...";
    // these lines stand under its "dayspur".
    TrMark("       dayspur import FILE EVENTFILE\n"
           "       dayspur export EVENTFILE FILE\n"
           "       dayspur files [add PATH... | remove PATH...]\n"
           "       dayspur [--notify] [--once] FILE\n"),
    TrMark("Reminds of the events in the listed event files that fall today, lie a few\n"
           "days ahead or a few days behind, then opens the window to edit events.\n"),
    "\n",
    TrMark("  test       test the listed event files and end; without a display each\n"
           "             reminder is a line on standard output\n"),
    TrMark("  hide       start with the window minimised\n"),
    TrMark("  list       print the anniversaries of today and the next 29 days, one a\n"
           "             line, and end; --days N lists N days (1 to 366)\n"),
    TrMark("  import     append the birthdays and anniversaries of a vCard file\n"
           "             (.vcf), the yearly and all-day events of an iCalendar file\n"
           "             (.ics) or the dates of a CSV file (an address book's export\n"
           "             or date,message lines) to EVENTFILE, which is made when it is\n"
           "             not there\n"),
    TrMark("  export     write EVENTFILE's events as iCalendar (FILE ending in .ics),\n"
           "             each recurring every year, or as CSV (.csv)\n"),
    TrMark("  files      print Files to Test, one path a line; add puts each PATH\n"
           "             there (an event file, a vCard file or a folder of them),\n"
           "             remove takes each out\n"),
    TrMark("  FILE       an event file that exists: the window opens it as Open does;\n"
           "             a window already open for the same settings opens it there\n"),
    TrMark("  --notify   send the reminders of the start to the desktop's notification\n"
           "             service as notifications instead of boxes or lines;\n"
           "             where no service answers they are shown as without it\n"),
    TrMark("  --once     show each reminder once a day: leave out those an earlier start\n"
           "             with --once showed today, and catch up the same-day reminders\n"
           "             of the days since the last such start, up to 14 days back\n"),
    TrMark("  --help     show this text and end\n"),
    TrMark("  --version  show the version and end\n"),
    "\n",
    TrMark("Every --notify is taken out of the command line first, and so is every\n"
           "--once; of the words left only the first counts (and the words after\n"
           "list, import, export and files), and case matters. Any other word that\n"
           "begins with \"-\" is refused; --days=N is --days N.\n"),
    "\n",
    TrMark("Example: dayspur list --days 7\n"),
};

int Print(const std::string& text)
{
    TextOut& out = StandardOutput();
    out << text;
    out.Flush();
    return out ? 0 : 1;
}

// The parts that the program starts in its own place.
struct Part {
    const char* Name;
    const char* What;
};
const Part WindowPart {WindowPartName, TrMark("window part")};
// "import" and "export" read and write iCalendar through libical, which
// brings ICU and the shared C++ runtime with it, so they are a part of their
// own, without Qt (bench/README.md has the figures that chose it).
const Part ExchangePart {ExchangePartName, TrMark("exchange part")};

// Starts a part in this process's place; returns only when it cannot be
// started. The installed program takes the one of its own install tree, a
// copy the one beside itself, and neither takes one that anybody but root or
// this program's owner could have put there or changed.
int StartPart(const Part& which, Handover handover, const CommandLine& command)
{
    const std::string& self = OwnExecutablePath();
    const std::string part = PartOf(self, which.Name);
    struct stat info { };
    if (self.empty() || ::stat(self.c_str(), &info) != 0) {
        ReportTerminalFailure(StandardError(), "", Tr("cannot find the program's own executable"));
        return 1;
    }
    if (::access(part.c_str(), F_OK) != 0) {
        ReportTerminalFailure(StandardError(), part,
                              // TRANSLATORS: the first %s is "window part" or
                              // "exchange part", the second its file's name.
                              Filled(Tr("The %s is not there (%s belongs beside the program or in its install tree)"),
                                     {Tr(which.What), which.Name}));
        return 1;
    }
    if (std::string why = WhyUntrusted(part, info.st_uid); !why.empty()) {
        ReportTerminalFailure(StandardError(), part, Filled(Tr("The %s is not started: %s"), {Tr(which.What), why}));
        return 1;
    }
    handover.Caption = FileNamePart(self);
    handover.Arguments = command.Given;
    const std::vector<std::string> arguments = HandoverArguments(part, handover);
    std::vector<char*> argv = ExecArguments(arguments);
    StandardOutput().Flush();
    ::execv(part.c_str(), argv.data());
    const std::string why = SystemMessage(errno);
    ReportTerminalFailure(StandardError(), part, Filled(Tr("The %s cannot be started: %s"), {Tr(which.What), why}));
    return 1;
}

int StartWindowPart(const CommandLine& command, const std::string& settings, LaterBoxes boxes = {})
{
    return StartPart(WindowPart, {.Settings = settings, .Boxes = std::move(boxes.Boxes), .Once = std::move(boxes.Once)},
                     command);
}

// The commands that the program answers in the terminal, each by one
// function of the command line that returns the exit status. Any other first
// word is a window start.
int Help(const CommandLine&)
{
    std::string text = Tr(UsageLine);
    for (const char* piece : UsageAfterLine)
        text += Tr(piece);
    return Print(text);
}

int Version(const CommandLine&) { return Print("dayspur " DAYSPUR_VERSION "\n"); }

// "test": the start-up work and the end. Its reminders are lines on standard
// output, or with --notify notifications sent from here. Where boxes can be
// seen the window part shows them: every reminder without --notify; with it
// only the reminders that the desktop did not take, and the failures, so
// that a run with nothing due never starts it.
int Test(const CommandLine& command)
{
    const std::string settings = SettingsPath();
    const bool boxes = BoxesCanBeSeen();
    if (boxes && !command.Notify)
        return StartWindowPart(command, settings);
    const std::optional<std::string> record = command.Once ? std::optional(ShownRecordPath(settings)) : std::nullopt;
    if (!command.Notify)
        return RunTerminalTest(settings, StandardOutput(), StandardError(), {}, record);
    DesktopNotifications desktop;
    LaterBoxes later;
    const int status = RunTerminalTest(settings, StandardOutput(), StandardError(), ToDesktop(desktop), record,
                                       boxes ? &later : nullptr);
    if (later.Boxes.empty())
        return status;
    // A window part that cannot be started has said why; what it was to
    // show is not lost. The reminders among it are left marked in the
    // record: this process ends without having shown them, so the next
    // start shows them again.
    const std::vector<BoxToShow> shown = later.Boxes;
    StartWindowPart(command, settings, std::move(later));
    PrintBoxes(shown, StandardOutput(), StandardError());
    return 1;
}

// "list": what is coming, always in the terminal.
int List(const CommandLine& command)
{
    return RunUpcomingList(command.More, SettingsPath(), StandardOutput(), StandardError());
}

// "files": Files to Test, always in the terminal.
int Files(const CommandLine& command)
{
    return RunFilesCommand(command.More, SettingsPath(), StandardOutput(), StandardError());
}

// "import" and "export": other programs' files, in the terminal.
int Exchange(const CommandLine& command)
{
    return StartPart(ExchangePart, {.Settings = SettingsPath(), .Terminal = true}, command);
}

struct TerminalCommand {
    const char* Word;
    int (*Run)(const CommandLine& command);
};

const TerminalCommand TerminalCommands[] = {
    {"--help", Help}, {"--version", Version}, {"test", Test},       {"list", List},
    {"files", Files}, {"import", Exchange},   {"export", Exchange},
};

int StartWindow(const CommandLine& command)
{
    if (!WindowPlatformNamed()) {
        ReportTerminalFailure(StandardError(), "",
                              Tr("no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                                 "\"dayspur test\" tests the listed event files in the terminal"));
        return 1;
    }
    return StartWindowPart(command, SettingsPath());
}

} // namespace

int main(int argc, char** argv)
{
    KeepStandardDescriptors();
    StartTranslations(CatalogueFolderOf(OwnExecutablePath()));
    // A reader that went away fails the write with EPIPE, reported like any
    // output that never arrived, instead of ending the program unseen.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit then fails the write with EFBIG, reported as "Disk
    // full", instead of ending the program in the middle of a save. The
    // window part inherits the setting.
    std::signal(SIGXFSZ, SIG_IGN);
    const CommandLine command = ReadCommandLine(argc, argv);
    if (!command.Unknown.empty())
        return ReportUnknownOption(command, StandardError());
    for (const TerminalCommand& terminal : TerminalCommands)
        if (command.Argument == terminal.Word)
            return terminal.Run(command);
    return StartWindow(command);
}
