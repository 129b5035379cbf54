#include "once/once_run.h"

#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/terminal_failure.h"
#include "host/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A record larger than this is none: a day's reminders take a few kilobytes.
constexpr std::size_t MaxRecordBytes = 1 << 20;

// The lock file beside the record, locked, or -1 with why not; held tells
// whether another run kept it for longer than the wait.
int TakeLock(const std::string& path, std::chrono::milliseconds wait, std::string& why, bool& held)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = FileErrorMessage(errno == ELOOP ? EACCES : errno, path);
        return -1;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = FileErrorMessage(EACCES, path);
        ::close(fd);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            held = errno == EWOULDBLOCK;
            why = held ? "Another run of dayspur holds it" : FileErrorMessage(errno, path);
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fd;
}

DateParts EventDate(const TEvent& event) { return DateToParts(event.Date()); }

} // namespace

OnceRun::OnceRun(std::string recordPath, std::int32_t today, TextOut& err, std::chrono::milliseconds lockWait)
    : path_(std::move(recordPath)),
      today_(today),
      err_(err)
{
    const char* const unrecorded = "every reminder is shown, and none is recorded";
    if (path_.empty()) {
        keep_ = true;
        ReportTerminalFailure(err_, "",
                              std::string("there is no place for the record of reminders shown (HOME is not set); ")
                                  + unrecorded);
        return;
    }
    MakeFoldersOf(path_);
    std::string why;
    bool held = false;
    lock_ = TakeLock(path_ + ".lock", lockWait, why, held);
    if (lock_ < 0) {
        keep_ = true;
        Note(held ? path_ : path_ + ".lock", why + "; " + unrecorded);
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
    std::optional<ShownRecord> record;
    if (bytes.size() <= MaxRecordBytes)
        record = DecodeShownRecord(bytes, today_, why);
    else
        why = "Not a record of reminders shown";
    if (!record) {
        // Written anew at the end.
        Note(path_, why + "; every reminder is shown");
        return;
    }
    since_ = record->Since;
    if (record->Day == today_)
        earlier_ = std::move(record->Shown);
}

OnceRun::~OnceRun()
{
    if (lock_ >= 0)
        ::close(lock_);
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
            Note(path_, failure.Message() + "; the reminders shown are not recorded");
        }
    }
    if (lock_ >= 0) {
        ::close(lock_);
        lock_ = -1;
    }
}
