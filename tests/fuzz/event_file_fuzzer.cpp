// Loading an event file from any bytes, over a table that already holds 0
// to 400 records. A load that fails leaves the table byte for byte as it
// was; one that succeeds holds the file's first 400 records as they stand,
// keeps the slots above them, and writes back the same bytes, slack zeroed.
//
// Input: two bytes give the records already held, two the shape of the
// file (the rest as it is, or repeated to a number of whole records and a
// tail), then the file's bytes.
#include "events/event_table.h"
#include "fuzz_support.h"
#include "host/failure.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The table as it stands: NumEvents, which slots hold a record, and the
// bytes of those records one after the other.
struct Snapshot {
    int numEvents;
    std::string held;
    std::string records;
    bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(const EventTable& table)
{
    Snapshot snapshot {table.NumEvents, std::string(MaxEvents, '-'), {}};
    snapshot.records.reserve(MaxEvents * EventRecordSize);
    for (int n = 1; n <= MaxEvents; ++n) {
        if (!table.Holds(n))
            continue;
        snapshot.held[n - 1] = 'x';
        snapshot.records.append(reinterpret_cast<const char*>(&table[n]), EventRecordSize);
    }
    return snapshot;
}

// A record with its slack bytes zeroed, as the writer writes it.
std::string Clean(std::string record)
{
    auto length = static_cast<unsigned char>(record[0]);
    std::fill(record.begin() + 1 + length, record.begin() + 256, '\0');
    return record;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FixTheClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const int held = (data[0] | data[1] << 8) % (MaxEvents + 1);
    const unsigned shape = data[2] | data[3] << 8;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::string file(rest);
    if (shape & 1) {
        std::size_t length
            = ((shape >> 2) % (MaxEvents + 2)) * EventRecordSize + ((shape & 2) ? rest.size() % EventRecordSize : 0);
        while (!file.empty() && file.size() < length)
            file += file;
        file.resize(length, '\0');
    }

    EventTable table;
    for (int n = 1; n <= held; ++n) {
        NewEvent(table, n);
        table[n].SetMessage("held " + std::to_string(n));
    }
    // Slots above NumEvents may hold records of earlier content.
    table.NumEvents = static_cast<std::int16_t>((data[1] & 0x80) ? held : held / 2);
    const Snapshot before = SnapshotOf(table);

    static MemoryFile memory;
    memory.Set(file);
    std::optional<std::string> failure;
    try {
        OpenEventFile(table, memory.Path());
    } catch (const Failure& f) {
        failure = f.Message();
    }

    const std::size_t whole = file.size() / EventRecordSize;
    const bool loads = file.size() % EventRecordSize == 0 || whole >= MaxEvents;
    if (!loads) {
        FUZZ_CHECK(failure == "Read beyond end of file");
        FUZZ_CHECK(SnapshotOf(table) == before);
        return 0;
    }
    FUZZ_CHECK(!failure);
    const int count = static_cast<int>(std::min<std::size_t>(whole, MaxEvents));
    FUZZ_CHECK(table.NumEvents == count);
    // The file's records as they stand, then the slots above them as they
    // were.
    const Snapshot after = SnapshotOf(table);
    FUZZ_CHECK(after.held.substr(0, count) == std::string(count, 'x'));
    FUZZ_CHECK(after.held.substr(count) == before.held.substr(count));
    const std::size_t loaded = count * EventRecordSize;
    FUZZ_CHECK(after.records.compare(0, loaded, file, 0, loaded) == 0);
    const std::size_t keptBefore
        = static_cast<std::size_t>(std::count(before.held.begin(), before.held.begin() + count, 'x')) * EventRecordSize;
    FUZZ_CHECK(after.records.compare(loaded, std::string::npos, before.records, keptBefore, std::string::npos) == 0);
    std::string written;
    for (int n = 0; n < count; ++n)
        written += Clean(file.substr(n * EventRecordSize, EventRecordSize));
    FUZZ_CHECK(EncodeEventFile(table) == written);

    // Written and loaded again, the table gives the same file.
    const std::string path = ScratchFolder() + "/events.evt";
    WriteEventFile(table, path, false);
    FUZZ_CHECK(ReadWhole(path) == written);
    EventTable again;
    OpenEventFile(again, path);
    FUZZ_CHECK(again.NumEvents == count);
    FUZZ_CHECK(EncodeEventFile(again) == written);
    return 0;
}
