// The exchange part, libexec/dayspur/dayspur-exchange: "dayspur import" and
// "dayspur export" in the terminal. iCalendar is read and written through
// libical, which brings ICU and with it the shared C++ runtime; the program
// itself carries its own copy of that runtime and maps neither, so it starts
// this part in its own place for these two commands, as it starts the window
// part for a window. It links no Qt. Run by itself (under a debugger, say) it
// takes its arguments as the program's.
#include "app/handover.h"
#include "commands/command_line.h"
#include "commands/exchange_commands.h"
#include "host/paths.h"
#include "host/standard_streams.h"
#include "host/translate.h"
#include "places/install_tree.h"
#include "places/settings_path.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    KeepStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    StartTranslations(CatalogueFolderOf(OwnExecutablePath()));
    const Handover handover = ReadHandover(argc, argv);
    std::vector<const char*> given = {argv[0]};
    for (const std::string& argument : handover.Arguments)
        given.push_back(argument.c_str());
    const CommandLine command = ReadCommandLine(static_cast<int>(given.size()), given.data());
    if (!command.Unknown.empty())
        return ReportUnknownOption(command, StandardError());
    const std::string settings = handover.Settings.empty() ? SettingsPath() : handover.Settings;
    return RunExchangeCommand(command, settings, StandardOutput(), StandardError());
}
