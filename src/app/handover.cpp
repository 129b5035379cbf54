/*
 * Turns a Handover into a list of command-line words and reads one back from such a list, so the
 * prefixes below are shared by both directions. HandoverArguments writes the words and
 * ExecArguments lays them out as the pointer array for execv. In the started process ReadHandover
 * takes them apart again. The reading depends on order: a marked reminder is kept only if the
 * once-run word came before it.
 */
#include "app/handover.h"

#include "once/shown_record.h"

#include <charconv>
#include <string_view>

namespace {

const std::string_view SettingsWord = "--settings=";
const std::string_view CaptionWord = "--caption=";
const std::string_view TerminalWord = "--terminal";
const std::string_view BoxWord = "--box=";
const std::string_view FailureBoxWord = "--failure-box=";
const std::string_view OnceRunWord = "--once-run=";
const std::string_view OnceMarkedWord = "--once-marked=";
const std::string_view EndWord = "--";

std::string OnceRunText(const OnceHandOn& once)
{
    // The record's path goes last because it may hold spaces; the mark may not, as the reader ends
    // it at the first one.
    return once.Mark + ' ' + std::to_string(once.Today) + ' ' + std::to_string(once.FirstSince) + ' ' + once.Record;
}

// "MARK DAY SINCE RECORD"; none when it is not that.
std::optional<OnceHandOn> ReadOnceRun(std::string_view text)
{
    // For "M 9662 9660 /a b" the mark is "M", the days are 9662 and 9660, and the record is all
    // the rest, "/a b".
    OnceHandOn once;
    std::size_t space = text.find(' ');
    once.Mark = text.substr(0, space);
    std::int32_t* const days[] = {&once.Today, &once.FirstSince};
    for (std::int32_t* day : days) {
        if (space == std::string_view::npos)
            return std::nullopt;
        const char* first = text.data() + space + 1;
        const char* last = text.data() + text.size();
        const auto [end, error] = std::from_chars(first, last, *day);
        // The test against last must come before *end is read, since a number may end the text. A
        // number followed by anything but a space, as in "12x", refuses the whole text.
        if (error != std::errc() || end == last || *end != ' ')
            return std::nullopt;
        space = static_cast<std::size_t>(end - text.data());
    }
    once.Record = text.substr(space + 1);
    if (once.Mark.empty() || once.Record.empty())
        return std::nullopt;
    return once;
}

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
    if (handover.Once) {
        arguments.push_back(std::string(OnceRunWord) + OnceRunText(*handover.Once));
        for (const ShownReminder& reminder : handover.Once->Reminders)
            arguments.push_back(std::string(OnceMarkedWord) + ShownReminderFields(reminder));
    }
    // Written even when no arguments follow, so that a program argument such as "--terminal" is
    // not read as part of the handover.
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
        else if (word.starts_with(OnceRunWord))
            handover.Once = ReadOnceRun(word.substr(OnceRunWord.size()));
        else if (word.starts_with(OnceMarkedWord)) {
            // A reminder that cannot be read is not recorded at all: its
            // mark is left, and the next start shows it.
            std::optional<ShownReminder> reminder = ParseShownReminderFields(word.substr(OnceMarkedWord.size()));
            // The reset also drops the reminders gathered so far, and later marked words then find
            // no Once to join. It also keeps the empty reminder from being dereferenced below.
            if (!reminder)
                handover.Once.reset();
            if (handover.Once)
                handover.Once->Reminders.push_back(std::move(*reminder));
        } else {
            // Only the first "--" is skipped. Another unknown word, such as "test", stays at i and
            // becomes the first argument.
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
