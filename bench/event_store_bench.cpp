// The event store and the reminder run on a full table of 400 events, each
// beside the bare system calls that do the same file work, so that the cost
// of the program's own code shows. Files live in a fresh folder under /tmp.
#include "events/event_table.h"
#include "host/clock.h"
#include "reminders/reminder_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// The event files are made for 15 June 2026 at noon.
const ClockReading BenchDay {2026, 6, 15, 12, 0, 0, 0};

class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/dayspur-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("cannot make a folder under /tmp");
        path_ = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

const BenchFolder& Folder()
{
    static const BenchFolder folder;
    return folder;
}

// The whole days from one date to another, counted within a year: the
// distance of an anniversary from today, whichever side it lies.
int DaysApart(int month, int day, const ClockReading& today)
{
    // A leap year takes every month and day that an event can have.
    auto serial = [](int m, int d) {
        return WholeDays(DateFromParts(2000, static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d)));
    };
    int apart = std::abs(serial(month, day) - serial(today.Month, today.Day));
    return std::min(apart, 366 - apart);
}

// An anniversary `shift` days from today (for an event of 1988, a leap year).
TDateTime AnniversaryFromToday(const ClockReading& today, int shift)
{
    DateParts then
        = DateToParts(DateFromParts(static_cast<std::uint16_t>(today.Year), static_cast<std::uint16_t>(today.Month),
                                    static_cast<std::uint16_t>(today.Day))
                      + shift);
    return DateFromParts(1988, then.Month, then.Day);
}

// 400 events spread over the years and the months, none of them within ten
// days of today; withDue puts a same-day, an advance and a belated one in.
EventTable MakeTable(bool withDue, const ClockReading& today = BenchDay)
{
    EventTable table;
    for (int n = 1; n <= MaxEvents; ++n) {
        int month = 1 + n % 12;
        int day = 1 + n % 28;
        if (DaysApart(month, day, today) <= 10)
            month = 1 + (month + 5) % 12;
        auto year = static_cast<std::uint16_t>(1940 + n % 80);
        table.Record(n);
        table[n].SetMessage("Birthday of guest number " + std::to_string(n));
        table[n].SetDate(DateFromParts(year, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day)));
    }
    if (withDue) {
        table[10].SetDate(AnniversaryFromToday(today, 0));
        table[200].SetDate(AnniversaryFromToday(today, 2));
        table[390].SetDate(AnniversaryFromToday(today, -2));
    }
    table.NumEvents = MaxEvents;
    return table;
}

const std::string& FullFile()
{
    static const std::string path = [] {
        std::string name = Folder().File("full.evt");
        WriteEventFile(MakeTable(false), name, false);
        return name;
    }();
    return path;
}

const std::string& FullFileBytes()
{
    static const std::string bytes = EncodeEventFile(MakeTable(false));
    return bytes;
}

void CheckSize(benchmark::State& state, std::size_t size)
{
    if (size != MaxEvents * EventRecordSize)
        state.SkipWithError("the event file does not hold 400 records");
}

void FailWithErrno(benchmark::State& state, const char* what)
{
    std::string text = std::string(what) + ": " + std::strerror(errno);
    state.SkipWithError(text.c_str());
}

void BM_OpenEventFile(benchmark::State& state)
{
    const std::string& path = FullFile();
    EventTable table;
    for (auto _ : state) {
        OpenEventFile(table, path);
        benchmark::DoNotOptimize(table.NumEvents);
    }
    CheckSize(state, static_cast<std::size_t>(table.NumEvents) * EventRecordSize);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * MaxEvents * EventRecordSize);
}
BENCHMARK(BM_OpenEventFile)->UseRealTime();

void BM_RawRead(benchmark::State& state)
{
    const std::string& path = FullFile();
    std::string buffer(MaxEvents * EventRecordSize, '\0');
    ssize_t got = 0;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        got = fd < 0 ? -1 : ::read(fd, buffer.data(), buffer.size());
        if (fd < 0 || got < 0 || ::close(fd) != 0) {
            FailWithErrno(state, "read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    CheckSize(state, static_cast<std::size_t>(got));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * MaxEvents * EventRecordSize);
}
BENCHMARK(BM_RawRead)->UseRealTime();

void BM_WriteEventFile(benchmark::State& state)
{
    const bool flush = state.range(0) != 0;
    const EventTable table = MakeTable(false);
    const std::string path = Folder().File(flush ? "written-flushed.evt" : "written.evt");
    for (auto _ : state)
        WriteEventFile(table, path, flush);
    CheckSize(state, std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * MaxEvents * EventRecordSize);
}
BENCHMARK(BM_WriteEventFile)->ArgName("flushToDisk")->Arg(0)->Arg(1)->UseRealTime();

// The same safe replace as a save, in bare system calls: a scratch file in
// the target's folder, write, (fsync), rename over the target, (fsync of
// the folder). The difference to BM_WriteEventFile is the program's own
// work around them.
void BM_RawReplace(benchmark::State& state)
{
    const bool flush = state.range(0) != 0;
    const std::string& bytes = FullFileBytes();
    const std::string path = Folder().File(flush ? "raw-flushed.evt" : "raw.evt");
    const std::string scratch = Folder().File(flush ? ".raw-flushed.tmp" : ".raw.tmp");
    const std::string folderPath = std::filesystem::path(path).parent_path().string();
    for (auto _ : state) {
        int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (ok && flush)
            ok = ::fsync(fd) == 0;
        ok = fd >= 0 && ::close(fd) == 0 && ok;
        ok = ok && ::rename(scratch.c_str(), path.c_str()) == 0;
        if (ok && flush) {
            int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ok = folder >= 0 && ::fsync(folder) == 0;
            ok = folder >= 0 && ::close(folder) == 0 && ok;
        }
        if (!ok) {
            FailWithErrno(state, "replace");
            break;
        }
    }
    CheckSize(state, std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * MaxEvents * EventRecordSize);
}
BENCHMARK(BM_RawReplace)->ArgName("fsync")->Arg(0)->Arg(1)->UseRealTime();

// All three kinds of reminder on, three days each way: every event is looked
// at for all of them. The table is made for today, and the run reads the
// host's clock once, as the Test command does.
void BM_RunReminders(benchmark::State& state)
{
    const bool withDue = state.range(0) != 0;
    const EventTable table = MakeTable(withDue, ReadLocalClock());
    ReminderSettings settings;
    settings.SameDayOn = settings.BeforeOn = settings.AfterOn = true;
    settings.BeforeDays = settings.AfterDays = 3;
    int shown = 0;
    for (auto _ : state) {
        shown = 0;
        RunReminders(table, settings, [&shown](const std::string& text) {
            benchmark::DoNotOptimize(text.data());
            ++shown;
        });
    }
    if (shown != (withDue ? 3 : 0))
        state.SkipWithError("the run showed another number of reminders than planned");
    state.counters["shown"] = shown;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * MaxEvents);
}
BENCHMARK(BM_RunReminders)->ArgName("due")->Arg(0)->Arg(3);

// The start-up's work for one more listed file: the file looked up once,
// read straight into the table, then tested through a run made once for the
// day.
void BM_LoadAndTestOneFile(benchmark::State& state)
{
    const std::string& path = FullFile();
    ReminderSettings settings;
    settings.SameDayOn = settings.BeforeOn = settings.AfterOn = true;
    settings.BeforeDays = settings.AfterDays = 3;
    const ReminderRun run(settings, ReadToday());
    EventTable table;
    int shown = 0;
    for (auto _ : state) {
        if (!LoadListedFileToTest(table, path)) {
            state.SkipWithError("the file is not found");
            break;
        }
        run.Test(table, [&shown](const std::string&) { ++shown; });
    }
    CheckSize(state, static_cast<std::size_t>(table.NumEvents) * EventRecordSize);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * MaxEvents);
}
BENCHMARK(BM_LoadAndTestOneFile)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
