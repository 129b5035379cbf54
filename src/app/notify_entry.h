// The functions through which the program entry sends reminders to the
// desktop from the terminal. They live in a module of their own,
// dayspur_notify.so, opened only when "test --notify" has a reminder to
// send, so a terminal run without one maps no Qt library. They are looked up
// by name, so they have C linkage.
#pragma once

#define DAYSPUR_NOTIFY_OPEN "DayspurOpenNotifications"
#define DAYSPUR_NOTIFY_SEND "DayspurSendNotification"

extern "C" {
struct DayspurNotifications;
// Makes what the bus needs (Qt's application object among it). It lasts
// until the process ends, which the program entry brings about without
// taking Qt down.
using DayspurOpenNotificationsFunction = DayspurNotifications*();
// Sends one reminder text (size Windows-1252 bytes): null when the desktop
// took it, otherwise why not, a text that lasts until the next call.
using DayspurSendNotificationFunction = const char*(DayspurNotifications* notifications, const char* text,
                                                    unsigned long size);
__attribute__((visibility("default"))) DayspurOpenNotificationsFunction DayspurOpenNotifications;
__attribute__((visibility("default"))) DayspurSendNotificationFunction DayspurSendNotification;
}
