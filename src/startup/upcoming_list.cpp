/*
 * Lists the anniversaries that fall in a run of days starting today. UpcomingSources reduces the
 * listed files to distinct ones and points the currently open file at its table in memory;
 * ListUpcoming then collects from each source, loading those without a table, and sorts by day.
 * Lines and failures refer to a source by its index, so they make sense only beside the same
 * vector.
 */
#include "startup/upcoming_list.h"

#include "contacts/listed_file.h"
#include "host/failure.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "reminders/anniversary.h"
#include "reminders/reminder_run.h"
#include "startup/startup_work.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// What makes two names one file: the file itself where it can be found,
// else the name as written.
struct FileIdentity {
    bool Found = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Name;

    explicit FileIdentity(const std::string& path) : Name(path)
    {
        struct stat info { };
        if (::stat(path.c_str(), &info) == 0) {
            Found = true;
            Device = info.st_dev;
            Inode = info.st_ino;
        }
    }
    bool operator==(const FileIdentity& other) const
    {
        // Two files that were found match by device and inode, so a link matches its target. A
        // found file never equals a missing one, and two missing ones match only by the same
        // spelling.
        return Found == other.Found && (Found ? Device == other.Device && Inode == other.Inode : Name == other.Name);
    }
};

// Every anniversary of the table's events among the days.
void Collect(const EventTable& table, const AnniversaryDays& days, int source, std::vector<UpcomingLine>& lines)
{
    table.ForEachEvent([&](int slot, const TEvent& event) {
        const AnniversaryDays::Found found = days.Of(DateToParts(event.Date()));
        // The reminder run looks at the first anniversary alone; here each one found gets its own
        // line.
        for (int i = 0; i < found.Count; ++i)
            lines.push_back({found.At[i].Day, found.At[i].Number, event.Message(), source, slot});
    });
}

} // namespace

// The first spelling of a repeated file is kept, in list order. The sources hold the pointer
// current itself, so that table must outlive them.
std::vector<UpcomingSource> UpcomingSources(const Settings& settings, const EventTable* current)
{
    std::vector<UpcomingSource> sources;
    std::vector<FileIdentity> seen;
    const FileIdentity currentFile(settings.EventFileName);
    for (const std::string& path : settings.FilesToTest) {
        FileIdentity file(path);
        if (std::find(seen.begin(), seen.end(), file) != seen.end())
            continue;
        // Must come before the move below, which empties file. The name is tested because an empty
        // listed line would otherwise equal an empty current name.
        const bool isCurrent = current && !settings.EventFileName.empty() && file == currentFile;
        seen.push_back(std::move(file));
        sources.push_back({path, isCurrent ? current : nullptr});
    }
    return sources;
}

bool CurrentFileListed(const Settings& settings)
{
    if (settings.EventFileName.empty())
        return false;
    const FileIdentity currentFile(settings.EventFileName);
    return std::any_of(settings.FilesToTest.begin(), settings.FilesToTest.end(),
                       [&](const std::string& path) { return FileIdentity(path) == currentFile; });
}

// One failing source is recorded and the others are still listed. Lines of the same day stay in
// source order, then slot order.
UpcomingList ListUpcoming(const std::vector<UpcomingSource>& sources, std::int32_t today, int days)
{
    UpcomingList list;
    // Both ends are included, hence the -1: 7 days from day 100 cover 100 to 106, and a count of 0
    // or less still covers today.
    const AnniversaryDays run(today, today + std::clamp(days, 1, MaxUpcomingDays) - 1);
    EventTable read;
    for (int source = 0; source < static_cast<int>(sources.size()); ++source) {
        const UpcomingSource& from = sources[source];
        if (from.Table) {
            Collect(*from.Table, run, source, list.Lines);
            continue;
        }
        try {
            // A listed file that is gone is said so here, where the list is
            // shown as it stands.
            if (!TestListedFile(read, from.Path,
                                [&](const EventTable& table) { Collect(table, run, source, list.Lines); }))
                FailFileError(ENOENT, from.Path);
        } catch (const Failure& failure) {
            list.Failures.push_back({source, from.Path, failure.Message()});
        }
    }
    // The lines were made in source and slot order.
    std::stable_sort(list.Lines.begin(), list.Lines.end(),
                     [](const UpcomingLine& a, const UpcomingLine& b) { return a.Day < b.Day; });
    return list;
}

std::string UpcomingDate(std::int32_t day) { return IsoDate(DateToParts(day)); }
