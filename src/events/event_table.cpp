/*
 * Keeps events in one malloc'd block laid out like the event file, so loading is a single bulk
 * read plus bookkeeping. Which slots hold a record is kept in held_, apart from NumEvents, which
 * says how many are events; the two loaders must leave both in step with the block. OpenEventFile
 * reads into a spare block and swaps it in, while the test loaders read over the table's own
 * block. Saving rebuilds each record from zeroes before the bytes go to ReplaceFile.
 */
#include "events/event_table.h"

#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/text.h"
#include "host/translate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace {

// Swapping bytes twice gives the value back, so reading and writing a date share this one
// function.
std::uint64_t ToLittleEndian(std::uint64_t bits)
{
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(bits);
    return bits;
}

} // namespace

void TEvent::SetMessage(const std::string& text)
{
    std::string cut = CutToLimit(text);
    // The length is one byte, so the cut has to come first: 256 would be stored as 0.
    MessageLength = static_cast<std::uint8_t>(cut.size());
    std::memcpy(MessageText, cut.data(), cut.size());
}

TDateTime TEvent::Date() const
{
    std::uint64_t bits;
    std::memcpy(&bits, DateBytes, sizeof bits);
    return std::bit_cast<double>(ToLittleEndian(bits));
}

void TEvent::SetDate(TDateTime date)
{
    std::uint64_t bits = ToLittleEndian(std::bit_cast<std::uint64_t>(date));
    std::memcpy(DateBytes, &bits, sizeof bits);
}

EventTable::Block EventTable::NewBlock()
{
    void* block = std::malloc(MaxEvents * EventRecordSize);
    if (!block)
        throw std::bad_alloc();
    return Block(static_cast<TEvent*>(block));
}

// The caller keeps n within 1 to MaxEvents; it is not checked here. A slot that already has a
// record gets it back with its old contents.
TEvent& EventTable::Record(int n)
{
    if (!records_)
        records_ = NewBlock();
    if (!held_[n - 1]) {
        records_[n - 1] = TEvent {};
        held_[n - 1] = true;
    }
    return records_[n - 1];
}

void EventTable::Remove(int n)
{
    // With events A B C D and n = 2 the rotation gives A C D B and NumEvents becomes 3. B's slot
    // stays marked in held_.
    if (!records_ || n < 1 || n > NumEvents)
        return;
    // The removed record goes to the end of the events rather than being
    // overwritten, so no slot is left holding a second copy of an event.
    std::rotate(records_.get() + (n - 1), records_.get() + n, records_.get() + NumEvents);
    --NumEvents;
}

void EventTable::Clear()
{
    records_.reset();
    spare_.reset();
    // The marks must go with the block: a slot still marked would make Record hand out uncleared
    // bytes of the next block.
    held_.reset();
    NumEvents = 0;
}

std::string NewEventText() { return MessageFromUtf8(Tr(NewEventMessage)); }

// NumEvents is not raised here; counting the slot as an event is left to the caller.
void NewEvent(EventTable& table, int n)
{
    TDateTime now = ClockNow();
    TEvent& record = table.Record(n);
    record.SetMessage(NewEventText());
    record.SetDate(now);
}

void OpenEventFile(EventTable& table, const std::string& name)
{
    if (name.empty())
        return;
    if (!table.spare_)
        table.spare_ = EventTable::NewBlock();
    // A load only reads, so a file that may not be written loads all the same.
    std::size_t size = ReadRegularFile(name, reinterpret_cast<char*>(table.spare_.get()), MaxEvents * EventRecordSize);
    // A size of 538 bytes is two records and 10 bytes over, and is refused while the table is
    // still untouched.
    if (size % EventRecordSize != 0)
        throw Failure(Tr("Read beyond end of file"));
    int count = static_cast<int>(size / EventRecordSize);

    // The slots above the records read keep theirs: they move with the block
    // that becomes the table's.
    if (table.records_)
        std::memcpy(static_cast<void*>(table.spare_.get() + count), table.records_.get() + count,
                    (MaxEvents - count) * EventRecordSize);
    // Nothing from here on can fail, so the load takes effect as a whole. The old block becomes
    // the spare for the next load.
    std::swap(table.records_, table.spare_);
    for (int i = 0; i < count; ++i)
        table.held_[i] = true;
    table.NumEvents = static_cast<std::int16_t>(count);
}

void EventTable::ReadToTest(EventTable& table, ReadOnlyFile& file)
{
    if (!table.records_)
        table.records_ = NewBlock();
    const std::size_t size = file.Read(reinterpret_cast<char*>(table.records_.get()), MaxEvents * EventRecordSize);
    // Both callers set NumEvents to 0 before this, so the refusal below leaves no events.
    file.Close();
    if (size % EventRecordSize != 0)
        throw Failure(Tr("Read beyond end of file"));
    int count = static_cast<int>(size / EventRecordSize);
    if (count == MaxEvents)
        table.held_.set();
    for (int i = 0; i < count && count < MaxEvents; ++i)
        table.held_[i] = true;
    table.NumEvents = static_cast<std::int16_t>(count);
}

void LoadEventFileToTest(EventTable& table, const std::string& name)
{
    if (name.empty())
        return;
    // Nothing is an event from the open on: not while the block is being
    // read over, nor after a failure.
    table.NumEvents = 0;
    ReadOnlyFile file(name);
    EventTable::ReadToTest(table, file);
}

bool LoadListedFileToTest(EventTable& table, const std::string& name)
{
    struct stat found { };
    if (!FileFound(name, found))
        return false;
    LoadFoundFileToTest(table, name, found);
    return true;
}

void LoadFoundFileToTest(EventTable& table, const std::string& name, const struct stat& found)
{
    table.NumEvents = 0;
    ReadOnlyFile file(name, found);
    EventTable::ReadToTest(table, file);
}

std::string EncodeEventFile(const EventTable& table)
{
    std::string bytes;
    int count = table.NumEvents;
    // A negative count turned into size_t would ask for an enormous reservation.
    bytes.reserve(static_cast<std::size_t>(count < 0 ? 0 : count) * EventRecordSize);
    table.ForEachEvent([&](int, const TEvent& event) {
        // Only the used message bytes are copied: after "Birthday" is replaced by "Tea", the
        // record in memory still ends in "thday", but the file gets 3 bytes and 252 zeroes.
        TEvent record {};
        record.MessageLength = event.MessageLength;
        std::memcpy(record.MessageText, event.MessageText, event.MessageLength);
        std::memcpy(record.DateBytes, event.DateBytes, sizeof record.DateBytes);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    });
    return bytes;
}

void WriteEventFile(const EventTable& table, const std::string& name, bool flushToDisk)
{
    ReplaceFile(name, EncodeEventFile(table), flushToDisk);
}
