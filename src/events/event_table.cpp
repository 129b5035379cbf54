#include "events/event_table.h"

#include "host/failure.h"
#include "host/file_io.h"
#include "host/text.h"

#include <bit>
#include <cstring>
#include <vector>

namespace {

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

void EventTable::Clear()
{
    for (auto& slot : Slots)
        slot.reset();
    NumEvents = 0;
}

void NewEvent(EventTable& table, int n)
{
    TDateTime now = ClockNow();
    auto& slot = table.Slots[n - 1];
    if (!slot)
        slot = std::make_unique<TEvent>();
    slot->SetMessage("An event happens");
    slot->SetDate(now);
}

void OpenEventFile(EventTable& table, const std::string& name)
{
    if (name.empty())
        return;
    std::string bytes = ReadFileBytes(name, true, MaxEvents * EventRecordSize);
    if (bytes.size() % EventRecordSize != 0)
        throw Failure("Read beyond end of file");
    int count = static_cast<int>(bytes.size() / EventRecordSize);

    // Records for slots that have none are made before anything changes, so
    // that running out of memory leaves the table as it was.
    std::vector<std::unique_ptr<TEvent>> fresh;
    for (int i = 1; i <= count; ++i)
        if (!table.Holds(i))
            fresh.push_back(std::make_unique<TEvent>());
    auto next = fresh.begin();
    for (int i = 1; i <= count; ++i) {
        auto& slot = table.Slots[i - 1];
        if (!slot)
            slot = std::move(*next++);
        std::memcpy(slot.get(), bytes.data() + (i - 1) * EventRecordSize, EventRecordSize);
    }
    table.NumEvents = static_cast<std::int16_t>(count);
}

std::string EncodeEventFile(const EventTable& table)
{
    std::string bytes;
    int count = table.NumEvents;
    bytes.reserve(static_cast<std::size_t>(count < 0 ? 0 : count) * EventRecordSize);
    for (int i = 1; i <= count; ++i) {
        if (!table.Holds(i))
            continue;
        TEvent record {};
        const TEvent& event = table[i];
        record.MessageLength = event.MessageLength;
        std::memcpy(record.MessageText, event.MessageText, event.MessageLength);
        std::memcpy(record.DateBytes, event.DateBytes, sizeof record.DateBytes);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

void WriteEventFile(const EventTable& table, const std::string& name, bool flushToDisk)
{
    ReplaceFile(name, EncodeEventFile(table), flushToDisk);
}
