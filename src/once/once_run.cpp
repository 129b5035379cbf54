#include "once/once_run.h"

#include "host/failure.h"
#include "host/file_io.h"
#include "host/file_lock.h"
#include "host/paths.h"
#include "host/terminal_failure.h"
#include "host/translate.h"
#include "places/record_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A record larger than this is none: a day's reminders take a few kilobytes.
constexpr std::size_t MaxRecordBytes = 1 << 20;

const char* const Unrecorded = TrMark("every reminder is shown, and none is recorded");

DateParts EventDate(const TEvent& event) { return DateToParts(event.Date()); }

// When the process pid started, in clock ticks after the boot, as the
// kernel tells it (the 22nd field of /proc/PID/stat); empty when there is
// no such process.
std::string StartTicks(const std::string& pid)
{
    std::FILE* file = std::fopen(("/proc/" + pid + "/stat").c_str(), "re");
    if (!file)
        return {};
    char buffer[1024];
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    const std::string stat(buffer, got);
    // The command name in parentheses may hold anything; the fields after
    // it are plain.
    std::size_t at = stat.rfind(')');
    for (int field = 2; at != std::string::npos && field < 21; ++field)
        at = stat.find(' ', at + 1);
    if (at == std::string::npos)
        return {};
    const std::size_t end = stat.find(' ', at + 1);
    return stat.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// A process is named by its number and its start, so that a number that a
// later process got again names another one.
std::string OwnMark()
{
    const std::string pid = std::to_string(::getpid());
    const std::string ticks = StartTicks(pid);
    return pid + "." + (ticks.empty() ? "0" : ticks);
}

bool Alive(const std::string& mark)
{
    const std::size_t stop = mark.find('.');
    const std::string ticks = StartTicks(mark.substr(0, stop));
    return !ticks.empty() && ticks == mark.substr(stop + 1);
}

template <typename T>
bool Holds(const std::vector<T>& items, const T& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

OnceRun::OnceRun(std::string recordPath, std::int32_t today, TextOut& err, std::chrono::milliseconds lockWait)
    : path_(std::move(recordPath)),
      today_(today),
      lockWait_(lockWait),
      err_(err)
{
    if (path_.empty()) {
        ReportTerminalFailure(
            err_, "",
            Filled(Tr("there is no place for the record of reminders shown (HOME is not set); %s"), {Tr(Unrecorded)}));
        return;
    }
    // Checked again once the folder is made: it may have been there already,
    // or been put there meanwhile.
    std::optional<PlaceFault> fault = ShownRecordPlaceFault(path_, err_);
    if (!fault) {
        MakeFoldersOf(path_);
        fault = ShownRecordPlaceFault(path_, err_);
    }
    use_ = true;
    if (fault)
        GiveUp(fault->Path, fault->Message);
    else
        current_ = Update([](ShownRecord&) {}, false) && unchanged_;
}

OnceRun::OnceRun(const OnceHandOn& handOn, TextOut& err)
    : path_(handOn.Record),
      today_(handOn.Today),
      lockWait_(OnceLockWait),
      err_(err),
      mark_(handOn.Mark),
      use_(true),
      read_(true),
      firstSince_(handOn.FirstSince),
      given_(handOn.Reminders)
{
    // The place is checked again: it could have been changed meanwhile.
    if (std::optional<PlaceFault> fault = ShownRecordPlaceFault(path_, err_))
        GiveUp(fault->Path, fault->Message);
}

void OnceRun::GiveUp(const std::string& path, const std::string& why)
{
    if (!use_)
        return;
    use_ = false;
    ReportTerminalFailure(err_, path, why + "; " + Tr(Unrecorded));
}

bool OnceRun::ReadLocked(ShownRecord& record, std::optional<std::string>& bytes)
{
    record = ShownRecord {};
    record.Day = record.Since = today_;
    struct stat info { };
    const bool present = ::lstat(path_.c_str(), &info) == 0 || errno != ENOENT;
    std::optional<ShownRecord> read;
    if (present) {
        // Read at the size it has, not into a buffer of the most a record
        // may hold: a run reads it two or three times.
        std::optional<std::string> whole;
        try {
            whole = ReadWholeFile(path_, MaxRecordBytes);
        } catch (const Failure& failure) {
            // A record that cannot be read is not written either: a file
            // that the person cannot read may well be one they cannot write.
            GiveUp(path_, failure.Message());
            return false;
        }
        // The reason is looked up only for a record that is none.
        std::string why;
        if (whole)
            read = DecodeShownRecord(*whole, today_, why);
        if (!read && why.empty())
            why = Tr("Not a record of reminders shown");
        if (read) {
            bytes = std::move(whole);
            record = std::move(*read);
        } else if (read_) {
            // Another start has written it meanwhile, one of a later day:
            // it is left to that start.
            use_ = false;
            return false;
        } else {
            // Replaced at once, so that what this start marks is kept.
            ReportTerminalFailure(err_, path_, why + "; " + Tr("every reminder is shown"));
            replace_ = true;
        }
    }
    if (!read_) {
        read_ = true;
        if (read)
            since_ = record.Since;
        firstSince_ = record.Since;
    }
    // A record of an earlier day: what was shown then is not left out today.
    if (record.Day < today_) {
        record.Day = today_;
        record.Shown.clear();
        record.Marked.clear();
    }
    return true;
}

bool OnceRun::Update(const std::function<void(ShownRecord&)>& change, bool write)
{
    if (!use_)
        return false;
    FileLock lock(path_ + ".lock", lockWait_);
    if (lock.Result() == FileLock::State::Held) {
        GiveUp(path_, Tr("Another run of dayspur holds it"));
        return false;
    }
    if (lock.Result() != FileLock::State::Taken) {
        GiveUp(lock.Path(), FileErrorMessage(lock.ErrorNumber(), lock.Path()));
        return false;
    }
    ShownRecord record;
    std::optional<std::string> before;
    if (!ReadLocked(record, before))
        return false;
    change(record);
    const std::string after = EncodeShownRecord(record);
    unchanged_ = before && *before == after;
    if (!(write || std::exchange(replace_, false)) || unchanged_)
        return true;
    try {
        ReplaceFile(path_, after);
    } catch (const Failure& failure) {
        GiveUp(path_, failure.Message());
        return false;
    }
    return true;
}

bool OnceRun::Given(const ShownReminder& reminder) const { return Holds(given_, reminder); }

// Made at the first mark: a start with nothing to show never needs it.
const std::string& OnceRun::Mark()
{
    if (mark_.empty())
        mark_ = OwnMark();
    return mark_;
}

void OnceRun::ApplyAnswers(ShownRecord& record)
{
    for (; recorded_ < reached_.size(); ++recorded_) {
        const ShownReminder& reminder = given_[recorded_];
        std::erase_if(record.Marked, [&](const MarkedReminder& marked) {
            return marked.Run == Mark() && marked.Reminder == reminder;
        });
        if (reached_[recorded_] && !Holds(record.Shown, reminder))
            record.Shown.push_back(reminder);
    }
}

void OnceRun::Offer(std::vector<Candidate> candidates, const ShowReminder& show)
{
    // One event listed twice, or in two listed files, is one reminder.
    std::vector<Candidate> fresh;
    for (Candidate& candidate : candidates)
        if (!Given(candidate.Reminder) && std::none_of(fresh.begin(), fresh.end(), [&](const Candidate& other) {
                return other.Reminder == candidate.Reminder;
            }))
            fresh.push_back(std::move(candidate));
    // Nothing to mark: the record is not taken for it (the answers so far
    // are recorded at the next update or at the end).
    if (fresh.empty())
        return;
    std::vector<bool> offered(fresh.size(), true);
    const bool marked = Update([&](ShownRecord& record) {
        ApplyAnswers(record);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            const ShownReminder& reminder = fresh[i].Reminder;
            const auto other = [&](const MarkedReminder& mark) { return mark.Reminder == reminder; };
            const bool showing = std::any_of(record.Marked.begin(), record.Marked.end(), [&](const MarkedReminder& m) {
                return other(m) && (m.Run == Mark() || Alive(m.Run));
            });
            offered[i] = !showing && !Holds(record.Shown, reminder);
            if (!offered[i])
                continue;
            // A mark of a start that is gone: it never got in front of the
            // person, and this start shows it instead.
            std::erase_if(record.Marked, other);
            record.Marked.push_back({Mark(), reminder});
        }
    });
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        // Without the record every reminder is shown: when in doubt, show.
        if (marked && !offered[i])
            continue;
        given_.push_back(fresh[i].Reminder);
        show(fresh[i].Text);
    }
}

void OnceRun::CatchUp(const std::string& file, const EventTable& table, const ReminderSettings& settings,
                      std::vector<Candidate>& candidates) const
{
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
    table.ForEachEvent([&](int, const TEvent& event) {
        const DateParts date = EventDate(event);
        const AnniversaryDays::Found found = days.Of(date);
        for (int i = 0; i < found.Count; ++i) {
            const int behind = today_ - found.At[i].Day;
            if (behind > belatedReach)
                candidates.push_back({{ReminderKind::CaughtUp, file, event.Message(), date},
                                      BelatedReminderText(behind, event.Message(), found.At[i].Number)});
        }
    });
}

void OnceRun::Test(const std::string& file, const EventTable& table, const ReminderSettings& settings,
                   const ShowReminder& show)
{
    if (!run_)
        run_.emplace(settings, today_);
    std::vector<Candidate> candidates;
    run_->Test(table, [&](ReminderKind kind, int slot, const std::string& text) {
        const TEvent& event = table[slot];
        candidates.push_back({{kind, file, event.Message(), EventDate(event)}, text});
    });
    CatchUp(file, table, settings, candidates);
    Offer(std::move(candidates), show);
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

void OnceRun::RecordAnswers()
{
    if (recorded_ < reached_.size())
        Update([&](ShownRecord& record) { ApplyAnswers(record); });
}

std::optional<OnceHandOn> OnceRun::HandOn()
{
    if (!use_ || reached_.size() == given_.size())
        return std::nullopt;
    const auto answered = static_cast<std::ptrdiff_t>(reached_.size());
    OnceHandOn handOn {path_, Mark(), today_, firstSince_, {given_.begin() + answered, given_.end()}};
    given_.resize(reached_.size());
    return handOn;
}

std::vector<DesktopNotices> OnceRun::TakeEarlierNotifications()
{
    std::vector<DesktopNotices> taken;
    Update([&](ShownRecord& record) {
        for (const KeptNotification& notification : record.Notifications) {
            if (notification.Day >= today_)
                continue;
            earlier_.push_back(notification);
            auto same = std::find_if(taken.begin(), taken.end(),
                                     [&](const DesktopNotices& kept) { return kept.Service == notification.Service; });
            if (same == taken.end())
                same = taken.insert(taken.end(), {notification.Service, {}});
            same->Ids.push_back(notification.Id);
        }
        std::erase_if(record.Notifications,
                      [&](const KeptNotification& notification) { return notification.Day < today_; });
    });
    return taken;
}

void OnceRun::KeepUnclosed(const std::vector<DesktopNotices>& unclosed)
{
    for (const KeptNotification& notification : earlier_)
        for (const DesktopNotices& notices : unclosed)
            if (notices.Service == notification.Service && Holds(notices.Ids, notification.Id))
                unclosed_.push_back(notification);
}

void OnceRun::KeepNotifications(const DesktopNotices& notifications)
{
    if (!notifications.Service.empty() && !notifications.Ids.empty())
        kept_.push_back(notifications);
}

void OnceRun::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    // Nothing shown, nothing to keep, and today's record as it was: the end
    // would write what is there, so the record is not even read again.
    if (given_.empty() && kept_.empty() && unclosed_.empty() && current_ && firstSince_ == today_)
        return;
    reached_.resize(given_.size(), false);
    const bool missed = std::find(reached_.begin(), reached_.end(), false) != reached_.end();
    Update([&](ShownRecord& record) {
        ApplyAnswers(record);
        for (const KeptNotification& notification : unclosed_)
            if (!Holds(record.Notifications, notification))
                record.Notifications.push_back(notification);
        for (const DesktopNotices& kept : kept_)
            for (std::uint32_t id : kept.Ids)
                record.Notifications.push_back({today_, kept.Service, id});
        // A same-day reminder that did not reach the person today is caught
        // up by a later start, as are those still missing from before. Only
        // the last start to finish, with every reminder of its own shown and
        // none of another's still marked, says that all are shown.
        if (missed)
            record.Since = std::min(record.Since, today_ - 1);
        else if (record.Since == firstSince_ && record.Marked.empty())
            record.Since = today_;
    });
}

DesktopOutcome SendToDesktop(DesktopReminders& reminders, OnceRun* once, FallbackShown fallback)
{
    DesktopOutcome outcome = reminders.Send(once ? once->TakeEarlierNotifications() : std::vector<DesktopNotices> {});
    if (!once)
        return outcome;
    once->KeepUnclosed(outcome.Unclosed);
    for (bool taken : outcome.Taken) {
        if (taken || fallback == FallbackShown::Reaches)
            once->Reached();
        else if (fallback == FallbackShown::MayNotReach)
            once->Missed();
    }
    once->KeepNotifications(outcome.Shown);
    return outcome;
}
