// The functions through which the program entry sends reminders to the
// desktop from the terminal. They live in a module of their own,
// dayspur_notify.so, opened only when "test --notify" has a reminder to
// send, so a terminal run without one maps no Qt library. They are looked up
// by name, so they have C linkage.
#pragma once

#define DAYSPUR_NOTIFY_OPEN "DayspurOpenNotifications"
#define DAYSPUR_NOTIFY_SEND "DayspurSendNotification"
#define DAYSPUR_NOTIFY_CLOSE "DayspurCloseNotifications"

extern "C" {
struct DayspurNotifications;
// Makes what the bus needs (Qt's application object among it).
using DayspurOpenNotificationsFunction = DayspurNotifications*();
// Sends one reminder text (size Windows-1252 bytes): null when the desktop
// took it, otherwise why not, a text that lasts until the next call.
using DayspurSendNotificationFunction = const char*(DayspurNotifications* notifications, const char* text,
                                                    unsigned long size);
using DayspurCloseNotificationsFunction = void(DayspurNotifications* notifications);
__attribute__((visibility("default"))) DayspurOpenNotificationsFunction DayspurOpenNotifications;
__attribute__((visibility("default"))) DayspurSendNotificationFunction DayspurSendNotification;
__attribute__((visibility("default"))) DayspurCloseNotificationsFunction DayspurCloseNotifications;
}
