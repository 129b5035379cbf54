#include "app/handover.h"

#include <string_view>

namespace {

const std::string_view SettingsWord = "--settings=";
const std::string_view CaptionWord = "--caption=";
const std::string_view TerminalWord = "--terminal";
const std::string_view BoxWord = "--box=";
const std::string_view FailureBoxWord = "--failure-box=";
const std::string_view EndWord = "--";

} // namespace

std::vector<std::string> HandoverArguments(const std::string& windowPart, const Handover& handover)
{
    std::vector<std::string> arguments = {windowPart};
    if (!handover.Settings.empty())
        arguments.push_back(std::string(SettingsWord) + handover.Settings);
    if (!handover.Caption.empty())
        arguments.push_back(std::string(CaptionWord) + handover.Caption);
    if (handover.Terminal)
        arguments.emplace_back(TerminalWord);
    for (const BoxToShow& box : handover.Boxes)
        arguments.push_back(std::string(box.Failure ? FailureBoxWord : BoxWord) + box.Text);
    arguments.emplace_back(EndWord);
    arguments.insert(arguments.end(), handover.Arguments.begin(), handover.Arguments.end());
    return arguments;
}

Handover ReadHandover(int argc, const char* const* argv)
{
    Handover handover;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.starts_with(SettingsWord))
            handover.Settings = word.substr(SettingsWord.size());
        else if (word.starts_with(CaptionWord))
            handover.Caption = word.substr(CaptionWord.size());
        else if (word == TerminalWord)
            handover.Terminal = true;
        else if (word.starts_with(BoxWord))
            handover.Boxes.push_back({false, std::string(word.substr(BoxWord.size()))});
        else if (word.starts_with(FailureBoxWord))
            handover.Boxes.push_back({true, std::string(word.substr(FailureBoxWord.size()))});
        else {
            if (word == EndWord)
                ++i;
            break;
        }
    }
    for (; i < argc; ++i)
        handover.Arguments.emplace_back(argv[i]);
    return handover;
}

std::vector<char*> ExecArguments(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}
