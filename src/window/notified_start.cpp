#include "window/notified_start.h"

#include "host/text_out.h"
#include "host/translate.h"
#include "notify/desktop_notifications.h"
#include "notify/desktop_reminders.h"
#include "once/once_run.h"
#include "toolkit/prompts.h"
#include "window/form1.h"

void FormCreateNotified(TForm1& form, DesktopNotifications& desktop, Prompts& prompts, TextOut& err, OnceRun* once)
{
    // A box in place of a notification is in front of the person as well.
    DesktopReminders reminders(
        ToDesktop(desktop), [&prompts](const std::string& text) { prompts.ShowInfo(text); }, err, TrMark("in boxes"));
    form.FormCreate(reminders.Gather(), once);
    SendToDesktop(reminders, once, FallbackShown::Reaches);
}
