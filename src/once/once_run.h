// A start with --once: each reminder is put in front of the person once a
// day, and the same-day reminders of the days on which no such start ran are
// caught up, as belated ones, for up to 14 days.
//
// The record (shown_record.h) is locked against every other start only while
// it is read and written, never while a reminder waits for the person, so
// that no start waits on another's boxes. Before a start shows a reminder it
// marks the reminder in the record as its own: another start leaves a
// reminder that a live start has marked to that start, and shows one whose
// start is gone (killed before the person saw it). The way the reminders are
// shown tells for each one, in the order they were given to it, whether it
// reached the person (a box shown, a notification the desktop took, a line
// in the terminal) or not (a line written only because no notification
// service answered); those that reached the person are recorded as shown,
// the others unmarked for a later start. A record that cannot be read or
// makes no sense counts as absent, with one note: when in doubt, show. A
// record that a start would not change is not written.
#pragma once

#include "host/text_out.h"

#include "notify/desktop_reminders.h"
#include "once/shown_record.h"
#include "reminders/reminder_run.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// How long a start waits for another one to give the record up before it
// goes on without it. The record is held for a read or a write at a time.
constexpr std::chrono::milliseconds OnceLockWait = std::chrono::seconds(10);

// The most days back a missed same-day reminder is caught up.
constexpr int CatchUpDays = 14;

// The reminders that a start gave to show and hands on, still marked in the
// record as its own, to whatever shows them after it in the same process
// (which keeps the process, and so the mark): the record's path, the mark,
// the start's day and the day its catch-up ran from, and the reminders in the
// order they are to be shown. When that process ends before it has answered
// for one, the mark is a dead start's and the next start shows it.
struct OnceHandOn {
    std::string Record;
    std::string Mark;
    std::int32_t Today = 0;
    std::int32_t FirstSince = 0;
    std::vector<ShownReminder> Reminders;
    bool operator==(const OnceHandOn&) const = default;
};

class OnceRun {
public:
    // Checks the record's place and reads the record. today is the day
    // serial the run tests against. An empty recordPath (nowhere to keep
    // one) is a start without a record. Each note goes to err as one line.
    OnceRun(std::string recordPath, std::int32_t today, TextOut& err,
            std::chrono::milliseconds lockWait = OnceLockWait);
    // Takes up what a start of this process handed on: the reminders to
    // answer for, in order, as if this run had given them to show.
    OnceRun(const OnceHandOn& handOn, TextOut& err);
    OnceRun(const OnceRun&) = delete;
    OnceRun& operator=(const OnceRun&) = delete;

    // Tests one loaded event file, named as the settings list it: the
    // reminders due today that no start showed or is showing, then those
    // missed on the days since the last start, each marked and then given
    // to show.
    void Test(const std::string& file, const EventTable& table, const ReminderSettings& settings,
              const ShowReminder& show);

    // The oldest reminder given to show and not yet answered for reached the
    // person, or did not.
    void Reached();
    void Missed();
    // Records the answers so far at once, not only at Finish.
    void RecordAnswers();

    // The reminders given to show and not answered for yet, handed on still
    // marked as this start's own; this run answers for them no more. None
    // when the record is not used (then nothing was marked).
    std::optional<OnceHandOn> HandOn();

    // The notifications that runs of the days before today left on the
    // desktop, taken out of the record: this start is to close them.
    std::vector<DesktopNotices> TakeEarlierNotifications();
    // Those of them that the desktop could not be asked to close (no bus, no
    // service): they go back into the record, for a later start to close.
    void KeepUnclosed(const std::vector<DesktopNotices>& unclosed);
    // The notifications that this start left on the desktop, recorded at
    // Finish.
    void KeepNotifications(const DesktopNotices& notifications);

    // Records what reached the person; a reminder never answered for counts
    // as missed. Runs once; later calls and the destructor do nothing more.
    void Finish();

private:
    // A reminder the run is about to offer, and its text.
    struct Candidate {
        ShownReminder Reminder;
        std::string Text;
    };

    void Read();
    // Under the record's lock: reads the record as it is now (for today),
    // lets change alter it, and writes it when it changed. False, with a
    // note, when the record is not to be used any more.
    bool Update(const std::function<void(ShownRecord&)>& change, bool write = true);
    // The record as it is now, and its bytes when they are a record.
    bool ReadLocked(ShownRecord& record, std::optional<std::string>& bytes);
    void ApplyAnswers(ShownRecord& record);
    void Offer(std::vector<Candidate> candidates, const ShowReminder& show);
    void CatchUp(const std::string& file, const EventTable& table, const ReminderSettings& settings,
                 std::vector<Candidate>& candidates) const;
    bool Given(const ShownReminder& reminder) const;
    void GiveUp(const std::string& path, const std::string& why);

    std::string path_;
    std::int32_t today_;
    std::chrono::milliseconds lockWait_;
    TextOut& err_;
    // This start's mark in the record.
    const std::string& Mark();
    std::string mark_;
    // The run of every file, made at the first: the settings are the same.
    std::optional<ReminderRun> run_;
    // The record is used: its place is the person's, and it could be read.
    bool use_ = false;
    bool read_ = false;
    // The record first read was none, and is to be written anew.
    bool replace_ = false;
    bool finished_ = false;
    // The record read at the start was today's, and reading it changed
    // nothing: a start that then gives nothing to show leaves it alone.
    bool current_ = false;
    bool unchanged_ = false; // the last update found nothing to change
    // The record as this start first read it: from which day on the
    // same-day reminders are caught up (none when there was no record).
    std::optional<std::int32_t> since_;
    std::int32_t firstSince_ = 0;
    // This start's reminders, in the order given to show; how many of them
    // have been answered for, and how many of those answers are recorded.
    std::vector<ShownReminder> given_;
    std::vector<bool> reached_;
    std::size_t recorded_ = 0;
    std::vector<DesktopNotices> kept_;
    // The earlier notifications taken out of the record, and those of them
    // to go back in.
    std::vector<KeptNotification> earlier_;
    std::vector<KeptNotification> unclosed_;
};

// How the reminders that the desktop does not take are shown: in a way that
// reaches the person (boxes, shown there and then), one that may not (a line
// in place of a notification), or later, by what the start hands them on to.
enum class FallbackShown { Reaches, MayNotReach, Later };

// Hands the reminders gathered for the desktop over, and answers for each of
// them to once (when given): taken by the desktop, or shown the ordinary way
// as fallback says; those shown later are left to OnceRun::HandOn. The
// notifications that --once starts of the days before left on the desktop
// are closed first (those that could not be are kept for a later start), and
// those of this start are kept in the record.
DesktopOutcome SendToDesktop(DesktopReminders& reminders, OnceRun* once, FallbackShown fallback);
