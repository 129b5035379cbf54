// The event record, the in-memory table of up to 400 events and the event
// file: a headerless run of 264-byte records in table order.
#pragma once

#include "calendar/calendar.h"

#include "host/translate.h"

#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

struct stat;

class ReadOnlyFile;

constexpr int MaxEvents = 400;

// An event dated in the year 1604 is one whose year is not known: a birthday
// kept without its year, as address books keep such dates (1604 is a leap
// year, so 29 February fits). Its anniversaries fall as any other's, but
// they have no number.
constexpr std::uint16_t YearNotKnown = 1604;

// The record as it lies in an event file. Date holds the eight bytes of a
// little-endian IEEE 754 double, whatever the host's byte order.
struct TEvent {
    std::uint8_t MessageLength = 0;
    char MessageText[255] = {};
    std::uint8_t DateBytes[8] = {};

    std::string Message() const { return std::string(MessageText, MessageLength); }
    void SetMessage(const std::string& text); // cut to 255 bytes
    TDateTime Date() const;
    void SetDate(TDateTime date);
};
static_assert(sizeof(TEvent) == 264, "an event record is 264 bytes on disk and in memory");
static_assert(alignof(TEvent) == 1);

constexpr std::size_t EventRecordSize = sizeof(TEvent);

// Slots 1 to MaxEvents. A slot gets its record the first time NewEvent fills
// it and keeps it until the table is cleared; slots above NumEvents are no
// events. The records lie in one block, the layout of an event file.
class EventTable {
public:
    std::int16_t NumEvents = 0;

    bool Holds(int n) const { return n >= 1 && n <= MaxEvents && held_[n - 1]; }
    TEvent& operator[](int n) { return records_[n - 1]; }
    const TEvent& operator[](int n) const { return records_[n - 1]; }
    // Calls visit(slot, event) for each event of the table, in slot order.
    template <typename Visit>
    void ForEachEvent(Visit visit) const
    {
        const int count = NumEvents;
        for (int slot = 1; slot <= count; ++slot)
            if (Holds(slot))
                visit(slot, records_[slot - 1]);
    }
    // Slot n's record, made (all zero) when the slot has none yet.
    TEvent& Record(int n);
    // Takes event n (1 to NumEvents) out of the table: the events after it
    // move up one slot and NumEvents drops by one. The slot that stops being
    // an event keeps a record, for a later NewEvent to reuse. Any other n
    // does nothing.
    void Remove(int n);
    void Clear(); // all slots empty, NumEvents 0, every record released

private:
    friend void OpenEventFile(EventTable& table, const std::string& name);
    friend void LoadEventFileToTest(EventTable& table, const std::string& name);
    friend void LoadFoundFileToTest(EventTable& table, const std::string& name, const struct stat& found);
    // The same for a file already found (FileFound) with that status: it is
    // opened without a second look-up.
    void LoadFoundFileToTest(EventTable& table, const std::string& name, const struct stat& found);
    // The read of both: the opened file straight into the table's own block.
    static void ReadToTest(EventTable& table, ReadOnlyFile& file);
    // A block of MaxEvents records, not cleared when it is made: a load
    // reads over its records, and a slot's record is cleared when the slot
    // first gets it. A record is bytes alone, so the block's records exist
    // as soon as it is allocated.
    struct FreeBlock {
        void operator()(TEvent* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<TEvent[], FreeBlock>;
    static Block NewBlock();

    Block records_;
    // The block a load reads into before it becomes the table's, so that a
    // load that fails changes nothing.
    Block spare_;
    std::bitset<MaxEvents> held_;
};

// The message of a new event, in English.
constexpr const char* NewEventMessage = TrMark("An event happens");
// The same in the person's language, as an event stores it.
std::string NewEventText();

// Slot n (1 to 400) becomes "An event happens" at the moment of ClockNow.
void NewEvent(EventTable& table, int n);

// Loads the file into the table: at most 400 records; an empty name does
// nothing. A failure leaves the table exactly as it was.
void OpenEventFile(EventTable& table, const std::string& name);

// Loads the file where nothing of the table is needed back after a failure,
// as for a file that is only to be tested: the records are read straight
// into the table's own block, with no second block beside it. After a
// failure the table holds no events.
void LoadEventFileToTest(EventTable& table, const std::string& name);

// The same for a file named in the settings file at the start, which may be
// gone: when FileFound does not find it (an empty or hidden name, nothing
// there, a folder, a device), nothing is opened, the table stays as it was
// and the result is false. The look-up is the one the open relies on, so a
// file found is not looked up again.
bool LoadListedFileToTest(EventTable& table, const std::string& name);

// Replaces the file with the table's events, slack bytes zeroed. The old
// content stays whole until the new content is complete.
void WriteEventFile(const EventTable& table, const std::string& name, bool flushToDisk = true);

// The bytes of the event file for the table.
std::string EncodeEventFile(const EventTable& table);
