#include "commands/terminal_run.h"

#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"
#include "once/once_run.h"
#include "startup/startup_work.h"

#include <utility>

int PrintBoxes(const std::vector<BoxToShow>& boxes, TextOut& out, TextOut& err)
{
    bool failed = false;
    for (const BoxToShow& box : boxes) {
        if (!box.Failure) {
            out << MessageToTerminalText(box.Text) << '\n';
            continue;
        }
        out.Flush();
        ReportTerminalFailure(err, "", MessageToUtf8(box.Text));
        failed = true;
    }
    out.Flush();
    return failed || !out || !err ? 1 : 0;
}

int RunTerminalTest(const std::string& settingsPath, TextOut& out, TextOut& err, const SendReminders& desktop,
                    const std::optional<std::string>& shownRecord, LaterBoxes* boxes)
{
    ProgramState state;
    bool failed = false;
    std::optional<OnceRun> once;
    if (shownRecord)
        once.emplace(*shownRecord, ReadToday(), err);
    ShowReminder show = [&out](const std::string& text) { out << MessageToTerminalText(text) << '\n'; };
    if (boxes)
        show = [boxes](const std::string& text) { boxes->Boxes.push_back({false, text}); };
    // A line reached the person once it was written out, unless the
    // reminder was for the desktop: then a line written in its place may
    // reach nobody (the standard output of a login's autostart). A box in
    // place of a notification is handed on, and recorded once shown.
    std::size_t lines = 0;
    ShowReminder line = [&lines, show](const std::string& text) {
        show(text);
        ++lines;
    };
    // Given the desktop, the reminders are gathered and handed to it once
    // the work is done.
    DesktopReminders toDesktop(desktop, show, err, boxes ? TrMark("in boxes") : TrMark("on standard output"));
    RunStartupWork(
        state, settingsPath, desktop ? toDesktop.Gather() : line,
        [&](const std::string& path, const std::string& message) {
            if (boxes) {
                boxes->Boxes.push_back({true, message});
                return;
            }
            failed = true;
            out.Flush();
            ReportTerminalFailure(err, path, MessageToUtf8(message));
        },
        once ? &*once : nullptr);
    out.Flush();
    if (desktop) {
        SendToDesktop(toDesktop, once ? &*once : nullptr, boxes ? FallbackShown::Later : FallbackShown::MayNotReach);
        out.Flush();
        if (boxes && once)
            boxes->Once = once->HandOn();
    }
    // Lines that never arrived (a closed descriptor, a full disk, a reader
    // gone) are no success.
    if (!out) {
        failed = true;
        ReportTerminalFailure(err, "", Tr("the reminders could not be written to standard output"));
    }
    if (once) {
        for (; lines > 0; --lines)
            out ? once->Reached() : once->Missed();
        once->Finish();
    }
    return failed || !err ? 1 : 0;
}
