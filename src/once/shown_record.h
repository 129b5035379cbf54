// The record of the reminders that runs with --once have put in front of
// the person: the day of the last such run, the day up to which the same-day
// reminders of the days before have reached the person, and the reminders
// shown on that last day. Only that day's reminders are kept, so the record
// never grows from one day to the next.
//
// It is a small text file of LF-ended lines:
//
//     dayspur shown reminders
//     day 1997-03-10
//     since 1997-03-10
//     same 1990-03-10 /home/ann/family.evt Ann's%20birthday
//     showing 4242.918273 before 1980-03-12 /home/ann/family.evt Bob
//     notified 1997-03-09 0f3c.../:1.42 17
//
// Each reminder line gives its kind (same, before, after or caught), the
// event's date, the event file as the settings list it and the message. A
// "showing" line is a reminder that a run, named by its mark, is putting in
// front of the person. A "notified" line is a notification left on the
// desktop: the day it was sent, the service that showed it and the number
// that service gave it. In the file name, the message and the service every
// byte up to the space, "%" and DEL are written as "%" and two hexadecimal
// digits, so no field holds a space or a line end.
#pragma once

#include "reminders/reminder_run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One reminder, told from every other one by its file, kind, message and the
// event's date; not by its slot, since events move in their table.
struct ShownReminder {
    ReminderKind Kind = ReminderKind::SameDay;
    std::string File;
    std::string Message; // as the event file holds it
    DateParts Date;      // the event's date
    bool operator==(const ShownReminder&) const = default;
};

// A reminder that the run with this mark is about to put, or is putting, in
// front of the person.
struct MarkedReminder {
    std::string Run;
    ShownReminder Reminder;
    bool operator==(const MarkedReminder&) const = default;
};

// A notification that a run left on the desktop.
struct KeptNotification {
    std::int32_t Day = 0; // the day it was sent
    std::string Service;  // the service that showed it, as the bus names it
    std::uint32_t Id = 0; // the number the service gave it
    bool operator==(const KeptNotification&) const = default;
};

struct ShownRecord {
    // The day of the last run with --once.
    std::int32_t Day = 0;
    // The same-day reminders of the days after this one, up to Day, may not
    // have reached the person yet; on Day itself when all did. Never after Day.
    std::int32_t Since = 0;
    // The reminders put in front of the person on Day.
    std::vector<ShownReminder> Shown;
    // Those of Day that runs are showing at this moment, or were showing
    // when they were killed.
    std::vector<MarkedReminder> Marked;
    // The notifications left on the desktop, of Day and of the days before.
    std::vector<KeptNotification> Notifications;
    bool operator==(const ShownRecord&) const = default;
};

std::string EncodeShownRecord(const ShownRecord& record);

// One reminder as the record's lines give it: kind, date, file and message,
// parted by single spaces; and the reminder such fields give, if any.
std::string ShownReminderFields(const ShownReminder& reminder);
std::optional<ShownReminder> ParseShownReminderFields(std::string_view fields);

// The record that bytes hold, or why they hold none: bytes that are not
// such a record, or a last run dated after today (the clock was set back).
// today is a day serial.
std::optional<ShownRecord> DecodeShownRecord(std::string_view bytes, std::int32_t today, std::string& why);
