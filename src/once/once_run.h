// A start with --once: each reminder is put in front of the person once a
// day, and the same-day reminders of the days on which no such start ran are
// caught up, as belated ones, for up to 14 days.
//
// The start holds the record (shown_record.h) from its beginning to its end,
// locked against every other start with --once, so that two starts at the
// same moment show each reminder once between them. The way the reminders
// are shown tells for each one, in the order they were given to it, whether
// it reached the person (a box shown, a notification the desktop took, a
// line in the terminal) or not (a line written only because no notification
// service answered); only those that reached the person are recorded, once,
// at the end. A record that cannot be read or makes no sense counts as
// absent, with one note: when in doubt, show.
#pragma once

#include "host/file_lock.h"
#include "host/text_out.h"

#include "once/shown_record.h"
#include "reminders/reminder_run.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How long a start waits for another one to give the record up before it
// goes on without it.
constexpr std::chrono::milliseconds OnceLockWait = std::chrono::seconds(10);

// The most days back a missed same-day reminder is caught up.
constexpr int CatchUpDays = 14;

class OnceRun {
public:
    // Takes the record's lock, waiting up to lockWait for another start that
    // holds it, and reads the record. today is the day serial the run
    // tests against. An empty recordPath (nowhere to keep one) is a start
    // without a record. Each note goes to err as one line.
    OnceRun(std::string recordPath, std::int32_t today, TextOut& err,
            std::chrono::milliseconds lockWait = OnceLockWait);
    OnceRun(const OnceRun&) = delete;
    OnceRun& operator=(const OnceRun&) = delete;

    // Tests one loaded event file, named as the settings list it: the
    // reminders due today that no start showed today yet, then those missed
    // on the days since the last start, each given to show.
    void Test(const std::string& file, const EventTable& table, const ReminderSettings& settings,
              const ShowReminder& show);

    // The oldest reminder given to show and not yet answered for reached the
    // person, or did not.
    void Reached();
    void Missed();

    // Writes the record with what reached the person and gives the lock up.
    // A reminder never answered for counts as missed. Runs once; later calls
    // and the destructor do nothing more.
    void Finish();

private:
    bool AlreadyShown(const ShownReminder& reminder) const;
    void Offer(ShownReminder reminder, const std::string& text, const ShowReminder& show);
    void Note(const std::string& path, const std::string& text);

    std::string path_;
    std::int32_t today_;
    // The run of every file, made at the first: the settings are the same.
    std::optional<ReminderRun> run_;
    TextOut& err_;
    std::optional<FileLock> lock_;
    // The record is neither written (it could not be read, or the lock was
    // not taken) nor used.
    bool keep_ = false;
    bool finished_ = false;
    // What the record held, for today; and from which day on the same-day
    // reminders are caught up (none when there was no record).
    std::vector<ShownReminder> earlier_;
    std::optional<std::int32_t> since_;
    // This start's reminders, in the order given to show, and how many of
    // them have been answered for.
    std::vector<ShownReminder> given_;
    std::vector<bool> reached_;
};
