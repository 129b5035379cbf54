// The start-up work of a window start with --notify.
#pragma once

class DesktopNotifications;
class OnceRun;
class Prompts;
class TextOut;
class TForm1;

// Runs the window's start-up work with its reminders sent to the desktop as
// notifications; where no service answers they are shown in boxes through
// prompts instead, with one note on err. Only the start-up work's reminders
// go to the desktop: the Test command, asked for in the window, still shows
// its boxes. A notification counts as a shown reminder for once.
void FormCreateNotified(TForm1& form, DesktopNotifications& desktop, Prompts& prompts, TextOut& err, OnceRun* once);
