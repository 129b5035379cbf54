#include "once/once_run.h"

#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// A record larger than this is none: a day's reminders take a few kilobytes.
constexpr std::size_t MaxRecordBytes = 1 << 20;

DateParts EventDate(const TEvent& event) { return DateToParts(event.Date()); }

} // namespace

OnceRun::OnceRun(std::string recordPath, std::int32_t today, TextOut& err, std::chrono::milliseconds lockWait)
    : path_(std::move(recordPath)),
      today_(today),
      err_(err)
{
    const char* const unrecorded = Tr("every reminder is shown, and none is recorded");
    if (path_.empty()) {
        keep_ = true;
        ReportTerminalFailure(
            err_, "",
            Filled(Tr("there is no place for the record of reminders shown (HOME is not set); %s"), {unrecorded}));
        return;
    }
    MakeFoldersOf(path_);
    lock_.emplace(path_ + ".lock", lockWait);
    if (lock_->Result() != FileLock::State::Taken) {
        keep_ = true;
        if (lock_->Result() == FileLock::State::Held)
            Note(path_, Filled(Tr("Another run of dayspur holds it; %s"), {unrecorded}));
        else
            Note(lock_->Path(), FileErrorMessage(lock_->ErrorNumber(), lock_->Path()) + "; " + unrecorded);
        lock_.reset();
        return;
    }

    struct stat info { };
    if (::lstat(path_.c_str(), &info) != 0 && errno == ENOENT)
        return; // the first start with --once: nothing shown yet, nothing to catch up
    std::string bytes(MaxRecordBytes + 1, '\0');
    try {
        bytes.resize(ReadRegularFile(path_, bytes.data(), bytes.size()));
    } catch (const Failure& failure) {
        // A record that cannot be read is not written either: a file that
        // the person cannot read may well be one they cannot write.
        keep_ = true;
        Note(path_, failure.Message() + "; " + unrecorded);
        return;
    }
    std::string why;
    std::optional<ShownRecord> record;
    if (bytes.size() <= MaxRecordBytes)
        record = DecodeShownRecord(bytes, today_, why);
    else
        why = Tr("Not a record of reminders shown");
    if (!record) {
        // Written anew at the end.
        Note(path_, why + "; " + Tr("every reminder is shown"));
        return;
    }
    since_ = record->Since;
    if (record->Day == today_)
        earlier_ = std::move(record->Shown);
}

void OnceRun::Note(const std::string& path, const std::string& text) { ReportTerminalFailure(err_, path, text); }

bool OnceRun::AlreadyShown(const ShownReminder& reminder) const
{
    return std::find(earlier_.begin(), earlier_.end(), reminder) != earlier_.end()
           || std::find(given_.begin(), given_.end(), reminder) != given_.end();
}

void OnceRun::Offer(ShownReminder reminder, const std::string& text, const ShowReminder& show)
{
    if (AlreadyShown(reminder))
        return;
    given_.push_back(std::move(reminder));
    show(text);
}

void OnceRun::Test(const std::string& file, const EventTable& table, const ReminderSettings& settings,
                   const ShowReminder& show)
{
    if (!run_)
        run_.emplace(settings, today_);
    run_->Test(table, [&](ReminderKind kind, int slot, const std::string& text) {
        const TEvent& event = table[slot];
        Offer({kind, file, event.Message(), EventDate(event)}, text, show);
    });

    // The same-day reminders of the days after the last start that showed
    // them all, up to yesterday. One that the belated window shows today is
    // already in front of the person.
    if (!settings.SameDayOn || !since_)
        return;
    const std::int32_t first = std::max(*since_ + 1, today_ - CatchUpDays);
    const std::int32_t last = today_ - 1;
    if (first > last)
        return;
    const AnniversaryDays days(first, last);
    const int belatedReach = settings.AfterOn ? settings.AfterDays : 0;
    for (int slot = 1; slot <= table.NumEvents; ++slot) {
        if (!table.Holds(slot))
            continue;
        const TEvent& event = table[slot];
        const DateParts date = EventDate(event);
        const AnniversaryDays::Found found = days.Of(date);
        for (int i = 0; i < found.Count; ++i) {
            const int behind = today_ - found.At[i].Day;
            if (behind <= belatedReach)
                continue;
            Offer({ReminderKind::CaughtUp, file, event.Message(), date},
                  BelatedReminderText(behind, event.Message(), found.At[i].Number), show);
        }
    }
}

void OnceRun::Reached()
{
    if (reached_.size() < given_.size())
        reached_.push_back(true);
}

void OnceRun::Missed()
{
    if (reached_.size() < given_.size())
        reached_.push_back(false);
}

void OnceRun::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (!keep_) {
        ShownRecord record;
        record.Day = today_;
        record.Shown = earlier_;
        bool all = reached_.size() == given_.size();
        for (std::size_t i = 0; i < given_.size(); ++i) {
            if (i < reached_.size() && reached_[i])
                record.Shown.push_back(given_[i]);
            else
                all = false;
        }
        // A same-day reminder that did not reach the person today is caught
        // up by a later start, as are those still missing from before.
        record.Since = all ? today_ : std::min(since_.value_or(today_ - 1), today_ - 1);
        try {
            ReplaceFile(path_, EncodeShownRecord(record));
        } catch (const Failure& failure) {
            Note(path_, failure.Message() + "; " + Tr("the reminders shown are not recorded"));
        }
    }
    lock_.reset();
}
