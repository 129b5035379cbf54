// The functions through which the program entry sends reminders to the
// desktop from the terminal. They live in a module of their own,
// dayspur_notify.so, opened only when "test --notify" has a reminder to
// send, so a terminal run without one maps no Qt library. They are looked up
// by name, so they have C linkage.
#pragma once

#define DAYSPUR_NOTIFY_OPEN "DayspurOpenNotifications"
#define DAYSPUR_NOTIFY_SEND "DayspurSendNotifications"

extern "C" {
struct DayspurNotifications;
// Makes what the bus needs (Qt's application object among it). It lasts
// until the process ends, which the program entry brings about without
// taking Qt down.
using DayspurOpenNotificationsFunction = DayspurNotifications*();
// Sends the reminders of a run, count texts of sizes[i] Windows-1252 bytes
// each, in order: sets taken to how many of the first reached the desktop,
// and returns null when all did, otherwise why not, a text that lasts until
// the next call.
using DayspurSendNotificationsFunction = const char*(DayspurNotifications* notifications, const char* const* texts,
                                                     const unsigned long* sizes, unsigned long count,
                                                     unsigned long* taken);
__attribute__((visibility("default"))) DayspurOpenNotificationsFunction DayspurOpenNotifications;
__attribute__((visibility("default"))) DayspurSendNotificationsFunction DayspurSendNotifications;
}
