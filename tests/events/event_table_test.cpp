/*
 * Checks how a table of events is loaded, written back, reset and closed up after a removal,
 * comparing whole 264-byte records as well as single fields. The fixture keeps a folder, a still
 * clock and one table; its helpers fill the table with old events and turn a thrown failure into
 * text. The usual path is to fill, take a snapshot of the slots, load or remove, and compare. A
 * slot can hold a record without being an event: NumEvents alone says how many slots count. What
 * needs lowered rights or limits runs in a child process.
 */
#include "events/event_table.h"
#include "host/failure.h"
#include "support/test_support.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Record i carries the whole-day date 728000 + i and stands at byte (i - 1) * 264, so a test can
// cut the expected bytes of any slot out of the result.
std::string Records(int count, char slack = '\0')
{
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += EventRecordBytes("file event " + std::to_string(i), DateBits(728000.0 + i), slack);
    return bytes;
}

// Takes the object as it lies in memory, slack after the message included, so two records compare
// equal only when every byte does.
std::string BytesOf(const TEvent& event) { return std::string(reinterpret_cast<const char*>(&event), sizeof event); }

// What every slot holds: no record, or the record's 264 bytes.
using Snapshot = std::vector<std::optional<std::string>>;

// Goes through all MaxEvents slots and not just the first NumEvents, so that a stray change above
// the events shows too. Slot i lands at index i - 1.
Snapshot SlotsOf(const EventTable& table)
{
    Snapshot slots;
    for (int i = 1; i <= MaxEvents; ++i)
        slots.push_back(table.Holds(i) ? std::optional(BytesOf(table[i])) : std::nullopt);
    return slots;
}

// Comparing the names before and after a save shows whether a scratch file stayed behind.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class EventFiles : public ::testing::Test {
protected:
    // count events whose messages and dates tell them from any file's.
    void Fill(int count)
    {
        for (int i = 1; i <= count; ++i) {
            // The slot must hold a record before its message and date can be set; NewEvent sees to
            // that but leaves NumEvents alone, hence the assignment after the loop.
            NewEvent(table, i);
            table[i].SetMessage("old event " + std::to_string(i));
            // The quarter day and the lower base keep these dates apart from those of Records:
            // event 1 is 700001.25 here and 728001 there.
            table[i].SetDate(700000.25 + i);
        }
        table.NumEvents = static_cast<std::int16_t>(count);
    }

    std::string Load(const std::string& path)
    {
        // The text is the failure's message, or "no failure" when nothing was thrown, so one
        // comparison covers both outcomes.
        return FailureOf([&] { OpenEventFile(table, path); });
    }

    std::string Write(const std::string& path)
    {
        return FailureOf([&] { WriteEventFile(table, path, false); });
    }

    TempDir dir;
    // The clock stands still, so ClockNow in an expectation gives the very time that NewEvent
    // took.
    FixedClock clock {1995, 12, 25, 13, 45, 30, 50};
    EventTable table;
};

} // namespace

TEST_F(EventFiles, RecordLayoutIsTheFilesLayout)
{
    // Length 5, "Hello", slack that is not zero, then 728652.5 as the eight
    // bytes of a little-endian double.
    std::string record(1, '\x05');
    record += "Hello";
    // One length byte and five characters leave 250 of the 256 bytes before the date.
    record += std::string(250, 'x');
    // The length is given because the bytes begin with zeros, at which a plain C string would end.
    record += std::string("\x00\x00\x00\x00\x99\x3c\x26\x41", 8);
    ASSERT_EQ(record.size(), 264u);
    WriteBytes(dir.File("one.evt"), record);

    ASSERT_EQ(Load(dir.File("one.evt")), "no failure");
    ASSERT_EQ(table.NumEvents, 1);
    EXPECT_EQ(offsetof(TEvent, MessageLength), 0u);
    EXPECT_EQ(offsetof(TEvent, MessageText), 1u);
    EXPECT_EQ(offsetof(TEvent, DateBytes), 256u);
    EXPECT_EQ(table[1].Message(), "Hello");
    EXPECT_EQ(table[1].Date(), 728652.5);
    EXPECT_EQ(BytesOf(table[1]), record) << "a record is taken over as it stands, slack included";

    ASSERT_EQ(Write(dir.File("back.evt")), "no failure");
    std::string zeroedSlack = record;
    // Offset 6 is the first byte after "Hello" and 256 the first of the date. A load keeps the
    // slack, but a write clears it.
    std::fill(zeroedSlack.begin() + 6, zeroedSlack.begin() + 256, '\0');
    EXPECT_EQ(ReadBytes(dir.File("back.evt")), zeroedSlack);

    table[1].SetDate(1.0);
    EXPECT_EQ(BytesOf(table[1]).substr(256), std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8));
}

// NewEvent fills the one slot it is given and counts nothing: NumEvents stays 0 and slot 6 stays
// empty, so the caller has to raise the count.
TEST_F(EventFiles, NewEventIsTheDefaultEventNow)
{
    NewEvent(table, 7);
    ASSERT_TRUE(table.Holds(7));
    EXPECT_EQ(table[7].Message(), "An event happens");
    EXPECT_EQ(table[7].Date(), ClockNow());
    EXPECT_NE(table[7].Date(), std::floor(table[7].Date())) << "a new event carries its time of day";
    EXPECT_EQ(table.NumEvents, 0);
    EXPECT_FALSE(table.Holds(6));

    // A slot that holds a record keeps it and is reset.
    const TEvent* record = &table[7];
    // Message and date are both moved away from the defaults, the message with more characters
    // than the 255 a record has room for, so the reset has something to undo.
    table[7].SetMessage(std::string(300, 'm'));
    table[7].SetDate(5.0);
    // The clock is moved so that a date left from the first call could not pass for the new one.
    clock.Set(2001, 2, 3, 4, 5, 6, 7);
    NewEvent(table, 7);
    // The same address means the record was reset in place, so a pointer to it stays good.
    EXPECT_EQ(&table[7], record);
    EXPECT_EQ(table[7].Message(), "An event happens");
    EXPECT_EQ(table[7].Date(), ClockNow());
}

// Reading stops after record 400. That is why 400 records with 100 stray bytes load without a
// failure, while 399 records with a partial one, in the next test, do not.
TEST_F(EventFiles, LoadsAtMost400RecordsAndKeepsTheSlotsAbove)
{
    struct Case {
        const char* name;
        std::string bytes;
        int loaded;
    };
    const Case cases[] = {
        {"an empty file", "", 0},
        {"one record", Records(1), 1},
        {"three records", Records(3), 3},
        {"exactly 400 records", Records(400), 400},
        {"401 records", Records(401), 400},
        {"450 records", Records(450), 400},
        {"400 records and a partial tail that is never reached", Records(400) + std::string(100, 'z'), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same ten old events; otherwise the records of the case before
        // would pass for the slots to be kept.
        table.Clear();
        Fill(10);
        Snapshot before = SlotsOf(table);
        WriteBytes(dir.File("events.evt"), c.bytes);
        ASSERT_EQ(Load(dir.File("events.evt")), "no failure");
        EXPECT_EQ(table.NumEvents, c.loaded);
        Snapshot after = SlotsOf(table);
        for (int i = 1; i <= MaxEvents; ++i) {
            SCOPED_TRACE("slot " + std::to_string(i));
            // For three records, slots 1 to 3 must hold bytes 0 to 791 of the file, slots 4 to 10
            // the old events, and the rest still nothing.
            if (i <= c.loaded)
                EXPECT_EQ(after[i - 1], c.bytes.substr((i - 1) * EventRecordSize, EventRecordSize));
            else
                EXPECT_EQ(after[i - 1], before[i - 1]);
        }
    }
}

// The partial record comes after good ones, so a load that filled slots as it read would be caught
// here: nothing may reach the table until the whole file has proved readable.
TEST_F(EventFiles, ATruncatedFileLeavesTheTableExactlyAsItWas)
{
    struct Case {
        const char* name;
        int records;
        std::size_t tail;
    };
    const Case cases[] = {
        {"one stray byte", 0, 1},
        {"most of a record", 0, 263},
        {"three records and a partial", 3, 100},
        {"more records than the table had", 20, 1},
        {"399 records and a partial", 399, 263},
    };
    // The empty table shows a slot that gained a record, the table of ten also one whose record
    // was overwritten. With 20 records and ten events, both kinds of slot are at stake.
    for (int start : {0, 10}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", table of " + std::to_string(start));
            table.Clear();
            Fill(start);
            Snapshot before = SlotsOf(table);
            WriteBytes(dir.File("short.evt"), Records(c.records) + std::string(c.tail, 'z'));
            EXPECT_EQ(Load(dir.File("short.evt")), "Read beyond end of file");
            EXPECT_EQ(table.NumEvents, start);
            EXPECT_TRUE(SlotsOf(table) == before) << "a slot changed";
        }
    }
}

TEST_F(EventFiles, OddRecordsLoadAsTheyStand)
{
    // The minus sign flips only the sign bit, which makes a second NaN pattern that must survive
    // the load as well.
    const std::uint64_t negativeNan = DateBits(-std::numeric_limits<double>::quiet_NaN());
    const DateParts none {};
    // days: the whole days that the reminder arithmetic takes from the date.
    struct Case {
        const char* name;
        std::uint8_t length;
        // Kept as bits, since a signalling NaN may turn into a quiet one when it is handled as a
        // double.
        std::uint64_t date;
        DateParts parts;
        std::int32_t days;
    };
    // A date can have no calendar day and still have whole days: -728652 and 23936167 do.
    // INT32_MIN stands for dates whose whole days fit no 32-bit number, NaN and the infinities
    // among them.
    const Case cases[] = {
        {"length 255", 255, DateBits(728652.0), {1995, 12, 25}, 728652},
        {"length 0", 0, DateBits(728652.0), {1995, 12, 25}, 728652},
        {"date bytes all zero", 16, 0, none, 0},
        {"NaN", 16, DateBits(std::numeric_limits<double>::quiet_NaN()), none, INT32_MIN},
        {"NaN with the sign bit", 16, negativeNan, none, INT32_MIN},
        {"signalling NaN", 16, 0x7FF0000000000001u, none, INT32_MIN},
        {"positive infinity", 16, DateBits(std::numeric_limits<double>::infinity()), none, INT32_MIN},
        {"negative infinity", 16, DateBits(-std::numeric_limits<double>::infinity()), none, INT32_MIN},
        {"negative", 16, DateBits(-728652.0), none, -728652},
        {"huge", 16, DateBits(std::numeric_limits<double>::max()), none, INT32_MIN},
        {"year beyond 16 bits", 16, DateBits(23936167.0), none, 23936167},
        {"subnormal", 16, 1, none, 0},
        {"every bit set", 16, ~std::uint64_t {0}, none, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The characters fill all 255 bytes, so the length byte alone says
        // what belongs to the message.
        std::string record = EventRecordBytes(std::string(255, 'c'), c.date);
        record[0] = static_cast<char>(c.length);
        WriteBytes(dir.File("odd.evt"), record);
        ASSERT_EQ(Load(dir.File("odd.evt")), "no failure");
        ASSERT_EQ(table.NumEvents, 1);
        EXPECT_EQ(table[1].Message(), std::string(c.length, 'c'));
        // Bits are compared because a NaN is not equal even to itself.
        EXPECT_EQ(DateBits(table[1].Date()), c.date);
        EXPECT_EQ(DateToParts(table[1].Date()), c.parts);
        EXPECT_EQ(WholeDays(table[1].Date()), c.days);
    }
}

TEST_F(EventFiles, LoadFailuresChangeNothing)
{
    WriteBytes(dir.File("plain.evt"), Records(2));
    ::mkdir(dir.File("folder.evt").c_str(), 0755);
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    // An empty path is no failure: the load does nothing and the table stays as it is, the same as
    // after a real failure.
    const Case cases[] = {
        {"no name", "", "no failure"},
        {"missing file", dir.File("missing.evt"), "File not found"},
        {"missing directory", dir.File("nowhere/missing.evt"), "Invalid filename"},
        {"a file in place of a directory", dir.File("plain.evt/missing.evt"), "Invalid filename"},
        {"a directory", dir.File("folder.evt"), "File access denied"},
    };
    Fill(10);
    // Taken once for all the cases, as none of them may change a slot.
    Snapshot before = SlotsOf(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.path), c.message);
        EXPECT_EQ(table.NumEvents, 10);
        EXPECT_TRUE(SlotsOf(table) == before) << "a slot changed";
    }
}

TEST_F(EventFiles, AReadOnlyFileLoadsButIsNotReplaced)
{
    // A load only reads. The unreadable file shows that the unprivileged
    // child meets permission bits at all.
    WriteBytes(dir.File("locked.evt"), Records(2));
    WriteBytes(dir.File("unreadable.evt"), Records(2));
    ::chmod(dir.File("locked.evt").c_str(), 0444);
    ::chmod(dir.File("unreadable.evt").c_str(), 0222);
    Fill(10);
    // The child works on its own copy of the table. The second attempt therefore reports 10 events
    // again, although the first one loaded 2.
    auto attempt = [&](const std::string& path) {
        return RunInChild(
            [&] {
                std::string outcome = Load(path);
                return outcome + ", " + std::to_string(table.NumEvents) + " events, save: " + Write(path);
            },
            {.Unprivileged = true});
    };
    EXPECT_EQ(attempt(dir.File("locked.evt")), "no failure, 2 events, save: File access denied");
    // The mode 0222 refuses reading but not writing, so the failed load leaves ten events and the
    // save after it succeeds.
    EXPECT_EQ(attempt(dir.File("unreadable.evt")), "File access denied, 10 events, save: no failure");
    EXPECT_EQ(ReadBytes(dir.File("locked.evt")), Records(2));
}

TEST_F(EventFiles, AShorterFileLeavesTheSlotsAboveForReuse)
{
    Fill(10);
    Snapshot before = SlotsOf(table);
    WriteBytes(dir.File("three.evt"), Records(3));
    ASSERT_EQ(Load(dir.File("three.evt")), "no failure");
    EXPECT_EQ(table.NumEvents, 3);
    Snapshot after = SlotsOf(table);
    for (int i = 4; i <= 10; ++i)
        EXPECT_EQ(after[i - 1], before[i - 1]) << "slot " << i;

    // The old records are no events: they are not written.
    ASSERT_EQ(Write(dir.File("written.evt")), "no failure");
    EXPECT_EQ(ReadBytes(dir.File("written.evt")), Records(3));

    // Slot 4 still holds an old record, yet the new event must show nothing of it.
    NewEvent(table, 4);
    EXPECT_EQ(table[4].Message(), "An event happens");
}

TEST_F(EventFiles, WritingBackGivesTheSameBytesWithSlackZeroed)
{
    // Slack that is not zero, a message that leaves no slack, and one that is
    // all slack.
    const std::string file = EventRecordBytes("Anna's birthday", DateBits(728652.0), '\xAA')
                             + EventRecordBytes(std::string(255, '\xE9'), DateBits(730120.75), '\xAA')
                             + EventRecordBytes("", DateBits(1.0), '\x55')
                             + EventRecordBytes("Meeting", DateBits(std::numeric_limits<double>::quiet_NaN()), '\x01');
    // The same four records with zero slack. The message of 255 characters has none to clear, and
    // the NaN date must come back bit for bit.
    const std::string clean = EventRecordBytes("Anna's birthday", DateBits(728652.0))
                              + EventRecordBytes(std::string(255, '\xE9'), DateBits(730120.75))
                              + EventRecordBytes("", DateBits(1.0))
                              + EventRecordBytes("Meeting", DateBits(std::numeric_limits<double>::quiet_NaN()));
    const std::string path = dir.File("dates.evt");
    WriteBytes(path, file);
    ASSERT_EQ(Load(path), "no failure");
    ASSERT_EQ(Write(path), "no failure");
    EXPECT_EQ(ReadBytes(path), clean);
    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string> {"dates.evt"})) << "a scratch file was left";
}

TEST_F(EventFiles, AnEmptyTableWritesAnEmptyFile)
{
    const std::string path = dir.File("dates.evt");
    WriteBytes(path, Records(5));
    Fill(5);
    // The five slots keep their records; the count alone decides that nothing is written, and the
    // old 1320 bytes must go.
    table.NumEvents = 0;
    ASSERT_EQ(Write(path), "no failure");
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(EventFiles, AFailedWriteLeavesTheOldFile)
{
    Fill(3);
    // The slack of 'q' marks the old content: a save writes zeros there, so no saved file could
    // equal it.
    const std::string old = Records(5, 'q');
    const std::string locked = dir.File("locked.evt");
    const std::string full = dir.File("full.evt");
    const std::string folder = dir.File("folder.evt");
    WriteBytes(locked, old);
    WriteBytes(full, old);
    ::chmod(locked.c_str(), 0444);
    ::chmod(full.c_str(), 0666);
    // The child's own file, which a save replaces rather than writes in place.
    if (::geteuid() == 0 && ::chown(full.c_str(), 65534, 65534) != 0)
        FAIL() << "cannot give the file to the child";
    ::mkdir(folder.c_str(), 0755);
    WriteBytes(folder + "/inside", "kept");
    // Taken when everything is in place, so that any further name at the end was left by one of
    // the three failed saves.
    const std::set<std::string> names = NamesIn(dir.Path());

    EXPECT_EQ(Write(folder), "File access denied");
    EXPECT_EQ(ReadBytes(folder + "/inside"), "kept");

    EXPECT_EQ(RunInChild([&] { return Write(locked); }, {.Unprivileged = true}), "File access denied");
    EXPECT_EQ(ReadBytes(locked), old);

    // A write that fails once the new content has been begun: the child may
    // not make files of any length.
    std::string outcome = RunInChild(
        [&] {
            // By default this signal ends the process at the limit. Ignored, it lets the write
            // return an error that the save can report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit goes to 0; the hard one stays as read. An empty file can still
            // be made, but its first byte fails. The limit ends with the child.
            limit.rlim_cur = 0;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("no limit");
            return Write(full);
        },
        {.Unprivileged = true});
    EXPECT_EQ(outcome, "Disk full") << "a file-size limit is a full disk";
    EXPECT_EQ(ReadBytes(full), old);

    EXPECT_EQ(NamesIn(dir.Path()), names) << "a scratch file was left";
}

TEST_F(EventFiles, RemovingAnEventClosesUpTheTable)
{
    // Ten events, of which the first five are a file's; slots 6 to 10 are
    // left from before, no events.
    struct Case {
        const char* name;
        int remove;
        std::vector<int> left;
    };
    // The numbers left are those of the old events in their new order: with 3 removed, slot 3 must
    // hold old event 4 and slot 4 old event 5.
    const Case cases[] = {
        {"the first", 1, {2, 3, 4, 5}},
        {"one in the middle", 3, {1, 2, 4, 5}},
        {"the last", 5, {1, 2, 3, 4}},
        {"slot 0 is no event", 0, {1, 2, 3, 4, 5}},
        {"a slot above the events is no event", 6, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.Clear();
        Fill(10);
        table.NumEvents = 5;
        Snapshot before = SlotsOf(table);
        table.Remove(c.remove);
        ASSERT_EQ(table.NumEvents, static_cast<int>(c.left.size()));
        Snapshot after = SlotsOf(table);
        for (std::size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(after[i], before[c.left[i] - 1]) << "slot " << i + 1;
        for (int i = 6; i <= 10; ++i)
            EXPECT_EQ(after[i - 1], before[i - 1]) << "slot " << i << " above the events changed";
        // The slot that stopped being an event keeps its record for reuse.
        EXPECT_TRUE(table.Holds(5));

        std::string expected;
        for (int kept : c.left)
            expected += EventRecordBytes("old event " + std::to_string(kept), DateBits(700000.25 + kept));
        ASSERT_EQ(Write(dir.File("left.evt")), "no failure");
        EXPECT_EQ(ReadBytes(dir.File("left.evt")), expected);
    }
}

TEST_F(EventFiles, RemovingTheOnlyEventLeavesAnEmptyTableThatGrowsAgain)
{
    Fill(1);
    const TEvent* record = &table[1];
    table.Remove(1);
    EXPECT_EQ(table.NumEvents, 0);
    EXPECT_TRUE(table.Holds(1));
    ASSERT_EQ(Write(dir.File("empty.evt")), "no failure");
    EXPECT_EQ(ReadBytes(dir.File("empty.evt")), "");

    // The slot still holds a record, but with a count of 0 there is no event 1, and the count must
    // not fall below zero.
    table.Remove(1);
    EXPECT_EQ(table.NumEvents, 0) << "an empty table has nothing to remove";

    NewEvent(table, 1);
    table.NumEvents = 1;
    EXPECT_EQ(&table[1], record) << "the slot's record is reused";
    EXPECT_EQ(table[1].Message(), "An event happens");

    // Here not even a record is there, so Remove has to go by the count before it touches a slot.
    EventTable never;
    never.Remove(1);
    EXPECT_EQ(never.NumEvents, 0);
}
